// The selling screen's voids: clearing the cart, the authorisation of a sent
// line's decrease, and the item void of a swiped or lowered sent line.

#include "features/pos/pos_screen.h"

#include "features/pos/widgets/pos_snack_notice.h"
#include "orders/order_provider.h"
#include "orders/order_voids.h"
#include "printing/outlet_info.h"
#include "providers/auth_provider.h"
#include "services/pos/cart_rules.h"
#include "ui/widgets/qiv_snack_bar.h"
#include "ui/widgets/qiv_theme.h"
#include "utils/log.h"

#include <exception>

namespace {

const QColor kPosVoidRed = QivTheme::error();

} // namespace

// One source for both ways of opening the dialog, the present call of showVoidAuthDialog and the
// ask call of showItemVoidDialog, so the two work with the same services.
VoidAuthDialog::Collaborators PosScreen::voidAuthCollaborators() const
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

// Takes one of two paths. An order that was never recalled is dropped at once and replaced by a
// fresh one; a recalled order needs an authorised void, and runWholeOrderVoid does the rest after
// approval.
void PosScreen::clearCurrentOrder()
{
    const std::optional<Order> &open = m_with.orders->currentOrder();
    if (!open)
        return;
    // Copied because the reference follows the provider's current order, while the void's
    // completion needs this order later, whatever the provider holds by then.
    const Order order = *open;
    if (!order.wasRecalled) {
        // Never held: nothing of it was stored, printed or deducted.
        m_with.orders->clearCurrentOrder();
        // The task is started but not awaited, unlike in runWholeOrderVoid, as this method is no
        // coroutine.
        m_with.orders->createOrder(QString::fromLatin1(kAutoOrderType));
        setShowMobileCart(false);
        showToast(QStringLiteral("Order dihapus"), kPosVoidRed);
        return;
    }
    if (!m_with.voids) {
        QIV_WARN("PosScreen") << "Voids not available; the recalled order stays";
        return;
    }
    const QPointer<PosScreen> self(this);
    QPointer<VoidAuthDialog> dialog = showVoidAuthDialog(
        QStringLiteral("Hapus Semua Item"), OrderVoids::wholeOrderDetail(order),
        [self, order](VoidAuthorisation authorisation) { return runWholeOrderVoid(self, order, authorisation); },
        OrderVoids::requestItems(order.items), order.id, true);
    Q_UNUSED(dialog);
}

// Common to the whole-order void and the minus of a sent line. Both offer the whole-order reasons;
// the completion step is what sets them apart.
QPointer<VoidAuthDialog> PosScreen::showVoidAuthDialog(const QString &title, const QString &detail,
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
        // Captures the provider, the voids service and the id instead of the screen, so accepting
        // an approval does not depend on the screen still being there. The order in memory is
        // marked first, then the stored one if the voids service exists.
        params.onApprovalAccepted = [orders, voids, id]() -> QCoro::Task<void> {
            orders->markCurrentOrderVoidApprovalPending();
            if (voids) {
                [[maybe_unused]] const Result<void> marked = voids->markVoidApprovalPending(id);
            }
            co_return;
        };
    }
    return VoidAuthDialog::present(this, voidAuthCollaborators(), std::move(params));
}

// Static, with its arguments by value, because the screen can be destroyed while the void is
// awaited. The result tells whether the order was voided, not whether the screen could show it.
QCoro::Task<bool> PosScreen::runWholeOrderVoid(QPointer<PosScreen> self, Order order, VoidAuthorisation authorisation)
{
    if (!self || self->m_disposed || !self->m_with.voids)
        co_return false;
    // Fetched before the first await: afterwards self may be null, and the provider is still
    // needed to open the next order.
    OrderProvider *orders = self->m_with.orders;
    const Result<void> voided
        = co_await self->m_with.voids->voidWholeOrder(order, authorisation.reason, authorisation.approver.name);
    if (!voided) {
        if (self && !self->m_disposed)
            QivSnackBar::show(self, voided.error().message, QivDialogType::error);
        co_return false;
    }
    // Runs even if the screen closed during the void, so the provider is not left with the voided
    // order as its current one.
    co_await orders->createOrder(QString::fromLatin1(kAutoOrderType));
    if (!self || self->m_disposed)
        co_return true;
    self->setShowMobileCart(false);
    self->showToast(QStringLiteral("Order dihapus"), kPosVoidRed);
    co_return true;
}

// The minus of a sent line: the engine journals the cancel itself once the
// void is authorised.
void PosScreen::voidSentLine(const OrderItem &item, const QString &title, const QString &detail)
{
    const std::optional<Order> &order = m_with.orders->currentOrder();
    if (!order)
        return;
    // One step of the minus takes off 1, or the whole line when 1 or less is left. Quantity 3 asks
    // approval for 1 and goes to 2; 1.5 asks for 1 and goes to 0.5; 0.5 asks for 0.5 and goes to
    // 0.
    const bool removal = item.quantity <= 1;
    OrderItem requested = item;
    requested.quantity = removal ? item.quantity : 1;
    OrderProvider *orders = m_with.orders;
    const QString lineId = item.id;
    showVoidAuthDialog(
        title, detail,
        [orders, lineId, removal](VoidAuthorisation) -> QCoro::Task<bool> {
            // The quantity is read again at approval time because the line may have changed while
            // the dialog was open. Zero stands for removal, and it also remains when no order is
            // open or the line is not found.
            double quantity = 0;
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

// Resolves to true only when the item void went through. The arguments are copies, so the steps
// after approval work on the line and order as they were when the dialog was asked for.
QCoro::Task<bool> PosScreen::showItemVoidDialog(OrderItem line, Order order, bool replaced)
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
    const QPointer<PosScreen> self(this);
    params.completion = [self, order, line, replaced](VoidAuthorisation authorisation) {
        return runItemVoidSteps(self, order, line, authorisation, replaced);
    };
    // Checked before the dialog opens, so nobody is asked to authorise a void that cannot run.
    if (!m_with.voids) {
        QIV_WARN("PosScreen") << "Voids not available; the line stays";
        co_return false;
    }
    // Nothing of the screen is read after this await, so the screen may be gone by the time the
    // answer arrives.
    const bool voided = co_await VoidAuthDialog::ask(this, voidAuthCollaborators(), std::move(params));
    co_return voided;
}

// The completion step of the item void dialog. It runs the void and reports it on the screen;
// taking the line out of the open order is left to the caller.
QCoro::Task<bool> PosScreen::runItemVoidSteps(
    QPointer<PosScreen> self, Order order, OrderItem line, VoidAuthorisation authorisation, bool replaced)
{
    if (!self || self->m_disposed || !self->m_with.voids)
        co_return false;
    const OrderVoids::ItemVoidOutcome outcome = co_await self->m_with.voids->voidItem(
        order, line, authorisation.reason, authorisation.approver.name, replaced);
    // The void may have succeeded although the screen has closed, so the real outcome is returned
    // and only the notices are skipped.
    if (!self || self->m_disposed)
        co_return outcome.voided;
    if (!outcome.voided) {
        QivSnackBar::show(
            self, outcome.error.value_or(QString::fromUtf8(OrderVoids::kVoidFailed)), QivDialogType::error);
        co_return false;
    }
    if (outcome.lastItem) {
        QivSnackBar::show(self,
            QStringLiteral("Order \"%1\" di-void oleh %2 (item terakhir)")
                .arg(order.orderNumber, authorisation.approver.name),
            QivDialogType::success);
    } else {
        QivSnackBar::show(self,
            QStringLiteral("Item \"%1\" di-void oleh %2").arg(line.product.name, authorisation.approver.name),
            QivDialogType::success);
    }
    // An outcome can be voided and still carry an error. The line counts as voided then, and the
    // error follows the success notice as a warning.
    if (outcome.error)
        QivSnackBar::show(self, *outcome.error, QivDialogType::warning);
    co_return true;
}

// Starts the coroutine and leaves it running; it watches the screen through a QPointer because the
// dialog may outlast it.
void PosScreen::swipeVoidSentLine(const OrderItem &item)
{
    runSwipeVoid(this, item);
}

QCoro::Task<void> PosScreen::runSwipeVoid(QPointer<PosScreen> self, OrderItem line)
{
    if (!self || self->m_disposed || !self->m_with.orders->currentOrder())
        co_return;
    // Taken before the await, so the void works on the order that was open at the swipe.
    const Order order = *self->m_with.orders->currentOrder();
    const bool voided = co_await self->showItemVoidDialog(line, order);
    if (!self || self->m_disposed)
        co_return;
    if (voided) {
        // The void recorded the cancel and gave the stock back.
        self->m_with.orders->removeItem(line.id, false, true);
    }
    // A line kept (or refused) springs back.
    self->refreshOrderViews();
}
