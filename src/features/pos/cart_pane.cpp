/*
 * Turns taps, steppers and swipes on cart lines into changes of the order held by OrderProvider.
 * An unsent line is changed directly, while lowering or removing a sent one has to pass a void
 * first. A line edit runs in two parts: the dialog's callback re-reads the line's current
 * quantity, then a coroutine does the void if one is needed and stores quantity, note and
 * commission in that order. The pane can be destroyed while a dialog is open, so both parts hold
 * it through a QPointer and check it before use.
 */
#include "features/pos/cart_pane.h"

#include "features/pos/widgets/edit_cart_item_dialog.h"
#include "features/pos/widgets/toast_widget.h"
#include "orders/order_provider.h"
#include "services/pos/cart_rules.h"
#include "utils/log.h"

#include <QWidget>

namespace {

// Wraps the plain lookup in the coroutine type the edit dialog takes. The parameters are taken by
// value so that the coroutine frame owns them. A failed lookup is logged and then looks the same
// to the dialog as a product without a group.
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

CartPane::CartPane(Collaborators collaborators, QWidget *host)
    : QObject(host), m_with(std::move(collaborators)), m_host(host)
{
    setObjectName(QStringLiteral("cartPane"));
}

void CartPane::showToast(const QString &message, const QColor &color)
{
    ToastWidget::show(m_host, message, color);
}

// --- steppers, swipes and taps -------------------------------------------------------------

void CartPane::increaseLine(const OrderItem &item)
{
    m_with.orders->updateItemQuantity(item.id, item.quantity + 1);
}

void CartPane::decreaseLine(const OrderItem &item)
{
    // Only an unsent line above 1 is lowered here, such as 3 to 2; a line at 1 or less and any
    // sent line go on to handleQtyDecrease.
    if (item.quantity > 1 && !CartRules::isSentLine(m_with.orders->currentOrder(), item)) {
        m_with.orders->updateItemQuantity(item.id, item.quantity - 1);
        return;
    }
    handleQtyDecrease(item);
}

void CartPane::handleQtyDecrease(const OrderItem &item)
{
    const std::optional<Order> &order = m_with.orders->currentOrder();
    if (!order)
        return;
    if (!CartRules::isSentLine(order, item)) {
        m_with.orders->updateItemQuantity(item.id, CartRules::loweredQuantity(item.quantity));
        return;
    }
    // A sent line changes only through an authorised void.
    if (item.quantity > 1) {
        // One decimal keeps fractional quantities readable: a line at 2.5 gives "2.5 → 1.5".
        const QString detail = item.product.name + QStringLiteral(" (") + QString::number(item.quantity, 'f', 1)
            + QStringLiteral(" → ") + QString::number(item.quantity - 1, 'f', 1) + QLatin1Char(')');
        voidSentLine(item, QStringLiteral("Kurangi Qty"), detail);
        return;
    }
    voidSentLine(item, QStringLiteral("Hapus Item"), item.product.name);
}

void CartPane::swipeRemoveLine(const OrderItem &item)
{
    if (CartRules::isSentLine(m_with.orders->currentOrder(), item)) {
        runSwipeVoid(this, item);
        return;
    }
    m_with.orders->removeItem(item.id);
    // A refused removal (void approval pending) notifies nothing; the list is
    // rebuilt anyway so the line shows again.
    Q_EMIT linesNeedRedraw();
}

void CartPane::onLineTapped(const OrderItem &item)
{
    if (!item.product.modifierGroups.isEmpty()) {
        showExtrasSelectionDialog(item.product, item);
        return;
    }
    showEditCartItemDialog(item, CartRules::isSentLine(m_with.orders->currentOrder(), item));
}

// --- line edit: quantity, note and commission employee, a lowered sent line
// going through the item void first ---------------------------------------------------------

void CartPane::showEditCartItemDialog(const OrderItem &line, bool sentLine)
{
    const QPointer<CartPane> self(this);
    auto findGroup = m_with.findCommissionGroup;
    if (!findGroup && m_with.lookups.commissionGroup) {
        auto lookup = m_with.lookups.commissionGroup;
        // Captures the lookup itself, not the pane, so the dialog can call it without depending on
        // the pane's lifetime.
        findGroup = [lookup](QString productId) { return editLineCommissionGroup(lookup, std::move(productId)); };
    }
    auto *dialog = new EditCartItemDialog(
        m_host, line, sentLine, findGroup, [self, line, sentLine](EditCartItemDialog::Edit edit) {
            if (!self)
                return;
            // `line` is a copy from when the dialog opened, so the quantity is read again by id.
            // If the line went from 3 to 4 meanwhile and the edit asks for 2, a void has to cover
            // 2 units, not 1. A line no longer found keeps its old figure.
            const std::optional<Order> &open = self->m_with.orders->currentOrder();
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
            OrderItem edited = line;
            edited.quantity = current;
            runEditSave(self, edited, edit.quantity, edit.notes, edit.group, employeeId, employeeName, voidFirst);
        });
    // open() returns at once, so the dialog outlives this call and frees itself when it finishes,
    // saved or not.
    connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
    dialog->open();
}

QCoro::Task<void> CartPane::runEditSave(QPointer<CartPane> self, OrderItem line, double quantity, QString notes,
    std::optional<CommissionGroup> group, std::optional<qint64> employeeId, QString employeeName, bool voidFirst)
{
    if (!self)
        co_return;
    OrderProvider *orders = self->m_with.orders;
    bool voided = false;
    if (voidFirst) {
        if (!orders->currentOrder())
            co_return;
        // The void covers only the decrease.
        OrderItem decrease = line;
        // `line.quantity` is the current quantity and `quantity` the wanted one: from 5 to 3, the
        // void is asked for 2.
        decrease.quantity = line.quantity - quantity;
        // A void that is not done drops the whole edit, including the note and the commission.
        voided = co_await self->showItemVoidDialog(decrease, *orders->currentOrder());
        if (!self || !voided)
            co_return;
    }
    // The void journalled the decrease and gave its stock back already.
    orders->updateItemQuantity(line.id, quantity, false, voided);
    orders->updateItemNotes(line.id, notes);
    // Without both a group and an employee, this step leaves the line's commission alone.
    if (group && employeeId)
        self->storeCommission(line.id, line.product, *group, *employeeId, employeeName);
}
