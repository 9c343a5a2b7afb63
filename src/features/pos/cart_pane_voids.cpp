// The cart's voids: clearing the cart, the authorisation of a sent line's
// decrease, and the item void of a swiped or lowered sent line.

#include "features/pos/cart_pane.h"

#include "orders/order_provider.h"
#include "orders/order_voids.h"
#include "ui/widgets/qiv_snack_bar.h"
#include "ui/widgets/qiv_theme.h"
#include "utils/log.h"

namespace {

const QColor kCartVoidRed = QivTheme::error();

} // namespace

// Gathers the pane's own services for both kinds of void dialog, so a whole-order void, a decrease
// and an item void share the same PIN prompt, connectivity check and void log.
VoidAuthDialog::Collaborators CartPane::voidAuthCollaborators() const
{
    VoidAuthDialog::Collaborators with;
    with.auth = m_with.auth;
    with.outlet = m_with.outlet;
    with.connectivity = m_with.connectivity;
    with.cloud = m_with.cloud;
    with.voidLog = m_with.voidLog;
    with.askPin = m_with.askPin;
    return with;
}

// Takes one of two paths by wasRecalled. An order that was never recalled is dropped at once
// without authorisation; a recalled one goes through the dialog and is voided by
// runWholeOrderVoid. Without an open order nothing happens.
void CartPane::clearCurrentOrder()
{
    const std::optional<Order> &open = m_with.orders->currentOrder();
    if (!open)
        return;
    // A copy, because `open` is only a reference and the completion below runs after this function
    // has returned. The void therefore works on the order as it stood when the dialog opened.
    const Order order = *open;
    if (!order.wasRecalled) {
        // Never held: nothing of it was stored, printed or deducted.
        m_with.orders->clearCurrentOrder();
        m_with.orders->createOrder(QString::fromLatin1(PosScreenState::kAutoOrderType));
        Q_EMIT orderCleared();
        showToast(QStringLiteral("Order dihapus"), kCartVoidRed);
        return;
    }
    if (!m_with.voids) {
        QIV_WARN("PosScreen") << "Voids not available; the recalled order stays";
        return;
    }
    // The authorisation can take any length of time and the pane may be destroyed meanwhile, so
    // the completion holds a guarded pointer that runWholeOrderVoid tests.
    const QPointer<CartPane> self(this);
    QPointer<VoidAuthDialog> dialog = showVoidAuthDialog(
        QStringLiteral("Hapus Semua Item"), OrderVoids::wholeOrderDetail(order),
        [self, order](VoidAuthorisation authorisation) { return runWholeOrderVoid(self, order, authorisation); },
        OrderVoids::requestItems(order.items), order.id, true);
    Q_UNUSED(dialog);
}

// Shared by the whole-order void and the minus of a sent line. It returns as soon as the dialog is
// presented; the work itself happens later in `completion`, which the caller must therefore make
// independent of its own locals.
QPointer<VoidAuthDialog> CartPane::showVoidAuthDialog(const QString &title, const QString &detail,
    VoidAuthDialog::CompletionStep completion, QList<CloudVoidsApi::Item> requestItems, const QString &orderId,
    bool approvalIsFullOrder)
{
    VoidAuthDialog::Params params;
    params.headerTitle = QStringLiteral("Otorisasi ") + title;
    params.detail = detail;
    params.reasons = VoidReason::wholeOrderReasons();
    params.requestItems = std::move(requestItems);
    params.orderId = orderId;
    params.approvalIsFullOrder = approvalIsFullOrder;
    params.approvedNoticeTitle = title;
    params.completion = std::move(completion);
    if (approvalIsFullOrder) {
        // The mark on the cloud's live-order row of this till lets the owner's
        // answer remove the order here; the mirror spares own orders otherwise.
        OrderProvider *orders = m_with.orders;
        OrderVoids *voids = m_with.voids;
        const QString id = orderId;
        // Captures the services and a copy of the id instead of the pane, so accepting an approval
        // does not depend on the pane still being there.
        params.onApprovalAccepted = [orders, voids, id]() -> QCoro::Task<void> {
            orders->markCurrentOrderVoidApprovalPending();
            if (voids) {
                [[maybe_unused]] const Result<void> marked = voids->markVoidApprovalPending(id);
            }
            co_return;
        };
    }
    return VoidAuthDialog::present(m_host, voidAuthCollaborators(), std::move(params));
}

// Static and with all arguments by value, so the coroutine frame owns what it needs across each
// co_await. False means the void did not go through; true means it did, even when the pane has
// gone and nobody is left to show the toast.
QCoro::Task<bool> CartPane::runWholeOrderVoid(QPointer<CartPane> self, Order order, VoidAuthorisation authorisation)
{
    if (!self || !self->m_with.voids)
        co_return false;
    // Fetched before the first co_await because the replacement order must still be created if the
    // pane disappears during the void.
    OrderProvider *orders = self->m_with.orders;
    const Result<void> voided
        = co_await self->m_with.voids->voidWholeOrder(order, authorisation.reason, authorisation.approver.name);
    if (!voided) {
        if (self)
            QivSnackBar::show(self->m_host, voided.error().message, QivDialogType::error);
        co_return false;
    }
    // Reached only after a successful void, so a failed one does not replace the order. It is
    // awaited so that orderCleared goes out only once createOrder has finished.
    co_await orders->createOrder(QString::fromLatin1(PosScreenState::kAutoOrderType));
    if (!self)
        co_return true;
    Q_EMIT self->orderCleared();
    self->showToast(QStringLiteral("Order dihapus"), kCartVoidRed);
    co_return true;
}

// The minus of a sent line: the engine journals the cancel itself once the
// void is authorised.
void CartPane::voidSentLine(const OrderItem &item, const QString &title, const QString &detail)
{
    const std::optional<Order> &order = m_with.orders->currentOrder();
    if (!order)
        return;
    // A quantity of 1 or less is requested in full and the line then drops to 0. A larger one
    // gives up a single unit: with 3, authorisation is asked for 1 and 2 remain.
    const bool removal = item.quantity <= 1;
    OrderItem requested = item;
    requested.quantity = removal ? item.quantity : 1;
    OrderProvider *orders = m_with.orders;
    const QString lineId = item.id;
    showVoidAuthDialog(
        title, detail,
        [orders, lineId, removal](VoidAuthorisation) -> QCoro::Task<bool> {
            double quantity = 0;
            // The line is looked up again by id, since the cart may have changed while the dialog
            // was open. If 3 has become 5 by then, the result is 4, not 2. A removal skips the
            // search and passes 0.
            if (!removal && orders->currentOrder()) {
                for (const OrderItem &line : orders->currentOrder()->items) {
                    if (line.id == lineId)
                        quantity = line.quantity - 1;
                }
            }
            orders->updateItemQuantity(lineId, quantity);
            co_return true;
        },
        OrderVoids::requestItems({ requested }), order->id);
}

// Unlike showVoidAuthDialog this waits for the dialog's answer. It does not take the line out of
// the cart; a caller such as runSwipeVoid does that after a true result.
QCoro::Task<bool> CartPane::showItemVoidDialog(OrderItem line, Order order, bool replaced)
{
    VoidAuthDialog::Params params;
    params.headerTitle = QStringLiteral("Void Item");
    params.detail = OrderVoids::itemVoidDetail(line);
    params.reasons = VoidReason::lineReasons();
    params.requestItems = OrderVoids::requestItems({ line });
    params.orderId = order.id;
    params.approvalIsFullOrder = false;
    params.readApprovalSettingLive = true;
    params.completeBeforeClosing = true;
    const QPointer<CartPane> self(this);
    // A plain lambda that forwards to a static coroutine: the arguments are copied into the
    // coroutine's frame, whereas the captures live only as long as the lambda object.
    params.completion = [self, order, line, replaced](VoidAuthorisation authorisation) {
        return runItemVoidSteps(self, order, line, authorisation, replaced);
    };
    // Tested before the dialog is shown, so nobody is asked to authorise a void that cannot be
    // carried out.
    if (!m_with.voids) {
        QIV_WARN("PosScreen") << "Voids not available; the line stays";
        co_return false;
    }
    const bool voided = co_await VoidAuthDialog::ask(m_host, voidAuthCollaborators(), std::move(params));
    co_return voided;
}

QCoro::Task<bool> CartPane::runItemVoidSteps(
    QPointer<CartPane> self, Order order, OrderItem line, VoidAuthorisation authorisation, bool replaced)
{
    if (!self || !self->m_with.voids)
        co_return false;
    const OrderVoids::ItemVoidOutcome outcome = co_await self->m_with.voids->voidItem(
        order, line, authorisation.reason, authorisation.approver.name, replaced);
    // Without the pane there is no host for a message, but the caller still learns the real
    // outcome.
    if (!self)
        co_return outcome.voided;
    QWidget *host = self->m_host;
    if (!outcome.voided) {
        QivSnackBar::show(
            host, outcome.error.value_or(QString::fromUtf8(OrderVoids::kVoidFailed)), QivDialogType::error);
        co_return false;
    }
    if (outcome.lastItem) {
        QivSnackBar::show(host,
            QStringLiteral("Order \"%1\" di-void oleh %2 (item terakhir)")
                .arg(order.orderNumber, authorisation.approver.name),
            QivDialogType::success);
    } else {
        QivSnackBar::show(host,
            QStringLiteral("Item \"%1\" di-void oleh %2").arg(line.product.name, authorisation.approver.name),
            QivDialogType::success);
    }
    // An error can accompany a void that succeeded. It is shown as a warning after the success
    // message, and the result stays true so that the caller still removes the line.
    if (outcome.error)
        QivSnackBar::show(host, *outcome.error, QivDialogType::warning);
    co_return true;
}

QCoro::Task<void> CartPane::runSwipeVoid(QPointer<CartPane> self, OrderItem line)
{
    if (!self || !self->m_with.orders->currentOrder())
        co_return;
    // Copied before the dialog opens, because the provider's current order can change during the
    // wait.
    const Order order = *self->m_with.orders->currentOrder();
    const bool voided = co_await self->showItemVoidDialog(line, order);
    if (!self)
        co_return;
    if (voided) {
        // The void recorded the cancel and gave the stock back.
        self->m_with.orders->removeItem(line.id, false, true);
    }
    // A line kept (or refused) springs back.
    Q_EMIT self->linesNeedRedraw();
}
