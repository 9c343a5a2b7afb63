// The commission employee of new lines on the selling screen.
#include "features/pos/pos_screen.h"

#include "features/pos/widgets/commission_employee_picker.h"
#include "features/pos/widgets/pos_snack_notice.h"
#include "orders/order_provider.h"
#include "services/error_log_service.h"
#include "ui/widgets/dialog_wait.h"
#include "utils/log.h"

#include <QDialog>

#include <memory>

// After a product lands in the order, asks which employee earns the commission and writes the
// answer to that line. The automatic path looks up the product's commission group, finds the line
// the addition touched, shows the picker and then either stores the choice or, for a mandatory
// group, takes the addition back. The per-item path is given line and group and only stores a
// choice. Both share one dialog helper, and both check after the wait that the screen still exists
// before touching it.
QDialog *PosScreen::commissionDialog() const
{
    return m_commissionDialog.data();
}

// Not a coroutine itself: it hands over to a static one that takes its arguments by value, so
// `product` need not outlive this call while the dialog is open. `orderBeforeAdd` has to be taken
// before the product is added, since the addition is found by comparing it with the current order.
QCoro::Task<void> PosScreen::maybeShowCommissionPicker(const Product &product, std::optional<Order> orderBeforeAdd)
{
    return runCommissionPicker(this, product, std::move(orderBeforeAdd));
}

QCoro::Task<void> PosScreen::showCommissionPickerForItem(
    const QString &lineId, const Product &product, const CommissionGroup &group)
{
    return runCommissionPickerForItem(this, lineId, product, group);
}

// Reads `self` unchecked at the start, so callers test it first. The result is empty when no
// employee was reported or no dialog came up.
QCoro::Task<std::optional<CommissionRules::Offer>> PosScreen::askCommissionEmployee(
    QPointer<PosScreen> self, Product product, bool mandatory)
{
    // Shared with the callback, which the dialog may hold longer than this coroutine's frame
    // lives.
    auto choice = std::make_shared<std::optional<CommissionRules::Offer>>();
    QPointer<QDialog> dialog = CommissionEmployeePicker::showDialog(
        self.data(), self->m_with.lookups.perProductCommissionGroups, product.id, product.name, product.price,
        mandatory,
        [choice](const CommissionGroup &group, const CommissionGroupEmployee &employee) {
            *choice = CommissionRules::Offer { employee, group };
        },
        [] {});
    self->m_commissionDialog = dialog;
    // The picker closes its dialog before it reports; the wait resumes
    // after the report.
    if (dialog)
        co_await DialogWait::finished(dialog);
    co_return *choice;
}

void PosScreen::storeCommission(const QString &lineId, const Product &product, const CommissionGroup &group,
    qint64 employeeId, const QString &employeeName)
{
    // On the unit price as sold, without options or quantity.
    m_with.orders->setItemCommission(lineId, group.id, group.name, employeeId, employeeName,
        group.calculateCommission(product.id, product.price), group.effectiveValue(product.id),
        group.effectiveValueType(product.id));
}

QCoro::Task<void> PosScreen::runCommissionPicker(
    QPointer<PosScreen> self, Product product, std::optional<Order> orderBeforeAdd)
{
    if (!self || self->m_disposed)
        co_return;
    OrderProvider *orders = self->m_with.orders;
    const Result<std::optional<CommissionGroup>> found = self->m_with.lookups.commissionGroup(product.id);
    // A failed lookup is logged and the product stays in the order without a commission; no one is
    // asked.
    if (!found) {
        QIV_WARN("Commission") << "findCommissionGroupForProduct " + product.id + ": " + found.errorMessage();
        if (self->m_with.errorLog)
            self->m_with.errorLog->logException(
                QStringLiteral("[Commission] findCommissionGroupForProduct: ") + found.errorMessage(), QString());
        co_return;
    }
    if (!found.value())
        co_return;
    const CommissionGroup group = *found.value();
    const std::optional<Order> &order = orders->currentOrder();
    // A refused addition (void approval pending) touched no line to ask about.
    if (!order || order->voidApprovalPending)
        co_return;
    const std::optional<CommissionRules::Addition> addition
        = CommissionRules::additionOf(orderBeforeAdd, order, product.id);
    if (!addition)
        co_return;
    const bool mandatory = CommissionRules::isMandatory(group);

    const std::optional<CommissionRules::Offer> choice = co_await askCommissionEmployee(self, product, mandatory);
    // The screen can be destroyed while the picker is open, which leaves `self` null.
    if (!self || self->m_disposed)
        co_return;
    if (choice) {
        self->storeCommission(addition->lineId, product, choice->group, choice->employee.id, choice->employee.name);
        co_return;
    }
    // The order is read again because it may have changed or closed during the wait; with none
    // open there is nothing to take back.
    if (!mandatory || !orders->currentOrder())
        co_return;
    // The units this addition brought go again; a line it only raised stays
    // with what it had.
    if (const std::optional<CommissionRules::RollBack> rollBack
        = CommissionRules::rollBackOf(*addition, *orders->currentOrder())) {
        if (rollBack->removeLine)
            orders->removeItem(rollBack->lineId);
        else
            orders->updateItemQuantity(rollBack->lineId, rollBack->quantity);
    }
    PosSnackNotice::show(self.data(),
        QStringLiteral("Produk \"") + product.name + QStringLiteral("\" dibatalkan — wajib pilih karyawan komisi."),
        PosSnackNotice::amber(), 2000);
}

QCoro::Task<void> PosScreen::runCommissionPickerForItem(
    QPointer<PosScreen> self, QString lineId, Product product, CommissionGroup group)
{
    if (!self || self->m_disposed)
        co_return;
    const std::optional<CommissionRules::Offer> choice
        = co_await askCommissionEmployee(self, product, CommissionRules::isMandatory(group));
    // Closing the picker without a choice leaves the line untouched, even for a mandatory group,
    // as nothing was just added here.
    if (self && !self->m_disposed && choice)
        self->storeCommission(lineId, product, choice->group, choice->employee.id, choice->employee.name);
}
