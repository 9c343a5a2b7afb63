// The selling screen's customer dialog and point claim.

#include "cloud/api_sync_service.h"
#include "features/pos/customers/crm_modal.h"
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

// Opens the customer dialog and runs a point claim on the current order. A claim reads the redeem
// rules and the customer's balance, lets the cashier choose a rule, and then either stores a
// payment discount rule on the order or adds free products as lines priced at 0. The rule's points
// are booked on the order last, once the lines are there. The claim's coroutines hold the screen
// through a QPointer and test it after a wait, because the screen can be destroyed while a dialog
// is open. The customer and claim dialogs are tracked in members, which also blocks opening a
// second one.
constexpr int kClaimNoticeMs = 3000;

QString claimText(const QVariant &value)
{
    return value.isNull() ? QString() : value.toString();
}

} // namespace

// Gives null both when no dialog is tracked and when the tracked object is of another class.
CrmModal *PosScreen::crmModal() const
{
    return qobject_cast<CrmModal *>(m_crmModal.data());
}

ClaimPointDialog *PosScreen::claimPointDialog() const
{
    return qobject_cast<ClaimPointDialog *>(m_claimDialog.data());
}

FreeProductPickerDialog *PosScreen::freeProductPicker() const
{
    return qobject_cast<FreeProductPickerDialog *>(m_freePicker.data());
}

CrmServices PosScreen::crmServices() const
{
    CrmServices services = m_with.crm;
    services.api = m_with.cloud;
    // A requestPush already supplied wins. The fallback captures the sync manager's plain pointer,
    // so that object must live as long as the callback can be called.
    if (!services.requestPush && m_with.sync) {
        SyncManagerService *sync = m_with.sync;
        services.requestPush = [sync] { sync->triggerPushNow(); };
    }
    return services;
}

void PosScreen::showCrmModal()
{
    const std::optional<Order> &order = m_with.orders->currentOrder();
    if (!order || !m_with.cloud || m_crmModal)
        return;
    // The callback holds the order provider and not the screen, so the provider must outlive the
    // modal.
    OrderProvider *orders = m_with.orders;
    auto *modal = new CrmModal(this, crmServices(), order->customerId,
        [orders](std::optional<QString> id, std::optional<QString> name) { orders->setCustomer(id, name); });
    m_crmModal = modal;
    connect(modal, &QDialog::finished, modal, &QObject::deleteLater);
    modal->open();
}

// A failed read is logged and counts as no rules or a balance of 0, so the claim dialog still
// opens; old values are replaced rather than kept. The state is written after both reads.
QCoro::Task<void> PosScreen::loadPosPointData(std::optional<QString> customerId)
{
    if (!m_with.cloud)
        co_return;
    const Result<QList<QVariantMap>> rules = m_with.cloud->getActiveRedeemRules();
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
    if (m_disposed)
        co_return;
    m_state.redeemRules = rules.valueOr({});
    m_state.customerPoints = balance;
}

QCoro::Task<void> PosScreen::showClaimPointModal()
{
    return runClaimPoints(this);
}

QCoro::Task<void> PosScreen::runClaimPoints(QPointer<PosScreen> self)
{
    const auto shown = [&self] { return self && !self->m_disposed; };
    if (!shown() || self->m_claimDialog || !self->m_with.cloud)
        co_return;
    const std::optional<Order> &open = self->m_with.orders->currentOrder();
    if (!open)
        co_return;
    // Copied out before the first wait: open refers to the provider's own order, which can change
    // or close while the coroutine is suspended.
    const std::optional<QString> customerId = open->customerId;
    const QString customerName = open->customerName.value_or(QStringLiteral("Pelanggan"));

    co_await self->loadPosPointData(customerId);
    if (!shown())
        co_return;
    QPointer<ClaimPointDialog> dialog
        = new ClaimPointDialog(self, self->m_state.redeemRules, self->m_state.customerPoints, customerName);
    self->m_claimDialog = dialog.data();
    dialog->open();
    co_await DialogWait::finished(dialog);
    // The screen is the dialog's parent, so destroying the screen deletes the dialog too and
    // leaves this pointer null.
    if (!dialog)
        co_return;
    const std::optional<QVariantMap> rule = dialog->chosen();
    dialog->deleteLater();
    if (!rule || !shown())
        co_return;

    const QString type = RedeemRuleReading::type(*rule);
    if (type == QLatin1String(RedeemRuleReading::kPaymentDiscount)) {
        // This path stores just the rule's id; no line and no pending points are added here.
        self->m_with.orders->setPaymentRedeemRule(rule->value(QStringLiteral("id")).toString());
        QivSnackBar::show(self, QStringLiteral("Potongan poin akan diterapkan saat proses pembayaran"),
            QivDialogType::confirm, kClaimNoticeMs);
        co_return;
    }
    if (type != QLatin1String(RedeemRuleReading::kFreeProduct))
        co_return;

    const QList<QVariantMap> chosen = co_await freeProductsOfRule(self, *rule);
    if (chosen.isEmpty() || !shown())
        co_return;

    // Line ids from before the claim. With a and b here and a, b and c afterwards, c is the
    // claimed line.
    QSet<QString> linesBefore;
    if (const std::optional<Order> &open = self->m_with.orders->currentOrder()) {
        for (const OrderItem &item : open->items)
            linesBefore.insert(item.id);
    }
    QStringList added;
    for (const QVariantMap &row : chosen) {
        if (!shown())
            co_return;
        const bool lineAdded = co_await addFreeProduct(self, row);
        if (!shown())
            co_return;
        if (lineAdded)
            added.append(claimText(row.value(QStringLiteral("name"))));
    }
    // Points are spent only for products that really reached the order, and
    // a second claim adds to the first.
    if (added.isEmpty() || !self->m_with.orders->currentOrder())
        co_return;
    // "+" on these lines stops at the units the rule gives for its points.
    QStringList claimed;
    for (const OrderItem &item : self->m_with.orders->currentOrder()->items) {
        if (!linesBefore.contains(item.id))
            claimed.append(item.id);
    }
    self->m_with.orders->markFreeClaim(claimed, RedeemRuleReading::maxFreeQty(*rule));
    // The points are those of the rule, added once per claim however many products were added: 50
    // pending plus a rule of 30 gives 80, with one product or three.
    const int before = self->m_with.orders->currentOrder()->pendingFreeProductPoints;
    self->m_with.orders->setFreeProductRedemptionPoints(before + RedeemRuleReading::pointsNeeded(*rule));
    QivSnackBar::show(self, added.join(QStringLiteral(", ")) + QStringLiteral(" ditambahkan sebagai produk gratis!"),
        QivDialogType::success, kClaimNoticeMs);
}

// An empty list means that nothing is to be claimed: no configured ids, no rows found, or a picker
// closed without a result. The caller stops on it without a message, as the first two cases have
// shown theirs here.
QCoro::Task<QList<QVariantMap>> PosScreen::freeProductsOfRule(QPointer<PosScreen> self, QVariantMap rule)
{
    const QStringList ids = RedeemRuleReading::freeProductIds(rule);
    if (ids.isEmpty()) {
        QivSnackBar::show(
            self, QStringLiteral("Produk tidak dikonfigurasi pada aturan ini"), QivDialogType::error, kClaimNoticeMs);
        co_return QList<QVariantMap> {};
    }
    const Result<QList<QVariantMap>> read = self->m_with.lookups.redeemProducts(ids);
    if (!read)
        QIV_WARN("POS") << "Free products could not be read: " + read.errorMessage();
    // A failed read continues as an empty list and so ends in the same notice as products that do
    // not exist.
    const QList<QVariantMap> rows = read.valueOr({});
    if (rows.isEmpty()) {
        QivSnackBar::show(
            self, QStringLiteral("Produk gratis tidak ditemukan di database"), QivDialogType::error, kClaimNoticeMs);
        co_return QList<QVariantMap> {};
    }
    const int maxFreeQty = RedeemRuleReading::maxFreeQty(rule);
    // A single row leaves nothing to choose, so it skips the picker even when the rule allows a
    // choice.
    if (RedeemRuleReading::cashierChoice(rule) && rows.size() > 1) {
        QPointer<FreeProductPickerDialog> picker = new FreeProductPickerDialog(self, rows, maxFreeQty);
        self->m_freePicker = picker.data();
        picker->open();
        co_await DialogWait::finished(picker);
        if (!picker)
            co_return QList<QVariantMap> {};
        const std::optional<QList<QVariantMap>> result = picker->result();
        picker->deleteLater();
        if (!self || !result)
            co_return QList<QVariantMap> {};
        co_return *result;
    }
    // Takes rows in their given order. With three rows a limit of 2 gives the first two; a limit
    // of -1 becomes 0 and gives none, where mid would read -1 as everything up to the end.
    co_return rows.mid(0, qMax(0, maxFreeQty));
}

QCoro::Task<bool> PosScreen::addFreeProduct(QPointer<PosScreen> self, QVariantMap row)
{
    Product product;
    product.id = claimText(row.value(QStringLiteral("id")));
    product.name = claimText(row.value(QStringLiteral("name")));
    product.categoryId = claimText(row.value(QStringLiteral("categoryId")));
    product.price = 0;
    product.costPrice = 0;
    if (const QVariant image = row.value(QStringLiteral("image")); !image.isNull())
        product.image = image.toString();
    if (const QVariant photo = row.value(QStringLiteral("photoPath")); !photo.isNull())
        product.photoPath = photo.toString();
    product.isAvailable = true;
    product.isPriceNegotiable = false;

    // The same option groups a tap would offer; when they cannot be read the
    // product is given without options.
    product.modifierGroups = co_await self->loadModifierGroupsFor(product.id);
    if (!self)
        co_return false;

    OrderProvider *orders = self->m_with.orders;
    // Success is judged by the line count: 2 before and 3 after means added, 2 and 2 means refused
    // or cancelled.
    const qsizetype linesBefore = orders->currentOrder() ? orders->currentOrder()->items.size() : 0;
    const auto lineAdded = [orders, linesBefore] {
        return orders->currentOrder() && orders->currentOrder()->items.size() > linesBefore;
    };
    if (!product.modifierGroups.isEmpty()) {
        // The options dialog adds the line (and asks for the commission)
        // itself; waiting for it tells whether it was saved or cancelled.
        co_await self->showExtrasSelectionDialog(product, std::nullopt, QStringLiteral("Gratis Poin"), true);
        co_return self &&lineAdded();
    }
    // A free line keeps its price of 0 under a delivery service's prices.
    orders->addItemWithModifiers(
        product, {}, QStringLiteral("Gratis Poin"), 1, std::nullopt, OrderProvider::ItemPrice::AlreadySet);
    // The order refuses additions while a void approval is pending.
    if (!lineAdded())
        co_return false;
    // Asked after the line is known to exist, so a refused product brings up no commission picker.
    co_await self->maybeShowCommissionPicker(product);
    co_return true;
}
