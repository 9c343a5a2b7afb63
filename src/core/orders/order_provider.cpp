#include "orders/order_provider.h"

#include "config/preferences.h"
#include "models/order_constants.h"
#include "services/device_id_service.h"
#include "services/p2p/local_sync_service.h"
#include "services/sync/api_sync_service.h"
#include "services/sync/sync_manager_service.h"
#include "store/local_database.h"
#include "utils/log.h"

#include <QPointer>

namespace {

QCoro::Task<Result<QList<PromoRule>>> readRulesFrom(LocalDatabase *local)
{
    sql::Database *db = local->database();
    if (!db)
        co_return Result<QList<PromoRule>>(Error { local->lastError() });
    co_return PromotionEvaluator::readActive(*db);
}

} // namespace

OrderProvider &OrderProvider::instance()
{
    static OrderProvider provider;
    return provider;
}

OrderProvider::OrderProvider(Collaborators collaborators, QObject *parent)
    : QObject(parent),
      m_database(collaborators.database ? collaborators.database : &LocalDatabase::instance()),
      m_peerSync(collaborators.peerSync),
      m_tableGuard(collaborators.tableGuard ? collaborators.tableGuard : &ApiSyncService::tableGuard()),
      m_promoSource(std::move(collaborators.promoSource))
{
    if (!m_promoSource)
        m_promoSource = [this] { return readPromos(); };
    m_syncSubscription = connect(
        &SyncManagerService::instance(), &SyncManagerService::onSyncComplete, this, &OrderProvider::onSyncEvent);
    if (collaborators.startImmediately)
        init(); // runs on behind the constructor; readers see the initial values until then
}

OrderProvider::~OrderProvider() = default;

LocalDatabase &OrderProvider::database() const
{
    return *m_database;
}

LocalSyncService &OrderProvider::peerSync() const
{
    return m_peerSync ? *m_peerSync : LocalSyncService::instance();
}

QCoro::Task<Result<QList<PromoRule>>> OrderProvider::readPromos()
{
    return readRulesFrom(&database());
}

// --- start-up ---------------------------------------------------------------

QCoro::Task<void> OrderProvider::init()
{
    QPointer<OrderProvider> self(this);
    co_await loadOrderCounter();
    if (!self)
        co_return;
    co_await loadCurrentUser();
    if (!self)
        co_return;
    co_await loadTablesFromDb();
    if (!self)
        co_return;
    co_await loadSettingsFromDb();
    if (!self)
        co_return;
    co_await loadHoldOrdersFromDb();
    if (!self)
        co_return;
    fetchTablesFromServer(); // offline is normal here; it logs its own failure
}

int OrderProvider::deviceNumberFor(const QString &deviceId)
{
    quint32 hash = 0;
    for (const QChar unit : deviceId)
        hash = hash * 31u + unit.unicode();
    return static_cast<int>(hash % 98u) + 1;
}

QCoro::Task<void> OrderProvider::loadOrderCounter()
{
    QPointer<OrderProvider> self(this);
    Preferences &preferences = Preferences::instance();
    m_orderCounter = preferences.getInt(QStringLiteral("order_counter"), 0);
    const QString shortId = co_await DeviceIdService::instance().getShortDeviceId();
    if (!self)
        co_return;
    m_shortDeviceId = shortId;
    if (const std::optional<qint64> stored = preferences.getInt(QStringLiteral("device_number"))) {
        m_deviceNumber = static_cast<int>(*stored);
    } else {
        const QString deviceId = co_await DeviceIdService::instance().getDeviceId();
        if (!self)
            co_return;
        if (deviceId.isEmpty()) {
            QIV_WARN("OrderProvider") << "Error loading order counter: no device id";
            co_return;
        }
        m_deviceNumber = deviceNumberFor(deviceId);
        preferences.setInt(QStringLiteral("device_number"), m_deviceNumber);
    }
    QIV_DEBUG("OrderProvider") << "OrderCounter: " << m_orderCounter << ", DeviceId: " << m_shortDeviceId
                               << ", DeviceNum: " << m_deviceNumber;
}

QCoro::Task<void> OrderProvider::loadCurrentUser()
{
    const Preferences &preferences = Preferences::instance();
    m_currentUserId = preferences.getString(QStringLiteral("user_id"), QString());
    m_cashierNumber = preferences.getString(QStringLiteral("cashier_number"));
    m_outletId = preferences.getString(QStringLiteral("outlet_id"), QString());
    QIV_DEBUG("OrderProvider") << "CurrentUserId: " << m_currentUserId
                               << ", CashierNumber: " << m_cashierNumber.value_or(QStringLiteral("null"))
                               << ", OutletId: " << m_outletId;
    co_return;
}

QCoro::Task<void> OrderProvider::loadSettingsFromDb()
{
    readSettingsRow();
    co_return;
}

void OrderProvider::readSettingsRow()
{
    const Result<std::optional<OrderSettingsStore::TaxDefaults>> read = m_settingsStore.taxDefaults();
    if (!read) {
        QIV_WARN("OrderProvider") << "loadSettingsFromDb error: " << read.errorMessage();
        return;
    }
    if (!read.value())
        return;
    const OrderSettingsStore::TaxDefaults &row = *read.value();
    const double taxPercent = row.taxPercentage;
    const double servicePercent = row.serviceCharge;
    m_roundingCash = static_cast<qint64>(row.roundingCash);
    m_roundingNoncash = static_cast<qint64>(row.roundingNoncash);
    m_taxEnabled = taxPercent > 0;
    m_serviceChargeEnabled = servicePercent > 0;
    m_taxRate = taxPercent / 100;
    m_serviceChargeRate = servicePercent / 100;
    if (!row.taxName.isEmpty())
        m_taxName = row.taxName;
    if (!row.taxMode.isEmpty())
        m_taxMode = row.taxMode;
    m_taxOrderTypes.clear();
    for (const QString &part : row.taxOrderTypes.split(QLatin1Char(','))) {
        if (!part.trimmed().isEmpty())
            m_taxOrderTypes.append(part.trimmed());
    }
    Q_EMIT changed();
    QIV_DEBUG("OrderProvider") << "Settings: Tax=" << taxPercent << "% (" << m_taxMode << ", " << m_taxName
                               << ", types=" << m_taxOrderTypes.join(QLatin1Char(','))
                               << "), Service=" << servicePercent << "%";
}

bool OrderProvider::taxAppliesTo(const QString &orderType) const
{
    if (!m_taxEnabled)
        return false;
    return m_taxOrderTypes.isEmpty() || m_taxOrderTypes.contains(orderType);
}

void OrderProvider::setTaxEnabled(bool enabled)
{
    m_taxEnabled = enabled;
    if (m_currentOrder)
        m_currentOrder = m_currentOrder->copyWith({ .taxEnabled = enabled });
    Q_EMIT changed();
}

void OrderProvider::setServiceChargeEnabled(bool enabled)
{
    m_serviceChargeEnabled = enabled;
    if (m_currentOrder)
        m_currentOrder = m_currentOrder->copyWith({ .serviceChargeEnabled = enabled });
    Q_EMIT changed();
}

void OrderProvider::clearAllForOutletSwitch()
{
    setCurrentOrder(std::nullopt);
    m_deliveryPriceOverrides.reset();
    m_holdOrders.clear();
    m_tables.clear();
    Q_EMIT changed();
}

void OrderProvider::guardTable(const QString &tableId)
{
    m_tableGuard->hold(tableId);
}

void OrderProvider::unguardTable(const QString &tableId)
{
    if (!m_tableGuard->isHeld(tableId))
        return; // nobody's hold to lift
    m_tableGuard->release(tableId);
}

const QSet<QString> &OrderProvider::guardedTables() const
{
    return m_tableGuard->heldTables();
}

void OrderProvider::onSyncEvent()
{
    if (!guardedTables().isEmpty())
        return;
    reloadAfterSync();
}

QCoro::Task<void> OrderProvider::reloadAfterSync()
{
    QPointer<OrderProvider> self(this);
    co_await loadSettingsFromDb();
    if (!self)
        co_return;
    co_await loadTablesFromDb();
    if (!self)
        co_return;
    co_await loadHoldOrdersFromDb();
}

void OrderProvider::setCurrentOrder(std::optional<Order> order)
{
    const bool sameOrder = order && m_currentOrder && order->id == m_currentOrder->id;
    if (!sameOrder)
        ++m_orderGeneration;
    m_currentOrder = std::move(order);
}

// --- promotions -------------------------------------------------------------

void OrderProvider::applyPromo(const QString &promoId, const QString &name, const QString &type, double value)
{
    if (!m_currentOrder)
        return;
    const bool percent = type == QLatin1String("percent");
    m_currentOrder = m_currentOrder->copyWith({ .discountPercent = percent ? value : 0.0,
        .discountAmount = percent ? 0.0 : value,
        .promoId = std::optional<QString>(promoId),
        .promoName = std::optional<QString>(name) });
    Q_EMIT changed();
}

void OrderProvider::clearPromoOnOpenOrder()
{
    m_currentOrder = m_currentOrder->copyWith({ .discountPercent = 0.0,
        .discountAmount = 0.0,
        .promoId = std::optional<QString> {},
        .promoName = std::optional<QString> {} });
}

void OrderProvider::removePromo()
{
    if (!m_currentOrder)
        return;
    clearPromoOnOpenOrder();
    Q_EMIT changed();
    startPromoEvaluation();
}

void OrderProvider::startPromoEvaluation()
{
    evaluatePromos(); // the cart change is already visible; the promotion follows
}

QCoro::Task<void> OrderProvider::evaluatePromos()
{
    if (!m_currentOrder)
        co_return;
    const Order snapshot = *m_currentOrder;
    const quint64 generation = m_orderGeneration;
    QPointer<OrderProvider> self(this);

    const Result<QList<PromoRule>> read = co_await m_promoSource();
    if (!self)
        co_return;
    if (!read) {
        QIV_WARN("OrderProvider") << "evaluatePromos error: " << read.errorMessage();
        co_return;
    }
    // The open order was replaced while the rows were read: this result
    // belongs to another order and must not touch the new one.
    if (!m_currentOrder || m_orderGeneration != generation || m_currentOrder->id != snapshot.id) {
        QIV_DEBUG("OrderProvider") << "evaluatePromos: order changed, result dropped";
        co_return;
    }
    const QList<PromoRule> &rules = read.value();

    if (snapshot.promoId) {
        const PromoRule *applied = nullptr;
        for (const PromoRule &rule : rules) {
            if (rule.id == *snapshot.promoId) {
                applied = &rule;
                break;
            }
        }
        if (!applied || !PromotionEvaluator::isEligible(*applied, snapshot)) {
            clearPromoOnOpenOrder();
            Q_EMIT changed();
        } else {
            const PromoApplication now = PromotionEvaluator::applicationOf(*applied, snapshot);
            const bool percent = now.type == QLatin1String("percent");
            const double current = percent ? snapshot.discountPercent : snapshot.discountAmount;
            if (now.value != current)
                applyPromo(now.id, now.name, now.type, now.value);
        }
    }

    if (!m_currentOrder->promoId && !m_currentOrder->items.isEmpty()) {
        if (const std::optional<PromoApplication> choice
            = PromotionEvaluator::chooseAutomatic(rules, *m_currentOrder)) {
            applyPromo(choice->id, choice->name, choice->type, choice->value);
        }
    }
}
