// The negotiated price of a product, and the line it gives.
#include "features/pos/pos_screen.h"

#include "features/pos/cart_pane.h"
#include "features/pos/widgets/nego_price_dialog.h"
#include "orders/order_provider.h"
#include "ui/widgets/dialog_wait.h"

#include <QPushButton>

QCoro::Task<std::optional<NegoPriceDialog::Answer>> PosScreen::showNegoPriceDialog(Product product)
{
    const QPointer<NegoPriceDialog> dialog = new NegoPriceDialog(this, product);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    // Only the dialog is touched after the wait, so the screen may be gone by then.
    const std::optional<int> closed = co_await DialogWait::finished(dialog.data());
    if (!closed || !dialog)
        co_return std::nullopt;
    co_return dialog->answer();
}

QCoro::Task<void> PosScreen::runNegotiatedTap(QPointer<PosScreen> self, Product product)
{
    if (!self || self->m_disposed)
        co_return;
    const std::optional<NegoPriceDialog::Answer> answer = co_await self->showNegoPriceDialog(product);
    if (!answer || !self || self->m_disposed)
        co_return;
    // The negotiated units are a line of their own: merged into an older
    // line of the product they would be charged at that line's price.
    OrderProvider *orders = self->m_with.orders;
    const std::optional<Order> before = orders->currentOrder();
    orders->addItemWithModifiers(
        answer->product, {}, std::nullopt, answer->qty, std::nullopt, OrderProvider::ItemPrice::AlreadySet);
    co_await self->m_cart->maybeShowCommissionPicker(answer->product, before);
}

QCoro::Task<void> PosScreen::runNegotiatedOptions(QPointer<PosScreen> self, Product product)
{
    if (!self || self->m_disposed)
        co_return;
    const std::optional<NegoPriceDialog::Answer> answer = co_await self->showNegoPriceDialog(product);
    if (!answer || !self || self->m_disposed)
        co_return;
    // The options dialog takes its own quantity; the one chosen here is not used.
    self->m_cart->showExtrasSelectionDialog(answer->product);
}
