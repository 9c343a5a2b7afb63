#include "orders/saved_orders_loader.h"

#include "models/order_constants.h"
#include "orders/order_provider.h"
#include "orders/order_sale_mapping.h"
#include "store/local_database.h"
#include "utils/log.h"

#include <algorithm>

namespace {

// The unit price of a stored line: its own, else its total over its
// quantity, else the catalogue's current price.
double savedLinePrice(const TransactionItem &line, const QHash<QString, double> &catalogue)
{
    double price = line.price;
    if (price > 0)
        return price;
    if (line.total > 0 && line.quantity > 0) {
        price = line.total / line.quantity;
        QIV_DEBUG("SavedOrders") << "Price=0 fallback for " + line.productName + ": " + QString::number(price, 'f', 2)
                + " (total/qty)";
    }
    if (!(price > 0) && line.productId) {
        const auto found = catalogue.constFind(*line.productId);
        if (found != catalogue.cend()) {
            price = found.value();
            QIV_DEBUG("SavedOrders") << "Price=0 DB fallback for " + line.productName + ": "
                    + QString::number(price, 'f', 2) + " (products)";
        }
    }
    return price;
}

} // namespace

SavedOrdersLoader::Defaults SavedOrdersLoader::Defaults::of(const OrderProvider &engine)
{
    Defaults defaults;
    const OrderProvider *source = &engine;
    defaults.taxAppliesTo = [source](const QString &orderType) { return source->taxAppliesTo(orderType); };
    defaults.serviceChargeEnabled = engine.serviceChargeEnabled();
    defaults.taxRate = engine.taxRate();
    defaults.serviceChargeRate = engine.serviceChargeRate();
    defaults.taxMode = engine.taxMode();
    defaults.taxName = engine.taxName();
    defaults.tables = engine.tables();
    return defaults;
}

SavedOrdersLoader::SavedOrdersLoader(LocalDatabase &database)
    : m_database(database), m_sales(database), m_catalogue(database), m_journal(database)
{ }

Result<SavedOrdersLoader::Snapshot> SavedOrdersLoader::load(const std::optional<Range> &range, const Defaults &defaults)
{
    TransactionDao::Filter filter { .status = QString(TransactionStatuses::Unpaid) };
    if (range) {
        filter.dateFrom = QDateTime(range->from, QTime(0, 0));
        filter.dateTo = QDateTime(range->to, QTime(23, 59, 59));
    }
    const Result<QList<Transaction>> rows = m_sales.getAll(kLimit, filter, m_cache);
    if (!rows)
        return rows.error();
    const Result<QHash<QString, double>> catalogue = m_catalogue.prices();
    if (!catalogue)
        return catalogue.error();

    QHash<QString, QStringList> journalIds;
    QHash<QString, ActiveOrderStore::Locks> locks;
    if (!rows.value().isEmpty()) {
        QStringList orderIds;
        orderIds.reserve(rows.value().size());
        for (const Transaction &row : rows.value())
            orderIds.append(row.orderId);
        const Result<QList<OrderJournalStore::Line>> journal = m_journal.linesOf(orderIds);
        if (!journal)
            return journal.error();
        for (const OrderJournalStore::Line &line : journal.value())
            journalIds[OrderSaleMapping::journalKey(line.orderId, line.productId, line.batchNumber)].append(line.id);
        const Result<sql::Database *> opened = m_database.connection();
        if (!opened)
            return opened.error();
        Result<QHash<QString, ActiveOrderStore::Locks>> read = ActiveOrderStore(*opened.value()).locksOf(orderIds);
        if (!read)
            return read.error();
        locks = std::move(read.value());
    }

    Snapshot snapshot;
    snapshot.orders.reserve(rows.value().size());
    for (const Transaction &row : rows.value()) {
        snapshot.orders.append(toOrder(row, journalIds, catalogue.value(), locks.value(row.orderId), defaults));
        snapshot.storedTotals.insert(row.orderId, row.grandTotal);
        snapshot.storedLineCounts.insert(row.orderId, int(row.items.size()));
        snapshot.rows.insert(row.orderId, row);
    }
    return snapshot;
}

QString SavedOrdersLoader::lineKeyPart(const TransactionItem &line)
{
    return line.productId.value_or(line.productName);
}

Order SavedOrdersLoader::toOrder(const Transaction &row, QHash<QString, QStringList> &journalIds,
    const QHash<QString, double> &catalogue, const ActiveOrderStore::Locks &locks, const Defaults &defaults)
{
    QList<OrderItem> items;
    items.reserve(row.items.size());
    int currentBatch = 1;
    for (const TransactionItem &line : row.items) {
        const int batch = line.batchNumber.value_or(1);
        currentBatch = std::max(currentBatch, batch);
        if (!(line.quantity > 0))
            continue;
        const QString keyPart = lineKeyPart(line);
        QStringList &queue = journalIds[OrderSaleMapping::journalKey(row.orderId, keyPart, batch)];
        // A line the journal does not know gets an id that stays the same
        // from one reload to the next.
        const QString id = queue.isEmpty()
            ? QString(row.id + QLatin1Char('_') + keyPart + QLatin1Char('_') + QString::number(batch))
            : queue.takeFirst();
        items.append(OrderSaleMapping::heldLine(line, id, savedLinePrice(line, catalogue)));
    }

    Order order(row.orderId, row.orderType, items, row.orderNumber);
    order.tableName = row.tableName;
    order.tableId = row.tableId;
    if (!order.tableId && row.tableName) {
        for (const RestaurantTable &table : defaults.tables) {
            if (table.name == *row.tableName) {
                order.tableId = table.id;
                break;
            }
        }
    }
    order.customerId = row.customerId;
    order.customerName = row.customerName;
    order.status = QString(OrderStatuses::Hold);
    order.cashierName = row.cashierName;
    order.promoId = row.promoId;
    order.promoName = row.promoName;
    order.taxEnabled = defaults.taxAppliesTo ? defaults.taxAppliesTo(row.orderType) : false;
    order.serviceChargeEnabled = defaults.serviceChargeEnabled;
    order.taxRate = defaults.taxRate;
    order.serviceChargeRate = defaults.serviceChargeRate;
    order.taxMode = defaults.taxMode;
    order.taxName = defaults.taxName;
    order.wasRecalled = true;
    order.currentBatch = currentBatch;
    order.voidApprovalPending = locks.voidApprovalPending;
    order.splitPaymentPending = locks.splitPaymentPending;
    order.createdAt = row.createdAt;
    order.discountPercent = 0;
    order.discountAmount = OrderSaleMapping::discountBesidePackages(row, order);
    return order;
}
