// The live-order mirror: pushing this till's open orders, completing them,
// the split lock, and pulling the open orders of every till.
#include "cloud/cloud_orders_api.h"

#include "cloud/cloud_client.h"

#include "cloud/live_order_map.h"
#include "store/database/local_database.h"
#include "store/sales/active_order_store.h"
#include "store/sales/pending_completion_store.h"
#include "utils/log.h"

#include <QSet>
#include <QUrl>

namespace {

// Outside ids become exactly one path segment, whatever characters they hold.
QString segment(const QString &id)
{
    // toPercentEncoding escapes everything except letters, digits and "-._~", so an id "A/1"
    // becomes "A%2F1" and cannot open a second path segment. The encoded bytes are plain ASCII,
    // which is why reading them as Latin-1 loses nothing.
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

// Shared by completeActiveOrder and the retry run, so a repeated completion goes to the same
// endpoint as the first one.
QString completionPath(const QString &orderId)
{
    return QStringLiteral("/orders/") + segment(orderId) + QStringLiteral("/complete");
}

// A missing key and a JSON null both give nullopt, which lets callers tell "not sent" from an
// empty text. A value that is not text is stored as its JSON form, so a numeric id 42 reads as
// "42". The contains test has to come first, because operator[] on a const object must not be
// asked for a key that is absent.
std::optional<QString> liveOrderText(const OrderedJson &object, const char *key)
{
    if (!object.contains(key) || object[key].is_null())
        return std::nullopt;
    const OrderedJson &value = object[key];
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    return JsonUtil::dumpString(value);
}

// An amount that cannot be read as a number counts as 0.0, so a gap in the payload does not reject
// the order.
double realOf(const OrderedJson &object, const char *key)
{
    return JsonUtil::number(object, key).value_or(0.0);
}

// Only the JSON boolean true counts; the number 1 and the text "true" both read as false.
bool isTrue(const OrderedJson &object, const char *key)
{
    return object.contains(key) && object[key].is_boolean() && object[key].get<bool>();
}

// An order without a status is not finished. It is handled as open, in line with the "unpaid" that
// upsertActiveOrderRow stores for it.
bool isFinished(const std::optional<QString> &status)
{
    return status && (*status == QLatin1String("completed") || *status == QLatin1String("voided"));
}

// Items sent as text are stored as they came, so text nested past what any
// later read accepts makes the whole order unreadable here, once, rather
// than at every read of the held orders.
Result<QString> itemsText(const OrderedJson &order)
{
    // Missing or null items become the text of an empty list, so the row holds list text in this
    // case too.
    if (!order.contains("items") || order["items"].is_null())
        return QStringLiteral("[]");
    const OrderedJson &items = order["items"];
    if (!items.is_string())
        return JsonUtil::dumpString(items);
    const std::string &text = items.get_ref<const std::string &>();
    const QByteArray bytes(text.data(), qsizetype(text.size()));
    if (JsonUtil::nestsTooDeep(bytes))
        return Result<QString>::failure(
            QStringLiteral("items nest deeper than %1 levels (%2 bytes)").arg(JsonUtil::kMaxNesting).arg(bytes.size()));
    return QString::fromUtf8(bytes);
}

} // namespace

// Both references are kept, not copied: the client and the database have to outlive this object
// and every coroutine still running on it.
CloudOrdersApi::CloudOrdersApi(CloudClient &client, LocalDatabase &database) : m_client(client), m_database(database)
{ }

// Reduces the answer of postAnswer to yes or no. Only 200 is a success, so a 201 or 204 is
// reported as false, just like an error status.
QCoro::Task<bool> CloudOrdersApi::postWithToken(QString operation, QString logId, QString path, OrderedJson body)
{
    const ApiResponse response
        = co_await postAnswer(std::move(operation), std::move(logId), std::move(path), std::move(body));
    co_return response.statusCode == 200;
}

// The parameters are taken by value because the coroutine is suspended while the token and the
// request are awaited. Its frame then owns them, whereas references to a caller's temporaries
// could dangle.
QCoro::Task<ApiResponse> CloudOrdersApi::postAnswer(QString operation, QString logId, QString path, OrderedJson body)
{
    const std::optional<QString> token = co_await m_client.getToken();
    // Without a token the caller gets a default-built response and no warning is logged;
    // retryPendingOrderCompletions handles such an answer as "not sent".
    if (!token)
        co_return ApiResponse {};
    ApiResponse response = co_await m_client.post(path, body, kLiveOrderTimeout);
    // Only a request that got no answer at all is a warning here. An HTTP error status is logged
    // at debug level and handed back, since the callers decide what a status means.
    if (!response.hasResponse()) {
        QIV_WARN("API") << operation + QStringLiteral(" error: ") + response.error;
        co_return response;
    }
    QIV_DEBUG("API") << operation + QLatin1Char(' ') + logId + QStringLiteral(" → ")
            + QString::number(response.statusCode);
    co_return response;
}

QCoro::Task<bool> CloudOrdersApi::pushActiveOrder(OrderedJson order)
{
    // The id serves the log line alone. A body that is not an object, or has no id, is still sent,
    // with an empty id in the log.
    const QString id = order.is_object() ? liveOrderText(order, "id").value_or(QString()) : QString();
    const QString operation = QStringLiteral("pushActiveOrder");
    const QString path = QStringLiteral("/orders/sync");
    const bool ok = co_await postWithToken(operation, id, path, order);
    co_return ok;
}

// Sends the completion once and only reports the outcome. No pending-completion row is written or
// deleted here, so acting on false is up to the caller.
QCoro::Task<bool> CloudOrdersApi::completeActiveOrder(QString orderId)
{
    const QString path = completionPath(orderId);
    const QString operation = QStringLiteral("completeActiveOrder");
    const OrderedJson body = OrderedJson::object();
    const bool ok = co_await postWithToken(operation, orderId, path, body);
    co_return ok;
}

QCoro::Task<bool> CloudOrdersApi::completeSubOrders(QString tableId, QString parentOrderId)
{
    // The parent order travels in the body as JSON text, so only the table id, which goes into the
    // path, needs percent-encoding.
    OrderedJson body = OrderedJson::object();
    body["parent_order_id"] = parentOrderId.toStdString();
    const QString path = QStringLiteral("/tables/") + segment(tableId) + QStringLiteral("/complete-sub-orders");
    const QString operation = QStringLiteral("completeSubOrders");
    const bool ok = co_await postWithToken(operation, tableId, path, body);
    co_return ok;
}

QCoro::Task<bool> CloudOrdersApi::setSplitLock(QString orderId, bool locked)
{
    OrderedJson body = OrderedJson::object();
    body["locked"] = locked;
    const QString path = QStringLiteral("/orders/") + segment(orderId) + QStringLiteral("/split-lock");
    // Posts through the client directly, because postAnswer would return before sending when there
    // is no token.
    const ApiResponse response = co_await m_client.post(path, body, kLiveOrderTimeout);
    if (!response.hasResponse()) {
        QIV_WARN("API") << "setSplitLock error: " + response.error;
        co_return false;
    }
    co_return response.statusCode == 200;
}

// The pull and the realtime events both write through here, so the rules for what may overwrite a
// local row live in one place. An order passes three checks first: it has an id, its completion is
// not pending, and this till holds no copy that is as new. False means the row was left alone
// deliberately; a failure means it could not be judged or written.
Result<bool> CloudOrdersApi::upsertActiveOrderRow(sql::Database &db, const OrderedJson &order, const QString &deviceId)
{
    const std::optional<QString> id = order.is_object() ? liveOrderText(order, "id") : std::nullopt;
    if (!id || id->isEmpty())
        return Result<bool>::failure(QStringLiteral("active order without id"));

    // The cloud lists an order this till completed (paid, merged away, split
    // off whole) until it confirms the completion; written back here, the
    // order would return to its old table beside the lines it went into.
    const Result<bool> completing = PendingCompletionStore::isPending(db, *id);
    // A failed lookup must not pass for "not pending": that would let a completed order back in.
    if (!completing)
        return Result<bool>::failure(completing.errorMessage());
    if (completing.value()) {
        QIV_DEBUG("API") << "active order " + *id + " skipped: its completion is not confirmed yet";
        return false;
    }

    ActiveOrderStore store(db);
    const Result<std::optional<ActiveOrderStore::Revision>> local = store.revisionOf(*id);
    if (!local)
        return Result<bool>::failure(local.errorMessage());
    // With revision 5 stored by this till, an incoming 5 is skipped and a 6 is written. A row
    // stored by another till is overwritten whatever its revision, and an incoming order without a
    // revision counts as 0 in this comparison.
    if (const std::optional<ActiveOrderStore::Revision> &stored = local.value()) {
        const qint64 incomingRevision = JsonUtil::integer(order, "revision_number").value_or(0);
        // This till's own copy is newer or as new: the cloud echoes an older state.
        if (stored->deviceId && *stored->deviceId == deviceId && stored->revisionNumber >= incomingRevision)
            return false;
    }

    // Done before the first write, so an order with unreadable items changes nothing in the
    // database.
    Result<QString> items = itemsText(order);
    if (!items)
        return Result<bool>::failure(QStringLiteral("order %1: %2").arg(*id, items.errorMessage()));

    const std::optional<QString> status = liveOrderText(order, "status");
    ActiveOrderStore::Row row;
    row.id = *id;
    row.orderNumber = liveOrderText(order, "order_number");
    row.orderType = liveOrderText(order, "order_type");
    row.tableId = liveOrderText(order, "table_id");
    row.tableName = liveOrderText(order, "table_name");
    row.customerName = liveOrderText(order, "customer_name");
    row.cashierName = liveOrderText(order, "cashier_name");
    row.items = std::move(items).value();
    row.subtotal = realOf(order, "subtotal");
    row.discount = realOf(order, "discount");
    row.tax = realOf(order, "tax");
    row.serviceCharge = realOf(order, "service_charge");
    row.grandTotal = realOf(order, "grand_total");
    row.revisionNumber = static_cast<int64_t>(JsonUtil::integer(order, "revision_number").value_or(1));
    row.deviceId = liveOrderText(order, "device_id");
    row.status = status.value_or(QStringLiteral("unpaid"));
    row.voidApprovalPending = isTrue(order, "void_approval_pending");
    row.splitPaymentPending = isTrue(order, "split_payment_pending");
    row.createdAt = liveOrderText(order, "created_at");
    row.updatedAt = liveOrderText(order, "updated_at");
    if (Result<void> mirrored = store.mirror(row); !mirrored)
        return Result<bool>(mirrored.error());

    // Finished orders are mirrored with their status but are not listed as held sales.
    if (!isFinished(status)) {
        // The other till's order appears in the held-orders list, its lines
        // stored as this till stores its own.
        ActiveOrderStore::Row sale = row;
        // Only the copy is converted; the mirror row written above keeps the items as the cloud
        // sent them.
        sale.items = LiveOrderMap::asSaleLines(row.items);
        // The mirror row is already written at this point, so a failure here is only logged and
        // the method still returns true.
        if (Result<void> held = store.listAsHeldSale(sale); !held)
            QIV_DEBUG("API") << "held row of " + *id + " not written: " + held.errorMessage();
    }
    return true;
}

// Writes each listed order through upsertActiveOrderRow, then removes local unpaid orders that the
// list no longer names. A failed request, a status other than 200 or an unreadable body returns
// before the removal, so an outage is not taken for "no open orders".
QCoro::Task<int> CloudOrdersApi::incrementalPullActiveOrders()
{
    const std::optional<QString> token = co_await m_client.getToken();
    if (!token)
        co_return 0;
    const QString path = QStringLiteral("/orders/active");
    const ApiResponse response = co_await m_client.get(path);
    if (!response.hasResponse()) {
        QIV_WARN("API") << "incrementalPullActiveOrders error: " + response.error;
        co_return 0;
    }
    if (response.statusCode != 200)
        co_return 0;
    const Result<OrderedJson> parsed = JsonUtil::parse(response.body);
    if (!parsed || !parsed.value().is_object()) {
        QIV_WARN("API") << "incrementalPullActiveOrders error: "
                + (parsed ? QStringLiteral("answer is not an object") : parsed.errorMessage());
        co_return 0;
    }
    const QString deviceId = co_await m_client.getDeviceId();
    LocalDatabase &local = m_database;
    // Fetched after the last co_await of this method, so the pointer is not held across a
    // suspension during which the database could be swapped.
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
        const std::optional<QString> id = order.is_object() ? liveOrderText(order, "id") : std::nullopt;
        // Noted before the write is tried: an order that is then skipped or fails to convert is
        // still open in the cloud and must not be removed below.
        if (id)
            ids.insert(*id);
        const Result<bool> written = upsertActiveOrderRow(*db, order, deviceId);
        if (!written) {
            QIV_WARN("API") << "incrementalPullActiveOrders: skipped an order: " + written.errorMessage();
            continue;
        }
        if (written.value())
            ++count;
    }

    ActiveOrderStore store(*db);
    QStringList gone;
    // Another till's order that is missing from the list is removed. This till's own missing order
    // stays, unless a void waits for approval, in which case its absence settles the matter. An
    // entry without a device id is compared as an empty text and so normally counts as another
    // till's.
    for (const ActiveOrderStore::Entry &entry : store.unpaidEntries()) {
        const bool own = entry.deviceId.value_or(QString()) == deviceId;
        if ((own && !entry.voidApprovalPending) || ids.contains(entry.id))
            continue;
        gone.append(entry.id);
    }
    for (const QString &id : std::as_const(gone)) {
        if (Result<void> removed = store.remove(id); !removed) {
            QIV_WARN("API") << "incrementalPullActiveOrders error: " + removed.errorMessage();
            co_return 0;
        }
        QIV_INFO("API") << "Order " + id + " paid/voided on another device — removed from local Daftar Order";
    }
    if (count > 0)
        QIV_INFO("API") << "Pull active_orders: " + QString::number(count) + " updated";
    co_return count;
}

// Applies to one order what the pull does for a whole list: an open order is written through
// upsertActiveOrderRow, a finished one is removed locally.
QCoro::Task<Result<void>> CloudOrdersApi::applyActiveOrderEvent(OrderedJson order)
{
    const QString deviceId = co_await m_client.getDeviceId();
    LocalDatabase &local = m_database;
    sql::Database *db = local.database();
    if (!db)
        co_return Result<void>::failure(local.lastError());
    const std::optional<QString> status = order.is_object() ? liveOrderText(order, "status") : std::nullopt;
    // A payload that is not an object has no status either, so it takes this branch and is refused
    // by upsertActiveOrderRow as an order without id.
    if (!isFinished(status)) {
        const Result<bool> written = upsertActiveOrderRow(*db, order, deviceId);
        if (!written)
            co_return Result<void>(written.error());
        co_return Result<void>::success();
    }
    const std::optional<QString> id = liveOrderText(order, "id");
    if (!id || id->isEmpty())
        co_return Result<void>::failure(QStringLiteral("active order without id"));

    ActiveOrderStore store(*db);
    const Result<std::optional<ActiveOrderStore::Entry>> stored = store.entryOf(*id);
    if (!stored)
        co_return Result<void>::failure(stored.errorMessage());
    // This till decides about its own orders unless a void waits for approval.
    const std::optional<ActiveOrderStore::Entry> &entry = stored.value();
    // An order this till does not know has no entry, so it is not "own" and goes on to the
    // removal.
    const bool ownAndUndisputed
        = entry && entry->deviceId.value_or(QString()) == deviceId && !entry->voidApprovalPending;
    if (ownAndUndisputed)
        co_return Result<void>::success();
    if (Result<void> removed = store.remove(*id); !removed)
        co_return removed;
    QIV_INFO("API") << "Order " + *id + " completed/voided (WS) — removed from local Daftar Order";
    co_return Result<void>::success();
}

// Works through the due completions in order and sorts each answer into confirmed, refused or not
// judged. The loop is left with break rather than co_return so that the running flag is cleared at
// the end; an exit that skipped this would block later runs.
QCoro::Task<int> CloudOrdersApi::retryPendingOrderCompletions()
{
    // No co_await stands between this test and setting the flag, so a second call on the same
    // thread cannot slip in between.
    if (m_completionRetryRunning)
        co_return 0;
    m_completionRetryRunning = true;
    LocalDatabase &local = m_database;
    PendingCompletionStore completions(local);
    // The list is read once, so a row refused during this run is not tried again before the next
    // one.
    const Result<QStringList> due = completions.due();
    if (!due) {
        QIV_WARN("Sync") << "pending_order_completions error: " + due.errorMessage();
        m_completionRetryRunning = false;
        co_return 0;
    }
    int confirmed = 0;
    for (const QString &id : due.value()) {
        // Signed out: nothing can be sent, and nothing was refused.
        if (!(co_await m_client.getToken()))
            break;
        const ApiResponse answer
            = co_await postAnswer(QStringLiteral("completeActiveOrder"), id, completionPath(id), OrderedJson::object());
        // The database may have been swapped while the request ran; the store takes it afresh.
        if (!local.database())
            break;
        if (answer.statusCode == 200) {
            // Counts as confirmed only when the row is deleted as well. If the delete fails the
            // row stays due, and a later run sends the completion again.
            if (completions.remove(id)) {
                ++confirmed;
                QIV_INFO("Sync") << "pending_order_completions: " + id + " berhasil ditandai selesai (retry)";
            }
        } else if (answer.isNotJudged() || !answer.hasResponse()) {
            // An outage is not a refusal of the completion: the tries stay
            // for answers that judge it, and the others wait with it.
            QIV_INFO("Sync") << "pending_order_completions: " + id + " not sent ("
                    + (answer.hasResponse() ? QString::number(answer.statusCode) : answer.error) + "), stays pending";
            // The remaining ids would meet the same outage, so they wait without being sent.
            break;
        } else if (const Result<void> counted = completions.countRefusal(id); !counted) {
            // A refusal that could not be counted is logged, and the run goes on with the next id.
            QIV_WARN("Sync") << "pending_order_completions error: " + counted.errorMessage();
        }
    }
    m_completionRetryRunning = false;
    co_return confirmed;
}
