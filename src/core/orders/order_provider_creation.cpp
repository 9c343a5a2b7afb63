// Creating, re-tagging and numbering orders.
#include "orders/order_provider.h"

#include "config/preferences.h"
#include "models/order_constants.h"
#include "services/sync/api_sync_service.h"
#include "services/transaction_sequence_service.h"
#include "utils/clock.h"
#include "utils/log.h"

#include <QPointer>
#include <QUuid>

namespace { } // namespace

// Builds, re-tags and numbers orders, parking an open order that has lines when one for another
// table takes its place. A new order becomes m_currentOrder under a fresh UUID, changed() is
// emitted, and numberNewOrder() then runs without being awaited, finding the order again by its
// id. createOrderWithLock() claims the table through the API before a dine-in order is made and
// hands other cases to createOrderLocal(). Numbers come from the sequence service when it answers
// and otherwise from m_orderCounter, which both sources keep up to date.
Order OrderProvider::newOrder(const QString &id, const QString &orderType, const std::optional<QString> &tableId,
    const std::optional<QString> &tableName, const std::optional<QString> &customerId,
    const std::optional<QString> &customerName, std::optional<int> guestCount) const
{
    Order order(id, orderType, {}, QString());
    order.tableId = tableId;
    order.tableName = tableName;
    order.customerId = customerId;
    order.customerName = customerName;
    order.guestCount = guestCount;
    order.taxEnabled = taxAppliesTo(orderType);
    order.serviceChargeEnabled = m_serviceChargeEnabled;
    order.taxRate = m_taxRate;
    order.serviceChargeRate = m_serviceChargeRate;
    order.taxMode = m_taxMode;
    order.taxName = m_taxName;
    return order;
}

// Tax is worked out again because it depends on the order type; the rates and the service charge
// are refreshed from the provider's settings at the same time. The designated initialisers must
// stay in the declaration order of the option struct.
Order OrderProvider::retagged(const Order &order, const QString &orderType, const std::optional<QString> &customerId,
    const std::optional<QString> &customerName) const
{
    return order.copyWith({ .orderType = orderType,
        .customerId = customerId,
        .customerName = customerName,
        .taxEnabled = taxAppliesTo(orderType),
        .serviceChargeEnabled = m_serviceChargeEnabled,
        .taxRate = m_taxRate,
        .serviceChargeRate = m_serviceChargeRate,
        .taxMode = m_taxMode,
        .taxName = m_taxName });
}

QCoro::Task<void> OrderProvider::createOrder(QString orderType, std::optional<QString> customerId,
    std::optional<QString> customerName, std::optional<QString> tableId, std::optional<QString> tableName)
{
    // The guest count goes in as nullopt, so re-tagging an open order keeps its count.
    // createOrderLocal() takes the customer first and the type later, and a QString converts
    // silently to an optional one, so a swapped argument can still compile.
    co_await createOrderLocal(customerId, customerName, std::nullopt, orderType, tableId, tableName);
}

QCoro::Task<void> OrderProvider::createOrderLocal(std::optional<QString> customerId,
    std::optional<QString> customerName, std::optional<int> guestCount, QString orderType,
    std::optional<QString> tableId, std::optional<QString> tableName)
{
    if (m_currentOrder) {
        const Order open = *m_currentOrder;
        // No table, or the table the order already has, means the same order is only re-tagged and
        // keeps its id. With table "5" open, a call for "5" re-tags it and a call for "7" parks
        // it; an open order without a table is parked too when a table is given.
        if (!tableId || (open.tableId && *tableId == *open.tableId)) {
            Order changed = retagged(open, orderType, customerId, customerName);
            if (tableId) {
                // Without a new name the old one stays, and a guest count is overwritten only when
                // one is given.
                changed.tableName = tableName ? tableName : open.tableName;
                if (guestCount)
                    changed.guestCount = guestCount;
            }
            setCurrentOrder(changed);
            // `this->` is needed because the local variable `changed` hides the signal.
            Q_EMIT this->changed();
            co_return;
        }
        // Another table: park the open order so its lines are not lost.
        bool alreadyHeld = false;
        for (const Order &held : std::as_const(m_holdOrders))
            alreadyHeld = alreadyHeld || held.id == open.id;
        // `open` is a copy, so it can still be parked after the current order is cleared. An order
        // without lines is simply dropped.
        setCurrentOrder(std::nullopt);
        if (!open.items.isEmpty() && !alreadyHeld)
            m_holdOrders.append(open.copyWith({ .status = QString(OrderStatuses::Hold) }));
    }
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The order has to be current before numbering starts, since numberNewOrder() looks for this
    // id.
    setCurrentOrder(newOrder(id, orderType, tableId, tableName, customerId, customerName, guestCount));
    Q_EMIT changed();
    numberNewOrder(id); // the order is usable at once; its number follows
}

QCoro::Task<QVariantMap> OrderProvider::createOrderWithLock(QString orderType, std::optional<QString> tableId,
    std::optional<QString> tableName, QString cashierName, std::optional<QString> customerId,
    std::optional<QString> customerName, std::optional<int> guestCount)
{
    // Only a dine-in order with a table needs a claim; anything else starts locally and reports
    // success.
    if (orderType != OrderTypes::DineIn || !tableId) {
        co_await createOrderLocal(customerId, customerName, guestCount, orderType, tableId, tableName);
        co_return QVariantMap { { "success", true }, { "message", QStringLiteral("Order dimulai") } };
    }
    Q_EMIT changed();
    QPointer<OrderProvider> self(this);
    // The id is made before the claim so that the claim and the later order share it. The current
    // order stays untouched until the claim succeeds.
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QVariantMap claim
        = co_await ApiSyncService::claimTable(id, *tableId, cashierName, true, customerName, guestCount);
    if (!self)
        co_return QVariantMap { { "success", false }, { "message", QStringLiteral("Error: order engine closed") } };
    // A reply without "success" counts as a refusal, because an invalid QVariant converts to
    // false.
    if (!claim.value(QStringLiteral("success")).toBool()) {
        Q_EMIT changed();
        const QVariant message = claim.value(QStringLiteral("message"));
        co_return QVariantMap {
            { "success", false },
            { "message", message.isNull() ? QStringLiteral("Tidak dapat mengklaim meja") : message.toString() },
            { "claimed_by", claim.value(QStringLiteral("claimed_by")) },
            { "statusCode", claim.value(QStringLiteral("statusCode")) },
        };
    }
    // An unheld cart with lines would vanish here; park it as a table
    // change by createOrder does.
    if (m_currentOrder && !m_currentOrder->items.isEmpty()) {
        // m_currentOrder is read only after the await, as it may have changed while the claim was
        // under way.
        bool alreadyHeld = false;
        for (const Order &held : std::as_const(m_holdOrders))
            alreadyHeld = alreadyHeld || held.id == m_currentOrder->id;
        if (!alreadyHeld)
            m_holdOrders.append(m_currentOrder->copyWith({ .status = QString(OrderStatuses::Hold) }));
    }
    setCurrentOrder(newOrder(id, orderType, tableId, tableName, customerId, customerName, guestCount));
    markTableOccupied(*tableId, id, guestCount);
    Q_EMIT changed();
    numberNewOrder(id);
    co_return QVariantMap { { "success", true }, { "message", claim.value(QStringLiteral("message")).toString() } };
}

// copyWith() returns a new table, so the result is written back through the reference. An unknown
// id changes nothing, and the caller emits changed().
void OrderProvider::markTableOccupied(const QString &tableId, const QString &orderId, std::optional<int> guestCount)
{
    for (RestaurantTable &table : m_tables) {
        if (table.id == tableId) {
            table = table.copyWith(QStringLiteral("occupied"),
                { .activeOrderId = std::optional<QString>(orderId),
                    .guestCount = std::optional<int>(guestCount),
                    .occupiedSince = std::optional<QDateTime>(Clock::now()) });
        }
    }
}

// On 7 March 2025 with counter 12 and device number 2 this gives "250307012-2". Three digits is a
// minimum width, so counter 1000 prints in full. The counter is not raised here; callers do that
// first.
QString OrderProvider::generateLocalOrderNumber() const
{
    const QDate today = Clock::now().date();
    return QStringLiteral("%1%2%3%4-%5")
        .arg(today.year() % 100, 2, 10, QLatin1Char('0'))
        .arg(today.month(), 2, 10, QLatin1Char('0'))
        .arg(today.day(), 2, 10, QLatin1Char('0'))
        .arg(m_orderCounter, 3, 10, QLatin1Char('0'))
        .arg(m_deviceNumber);
}

void OrderProvider::saveOrderCounter()
{
    Preferences::instance().setInt(QStringLiteral("order_counter"), m_orderCounter);
}

// Returns nullopt when the provider is gone, the service gives no answer or the number is empty,
// and callers then fall back to the local format, except when the provider is gone.
QCoro::Task<std::optional<QString>> OrderProvider::cloudOrderNumber()
{
    bool whole = false;
    // An unset cashier number reads as "00" and gives 0, "07" gives 7, and text that is not a
    // whole number gives 0.
    const int cashierNumber = m_cashierNumber.value_or(QStringLiteral("00")).toInt(&whole);
    TransactionSequenceService::Request request { .outletId = m_outletId,
        .deviceId = m_shortDeviceId,
        .deviceNumber = m_deviceNumber,
        .cashierId = m_currentUserId,
        .cashierNumber = whole ? cashierNumber : 0 };
    QPointer<OrderProvider> self(this);
    const std::optional<TransactionSequence> answer
        = co_await TransactionSequenceService::instance().getNextSequence(request);
    if (!self || !answer || answer->orderNumber.isEmpty())
        co_return std::nullopt;
    // The local counter follows the server's sequence, so after 41 from the server the next local
    // number uses 42.
    m_orderCounter = answer->sequence;
    saveOrderCounter();
    co_return std::optional<QString>(answer->orderNumber);
}

QCoro::Task<void> OrderProvider::numberNewOrder(QString orderId)
{
    QPointer<OrderProvider> self(this);
    const std::optional<QString> fromCloud = co_await cloudOrderNumber();
    if (!self)
        co_return;
    QString number;
    if (fromCloud) {
        number = *fromCloud;
    } else {
        ++m_orderCounter;
        saveOrderCounter();
        number = generateLocalOrderNumber();
    }
    // The order may have been held or replaced during the await, so it is sought by id, first as
    // the current order and then among the held ones. If it is in neither place the number is
    // dropped.
    if (m_currentOrder && m_currentOrder->id == orderId) {
        m_currentOrder = m_currentOrder->copyWith({ .orderNumber = number });
        Q_EMIT changed();
        co_return;
    }
    for (Order &held : m_holdOrders) {
        if (held.id == orderId) {
            held = held.copyWith({ .orderNumber = number });
            Q_EMIT changed();
            co_return;
        }
    }
}

// Hands a number to the caller without putting it on an order. Each local fallback uses up a
// counter value, and the result is empty if the provider was destroyed while waiting.
QCoro::Task<QString> OrderProvider::generateOrderNumber()
{
    QPointer<OrderProvider> self(this);
    const std::optional<QString> fromCloud = co_await cloudOrderNumber();
    if (!self)
        co_return QString();
    if (fromCloud) {
        QIV_DEBUG("OrderProvider") << "Generated order number from server: " << *fromCloud;
        co_return QString(*fromCloud);
    }
    QIV_DEBUG("OrderProvider") << "Server unavailable, using local format";
    ++m_orderCounter;
    saveOrderCounter();
    co_return generateLocalOrderNumber();
}
