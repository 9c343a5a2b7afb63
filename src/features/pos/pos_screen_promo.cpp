// The promo picker of the selling screen's promo menu.
#include "features/pos/pos_screen.h"

#include "features/pos/widgets/promo_picker_dialog.h"
#include "orders/order_provider.h"
#include "ui/widgets/qiv_theme.h"

namespace {
const QColor kPromoApplied = QivTheme::emerald();
const QColor kPromoRemoved = QivTheme::amber();
} // namespace

PromoPickerDialog *PosScreen::promoDialog() const
{
    return m_promoDialog.data();
}

void PosScreen::showPromoPicker()
{
    const std::optional<Order> &order = m_with.orders->currentOrder();
    // The order is tested first, so later lines may dereference it freely.
    if (!order || !canApplyPromo() || m_disposed)
        return;
    QPointer<PosScreen> self(this);
    OrderProvider *orders = m_with.orders;
    // Stays empty when the order carries no promo, so the dialog receives an empty function
    // instead of a remove step.
    std::function<void()> onRemove;
    if (order->promoId) {
        onRemove = [self, orders] {
            orders->removePromo();
            if (self)
                self->showToast(QStringLiteral("Promo dihapus"), kPromoRemoved);
        };
    }
    // Both callbacks change the order through the captured provider even when the screen has gone;
    // only the toast depends on it. The provider is held as a plain pointer and must therefore
    // outlive the dialog.
    auto *dialog = new PromoPickerDialog(
        this, m_with.lookups.promos, *order,
        [self, orders](const QString &id, const QString &name, const QString &type, double value) {
            orders->applyPromo(id, name, type, value);
            if (self)
                self->showToast(QStringLiteral("Promo \"%1\" diterapkan!").arg(name), kPromoApplied);
        },
        onRemove);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_promoDialog = dialog;
    dialog->open();
}
