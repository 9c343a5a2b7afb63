#include "orders/saved_orders_loader.h"

#include "models/order_constants.h"
#include "orders/order_provider.h"
#include "orders/order_sale_mapping.h"
#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "utils/log.h"

#include <QSet>

#include <algorithm>
#include <span>

namespace {

// The unit price of a stored line: its own, else its total over its
// quantity, else the catalogue's current price.
double savedLinePrice(
    const TransactionItem &line, const QHash<QString, double> &catalogue, QHash<QString, double> *catalogueUsed)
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
        if (catalogueUsed)
            catalogueUsed->insert(*line.productId, found != catalogue.cend() ? found.value() : -1);
        if (found != catalogue.cend()) {
            price = found.value();
            QIV_DEBUG("SavedOrders") << "Price=0 DB fallback for " + line.productName + ": "
                    + QString::number(price, 'f', 2) + " (products)";
        }
    }
    return price;
}

std::optional<sql::Database::ChangeMark> savedFileMark(LocalDatabase &database)
{
    sql::Database *db = database.database();
    if (!db)
        return std::nullopt;
    return db->changeMark();
}

bool savedPricesUnchanged(const QHash<QString, double> &used, const QHash<QString, double> &catalogue)
{
    for (auto it = used.cbegin(); it != used.cend(); ++it) {
        if (catalogue.value(it.key(), -1) != it.value())
            return false;
    }
    return true;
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
    // Sync events come every few seconds, mostly with nothing new in the file.
    const std::optional<sql::Database::ChangeMark> before = savedFileMark(m_database);
    const QList<std::pair<QString, QString>> tables = tableNames(defaults);
    if (before && m_last && m_last->file == before && m_last->range == range && m_last->tables == tables) {
        Snapshot again = m_last->snapshot;
        for (Order &order : again.orders)
            applyDefaults(order, defaults);
        return again;
    }
    m_last.reset();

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

    QList<OrderJournalStore::Line> journalLines;
    QHash<QString, std::span<const OrderJournalStore::Line>> journalOf;
    QHash<QString, int> rowsOfOrder;
    QHash<QString, ActiveOrderStore::Locks> locks;
    if (!rows.value().isEmpty()) {
        QStringList orderIds;
        orderIds.reserve(rows.value().size());
        rowsOfOrder.reserve(rows.value().size());
        for (const Transaction &row : rows.value()) {
            orderIds.append(row.orderId);
            ++rowsOfOrder[row.orderId];
        }
        Result<QList<OrderJournalStore::Line>> journal = m_journal.linesOf(orderIds);
        if (!journal)
            return journal.error();
        journalLines = std::move(journal.value());
        journalOf = OrderJournalStore::runsByOrder(journalLines);
        const Result<sql::Database *> opened = m_database.connection();
        if (!opened)
            return opened.error();
        Result<QHash<QString, ActiveOrderStore::Locks>> read = ActiveOrderStore(*opened.value()).locksOf(orderIds);
        if (!read)
            return read.error();
        locks = std::move(read.value());
    }

    // Rows sharing one order id draw line ids from one journal, so they are
    // always built afresh, in order.
    QHash<QString, QStringList> journalIds;
    QSet<QString> journalled;
    QHash<QString, Built> built;
    built.reserve(rows.value().size());
    Snapshot snapshot;
    snapshot.orders.reserve(rows.value().size());
    snapshot.storedTotals.reserve(rows.value().size());
    snapshot.storedLineCounts.reserve(rows.value().size());
    snapshot.rows.reserve(rows.value().size());
    for (const Transaction &row : rows.value()) {
        const std::span<const OrderJournalStore::Line> journal = journalOf.value(row.orderId);
        const ActiveOrderStore::Locks rowLocks = locks.value(row.orderId);
        const std::optional<QString> foundByName = OrderSaleMapping::tableFoundByName(row, defaults.tables);
        const bool ownJournal = rowsOfOrder.value(row.orderId) == 1;
        const auto before = m_built.find(row.id);
        const bool unchanged = ownJournal && before != m_built.end() && before->row == row
            && std::ranges::equal(before->journal, journal) && before->locks == rowLocks
            && before->tableFoundByName == foundByName
            && savedPricesUnchanged(before->catalogueUsed, catalogue.value());
        Order order = unchanged ? before->order : [&] {
            if (!journalled.contains(row.orderId)) {
                journalled.insert(row.orderId);
                for (const OrderJournalStore::Line &line : journal)
                    journalIds[OrderSaleMapping::journalKey(line.orderId, line.productId, line.batchNumber)].append(
                        line.id);
            }
            QHash<QString, double> used;
            Order rebuilt = toOrder(row, journalIds, catalogue.value(), rowLocks, defaults, &used);
            if (ownJournal) {
                built.insert(row.id,
                    Built { row, QList<OrderJournalStore::Line>(journal.begin(), journal.end()), rowLocks, foundByName,
                        std::move(used), rebuilt });
            }
            return rebuilt;
        }();
        if (unchanged) {
            built.insert(row.id, std::move(before.value()));
            applyDefaults(order, defaults);
        }
        snapshot.orders.append(std::move(order));
        snapshot.storedTotals.insert(row.orderId, row.grandTotal);
        snapshot.storedLineCounts.insert(row.orderId, int(row.items.size()));
        snapshot.rows.insert(row.orderId, row);
    }
    m_built = std::move(built);
    // A write while the reads ran leaves no mark, so the next load reads again.
    const std::optional<sql::Database::ChangeMark> after = savedFileMark(m_database);
    if (before && after == before)
        m_last = LastLoad { after, range, tables, snapshot };
    return snapshot;
}

QList<std::pair<QString, QString>> SavedOrdersLoader::tableNames(const Defaults &defaults)
{
    QList<std::pair<QString, QString>> names;
    names.reserve(defaults.tables.size());
    for (const RestaurantTable &table : defaults.tables)
        names.append({ table.id, table.name });
    return names;
}

void SavedOrdersLoader::applyDefaults(Order &order, const Defaults &defaults)
{
    const bool remainder = OrderSaleMapping::carriesSplitRemainder(order);
    order.taxEnabled = !remainder && defaults.taxAppliesTo && defaults.taxAppliesTo(order.orderType);
    order.serviceChargeEnabled = !remainder && defaults.serviceChargeEnabled;
    order.taxRate = defaults.taxRate;
    order.serviceChargeRate = defaults.serviceChargeRate;
    order.taxMode = defaults.taxMode;
    order.taxName = defaults.taxName;
}

QString SavedOrdersLoader::lineKeyPart(const TransactionItem &line)
{
    return line.productId.value_or(line.productName);
}

Order SavedOrdersLoader::toOrder(const Transaction &row, QHash<QString, QStringList> &journalIds,
    const QHash<QString, double> &catalogue, const ActiveOrderStore::Locks &locks, const Defaults &defaults,
    QHash<QString, double> *catalogueUsed)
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
        items.append(OrderSaleMapping::heldLine(line, id, savedLinePrice(line, catalogue, catalogueUsed)));
    }

    Order order(row.orderId, row.orderType, items, row.orderNumber);
    order.tableName = row.tableName;
    order.tableId = row.tableId ? row.tableId : OrderSaleMapping::tableFoundByName(row, defaults.tables);
    order.customerId = row.customerId;
    order.customerName = row.customerName;
    order.status = QString(OrderStatuses::Hold);
    order.cashierName = row.cashierName;
    order.promoId = row.promoId;
    order.promoName = row.promoName;
    applyDefaults(order, defaults);
    order.wasRecalled = true;
    order.currentBatch = currentBatch;
    order.voidApprovalPending = locks.voidApprovalPending;
    order.splitPaymentPending = locks.splitPaymentPending;
    order.createdAt = row.createdAt;
    order.discountPercent = 0;
    order.discountAmount = OrderSaleMapping::discountBesidePackages(row, order);
    order.pendingFreeProductPoints = row.pendingFreeProductPoints;
    return order;
}
