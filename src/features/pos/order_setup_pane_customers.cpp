// The open order's customer dialog and point claim.

#include "cloud/api_sync_service.h"
#include "features/pos/cart_pane.h"
#include "features/pos/customers/crm_modal.h"
#include "features/pos/order_setup_pane.h"
#include "features/pos/pos_screen.h"
#include "features/pos/widgets/claim_point_dialog.h"
#include "features/pos/widgets/free_product_picker_dialog.h"
#include "orders/order_provider.h"
#include "services/customers/redeem_rule_reading.h"
#include "sync/sync_manager_service.h"
#include "ui/widgets/dialog_wait.h"
#include "ui/widgets/qiv_snack_bar.h"
#include "utils/log.h"

#include <QSet>

namespace {

constexpr int kClaimNoticeMs = 3000;

// The free products as the claim adds them: at 0, whatever the catalogue asks.
QList<Product> claimFreeProducts(const QList<CatalogueRow> &rows)
{
    QList<Product> products;
    for (const CatalogueRow &row : rows) {
        Product product;
        product.id = row.id;
        product.name = row.name.value_or(QString());
        product.categoryId = row.categoryId;
        product.price = 0;
        product.costPrice = 0;
        product.image = row.image;
        product.photoPath = row.photoPath;
        // Set for every row, without consulting the catalogue. Option groups are not filled here;
        // addFreeProduct() loads them per product.
        product.isAvailable = true;
        product.isPriceNegotiable = false;
        products.append(product);
    }
    return products;
}

} // namespace

// Works on a copy of the supplied services. The cloud client always replaces `api`, while
// requestPush is filled in only if the caller gave none and a sync service exists; otherwise it
// stays empty.
CrmServices OrderSetupPane::crmServices() const
{
    CrmServices services = m_with.crm;
    services.api = m_with.cloud;
    if (!services.requestPush && m_with.sync) {
        SyncManagerService *sync = m_with.sync;
        services.requestPush = [sync] { sync->triggerPushNow(); };
    }
    return services;
}

void OrderSetupPane::showCrmModal()
{
    const std::optional<Order> &order = m_with.orders->currentOrder();
    // m_crmModal clears itself when the dialog is deleted, so a second call is ignored while one
    // is open and works again afterwards.
    if (!order || !m_with.cloud || m_crmModal)
        return;
    OrderProvider *orders = m_with.orders;
    auto *modal = new CrmModal(m_host, crmServices(), order->customerId,
        [orders](std::optional<QString> id, std::optional<QString> name) { orders->setCustomer(id, name); });
    m_crmModal = modal;
    connect(modal, &QDialog::finished, modal, &QObject::deleteLater);
    modal->open();
}

// Writes both state fields together at the end, even after a failed read: unreadable rules become
// an empty list, and unreadable points or no customer become 0, so an earlier customer's balance
// does not linger. Without a cloud client the state is left as it was.
QCoro::Task<void> OrderSetupPane::loadPosPointData(std::optional<QString> customerId)
{
    if (!m_with.cloud)
        co_return;
    const Result<QList<RedeemRuleRecord>> rules = m_with.cloud->getActiveRedeemRules();
    if (!rules)
        QIV_WARN("POS") << "Redeem rules could not be read: " + rules.errorMessage();
    int balance = 0;
    if (customerId) {
        const Result<int> points = m_with.lookups.customerPoints(*customerId);
        if (points)
            balance = *points;
        else
            QIV_WARN("POS") << "Customer points could not be read: " + points.errorMessage();
    }
    m_with.state->redeemRules = rules.valueOr({});
    m_with.state->customerPoints = balance;
}

// Static and handed a QPointer because the pane can be deleted during a wait; `self` must be
// tested again after each co_await before it is used. The claim loads the rules and balance, lets
// the cashier choose a rule, then either records a payment discount or adds free products and
// books their points.
QCoro::Task<void> OrderSetupPane::runClaimPoints(QPointer<OrderSetupPane> self)
{
    if (!self || self->m_claimDialog || !self->m_with.cloud)
        co_return;
    const std::optional<Order> &open = self->m_with.orders->currentOrder();
    if (!open)
        co_return;
    // Copied before the first wait: `open` refers to the provider's current order, which may
    // change in the meantime.
    const std::optional<QString> customerId = open->customerId;
    const QString customerName = open->customerName.value_or(QStringLiteral("Pelanggan"));

    co_await self->loadPosPointData(customerId);
    if (!self)
        co_return;
    QPointer<ClaimPointDialog> dialog = new ClaimPointDialog(
        self->m_host, self->m_with.state->redeemRules, self->m_with.state->customerPoints, customerName);
    self->m_claimDialog = dialog.data();
    dialog->open();
    co_await DialogWait::finished(dialog);
    // The dialog is a child of the host and may have been destroyed with it during the wait; then
    // there is no choice to read.
    if (!dialog)
        co_return;
    const std::optional<RedeemRuleRecord> rule = dialog->chosen();
    dialog->deleteLater();
    if (!rule || !self)
        co_return;

    OrderProvider *orders = self->m_with.orders;
    QWidget *host = self->m_host;
    const QString type = RedeemRuleReading::type(*rule);
    if (type == QLatin1String(RedeemRuleReading::kPaymentDiscount)) {
        // This branch only records the rule on the order; no line is added and no pending points
        // are booked here.
        orders->setPaymentRedeemRule(rule->id);
        QivSnackBar::show(host, QStringLiteral("Potongan poin akan diterapkan saat proses pembayaran"),
            QivDialogType::confirm, kClaimNoticeMs);
        co_return;
    }
    if (type != QLatin1String(RedeemRuleReading::kFreeProduct))
        co_return;

    const QList<Product> chosen = co_await freeProductsOfRule(self, *rule);
    if (chosen.isEmpty() || !self)
        co_return;

    // Line ids from before the claim, used below to pick out the new ones: with a and b before and
    // a, b and c afterwards, only c is marked as claimed.
    QSet<QString> linesBefore;
    if (const std::optional<Order> &open = orders->currentOrder()) {
        for (const OrderItem &item : open->items)
            linesBefore.insert(item.id);
    }
    QStringList added;
    for (const Product &product : chosen) {
        if (!self)
            co_return;
        const bool lineAdded = co_await addFreeProduct(self, product);
        if (!self)
            co_return;
        // A product whose options dialog was cancelled, or which the order refused, is left out of
        // the notice and does not justify spending points.
        if (lineAdded)
            added.append(product.name);
    }
    // Points are spent only for products that really reached the order, and
    // a second claim adds to the first.
    if (added.isEmpty() || !orders->currentOrder())
        co_return;
    // "+" on these lines stops at the units the rule gives for its points.
    QStringList claimed;
    for (const OrderItem &item : orders->currentOrder()->items) {
        if (!linesBefore.contains(item.id))
            claimed.append(item.id);
    }
    orders->markFreeClaim(claimed, RedeemRuleReading::maxFreeQty(*rule));
    // The rule's points are added once per claim, however many products it gave: 50 pending and a
    // rule that needs 100 make 150.
    const int before = orders->currentOrder()->pendingFreeProductPoints;
    orders->setFreeProductRedemptionPoints(before + RedeemRuleReading::pointsNeeded(*rule));
    QivSnackBar::show(host, added.join(QStringLiteral(", ")) + QStringLiteral(" ditambahkan sebagai produk gratis!"),
        QivDialogType::success, kClaimNoticeMs);
}

// `self` must be alive on entry, since it is used before the first wait. An empty list tells the
// caller to end the claim, and where the configuration or catalogue is the cause the cashier has
// already seen a notice.
QCoro::Task<QList<Product>> OrderSetupPane::freeProductsOfRule(QPointer<OrderSetupPane> self, RedeemRuleRecord rule)
{
    QWidget *host = self->m_host;
    const QStringList ids = RedeemRuleReading::freeProductIds(rule);
    if (ids.isEmpty()) {
        QivSnackBar::show(
            host, QStringLiteral("Produk tidak dikonfigurasi pada aturan ini"), QivDialogType::error, kClaimNoticeMs);
        co_return QList<Product> {};
    }
    const Result<QList<CatalogueRow>> read = self->m_with.lookups.redeemProducts(ids);
    if (!read)
        QIV_WARN("POS") << "Free products could not be read: " + read.errorMessage();
    // A failed read continues as an empty result: the log keeps the error and the cashier sees the
    // "not found" notice.
    const QList<CatalogueRow> rows = read.valueOr({});
    if (rows.isEmpty()) {
        QivSnackBar::show(
            host, QStringLiteral("Produk gratis tidak ditemukan di database"), QivDialogType::error, kClaimNoticeMs);
        co_return QList<Product> {};
    }
    const int maxFreeQty = RedeemRuleReading::maxFreeQty(rule);
    // A single row leaves nothing to choose, so the picker is skipped even if the rule allows a
    // choice.
    if (RedeemRuleReading::cashierChoice(rule) && rows.size() > 1) {
        QPointer<FreeProductPickerDialog> picker = new FreeProductPickerDialog(host, rows, maxFreeQty);
        picker->open();
        co_await DialogWait::finished(picker);
        if (!picker)
            co_return QList<Product> {};
        const std::optional<QList<CatalogueRow>> result = picker->result();
        picker->deleteLater();
        if (!self || !result)
            co_return QList<Product> {};
        co_return claimFreeProducts(*result);
    }
    // Gives the first rows in the order they were read: three rows and a maximum of 2 give the
    // first two. qMax matters because mid() treats a negative length as "to the end", so -1 would
    // give away every row.
    co_return claimFreeProducts(rows.mid(0, qMax(0, maxFreeQty)));
}

QCoro::Task<bool> OrderSetupPane::addFreeProduct(QPointer<OrderSetupPane> self, Product product)
{
    CartPane *cart = self->m_with.cart;
    // The same option groups a tap would offer; when they cannot be read the
    // product is given without options.
    product.modifierGroups = co_await cart->loadModifierGroupsFor(product.id);
    if (!self)
        co_return false;

    OrderProvider *orders = self->m_with.orders;
    // Counted after the option groups have loaded, so a line added during that wait is not
    // mistaken for the free one. Going from 2 lines to 3 counts as added; staying at 2 does not.
    const qsizetype linesBefore = orders->currentOrder() ? orders->currentOrder()->items.size() : 0;
    const auto lineAdded = [orders, linesBefore] {
        return orders->currentOrder() && orders->currentOrder()->items.size() > linesBefore;
    };
    if (!product.modifierGroups.isEmpty()) {
        // The options dialog adds the line (and asks for the commission)
        // itself; waiting for it tells whether it was saved or cancelled.
        co_await cart->showExtrasSelectionDialog(product, std::nullopt, QStringLiteral("Gratis Poin"), true);
        // The pane is tested first, as it may have gone while the options dialog was open.
        co_return self &&lineAdded();
    }
    // A free line keeps its price of 0 under a delivery service's prices.
    orders->addItemWithModifiers(
        product, {}, QStringLiteral("Gratis Poin"), 1, std::nullopt, OrderProvider::ItemPrice::AlreadySet);
    // The order refuses additions while a void approval is pending.
    if (!lineAdded())
        co_return false;
    // Asked only once the line exists. Whatever comes of the commission step, the answer stays
    // true because the product is already on the order.
    co_await cart->maybeShowCommissionPicker(product);
    co_return true;
}
