#include "orders/saved_orders_loader.h"

#include "models/order_constants.h"
#include "models/sale_json_scanner.h"
#include "orders/order_provider.h"
#include "orders/order_sale_mapping.h"
#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "utils/iso_time.h"
#include "utils/log.h"

#include <QAnyStringView>
#include <QUtf8StringView>

#include <algorithm>
#include <numeric>
#include <span>
#include <string_view>
#include <vector>

namespace {

using SavedJournalLine = OrderJournalStore::Line;

// The unit price of a stored line: its own, else its total over its
// quantity, else the catalogue's current price (see needsCatalogue), which
// the line is given once the catalogue was read.
double savedLinePrice(const TransactionItem &line)
{
    double price = line.price;
    if (price > 0)
        return price;
    if (line.total > 0 && line.quantity > 0) {
        price = line.total / line.quantity;
        QIV_DEBUG("SavedOrders") << "Price=0 fallback for " + line.productName + ": " + QString::number(price, 'f', 2)
                + " (total/qty)";
    }
    return price;
}

// Whether the line's price is the catalogue's: it has none of its own.
bool needsCatalogue(const TransactionItem &line)
{
    return !(line.price > 0) && !(line.total > 0 && line.quantity > 0) && line.productId.has_value();
}

std::optional<sql::Database::ChangeMark> savedFileMark(LocalDatabase &database)
{
    sql::Database *db = database.database();
    if (!db)
        return std::nullopt;
    return db->changeMark();
}

bool savedPricesUnchanged(const QList<std::pair<QString, double>> &used, const QHash<QString, double> &catalogue)
{
    for (const auto &[productId, price] : used) {
        if (catalogue.value(productId, -1) != price)
            return false;
    }
    return true;
}

// The journal's line ids of one read, handed to the stored lines that take
// them: under their order, product and batch, in journal order, each once.
// Rows sharing an order id draw from the same ids. Each order's run of
// journal lines is sorted by product and batch, so a line finds its ids by
// a search in its order's run, with no text built per line. The journal's
// product ids stay as stored: their bytes sort in the order of their
// characters, the order in which a line's id is compared with them.
class SavedJournalIds
{
public:
    SavedJournalIds(const QList<SavedJournalLine> &lines, const QHash<QString, std::span<const SavedJournalLine>> &runs)
        : m_lines(lines), m_sorted(size_t(lines.size())), m_taken(size_t(lines.size()), 0)
    {
        std::iota(m_sorted.begin(), m_sorted.end(), 0);
        for (const std::span<const SavedJournalLine> &run : runs) {
            const auto [first, last] = sortedOf(run);
            // Ties in journal order: the ids of one product and batch are taken as journalled.
            std::sort(first, last, [this](qsizetype a, qsizetype b) {
                const SavedJournalLine &left = m_lines.at(a);
                const SavedJournalLine &right = m_lines.at(b);
                const int byProduct = std::string_view(left.productId).compare(right.productId);
                if (byProduct != 0)
                    return byProduct < 0;
                return left.batchNumber < right.batchNumber || (left.batchNumber == right.batchNumber && a < b);
            });
        }
    }

    // The first id not yet taken under `productId` and `batch` in `run`,
    // one of the runs given at construction; none when all are taken.
    std::optional<QString> take(std::span<const SavedJournalLine> run, const QString &productId, int batch)
    {
        if (run.empty())
            return std::nullopt;
        const auto [first, last] = sortedOf(run);
        const auto group = std::lower_bound(
            first, last, 0, [&](qsizetype index, int) { return compared(m_lines.at(index), productId, batch) < 0; });
        if (group == last)
            return std::nullopt;
        const size_t start = size_t(group - m_sorted.begin());
        const auto next = group + m_taken[start];
        if (next >= last)
            return std::nullopt;
        const SavedJournalLine &line = m_lines.at(*next);
        if (compared(line, productId, batch) != 0)
            return std::nullopt;
        ++m_taken[start];
        return line.id;
    }

private:
    // Below, at or above 0 as `line` sorts before, with or after the product and batch.
    static int compared(const SavedJournalLine &line, const QString &productId, int batch)
    {
        const int byProduct = comparedText(line.productId, productId);
        return byProduct != 0 ? byProduct : (line.batchNumber > batch) - (line.batchNumber < batch);
    }
    // UTF-8 bytes against a text, by their characters. Ids are mostly
    // ASCII, compared here a character at a time; from the first other
    // character on, Qt compares them.
    static int comparedText(std::string_view utf8, QStringView text)
    {
        const size_t common = std::min(utf8.size(), size_t(text.size()));
        for (size_t at = 0; at < common; ++at) {
            const auto byte = static_cast<unsigned char>(utf8[at]);
            const char16_t unit = text[qsizetype(at)].unicode();
            if (byte >= 0x80 || unit >= 0x80) {
                return QAnyStringView::compare(QUtf8StringView(utf8.substr(at)), text.sliced(qsizetype(at)));
            }
            if (byte != unit)
                return byte < unit ? -1 : 1;
        }
        return (utf8.size() > common) - (size_t(text.size()) > common);
    }

    std::pair<std::vector<qsizetype>::iterator, std::vector<qsizetype>::iterator> sortedOf(
        std::span<const SavedJournalLine> run)
    {
        const qsizetype from = run.data() - m_lines.constData();
        return { m_sorted.begin() + from, m_sorted.begin() + from + qsizetype(run.size()) };
    }

    const QList<SavedJournalLine> &m_lines;
    std::vector<qsizetype> m_sorted; // indices into m_lines
    std::vector<qsizetype> m_taken; // at a group's first place: how many of its ids are taken
};

// The options of one read's lines as modifiers. The quick reader hands
// lines with the same options one shared list, so each list is turned into
// modifiers once and the lines share the result.
class SavedModifiers
{
public:
    QList<SelectedModifier> of(const TransactionItem &line)
    {
        if (!line.extras || line.extras->isEmpty())
            return {};
        if (line.extras->constData() != m_extras.constData() || line.extras->size() != m_extras.size()) {
            m_modifiers = OrderSaleMapping::heldModifiers(*line.extras);
            // Held, so that no other list can take its place in memory while
            // its address names it: the lines of a sale go once it is built.
            m_extras = *line.extras;
        }
        return m_modifiers;
    }

private:
    QList<QVariantMap> m_extras;
    QList<SelectedModifier> m_modifiers;
};

// The product id of a stored line, or its name when it has none: what its
// journal rows name and the middle of its fallback id.
const QString &savedLineKeyPart(const TransactionItem &line)
{
    return line.productId ? *line.productId : line.productName;
}

// A line of a built order whose price is the catalogue's, with its product.
struct SavedUnpricedLine
{
    qsizetype at;
    QString productId;
};

// One unpaid sale (`row`, with its stored `lines`) as a held order, without
// the engine's tax and service values, and with the lines whose price is
// the catalogue's named in `unpriced` (their price is still their own).
// Line ids come from the journal; a line beyond it gets the row's id, its
// product and its batch as id, which stays the same from one reload to the
// next. The lines are read for this order only and give up their texts to it.
Order savedOrderOf(const Transaction &row, QList<TransactionItem> &lines, std::span<const SavedJournalLine> journal,
    SavedJournalIds &journalIds, SavedModifiers &modifiers, const ActiveOrderStore::Locks &locks,
    const QList<RestaurantTable> &tables, QList<SavedUnpricedLine> &unpriced)
{
    QList<OrderItem> items;
    items.reserve(lines.size());
    int currentBatch = 1;
    for (TransactionItem &line : lines) {
        const int batch = line.batchNumber.value_or(1);
        currentBatch = std::max(currentBatch, batch);
        if (!(line.quantity > 0))
            continue;
        const QString &keyPart = savedLineKeyPart(line);
        std::optional<QString> id = journalIds.take(journal, keyPart, batch);
        if (!id)
            id = row.id + QLatin1Char('_') + keyPart + QLatin1Char('_') + QString::number(batch);
        if (needsCatalogue(line))
            unpriced.append({ items.size(), *line.productId });
        const double price = savedLinePrice(line);
        QList<SelectedModifier> lineModifiers = modifiers.of(line);
        OrderSaleMapping::appendHeldLine(items, std::move(line), std::move(*id), price, std::move(lineModifiers));
    }

    Order order(row.orderId, row.orderType, std::move(items), row.orderNumber);
    order.tableName = row.tableName;
    order.tableId = row.tableId ? row.tableId : OrderSaleMapping::tableFoundByName(row, tables);
    order.customerId = row.customerId;
    order.customerName = row.customerName;
    order.status = QString(OrderStatuses::Hold);
    order.cashierName = row.cashierName;
    order.promoId = row.promoId;
    order.promoName = row.promoName;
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

// Gives the lines named in `unpriced` the catalogue's price, where it has
// the product, and notes every price asked for in `used`.
void priceFromCatalogue(Order &order, const QList<SavedUnpricedLine> &unpriced, const QHash<QString, double> &catalogue,
    QList<std::pair<QString, double>> &used)
{
    for (const SavedUnpricedLine &line : unpriced) {
        const auto found = catalogue.constFind(line.productId);
        used.append({ line.productId, found != catalogue.cend() ? found.value() : -1 });
        if (found == catalogue.cend())
            continue;
        Product &product = order.items[line.at].product;
        product.price = found.value();
        QIV_DEBUG("SavedOrders") << "Price=0 DB fallback for " + product.name + ": "
                + QString::number(product.price, 'f', 2) + " (products)";
    }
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
    // The lines are read straight into the orders' lines, one sale after
    // the other through one list, rather than kept as sale lines first.
    const Result<QList<TransactionDao::SaleWithStoredLines>> rows
        = m_sales.getAllWithStoredLines(kLimit, filter, m_cache);
    if (!rows)
        return rows.error();

    QList<OrderJournalStore::Line> journalLines;
    QHash<QString, std::span<const OrderJournalStore::Line>> journalOf;
    QHash<QString, int> rowsOfOrder;
    QHash<QString, ActiveOrderStore::Locks> locks;
    if (!rows.value().isEmpty()) {
        QStringList orderIds;
        orderIds.reserve(rows.value().size());
        rowsOfOrder.reserve(rows.value().size());
        for (const TransactionDao::SaleWithStoredLines &row : rows.value()) {
            orderIds.append(row.sale.orderId);
            ++rowsOfOrder[row.sale.orderId];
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
    // always built afresh, in order. A row built before is kept when all it
    // was built from is unchanged, the catalogue's prices too, which are
    // read once the rows built now have named the products they ask for.
    SavedJournalIds journalIds(journalLines, journalOf);
    SavedModifiers modifiers;
    SaleJsonScanner::TextMemo texts;
    IsoTime::ManyReader times;
    QList<TransactionItem> lines;
    struct Place
    {
        std::optional<Built> kept; // built before, if its prices stay
        std::optional<Order> order; // built now
        QList<SavedUnpricedLine> unpriced;
        int lineCount = 0;
    };
    const auto build = [&](const TransactionDao::SaleWithStoredLines &row, std::span<const SavedJournalLine> journal,
                           const ActiveOrderStore::Locks &rowLocks, Place &place) {
        TransactionDao::readStoredLines(row.lines, row.sale.id, lines, &texts, &times);
        place.order
            = savedOrderOf(row.sale, lines, journal, journalIds, modifiers, rowLocks, defaults.tables, place.unpriced);
        place.lineCount = int(lines.size());
    };
    QList<Place> places;
    places.reserve(rows.value().size());
    QStringList unpriced;
    for (const TransactionDao::SaleWithStoredLines &row : rows.value()) {
        const std::span<const SavedJournalLine> journal = journalOf.value(row.sale.orderId);
        const ActiveOrderStore::Locks rowLocks = locks.value(row.sale.orderId);
        const std::optional<QString> foundByName = OrderSaleMapping::tableFoundByName(row.sale, defaults.tables);
        const bool ownJournal = rowsOfOrder.value(row.sale.orderId) == 1;
        const auto before = m_built.find(row.sale.id);
        Place &place = places.emplaceBack();
        if (ownJournal && before != m_built.end() && before->row == row.sale && before->lines == row.lines
            && std::ranges::equal(before->journal, journal) && before->locks == rowLocks
            && before->tableFoundByName == foundByName) {
            place.kept = std::move(before.value());
            for (const auto &[productId, price] : place.kept->catalogueUsed)
                unpriced.append(productId);
        } else {
            build(row, journal, rowLocks, place);
            for (const SavedUnpricedLine &line : place.unpriced)
                unpriced.append(line.productId);
        }
    }
    const Result<QHash<QString, double>> catalogue = m_catalogue.pricesOf(unpriced);
    if (!catalogue)
        return catalogue.error();

    QHash<QString, Built> built;
    built.reserve(rows.value().size());
    Snapshot snapshot;
    snapshot.orders.reserve(rows.value().size());
    snapshot.storedTotals.reserve(rows.value().size());
    snapshot.storedLineCounts.reserve(rows.value().size());
    for (qsizetype at = 0; at < rows.value().size(); ++at) {
        const TransactionDao::SaleWithStoredLines &row = rows.value().at(at);
        Place &place = places[at];
        const std::span<const SavedJournalLine> journal = journalOf.value(row.sale.orderId);
        if (place.kept && savedPricesUnchanged(place.kept->catalogueUsed, catalogue.value())) {
            Built &kept = built.emplace(row.sale.id, std::move(*place.kept)).value();
            // The journal read now replaces the one it pointed into.
            kept.journal = journal;
            Order order = kept.order;
            applyDefaults(order, defaults);
            snapshot.orders.append(std::move(order));
            snapshot.storedLineCounts.insert(row.sale.orderId, kept.lineCount);
        } else {
            const ActiveOrderStore::Locks rowLocks = locks.value(row.sale.orderId);
            // A row kept until its prices changed is built now, from its own journal.
            if (place.kept)
                build(row, journal, rowLocks, place);
            PricesUsed used;
            Order &order = *place.order;
            priceFromCatalogue(order, place.unpriced, catalogue.value(), used);
            applyDefaults(order, defaults);
            if (rowsOfOrder.value(row.sale.orderId) == 1) {
                built.emplace(row.sale.id,
                    Built { row.sale, row.lines, place.lineCount, journal, rowLocks,
                        OrderSaleMapping::tableFoundByName(row.sale, defaults.tables), std::move(used), order });
            }
            snapshot.orders.append(std::move(order));
            snapshot.storedLineCounts.insert(row.sale.orderId, place.lineCount);
        }
        snapshot.storedTotals.insert(row.sale.orderId, row.sale.grandTotal);
    }
    m_built = std::move(built);
    m_journalLines = std::move(journalLines);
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
