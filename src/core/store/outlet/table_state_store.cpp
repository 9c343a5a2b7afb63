/*
 * Loads the restaurant tables and their occupancy and writes the changes to who sits where. The
 * occupancy writes are updates by table_id, so they only change state rows that already exist;
 * replaceFromCloud is the one that inserts them. A move touches two state rows and the unpaid
 * sales in one transaction. writeMove answers the ids of the sales it re-pointed, and revertMove
 * needs that list together with the same two sides, as they were before the move, to undo it.
 */
#include "store/outlet/table_state_store.h"

#include "models/order_constants.h"
#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "store/sql/transaction.h"
#include "utils/iso_time.h"
#include "utils/json_util.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// A negative index means the query returned no such column. That reads like a null value, so
// callers handle both with one fallback.
std::optional<QString> tableTextColumn(const sql::Statement &row, int index)
{
    if (index < 0 || row.isNull(index))
        return std::nullopt;
    return row.text(index);
}

// Absent stays apart from 0 here: a stored position of 0 is a value, a null one is nullopt.
std::optional<int> tableIntColumn(const sql::Statement &row, int index)
{
    if (index < 0 || row.isNull(index))
        return std::nullopt;
    return row.integer(index);
}

// Column positions of a table row, looked up once per query: older files
// lack some of these columns.
struct TableRowColumns
{
    explicit TableRowColumns(const sql::Statement &row)
        : id(row.columnIndex(u"id")),
          name(row.columnIndex(u"name")),
          zone(row.columnIndex(u"zone")),
          area(row.columnIndex(u"area")),
          capacity(row.columnIndex(u"capacity")),
          zoneId(row.columnIndex(u"zone_id")),
          shape(row.columnIndex(u"shape")),
          posX(row.columnIndex(u"pos_x")),
          posY(row.columnIndex(u"pos_y")),
          width(row.columnIndex(u"width")),
          height(row.columnIndex(u"height")),
          layoutData(row.columnIndex(u"layout_data"))
    { }
    // Declared in the order the constructor fills them. A negative position marks a missing
    // column, which the two column readers turn into nullopt.
    int id, name, zone, area, capacity, zoneId, shape, posX, posY, width, height, layoutData;
};

// Text that is missing, empty, nested too deep, invalid or not an object gives nullopt instead of
// an error, so one unreadable layout does not keep the whole table list from loading. "[1, 2]" is
// valid JSON, for example, but no object, and is dropped.
std::optional<QVariantMap> tableLayoutOf(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    const QByteArray bytes = text->toUtf8();
    // Checked on the raw bytes before parsing, so text beyond the depth limit does not reach the
    // parser.
    if (JsonUtil::nestsTooDeep(bytes))
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object().toVariantMap();
}

std::optional<QString> isoOrNull(const std::optional<QDateTime> &time)
{
    return time ? std::optional<QString>(IsoTime::toLocalIso(*time)) : std::nullopt;
}

// Writes the four state values together, and an absent one clears its column. Callers therefore
// have to pass what should remain as well as what changes. Columns not named in the statement,
// such as order_type and customer_name, keep their values.
Result<void> writeTableState(sql::Database &db, const QString &tableId, const QString &status,
    const std::optional<QString> &activeOrderId, const std::optional<QString> &occupiedSince,
    const std::optional<int> &guestCount)
{
    return db
        .prepare("UPDATE table_states SET status = ?, active_order_id = ?, occupied_since = ?, guest_count = ?, "
                 "updated_at = ? WHERE table_id = ?")
        .bindAll(status, activeOrderId, occupiedSince, guestCount, IsoTime::nowLocalIso(), tableId)
        .exec();
}

Result<void> freeTableState(sql::Database &db, const QString &tableId)
{
    return writeTableState(db, tableId, TableStatus::Available, std::nullopt, std::nullopt, std::nullopt);
}

// A sale belongs to the table in one of three ways: it carries the table's id, it is the order the
// table is serving, or it has no table id and carries the table's name. The name counts only
// without an id, so a sale with another table's id is not taken because the names are equal.
// Without an active order the second test compares with NULL, which is not true for any row.
Result<QStringList> unpaidIdsOnTable(
    sql::Database &db, const QString &tableId, const QString &tableName, const std::optional<QString> &orderId)
{
    sql::Statement select = db.prepare("SELECT id FROM transactions WHERE status = 'unpaid' AND (tableId = ? "
                                       "OR orderId = ? OR (tableId IS NULL AND tableName = ?))");
    select.bindAll(tableId, orderId, tableName);
    QStringList ids;
    // The step is taken both at the start and at the end of each round, so Done ends the loop and
    // an error leaves it before a row is read.
    for (sql::Step step = select.step(); step != sql::Step::Done; step = select.step()) {
        if (step == sql::Step::Error)
            return Error { select.errorText() };
        ids.append(select.text(0));
    }
    return ids;
}

// Only this till's own rows are uploaded again; a row mirrored from another
// till is that till's to upload.
constexpr const char *kRepointSale = "UPDATE transactions SET tableName = ?, tableId = ?, sync_status = CASE WHEN "
                                     "? = '' OR device_id IS NULL OR device_id = ? THEN 'pending' ELSE sync_status "
                                     "END WHERE id = ?";

// Stops at the first failure. The sales before it are undone only when the caller runs this inside
// a transaction, as writeMove does.
Result<void> setTableOfSalesIn(sql::Database &db, const QStringList &saleIds, const QString &tableId,
    const QString &tableName, const QString &ownDeviceId)
{
    for (const QString &id : saleIds) {
        // ownDeviceId is bound twice, once for the test on empty and once for the comparison. With
        // "A" as own device, a row of "A" or without a device becomes pending, while a row of "B"
        // gets the new table but keeps its sync_status. With an empty id each given sale becomes
        // pending.
        const Result<void> done
            = db.prepare(kRepointSale).bindAll(tableName, tableId, ownDeviceId, ownDeviceId, id).exec();
        if (!done)
            return done;
    }
    return {};
}

} // namespace

TableStateStore::TableStateStore(LocalDatabase &database) : m_database(database)
{ }

Result<QList<RestaurantTable>> TableStateStore::activeTables()
{
    const Result<sql::Database *> opened = m_database.connection();
    if (!opened)
        return Error { opened.errorMessage() };
    // All columns are selected because naming one that an older file lacks would make the whole
    // query fail.
    sql::Statement rows = opened.value()->prepare("SELECT * FROM restaurant_tables WHERE isActive = 1 ORDER BY name");
    QList<RestaurantTable> loaded;
    std::optional<TableRowColumns> at;
    for (sql::Step step = rows.step(); step != sql::Step::Done; step = rows.step()) {
        if (step == sql::Step::Error)
            return Error { rows.errorText() };
        // Looked up at the first row and reused for the rest; an empty result needs no positions
        // at all.
        if (!at)
            at.emplace(rows);
        RestaurantTable table;
        table.id = tableTextColumn(rows, at->id).value_or(QString());
        table.name = tableTextColumn(rows, at->name).value_or(QString());
        // Zone first, then area, then "Indoor". Only null or a missing column falls through: no
        // zone and area "Patio" gives "Patio", but an empty zone text stays empty.
        table.zone = tableTextColumn(rows, at->zone)
                         .value_or(tableTextColumn(rows, at->area).value_or(QStringLiteral("Indoor")));
        // 4 stands in for an unknown capacity only; a stored 0 stays 0.
        table.capacity = tableIntColumn(rows, at->capacity).value_or(4);
        // From here on absent values stay absent, so the caller can tell a table that was not
        // placed from one at position 0.
        table.zoneId = tableTextColumn(rows, at->zoneId);
        table.shape = tableTextColumn(rows, at->shape);
        table.posX = tableIntColumn(rows, at->posX);
        table.posY = tableIntColumn(rows, at->posY);
        table.width = tableIntColumn(rows, at->width);
        table.height = tableIntColumn(rows, at->height);
        table.layoutData = tableLayoutOf(tableTextColumn(rows, at->layoutData));
        loaded.append(table);
    }
    return loaded;
}

Result<QHash<QString, TableStateStore::State>> TableStateStore::states()
{
    const Result<sql::Database *> opened = m_database.connection();
    if (!opened)
        return Error { opened.errorMessage() };
    QHash<QString, State> states;
    sql::Statement stateRows = opened.value()->prepare("SELECT * FROM table_states");
    for (sql::Step step = stateRows.step(); step != sql::Step::Done; step = stateRows.step()) {
        if (step == sql::Step::Error)
            return Error { stateRows.errorText() };
        // Positions are looked up by name, so a column the file lacks becomes nullopt in the state
        // instead of failing the read.
        const auto at = [&stateRows](const char16_t *name) { return stateRows.columnIndex(QStringView(name)); };
        // Keyed by table id. A row without one goes under the empty text, and a later row with the
        // same key replaces the earlier.
        states.insert(tableTextColumn(stateRows, at(u"table_id")).value_or(QString()),
            State { tableTextColumn(stateRows, at(u"status")), tableTextColumn(stateRows, at(u"active_order_id")),
                tableTextColumn(stateRows, at(u"occupied_since")), tableIntColumn(stateRows, at(u"guest_count")) });
    }
    return states;
}

// Overwrites all details of the previous guests: an absent customer name or guest count is written
// as null and does not leave the old one standing.
Result<void> TableStateStore::occupyForHeldOrder(const QString &tableId, const QString &orderId,
    const QString &orderType, const std::optional<QString> &customerName, std::optional<int> guestCount,
    const QDateTime &occupiedSince)
{
    const Result<sql::Database *> opened = m_database.connection();
    if (!opened)
        return Error { opened.errorMessage() };
    return opened.value()
        ->prepare("UPDATE table_states SET status = 'occupied', active_order_id = ?, order_type = ?, "
                  "customer_name = ?, guest_count = ?, occupied_since = ?, updated_at = ? "
                  "WHERE table_id = ?")
        .bindAll(orderId, orderType, customerName, guestCount, IsoTime::toLocalIso(occupiedSince),
            IsoTime::nowLocalIso(), tableId)
        .exec();
}

// Without an order id the table still becomes occupied, with no active order.
Result<void> TableStateStore::occupy(const QString &tableId, const std::optional<QString> &orderId)
{
    const Result<sql::Database *> opened = m_database.connection();
    if (!opened)
        return Error { opened.errorMessage() };
    return opened.value()
        ->prepare("UPDATE table_states SET status = 'occupied', active_order_id = ?, updated_at = ? WHERE table_id = ?")
        .bindAll(orderId, IsoTime::nowLocalIso(), tableId)
        .exec();
}

Result<void> TableStateStore::free(const QString &tableId)
{
    const Result<sql::Database *> opened = m_database.connection();
    if (!opened)
        return Error { opened.errorMessage() };
    // Shares the helper with writeMove, so a table left by a move and one freed by hand end in the
    // same state.
    return freeTableState(*opened.value(), tableId);
}

// Has a statement of its own because the shared helper also writes guest_count, which has to stay
// here.
Result<void> TableStateStore::freeAfterCompletion(const QString &tableId)
{
    const Result<sql::Database *> opened = m_database.connection();
    if (!opened)
        return Error { opened.errorMessage() };
    return opened.value()
        ->prepare("UPDATE table_states SET status = 'available', active_order_id = NULL, "
                  "occupied_since = NULL, updated_at = ? WHERE table_id = ?")
        .bindAll(IsoTime::nowLocalIso(), tableId)
        .exec();
}

Result<QStringList> TableStateStore::writeMove(
    const TableSide &source, const TableSide &target, const QString &ownDeviceId)
{
    return m_database.inTransaction([&](sql::Database &db) -> Result<QStringList> {
        // Read before the first write, because the sales are found by the source's id and name and
        // re-pointing replaces both. The list is also the answer, which revertMove needs later.
        const Result<QStringList> sales = unpaidIdsOnTable(db, source.id, source.name, source.activeOrderId);
        if (!sales)
            return sales;
        // step keeps the first failure, and each following write runs only while there is none.
        Result<void> step = freeTableState(db, source.id);
        // The target takes over the source's time and guest count: guests seated at 18:30 who move
        // at 19:00 still count from 18:30.
        if (step)
            step = writeTableState(db, target.id, TableStatus::Occupied, source.activeOrderId,
                isoOrNull(source.occupiedSince), source.guestCount);
        if (step)
            step = setTableOfSalesIn(db, sales.value(), target.id, target.name, ownDeviceId);
        // Handing the error to inTransaction undoes the writes before it, so the source does not
        // end up free while its guests have no table.
        if (!step)
            return Error { step.errorMessage() };
        return sales;
    });
}

// Writes back the values held in the two sides, not anything read from the database, so they must
// have been captured before writeMove ran.
Result<void> TableStateStore::revertMove(
    const TableSide &source, const TableSide &target, const QStringList &movedSaleIds, const QString &ownDeviceId)
{
    return m_database.inTransaction([&](sql::Database &db) -> Result<void> {
        Result<void> step = writeTableState(
            db, source.id, source.status, source.activeOrderId, isoOrNull(source.occupiedSince), source.guestCount);
        if (step)
            step = writeTableState(
                db, target.id, target.status, target.activeOrderId, isoOrNull(target.occupiedSince), target.guestCount);
        // A sale paid meanwhile stays as it was paid.
        for (const QString &id : movedSaleIds) {
            if (!step)
                break;
            // Unlike the move, this update also asks for status 'unpaid'. A sale paid since then
            // matches no row, which counts as success, so the loop goes on with the next one. The
            // upload mark follows the same device rule as the move.
            step = db.prepare("UPDATE transactions SET tableName = ?, tableId = ?, sync_status = CASE WHEN ? = '' "
                              "OR device_id IS NULL OR device_id = ? THEN 'pending' ELSE sync_status END "
                              "WHERE id = ? AND status = 'unpaid'")
                       .bindAll(source.name, source.id, ownDeviceId, ownDeviceId, id)
                       .exec();
        }
        return step;
    });
}

// Opens no transaction, unlike writeMove: when one sale fails, those before it keep their new
// table unless the caller has a transaction open.
Result<void> TableStateStore::setTableOfSales(
    const QStringList &saleIds, const QString &tableId, const QString &tableName, const QString &ownDeviceId)
{
    const Result<sql::Database *> opened = m_database.connection();
    if (!opened)
        return Error { opened.errorMessage() };
    return setTableOfSalesIn(*opened.value(), saleIds, tableId, tableName, ownDeviceId);
}

// Has no delete, so the stored state of a table that is not in the list stays as it is. An empty
// list changes nothing.
Result<void> TableStateStore::replaceFromCloud(const QList<CloudRow> &rows)
{
    return m_database.inTransaction([&](sql::Database &db) -> Result<void> {
        for (const CloudRow &row : rows) {
            sql::Statement insert = db.prepare(
                "INSERT OR REPLACE INTO table_states (table_id, table_name, status, active_order_id, "
                "claimed_by_device, claimed_by_user, order_type, customer_name, guest_count, occupied_since, "
                "updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
            // Sets all the columns of the statement, so a null from the cloud also clears what
            // this till had stored there, such as the customer name.
            insert.bindAll(row.tableId, row.tableName, row.status, row.activeOrderId, row.claimedByDevice,
                row.claimedByUser, row.orderType, row.customerName, row.guestCount, row.occupiedSince, row.updatedAt);
            // Returning the failure undoes the rows already written in this call.
            if (const Result<void> done = insert.exec(); !done)
                return done;
        }
        return {};
    });
}
