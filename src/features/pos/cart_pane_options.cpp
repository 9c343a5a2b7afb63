// The options dialog "Detail Produk" of a cart line and the commission
// employee of a new line.
#include "features/pos/cart_pane.h"

#include "features/pos/widgets/commission_employee_picker.h"
#include "features/pos/widgets/extras_selection_dialog.h"
#include "features/pos/widgets/pos_snack_notice.h"
#include "orders/order_provider.h"
#include "services/error_log_service.h"
#include "services/pos/cart_rules.h"
#include "services/pos/extras_rules.h"
#include "ui/widgets/dialog_wait.h"
#include "utils/log.h"

#include <QDialog>

#include <memory>

// --- options ------------------------------------------------------------------------------

QCoro::Task<QList<ModifierGroup>> CartPane::loadModifierGroupsFor(QString productId)
{
    // A failed read and a product without groups both give an empty list, so a caller can't tell
    // them apart; only the log shows the difference.
    Result<QList<ModifierGroup>> groups = m_with.lookups.modifierGroups(productId);
    if (!groups) {
        QIV_DEBUG("POS") << "Error loading extra groups: " + groups.errorMessage();
        co_return QList<ModifierGroup> {};
    }
    co_return std::move(groups).value();
}

Result<QHash<QString, int>> CartPane::computeExtraStockInfo(const Product &product)
{
    // A product without options needs no stock lookup and gets an empty map. A failed lookup is
    // passed on as an error instead, because an empty map would look like options without a recipe
    // stock.
    const QStringList ids = ExtrasRules::optionIds(product);
    if (ids.isEmpty())
        return QHash<QString, int> {};
    Result<RecipeStockRecord> stock = m_with.lookups.recipeStock(ids);
    if (!stock)
        return stock.error();
    return ExtrasRules::servings(stock.value(), m_with.state->lastExtraServings);
}

QCoro::Task<void> CartPane::showExtrasSelectionDialog(
    const Product &product, std::optional<OrderItem> existingItem, QString prefillNotes, bool priceIsFinal)
{
    // This function is no coroutine itself: the call copies `product` into the coroutine's own
    // parameter and turns `this` into a QPointer, so the caller's reference need not outlive the
    // call.
    return runExtrasDialog(this, product, std::move(existingItem), std::move(prefillNotes), priceIsFinal);
}

QCoro::Task<void> CartPane::runExtrasDialog(QPointer<CartPane> self, Product product,
    std::optional<OrderItem> existingItem, QString prefillNotes, bool priceIsFinal)
{
    if (!self)
        co_return;
    OrderProvider *orders = self->m_with.orders;
    ExtrasSelectionDialog::Setup setup;
    setup.product = product;
    // A new line starts at 1, an edited one at its own quantity. The prefilled note is also used
    // for an existing line that has no note yet.
    setup.quantity = existingItem ? existingItem->quantity : 1;
    setup.notes = existingItem && existingItem->notes ? *existingItem->notes : prefillNotes;
    const Result<QHash<QString, int>> servings = self->computeExtraStockInfo(product);
    if (!servings) {
        // Without the stock figures the dialog does not open.
        QIV_WARN("POS") << "Error loading extra stock: " + servings.errorMessage();
        if (self->m_with.errorLog)
            self->m_with.errorLog->logException(
                QStringLiteral("[POS] computeExtraStockInfo: ") + servings.errorMessage(), QString());
        co_return;
    }
    setup.servings = servings.value();
    setup.selection = existingItem ? existingItem->modifiers : ExtrasRules::initialSelection(product);
    // Sets the dialog's lower limit to what was already sent: a line sent with 2 gets a minimum of
    // 2, as lowering it is left to the void paths.
    if (existingItem && CartRules::isSentLine(orders->currentOrder(), *existingItem))
        setup.minQuantity = existingItem->quantity;
    // Evaluated on each call, so an approval that becomes pending while the dialog is open is
    // noticed. It captures the provider, not the pane, and the provider must therefore outlive the
    // dialog.
    setup.orderLocked = [orders] { return orders->currentOrder() && orders->currentOrder()->voidApprovalPending; };

    // The dialog deletes itself on closing, hence the QPointer and the check after the wait.
    QPointer<ExtrasSelectionDialog> dialog = new ExtrasSelectionDialog(self->m_host, std::move(setup));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    const std::optional<int> closed = co_await DialogWait::finished(dialog.data());
    if (!self || !closed || !dialog || !dialog->saved())
        co_return;
    // Copied out before the next wait, since the dialog may be deleted by the time a void has
    // ended.
    const QList<SelectedModifier> selection = dialog->selection();
    const QString notes = dialog->notes();
    const double quantity = dialog->quantity();
    // Whether the line is sent is asked again here, because that may have changed while the dialog
    // was open. A sent line whose options stayed the same skips this branch and is updated in
    // place below.
    if (existingItem && CartRules::isSentLine(orders->currentOrder(), *existingItem)
        && selection != existingItem->modifiers) {
        // The kitchen has the line with its old options: they change only
        // through an authorised void of the line, which a new line replaces.
        const std::optional<Order> open = orders->currentOrder();
        // The void must describe the line as it stands now, not the copy the dialog was opened
        // with. If the line has left the order, the edit is dropped. `open` is a copy of the
        // order, so it stays valid through the wait.
        std::optional<OrderItem> sent;
        for (const OrderItem &item : open ? open->items : QList<OrderItem> {}) {
            if (item.id == existingItem->id)
                sent = item;
        }
        if (!sent)
            co_return;
        const bool voided = co_await self->showItemVoidDialog(*sent, *open, true);
        if (!self || !voided)
            co_return;
        // Reached only after a completed void; replacing the line earlier would change a sent line
        // without authorisation.
        orders->replaceVoidedLine(existingItem->id, selection, notes, quantity);
        co_return;
    }
    // A negotiable product arrives here at its agreed price, and a free one
    // at 0, which no delivery price replaces.
    orders->addItemWithModifiers(product, selection, notes, quantity,
        existingItem ? std::optional<QString>(existingItem->id) : std::nullopt,
        product.isPriceNegotiable || priceIsFinal ? OrderProvider::ItemPrice::AlreadySet
                                                  : OrderProvider::ItemPrice::Catalogue);
    // Editing a line never asks for a commission employee.
    if (existingItem)
        co_return;
    co_await self->maybeShowCommissionPicker(product);
}

// --- commission employee --------------------------------------------------------------------

QCoro::Task<void> CartPane::maybeShowCommissionPicker(const Product &product, std::optional<Order> orderBeforeAdd)
{
    return runCommissionPicker(this, product, std::move(orderBeforeAdd));
}

QCoro::Task<void> CartPane::showCommissionPickerForItem(
    const QString &lineId, const Product &product, const CommissionGroup &group)
{
    return runCommissionPickerForItem(this, lineId, product, group);
}

QCoro::Task<std::optional<CommissionRules::Offer>> CartPane::askCommissionEmployee(
    QPointer<CartPane> self, Product product, bool mandatory)
{
    // Shared with the callback, so the result has a valid place even if the callback outlives this
    // coroutine. `self` must be alive on entry, which both callers check; it is not used after the
    // wait, and they check it again.
    auto choice = std::make_shared<std::optional<CommissionRules::Offer>>();
    QPointer<QDialog> dialog = CommissionEmployeePicker::showDialog(
        self->m_host, self->m_with.lookups.perProductCommissionGroups, product.id, product.name, product.price,
        mandatory,
        [choice](const CommissionGroup &group, const CommissionGroupEmployee &employee) {
            *choice = CommissionRules::Offer { employee, group };
        },
        [] {});
    // The picker closes its dialog before it reports; the wait resumes
    // after the report.
    if (dialog)
        co_await DialogWait::finished(dialog);
    // Empty when the picker ended without a choice or returned no dialog and reported nothing.
    co_return *choice;
}

// Shared by the line edit and both picker paths. The amount, value and value type are worked out
// from the group now and handed over with the line, so `product` must carry the price the line was
// sold at.
void CartPane::storeCommission(const QString &lineId, const Product &product, const CommissionGroup &group,
    qint64 employeeId, const QString &employeeName)
{
    // On the unit price as sold, without options or quantity.
    m_with.orders->setItemCommission(lineId, group.id, group.name, employeeId, employeeName,
        group.calculateCommission(product.id, product.price), group.effectiveValue(product.id),
        group.effectiveValueType(product.id));
}

QCoro::Task<void> CartPane::runCommissionPicker(
    QPointer<CartPane> self, Product product, std::optional<Order> orderBeforeAdd)
{
    if (!self)
        co_return;
    OrderProvider *orders = self->m_with.orders;
    const Result<std::optional<CommissionGroup>> found = self->m_with.lookups.commissionGroup(product.id);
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
    // This reference follows the provider's live order and is used only before the wait;
    // afterwards the order is read again.
    const std::optional<Order> &order = orders->currentOrder();
    // A refused addition (void approval pending) touched no line to ask about.
    if (!order || order->voidApprovalPending)
        co_return;
    // Finds which line the addition made or raised. The result is held by value, so its line id
    // remains usable after the picker closes.
    const std::optional<CommissionRules::Addition> addition
        = CommissionRules::additionOf(orderBeforeAdd, order, product.id);
    if (!addition)
        co_return;
    const bool mandatory = CommissionRules::isMandatory(group);

    const std::optional<CommissionRules::Offer> choice = co_await askCommissionEmployee(self, product, mandatory);
    if (!self)
        co_return;
    if (choice) {
        // Stores the group that came with the choice, which need not be the one looked up above;
        // that one only decides whether a pick is mandatory.
        self->storeCommission(addition->lineId, product, choice->group, choice->employee.id, choice->employee.name);
        co_return;
    }
    // Skipping an optional pick keeps the line without a commission. With no open order left there
    // is nothing to take back, and no notice is shown.
    if (!mandatory || !orders->currentOrder())
        co_return;
    // The units this addition brought go again; a line it only raised stays
    // with what it had.
    if (const std::optional<CommissionRules::RollBack> rollBack
        = CommissionRules::rollBackOf(*addition, *orders->currentOrder())) {
        // Worked out against the order as it is after the wait. A line the addition created is
        // removed, while one it raised from 2 to 3 goes back to 2.
        if (rollBack->removeLine)
            orders->removeItem(rollBack->lineId);
        else
            orders->updateItemQuantity(rollBack->lineId, rollBack->quantity);
    }
    PosSnackNotice::show(self->m_host,
        QStringLiteral("Produk \"") + product.name + QStringLiteral("\" dibatalkan — wajib pilih karyawan komisi."),
        PosSnackNotice::amber(), 2000);
}

QCoro::Task<void> CartPane::runCommissionPickerForItem(
    QPointer<CartPane> self, QString lineId, Product product, CommissionGroup group)
{
    if (!self)
        co_return;
    // `group` only sets whether the picker treats the choice as mandatory; the commission is
    // stored from the group chosen in it. Unlike runCommissionPicker, ending without a choice
    // rolls nothing back, even when mandatory.
    const std::optional<CommissionRules::Offer> choice
        = co_await askCommissionEmployee(self, product, CommissionRules::isMandatory(group));
    if (self && choice)
        self->storeCommission(lineId, product, choice->group, choice->employee.id, choice->employee.name);
}
