// The selling screen's cart line edit: quantity, note and commission
// employee, with a lowered sent line going through the item void first.

#include "features/pos/pos_screen.h"

#include "features/pos/widgets/edit_cart_item_dialog.h"
#include "orders/order_provider.h"
#include "services/pos/cart_rules.h"
#include "utils/log.h"

namespace {

// Edits one cart line through a dialog and writes the result to the order. The dialog gets a
// commission lookup: the screen's asynchronous one if set, otherwise the plain lookup wrapped here
// as a task, where a failure is logged and becomes no group. On save the callback compares the new
// quantity with the line's present one to decide whether a void must come first, then starts
// runEditSave. That coroutine waits for the void, if one is needed, and then writes quantity, note
// and commission.
QCoro::Task<std::optional<CommissionGroup>> editLineCommissionGroup(
    std::function<Result<std::optional<CommissionGroup>>(const QString &)> lookup, QString productId)
{
    const Result<std::optional<CommissionGroup>> found = lookup(productId);
    if (!found) {
        QIV_WARN("Commission") << "findCommissionGroupForProduct " + productId + ": " + found.errorMessage();
        co_return std::nullopt;
    }
    co_return found.value();
}

} // namespace

void PosScreen::showEditCartItemDialog(const OrderItem &line, bool sentLine)
{
    const QPointer<PosScreen> self(this);
    auto findGroup = m_with.findCommissionGroup;
    if (!findGroup && m_with.lookups.commissionGroup) {
        auto lookup = m_with.lookups.commissionGroup;
        findGroup = [lookup](QString productId) { return editLineCommissionGroup(lookup, std::move(productId)); };
    }
    auto *dialog = new EditCartItemDialog(
        this, line, sentLine, findGroup, [self, line, sentLine](EditCartItemDialog::Edit edit) {
            if (!self || self->m_disposed)
                return;
            const std::optional<Order> &open = self->m_with.orders->currentOrder();
            // Read again at save time, because the order may have changed while the dialog was
            // open; the quantity from opening serves if the line is no longer found.
            double current = line.quantity;
            if (open) {
                for (const OrderItem &item : open->items) {
                    if (item.id == line.id)
                        current = item.quantity;
                }
            }
            const bool voidFirst = CartRules::editNeedsVoid(sentLine, open.has_value(), edit.quantity, current);
            std::optional<qint64> employeeId;
            QString employeeName;
            if (edit.employee) {
                employeeId = edit.employee->id;
                employeeName = edit.employee->name;
            }
            // Carries the present quantity, from which runEditSave works out the decrease to void.
            OrderItem edited = line;
            edited.quantity = current;
            runEditSave(self, edited, edit.quantity, edit.notes, edit.group, employeeId, employeeName, voidFirst);
        });
    connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
    dialog->open();
}

QCoro::Task<void> PosScreen::runEditSave(QPointer<PosScreen> self, OrderItem line, double quantity, QString notes,
    std::optional<CommissionGroup> group, std::optional<qint64> employeeId, QString employeeName, bool voidFirst)
{
    if (!self || self->m_disposed)
        co_return;
    OrderProvider *orders = self->m_with.orders;
    bool voided = false;
    if (voidFirst) {
        if (!orders->currentOrder())
            co_return;
        // The void covers only the decrease.
        OrderItem decrease = line;
        // From 5 to 2 units, 3 go to the void dialog.
        decrease.quantity = line.quantity - quantity;
        voided = co_await self->showItemVoidDialog(decrease, *orders->currentOrder());
        // A refused void drops the whole edit, so the note and commission stay as they were too.
        if (!self || self->m_disposed || !voided)
            co_return;
    }
    // The void journalled the decrease and gave its stock back already.
    orders->updateItemQuantity(line.id, quantity, false, voided);
    orders->updateItemNotes(line.id, notes);
    // An employee without a group, or a group without an employee, stores nothing.
    if (group && employeeId)
        self->storeCommission(line.id, line.product, *group, *employeeId, employeeName);
}
