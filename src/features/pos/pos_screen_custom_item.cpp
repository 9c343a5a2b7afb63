// Items that are not in the catalogue: a service, goods on consignment, a top-up.
#include "features/pos/pos_screen.h"

#include "features/pos/widgets/custom_item_dialog.h"
#include "orders/order_provider.h"

#include "utils/clock.h"
#include <QPushButton>

void PosScreen::showCustomAmountDialog()
{
    auto *dialog = new CustomItemDialog(this, [] { return Clock::currentMSecsSinceEpoch(); });
    QPointer<OrderProvider> orders(m_with.orders);
    connect(dialog, &QDialog::finished, dialog, [dialog, orders] {
        const std::optional<CustomItemDialog::Answer> answer = dialog->answer();
        dialog->deleteLater();
        if (!answer || !orders)
            return;
        // One line of the whole quantity in one call: the promotions are
        // looked at once, not once per unit. The engine refuses it while a
        // void approval is pending, and the dialog closes all the same.
        orders->addItemWithModifiers(
            answer->product, {}, std::nullopt, answer->quantity, std::nullopt, OrderProvider::ItemPrice::AlreadySet);
    });
    dialog->open();
}
