// The options dialog "Detail Produk" of the selling screen.
#include "features/pos/pos_screen.h"

#include "features/pos/widgets/extras_selection_dialog.h"
#include "orders/order_provider.h"
#include "services/error_log_service.h"
#include "services/pos/cart_rules.h"
#include "services/pos/extras_rules.h"
#include "ui/widgets/dialog_wait.h"
#include "utils/log.h"

// Opens the options dialog for a new or an existing line and writes what was saved to the order.
// runExtrasDialog gathers the option stock, the starting selection and the limits, waits for the
// dialog and reads its values. A new line or a plain edit goes straight to the order; changed
// options on a sent line need an authorised void first. The coroutine works on copies of its
// arguments and tests the screen again after waits, since both the caller's objects and the screen
// may be gone.
ExtrasSelectionDialog *PosScreen::extrasDialog() const
{
    return m_extrasDialog.data();
}

// An error is logged and returned as an empty list, so callers cannot tell it from a product
// without options and carry on without them.
QCoro::Task<QList<ModifierGroup>> PosScreen::loadModifierGroupsFor(QString productId)
{
    if (m_disposed)
        co_return QList<ModifierGroup> {};
    Result<QList<ModifierGroup>> groups = m_with.lookups.modifierGroups(productId);
    if (!groups) {
        QIV_DEBUG("POS") << "Error loading extra groups: " + groups.errorMessage();
        co_return QList<ModifierGroup> {};
    }
    co_return std::move(groups).value();
}

// Unlike the group loading, an error is passed on to the caller. A product without options needs
// no stock query and gives an empty table.
Result<QHash<QString, int>> PosScreen::computeExtraStockInfo(const Product &product)
{
    const QStringList ids = ExtrasRules::optionIds(product);
    if (ids.isEmpty())
        return QHash<QString, int> {};
    Result<ExtrasStore::RecipeStock> stock = m_with.lookups.recipeStock(ids);
    if (!stock)
        return stock.error();
    return ExtrasRules::servings(stock.value(), m_state.lastExtraServings);
}

QCoro::Task<void> PosScreen::showExtrasSelectionDialog(
    const Product &product, std::optional<OrderItem> existingItem, QString prefillNotes, bool priceIsFinal)
{
    return runExtrasDialog(this, product, std::move(existingItem), std::move(prefillNotes), priceIsFinal);
}

QCoro::Task<void> PosScreen::runExtrasDialog(QPointer<PosScreen> self, Product product,
    std::optional<OrderItem> existingItem, QString prefillNotes, bool priceIsFinal)
{
    if (!self || self->m_disposed)
        co_return;
    OrderProvider *orders = self->m_with.orders;
    ExtrasSelectionDialog::Setup setup;
    setup.product = product;
    setup.quantity = existingItem ? existingItem->quantity : 1;
    // The line's own note wins; the prefilled text serves a new line and also an existing line
    // that has no note.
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
    // A sent line of 3 gives the dialog a minimum of 3; lowering a sent line goes through the item
    // void instead.
    if (existingItem && CartRules::isSentLine(orders->currentOrder(), *existingItem))
        setup.minQuantity = existingItem->quantity;
    // Asked through a callback because a void approval can begin while the dialog is open.
    setup.orderLocked = [orders] { return orders->currentOrder() && orders->currentOrder()->voidApprovalPending; };

    QPointer<ExtrasSelectionDialog> dialog = new ExtrasSelectionDialog(self.data(), std::move(setup));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    self->m_extrasDialog = dialog;
    dialog->open();
    const std::optional<int> closed = co_await DialogWait::finished(dialog.data());
    if (!self || self->m_disposed || !closed || !dialog || !dialog->saved())
        co_return;
    // All three values are copied before the next wait, as the dialog deletes itself once closed.
    const QList<SelectedModifier> selection = dialog->selection();
    const QString notes = dialog->notes();
    const double quantity = dialog->quantity();
    // The sent state is tested again, since it may have changed during the wait. Unchanged options
    // skip the void and take the ordinary update below.
    if (existingItem && CartRules::isSentLine(orders->currentOrder(), *existingItem)
        && selection != existingItem->modifiers) {
        // The kitchen has the line with its old options: they change only
        // through an authorised void of the line, which a new line replaces.
        const std::optional<Order> open = orders->currentOrder();
        // The line as it is now goes to the void, because its quantity may differ from the copy
        // the dialog was opened with.
        std::optional<OrderItem> sent;
        for (const OrderItem &item : open ? open->items : QList<OrderItem> {}) {
            if (item.id == existingItem->id)
                sent = item;
        }
        if (!sent)
            co_return;
        const bool voided = co_await self->showItemVoidDialog(*sent, *open, true);
        if (!self || self->m_disposed || !voided)
            co_return;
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
