// The live-order mirror: pushing this till's open orders, completing them,
// the split lock, and pulling the open orders of every till.
#include "services/sync/api_sync_service.h"

#include "store/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "store/sql/transaction.h"
#include "utils/iso_time.h"
#include "utils/log.h"

#include <QSet>
#include <QUrl>

namespace {

// Lets one retry pass run at a time. It matters because a pass suspends during its requests, and a
// second call could then start on the same rows.
bool g_completionRetryRunning = false;

// Outside ids become exactly one path segment, whatever characters they hold.
QString segment(const QString &id)
{
    // An id such as "A/1" becomes "A%2F1"; unencoded, its slash would split the path and address a
    // different route.
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

// A missing key and a JSON null both give nullopt, so callers choose the fallback. An empty string
// is returned as a value, which is why the id checks also test isEmpty.
std::optional<QString> textOf(const OrderedJson &object, const char *key)
{
    if (!object.contains(key) || object[key].is_null())
        return std::nullopt;
    const OrderedJson &value = object[key];
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    // Values that are not strings are kept as their JSON text, so a numeric id 17 becomes "17".
    return QString::fromStdString(value.dump());
}

double realOf(const OrderedJson &object, const char *key)
{
    return JsonUtil::number(object, key).value_or(0.0);
}

// Accepts a JSON boolean only; 1 or "true" counts as not set.
bool isTrue(const OrderedJson &object, const char *key)
{
    return object.contains(key) && object[key].is_boolean() && object[key].get<bool>();
}

// A missing status counts as not finished, so such an order is mirrored as open rather than
// removed.
bool isFinished(const std::optional<QString> &status)
{
    return status && (*status == QLatin1String("completed") || *status == QLatin1String("voided"));
}

// The items column holds JSON text. A string is taken to be such text already and stored
// unchanged, an array is serialised, and a missing or null value becomes an empty list.
QString itemsText(const OrderedJson &order)
{
    if (!order.contains("items") || order["items"].is_null())
        return QStringLiteral("[]");
    const OrderedJson &items = order["items"];
    if (items.is_string())
        return QString::fromStdString(items.get<std::string>());
    return JsonUtil::dumpString(items);
}

// Clears both traces of an order, the mirror row and its held-orders row, in one transaction so
// that neither is left without the other. The status condition keeps a transactions row that has
// moved on from 'unpaid', such as a finished sale. Deleting nothing still counts as success.
Result<void> removeMirroredOrder(sql::Database &db, const QString &id)
{
    sql::Transaction transaction(db);
    if (Result<void> gone = db.prepare("DELETE FROM active_orders WHERE id = ?").bindAll(id).exec(); !gone)
        return gone;
    if (Result<void> gone
        = db.prepare("DELETE FROM transactions WHERE orderId = ? AND status = 'unpaid'").bindAll(id).exec();
        !gone)
        return gone;
    return transaction.commit();
}

QCoro::Task<bool> postWithToken(QString operation, QString logId, QString path, OrderedJson body)
{
    // The token is fetched only to find out whether there is one: without it the request is not
    // sent and the answer is false.
    const std::optional<QString> token = co_await ApiSyncService::getToken();
    if (!token)
        co_return false;
    const ApiResponse response = co_await ApiSyncService::post(path, body, ApiSyncService::kLiveOrderTimeout);
    if (!response.hasResponse()) {
        QIV_WARN("API") << operation + QStringLiteral(" error: ") + response.error;
        co_return false;
    }
    QIV_DEBUG("API") << operation + QLatin1Char(' ') + logId + QStringLiteral(" → ")
            + QString::number(response.statusCode);
    // Only 200 counts as success; another 2xx status such as 204 gives false as well.
    co_return response.statusCode == 200;
}

} // namespace

QCoro::Task<bool> ApiSyncService::pushActiveOrder(OrderedJson order)
{
    // The id serves the log line only. An order that is not an object, or has no id, is still
    // posted and logged with an empty id.
    const QString id = order.is_object() ? textOf(order, "id").value_or(QString()) : QString();
    const QString operation = QStringLiteral("pushActiveOrder");
    const QString path = QStringLiteral("/orders/sync");
    const bool ok = co_await postWithToken(operation, id, path, order);
    co_return ok;
}

// Also used by retryPendingOrderCompletions, which deletes its queue entry when this answers true.
// False covers a missing token, no response and any status other than 200.
QCoro::Task<bool> ApiSyncService::completeActiveOrder(QString orderId)
{
    const QString path = QStringLiteral("/orders/") + segment(orderId) + QStringLiteral("/complete");
    const QString operation = QStringLiteral("completeActiveOrder");
    const OrderedJson body = OrderedJson::object();
    const bool ok = co_await postWithToken(operation, orderId, path, body);
    co_return ok;
}

QCoro::Task<bool> ApiSyncService::completeSubOrders(QString tableId, QString parentOrderId)
{
    OrderedJson body = OrderedJson::object();
    // The parent order travels in the body while the table is named in the path, so only the table
    // id needs percent-encoding.
    body["parent_order_id"] = parentOrderId.toStdString();
    const QString path = QStringLiteral("/tables/") + segment(tableId) + QStringLiteral("/complete-sub-orders");
    const QString operation = QStringLiteral("completeSubOrders");
    const bool ok = co_await postWithToken(operation, tableId, path, body);
    co_return ok;
}

QCoro::Task<bool> ApiSyncService::setSplitLock(QString orderId, bool locked)
{
    OrderedJson body = OrderedJson::object();
    body["locked"] = locked;
    const QString path = QStringLiteral("/orders/") + segment(orderId) + QStringLiteral("/split-lock");
    const ApiResponse response = co_await post(path, body, kLiveOrderTimeout);
    if (!response.hasResponse()) {
        QIV_WARN("API") << "setSplitLock error: " + response.error;
        co_return false;
    }
    // The caller cannot tell a refusal from a lost connection by the result; only the latter
    // leaves a warning in the log.
    co_return response.statusCode == 200;
}

// Writes one cloud order into active_orders and, while it is open, into the held-orders list. The
// result has three meanings: a failure when the order has no id or the mirror cannot be written,
// false when this till's own copy was kept, and true when the mirror row was replaced. Both the
// pull and the single-order event go through here.
Result<bool> ApiSyncService::_upsertActiveOrderRow(sql::Database &db, const OrderedJson &order, const QString &deviceId)
{
    const std::optional<QString> id = order.is_object() ? textOf(order, "id") : std::nullopt;
    if (!id || id->isEmpty())
        return Result<bool>::failure(QStringLiteral("active order without id"));

    // Owner and revision must be read before the write below, because INSERT OR REPLACE overwrites
    // the row that holds them.
    sql::Statement local = db.prepare("SELECT device_id, revision_number FROM active_orders WHERE id = ?");
    local.bindAll(*id);
    const sql::Step step = local.step();
    if (step == sql::Step::Error)
        return Result<bool>::failure(local.errorText());
    if (step == sql::Step::Row) {
        const std::optional<QString> owner = local.optText(0);
        // With an own row at revision 5, an incoming 5 is ignored and an incoming 6 replaces it. A
        // row owned by another device is replaced whatever its revision. A missing revision
        // compares as 0 on either side, though the insert below stores 1 for it.
        const qint64 localRevision = local.optInt64(1).value_or(0);
        const qint64 incomingRevision = JsonUtil::integer(order, "revision_number").value_or(0);
        // This till's own copy is newer or as new: the cloud echoes an older state.
        if (owner && *owner == deviceId && localRevision >= incomingRevision)
            return false;
    }
    // Ends the read, which has stepped once at most, before the write transaction opens.
    local.reset();

    const QString items = itemsText(order);
    const std::optional<QString> status = textOf(order, "status");
    // Covers the mirror row alone. The held row is written after the commit, so a failure there
    // cannot undo the mirror.
    sql::Transaction transaction(db);
    Result<void> mirrored
        = db.prepare("INSERT OR REPLACE INTO active_orders (id, order_number, order_type, table_id, table_name, "
                     "customer_name, cashier_name, items, subtotal, discount, tax, service_charge, grand_total, "
                     "revision_number, device_id, status, voidApprovalPending, splitPaymentPending, created_at, "
                     "updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
              .bindAll(*id, textOf(order, "order_number"), textOf(order, "order_type"), textOf(order, "table_id"),
                  textOf(order, "table_name"), textOf(order, "customer_name"), textOf(order, "cashier_name"), items,
                  realOf(order, "subtotal"), realOf(order, "discount"), realOf(order, "tax"),
                  realOf(order, "service_charge"), realOf(order, "grand_total"),
                  static_cast<int64_t>(JsonUtil::integer(order, "revision_number").value_or(1)),
                  textOf(order, "device_id"), status.value_or(QStringLiteral("unpaid")),
                  isTrue(order, "void_approval_pending") ? 1 : 0, isTrue(order, "split_payment_pending") ? 1 : 0,
                  textOf(order, "created_at"), textOf(order, "updated_at"))
              .exec();
    if (!mirrored)
        return Result<bool>(mirrored.error());
    if (Result<void> committed = transaction.commit(); !committed)
        return Result<bool>(committed.error());

    // The order id fills id, orderId and sync_id, and removeMirroredOrder later finds the row by
    // orderId. OR IGNORE leaves a conflicting row as it is, so repeated pulls neither duplicate
    // nor overwrite a transaction already stored under this id.
    if (!isFinished(status)) {
        // The other till's order appears in the held-orders list; it is
        // written as already synced so the push cycle never sends it back.
        Result<void> held
            = db.prepare("INSERT OR IGNORE INTO transactions (id, orderId, orderNumber, orderType, "
                         "tableName, customerName, cashierName, device_id, items, payments, subtotal, "
                         "discount, tax, serviceCharge, grandTotal, status, mdrAmount, mdrFeeAmount, "
                         "roundingAmount, pointsRedeemed, createdAt, sync_id, sync_status, synced, "
                         "retry_count) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, '[]', ?, ?, ?, ?, ?, "
                         "'unpaid', 0, 0, 0, 0, ?, ?, 'synced', 1, 0)")
                  .bindAll(*id, *id, textOf(order, "order_number").value_or(QString()),
                      textOf(order, "order_type").value_or(QStringLiteral("dine_in")), textOf(order, "table_name"),
                      textOf(order, "customer_name"), textOf(order, "cashier_name").value_or(QString()),
                      textOf(order, "device_id"), items, realOf(order, "subtotal"), realOf(order, "discount"),
                      realOf(order, "tax"), realOf(order, "service_charge"), realOf(order, "grand_total"),
                      textOf(order, "created_at").value_or(IsoTime::nowLocalIso()), *id)
                  .exec();
        if (!held)
            QIV_DEBUG("API") << "held row of " + *id + " not written: " + held.errorMessage();
    }
    // True reports the mirror write; a held row that could not be written has only been logged.
    return true;
}

// Works in two passes: first each listed order is written to the mirror, then unpaid mirror rows
// that the list no longer names are removed. The answer counts rows written in the first pass.
// Removals are not counted, and 0 can mean nothing new, no login or an error.
QCoro::Task<int> ApiSyncService::incrementalPullActiveOrders()
{
    const std::optional<QString> token = co_await getToken();
    if (!token)
        co_return 0;
    const QString path = QStringLiteral("/orders/active");
    const ApiResponse response = co_await get(path);
    if (!response.hasResponse()) {
        QIV_WARN("API") << "incrementalPullActiveOrders error: " + response.error;
        co_return 0;
    }
    // Every unusable answer has to leave before the removal pass. Treated as an empty list, it
    // would delete the other tills' open orders.
    if (response.statusCode != 200)
        co_return 0;
    const Result<OrderedJson> parsed = JsonUtil::parse(response.body);
    if (!parsed || !parsed.value().is_object()) {
        QIV_WARN("API") << "incrementalPullActiveOrders error: "
                + (parsed ? QStringLiteral("answer is not an object") : parsed.errorMessage());
        co_return 0;
    }
    const QString deviceId = co_await getDeviceId();
    // The database is fetched after the last co_await of this function, so no suspension lies
    // between taking the pointer and using it.
    LocalDatabase &local = LocalDatabase::instance();
    sql::Database *db = local.database();
    if (!db) {
        QIV_WARN("API") << "incrementalPullActiveOrders error: " + local.lastError();
        co_return 0;
    }

    const OrderedJson &body = parsed.value();
    const OrderedJson list = body.contains("active_orders") && body["active_orders"].is_array() ? body["active_orders"]
                                                                                                : OrderedJson::array();
    int count = 0;
    QSet<QString> ids;
    for (const OrderedJson &order : list) {
        // The id is noted before the write is tried. An order that is skipped through an error or
        // kept in its local version is still open in the cloud and must not fall to the removal
        // pass.
        const std::optional<QString> id = order.is_object() ? textOf(order, "id") : std::nullopt;
        if (id)
            ids.insert(*id);
        const Result<bool> written = _upsertActiveOrderRow(*db, order, deviceId);
        if (!written) {
            QIV_WARN("API") << "incrementalPullActiveOrders: skipped an order: " + written.errorMessage();
            continue;
        }
        if (written.value())
            ++count;
    }

    sql::Statement mirror = db->prepare("SELECT id, device_id, voidApprovalPending FROM active_orders "
                                        "WHERE status = 'unpaid'");
    QStringList gone;
    for (sql::Step step = mirror.step(); step == sql::Step::Row; step = mirror.step()) {
        // Example for till T1: its own unlisted order stays, because the cloud may not have it
        // yet, but goes if a void is waiting for approval. An unlisted order of T2 goes. A listed
        // order stays whoever owns it. A row without a device counts as owned by an empty id.
        const QString id = mirror.text(0);
        const bool own = mirror.optText(1).value_or(QString()) == deviceId;
        const bool voidPending = mirror.integer(2) == 1;
        if ((own && !voidPending) || ids.contains(id))
            continue;
        gone.append(id);
    }
    // The ids were collected first and the query is ended here, so no rows are deleted from a
    // table that is still being stepped through.
    mirror.reset();
    for (const QString &id : std::as_const(gone)) {
        // Each removal commits on its own. A failure stops the pass and gives 0, but earlier
        // removals and the orders written above remain in place.
        if (Result<void> removed = removeMirroredOrder(*db, id); !removed) {
            QIV_WARN("API") << "incrementalPullActiveOrders error: " + removed.errorMessage();
            co_return 0;
        }
        QIV_INFO("API") << "Order " + id + " paid/voided on another device — removed from local Daftar Order";
    }
    if (count > 0)
        QIV_INFO("API") << "Pull active_orders: " + QString::number(count) + " updated";
    co_return count;
}

// Applies a single order event: open orders go through the same upsert as the pull, finished ones
// are removed locally. Success also covers the cases where this till's own copy was left alone.
QCoro::Task<Result<void>> ApiSyncService::applyActiveOrderEvent(OrderedJson order)
{
    const QString deviceId = co_await getDeviceId();
    LocalDatabase &local = LocalDatabase::instance();
    sql::Database *db = local.database();
    if (!db)
        co_return Result<void>::failure(local.lastError());
    // Anything that is not an object gets no status, so it takes the upsert branch and is rejected
    // there for its missing id. The code after that branch can therefore rely on having an object.
    const std::optional<QString> status = order.is_object() ? textOf(order, "status") : std::nullopt;
    if (!isFinished(status)) {
        const Result<bool> written = _upsertActiveOrderRow(*db, order, deviceId);
        if (!written)
            co_return Result<void>(written.error());
        co_return Result<void>::success();
    }
    const std::optional<QString> id = textOf(order, "id");
    if (!id || id->isEmpty())
        co_return Result<void>::failure(QStringLiteral("active order without id"));

    sql::Statement local_row = db->prepare("SELECT device_id, voidApprovalPending FROM active_orders WHERE id = ?");
    local_row.bindAll(*id);
    // Having no mirror row is not an error: the order then does not count as this till's own, and
    // the removal below still clears an unpaid held row with that order id.
    const sql::Step step = local_row.step();
    if (step == sql::Step::Error)
        co_return Result<void>::failure(local_row.errorText());
    // This till decides about its own orders unless a void waits for approval.
    const bool ownAndUndisputed
        = step == sql::Step::Row && local_row.optText(0).value_or(QString()) == deviceId && local_row.integer(1) != 1;
    // The result has been copied into the bool above, so the query can end before the removal
    // starts its transaction.
    local_row.reset();
    if (ownAndUndisputed)
        co_return Result<void>::success();
    if (Result<void> removed = removeMirroredOrder(*db, *id); !removed)
        co_return removed;
    QIV_INFO("API") << "Order " + *id + " completed/voided (WS) — removed from local Daftar Order";
    co_return Result<void>::success();
}

// Sends queued order completions again and answers how many were both confirmed by the server and
// taken off the queue. One pass handles up to 20 entries, oldest first, one request at a time.
QCoro::Task<int> ApiSyncService::retryPendingOrderCompletions()
{
    if (g_completionRetryRunning)
        co_return 0;
    // Set before the first co_await, so a call arriving during a request already sees it. The
    // co_return statements below clear it first; a new early exit must do the same, or later
    // passes would all answer 0.
    g_completionRetryRunning = true;
    QStringList ids;
    {
        // The inner block ends the query and drops the database pointer before the first request;
        // only the copied ids live on across the suspensions.
        LocalDatabase &local = LocalDatabase::instance();
        sql::Database *db = local.database();
        if (!db) {
            QIV_WARN("Sync") << "pending_order_completions error: " + local.lastError();
            g_completionRetryRunning = false;
            co_return 0;
        }
        // An entry at retryCount 4 gets one more try. If that fails the count becomes 5 and this
        // query no longer selects it, though the row stays in the table.
        sql::Statement due = db->prepare("SELECT id FROM pending_order_completions WHERE retryCount < 5 "
                                         "ORDER BY createdAt LIMIT 20");
        for (sql::Step step = due.step(); step == sql::Step::Row; step = due.step())
            ids.append(due.text(0));
    }
    int confirmed = 0;
    for (const QString &id : std::as_const(ids)) {
        const bool done = co_await completeActiveOrder(id);
        // The database may have been swapped while the request ran; take it afresh.
        sql::Database *db = LocalDatabase::instance().database();
        // Leaves the loop rather than the function, so the flag is still cleared and the entries
        // confirmed so far are reported.
        if (!db)
            break;
        if (done) {
            // If the delete fails, the entry is not counted and stays queued, so a later pass
            // sends the same completion again.
            Result<void> removed = db->prepare("DELETE FROM pending_order_completions WHERE id = ?").bindAll(id).exec();
            if (removed) {
                ++confirmed;
                QIV_INFO("Sync") << "pending_order_completions: " + id + " berhasil ditandai selesai (retry)";
            }
        } else {
            // Any false from completeActiveOrder uses up one of the five tries, whether the server
            // refused or could not be reached.
            Result<void> counted
                = db->prepare("UPDATE pending_order_completions SET retryCount = retryCount + 1 WHERE id = ?")
                      .bindAll(id)
                      .exec();
            if (!counted)
                QIV_WARN("Sync") << "pending_order_completions error: " + counted.errorMessage();
        }
    }
    g_completionRetryRunning = false;
    co_return confirmed;
}
