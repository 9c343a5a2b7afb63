// Creating and re-tagging orders.
#include "orders/order_creation.h"

#include "cloud/api_sync_service.h"
#include "models/order_constants.h"
#include "orders/order_numbering.h"
#include "utils/clock.h"
#include "utils/log.h"

#include <QPointer>
#include <QUuid>

// The book, the numbering and the cloud service are kept by reference and must outlive this
// object.
OrderCreation::OrderCreation(
    OrderBook &book, OrderNumbering &numbering, ApiSyncService &cloud, HoldOpenOrder holdOpenOrder, QObject *parent)
    : QObject(parent), m_book(book), m_numbering(numbering), m_cloud(cloud), m_holdOpenOrder(std::move(holdOpenOrder))
{ }

// Must finish before a replacement is set, because setCurrentOrder overwrites the open order
// without saving it. An open order without lines has nothing to keep and is simply closed.
QCoro::Task<void> OrderCreation::holdReplacedOrder(QString cashierName)
{
    if (!m_book.currentOrder)
        co_return;
    if (m_book.currentOrder->items.isEmpty()) {
        m_book.setCurrentOrder(std::nullopt);
        co_return;
    }
    // A hold whose store fails keeps the order among the unstored holds,
    // which reloads keep; either way it is in the held list, never dropped.
    const bool held = co_await m_holdOpenOrder(cashierName);
    // No member is touched after the wait, so this is fine even if the engine has gone; callers
    // check that for themselves before going on.
    if (!held)
        QIV_WARN("OrderProvider") << "The replaced order was not fully held; it stays in the held list";
}

// Returns a changed copy and leaves the book alone. Tax is decided again for the new type: if only
// dine-in is taxed, a dine-in order turned takeaway loses its tax. The rates are the book's
// present ones, not those the order was started with.
Order OrderCreation::retagged(const Order &order, const QString &orderType, const std::optional<QString> &customerId,
    const std::optional<QString> &customerName) const
{
    return order.copyWith({ .orderType = orderType,
        .customerId = customerId,
        .customerName = customerName,
        .taxEnabled = m_book.taxAppliesTo(orderType),
        .serviceChargeEnabled = m_book.serviceChargeEnabled,
        .taxRate = m_book.taxRate,
        .serviceChargeRate = m_book.serviceChargeRate,
        .taxMode = m_book.taxMode,
        .taxName = m_book.taxName });
}

Order OrderCreation::seated(const Order &cart, const QString &tableId, const std::optional<QString> &tableName,
    const QString &cashierName, const std::optional<QString> &customerId, const std::optional<QString> &customerName,
    std::optional<int> guestCount)
{
    // A guest named at the table replaces the cart's name; none keeps it.
    Order order = retagged(cart, QString(OrderTypes::DineIn), customerId ? customerId : cart.customerId,
        customerName ? customerName : cart.customerName);
    // Ends the price overrides for units added from now on; lines already in the cart are not
    // repriced here.
    m_book.clearDeliveryPrices();
    order.tableId = tableId;
    order.tableName = tableName;
    // Without a new count the cart keeps the one it had.
    if (guestCount)
        order.guestCount = guestCount;
    if (!order.cashierName || order.cashierName->isEmpty())
        order.cashierName = cashierName;
    return order;
}

// Neither claims the table in the cloud nor marks it occupied; createOrderWithLock does both for
// dine-in.
QCoro::Task<void> OrderCreation::createOrder(QString orderType, std::optional<QString> customerId,
    std::optional<QString> customerName, std::optional<QString> tableId, std::optional<QString> tableName)
{
    co_await createOrderLocal(customerId, customerName, std::nullopt, orderType, tableId, tableName);
}

QCoro::Task<void> OrderCreation::createOrderLocal(std::optional<QString> customerId,
    std::optional<QString> customerName, std::optional<int> guestCount, QString orderType,
    std::optional<QString> tableId, std::optional<QString> tableName)
{
    if (m_book.currentOrder) {
        const Order open = *m_book.currentOrder;
        // With table A open, a request for A or for no table re-tags the order in place and it
        // stays on A. A request for B goes on to the hold below, and so does a table request while
        // the open order sits at none.
        if (!tableId || (open.tableId && *tableId == *open.tableId)) {
            Order changed = retagged(open, orderType, customerId, customerName);
            // No longer a delivery order: further units are sold at the catalogue's prices.
            if (orderType != OrderTypes::Online)
                m_book.clearDeliveryPrices();
            if (tableId) {
                changed.tableName = tableName ? tableName : open.tableName;
                if (guestCount)
                    changed.guestCount = guestCount;
            }
            // The id is unchanged, so the order generation stays and no new number is requested.
            m_book.setCurrentOrder(changed);
            m_book.notifyChanged();
            co_return;
        }
        // Another table: the open order is held, not dropped.
        QPointer<OrderCreation> self(this);
        co_await holdReplacedOrder(open.cashierName.value_or(QStringLiteral("Kasir")));
        // The engine may have been destroyed during the hold, and the book must not be touched
        // through it then.
        if (!self)
            co_return;
    }
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    m_book.setCurrentOrder(m_book.newOrder(id, orderType, tableId, tableName, customerId, customerName, guestCount));
    m_book.notifyChanged();
    m_numbering.numberNewOrder(id); // the order is usable at once; its number follows
}

QCoro::Task<QVariantMap> OrderCreation::createOrderWithLock(QString orderType, std::optional<QString> tableId,
    std::optional<QString> tableName, QString cashierName, std::optional<QString> customerId,
    std::optional<QString> customerName, std::optional<int> guestCount)
{
    // Only a dine-in order with a table needs the cloud's claim. The rest start locally and report
    // success without asking the cloud.
    if (orderType != OrderTypes::DineIn || !tableId) {
        co_await createOrderLocal(customerId, customerName, guestCount, orderType, tableId, tableName);
        co_return QVariantMap { { "success", true }, { "message", QStringLiteral("Order dimulai") } };
    }
    m_book.notifyChanged();
    QPointer<OrderCreation> self(this);
    // A filled cart that sits at no table is the guest's order: it is
    // seated, lines, number and all, under its own id, so the cloud's claim
    // names the order the cart becomes. Any other open order is held first
    // and the table starts empty.
    const bool seatsCart
        = m_book.currentOrder && !m_book.currentOrder->items.isEmpty() && !m_book.currentOrder->tableId;
    // Fixed before the claim and used again for the order opened below, so the claim and the local
    // order share one id.
    const QString id = seatsCart ? m_book.currentOrder->id : QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QVariantMap claim = co_await m_cloud.claimTable(id, *tableId, cashierName, true, customerName, guestCount);
    if (!self)
        co_return QVariantMap { { "success", false }, { "message", QStringLiteral("Error: order engine closed") } };
    // A refused claim leaves the open order and the tables as they were. The holder and the status
    // code are passed on for the caller, and the fallback text is used only when the reply has no
    // message.
    if (!claim.value(QStringLiteral("success")).toBool()) {
        m_book.notifyChanged();
        const QVariant message = claim.value(QStringLiteral("message"));
        co_return QVariantMap {
            { "success", false },
            { "message", message.isNull() ? QStringLiteral("Tidak dapat mengklaim meja") : message.toString() },
            { "claimed_by", claim.value(QStringLiteral("claimed_by")) },
            { "statusCode", claim.value(QStringLiteral("statusCode")) },
        };
    }
    if (seatsCart) {
        // The cart may have been closed or replaced during the claim. Without this check an empty
        // slot would be read, or another order would be moved to the table.
        if (!m_book.currentOrder || m_book.currentOrder->id != id)
            co_return QVariantMap { { "success", false },
                { "message", QStringLiteral("Error: order berubah saat meja diklaim") } };
        // Reads the cart again instead of using a copy from before the claim, so lines added
        // meanwhile are kept. It also keeps its id, so no number is requested on this path.
        m_book.setCurrentOrder(
            seated(*m_book.currentOrder, *tableId, tableName, cashierName, customerId, customerName, guestCount));
        markTableOccupied(*tableId, id, guestCount);
        m_book.notifyChanged();
        co_return QVariantMap { { "success", true }, { "message", claim.value(QStringLiteral("message")).toString() } };
    }
    // The table is ours; the order it replaces is held before it goes.
    co_await holdReplacedOrder(cashierName);
    // The hold is a second wait, so the check made after the claim no longer counts.
    if (!self)
        co_return QVariantMap { { "success", false }, { "message", QStringLiteral("Error: order engine closed") } };
    m_book.setCurrentOrder(m_book.newOrder(id, orderType, tableId, tableName, customerId, customerName, guestCount));
    markTableOccupied(*tableId, id, guestCount);
    m_book.notifyChanged();
    m_numbering.numberNewOrder(id);
    co_return QVariantMap { { "success", true }, { "message", claim.value(QStringLiteral("message")).toString() } };
}

// Unlike OrderBook::updateTableStatus, this restarts the occupied time at now even if the table
// already had one. An unknown table id changes nothing, and notifying is left to the caller.
void OrderCreation::markTableOccupied(const QString &tableId, const QString &orderId, std::optional<int> guestCount)
{
    for (RestaurantTable &table : m_book.tables) {
        if (table.id == tableId) {
            table = table.copyWith(QStringLiteral("occupied"),
                { .activeOrderId = std::optional<QString>(orderId),
                    .guestCount = std::optional<int>(guestCount),
                    .occupiedSince = std::optional<QDateTime>(Clock::now()) });
        }
    }
}
