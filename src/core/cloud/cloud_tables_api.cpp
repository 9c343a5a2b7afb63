/*
 * Claims and releases floor tables with one POST each, and refreshes the local table states from
 * one GET. Each of the three calls first asks the client for a token and ends without a request
 * when there is none. Failures handled here come back as values: a map with success false, plain
 * false, or 0 rows. The pull drops the tables the guard holds, then hands the remaining rows to
 * the store in a single call.
 */
#include "cloud/cloud_tables_api.h"

#include "cloud/cloud_client.h"
#include "cloud/cloud_value.h"

#include "cloud/table_guard.h"
#include "store/outlet/table_state_store.h"
#include "utils/log.h"

#include <QUrl>

using namespace std::chrono_literals;

namespace {

// Bounds both the claim and the release. The pull passes no timeout of its own to get().
constexpr std::chrono::milliseconds kTableClaimTimeout = 10s;

// Reads one member as text that may be absent. A missing key, a JSON null or a non-object gives an
// invalid QVariant, which callers detect with isNull() to choose a default. A value that is not a
// string is returned as its JSON text, so 12 becomes "12" and true becomes "true".
QVariant textOrNull(const OrderedJson &object, const char *key)
{
    // The key must be known to exist before the lines below use [], because a const JSON object
    // cannot create a missing member.
    if (!object.is_object() || !object.contains(key) || object[key].is_null())
        return {};
    const OrderedJson &value = object[key];
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    return QString::fromStdString(value.dump());
}

// The id is one path segment, whatever characters it holds.
QString tablePath(const QString &tableId, const char *action)
{
    // Percent-encoding also covers the slash, so the id "A/1" with "/claim" gives
    // "/tables/A%2F1/claim" and stays one segment. The encoded bytes are plain ASCII, which makes
    // fromLatin1 lossless.
    return QStringLiteral("/tables/") + QString::fromLatin1(QUrl::toPercentEncoding(tableId))
        + QString::fromLatin1(action);
}

} // namespace

// The three references are kept for the life of this object and used again after suspensions, so
// the client, store and guard must outlive any running call.
CloudTablesApi::CloudTablesApi(CloudClient &client, TableStateStore &tables, TableGuard &guard)
    : m_client(client), m_tables(tables), m_guard(guard)
{ }

// The arguments are taken by value because the coroutine uses them after suspending, when a
// caller's temporaries may be gone. Each result carries success, is_join, message and statusCode,
// so a caller can read these four without checking for them.
QCoro::Task<QVariantMap> CloudTablesApi::claimTable(QString orderId, QString tableId, QString userName, bool allowJoin,
    std::optional<QString> customerName, std::optional<int> guestCount)
{
    // The token is only tested for presence here. Without one the 401 is made up locally and
    // nothing is sent.
    const std::optional<QString> token = co_await m_client.getToken();
    if (!token) {
        co_return QVariantMap { { "success", false }, { "is_join", false },
            { "message", QStringLiteral("Tidak terautentikasi") }, { "statusCode", 401 } };
    }
    const QString deviceId = co_await m_client.getDeviceId();
    OrderedJson body = OrderedJson::object();
    body["device_id"] = deviceId.toStdString();
    body["user_name"] = userName.toStdString();
    body["order_id"] = orderId.toStdString();
    body["order_type"] = "dine_in";
    // Both optional values keep their key in the body: a missing name is sent as null and a
    // missing guest count as 0.
    body["customer_name"] = customerName ? OrderedJson(customerName->toStdString()) : OrderedJson(nullptr);
    body["guest_count"] = guestCount.value_or(0);
    body["allow_join"] = allowJoin;

    const ApiResponse response = co_await m_client.post(tablePath(tableId, "/claim"), body, kTableClaimTimeout);

    // Shared by the two cases in which the cloud was not really reached: no HTTP answer, and an
    // answer that is not a JSON object. statusCode 0 tells them from a real HTTP error.
    const QVariantMap unreachable { { "success", false }, { "is_join", false },
        { "message", QStringLiteral("Tidak dapat terhubung ke server. Periksa koneksi internet.") },
        { "statusCode", 0 } };
    if (!response.hasResponse()) {
        QIV_WARN("API") << QStringLiteral("claimTable error: ") + response.error;
        co_return unreachable;
    }
    const int status = response.statusCode;
    // Whatever the status, an answer that is not a JSON object did not come
    // from the cloud (an error page of a proxy or portal).
    const OrderedJson answer = JsonUtil::parse(response.body).valueOr(OrderedJson());
    // A body that fails to parse has become JSON null above, so this one test catches broken text
    // as well as arrays and bare values. A status 502 with an HTML page is therefore reported with
    // statusCode 0, not 502.
    if (!answer.is_object()) {
        QIV_WARN("API") << QStringLiteral("claimTable error: undecodable answer ") + m_client.bodyForLog(response.body);
        co_return unreachable;
    }
    if (status == 200 || status == 201 || status == 409) {
        const QVariant message = textOrNull(answer, "message");
        // A conflict is a regular answer with its own fields, so it is handled apart from the
        // generic server error below and keeps the cloud's message and the holder of the table.
        if (status == 409) {
            QIV_DEBUG("API") << QStringLiteral("✗ Table ") + tableId
                    + " conflict: " + (message.isNull() ? QStringLiteral("Meja sudah diklaim") : message.toString());
            co_return QVariantMap { { "success", false }, { "is_join", false },
                { "message", message.isNull() ? QStringLiteral("Meja sudah diklaim") : message },
                { "claimed_by", textOrNull(answer, "claimed_by") }, { "statusCode", 409 } };
        }
        // The type is checked before get<bool>(), which throws on other types. A missing flag, 1
        // or "true" all count as a plain claim.
        const bool isJoin
            = answer.contains("is_join") && answer["is_join"].is_boolean() && answer["is_join"].get<bool>();
        QIV_DEBUG("API") << QStringLiteral("✓ Table ") + tableId + " "
                + (isJoin ? "joined (collaborative)" : "claimed");
        // Fields the cloud left out stay in the map as invalid QVariants, so the keys exist even
        // when their values do not.
        co_return QVariantMap { { "success", true }, { "is_join", isJoin },
            { "active_order_id", textOrNull(answer, "active_order_id") },
            { "claimed_by_user", textOrNull(answer, "claimed_by_user") },
            { "table_name", textOrNull(answer, "table_name") },
            { "message", message.isNull() ? QStringLiteral("OK") : message }, { "statusCode", status } };
    }
    // Reached by a JSON object under any other status: 500 gives "Server error 500". A message
    // inside that answer is not passed on.
    co_return QVariantMap { { "success", false }, { "is_join", false },
        { "message", QStringLiteral("Server error %1").arg(status) }, { "statusCode", status } };
}

QCoro::Task<bool> CloudTablesApi::releaseTable(QString tableId, bool completeOrders)
{
    const std::optional<QString> token = co_await m_client.getToken();
    if (!token)
        co_return false;
    const QString deviceId = co_await m_client.getDeviceId();
    OrderedJson body = OrderedJson::object();
    body["device_id"] = deviceId.toStdString();
    body["complete_orders"] = completeOrders;
    const ApiResponse response = co_await m_client.post(tablePath(tableId, "/release"), body, kTableClaimTimeout);
    if (!response.hasResponse()) {
        QIV_WARN("API") << QStringLiteral("releaseTable error: ") + response.error;
        co_return false;
    }
    QIV_DEBUG("API") << QStringLiteral("releaseTable ") + tableId
            + " (completeOrders=" + (completeOrders ? "true" : "false") + ") → " + QString::number(response.statusCode);
    // Only the status decides; the body is not read. A 201, which a claim accepts, counts as a
    // failed release.
    co_return response.statusCode == 200;
}

// Works in three steps: fetch and check the list, turn its elements into rows, store them
// together. Every early exit before the store call leaves the local rows untouched.
QCoro::Task<int> CloudTablesApi::incrementalPullTableStates()
{
    const std::optional<QString> token = co_await m_client.getToken();
    if (!token)
        co_return 0;
    const ApiResponse response = co_await m_client.get(QStringLiteral("/tables/states"));
    if (!response.hasResponse()) {
        QIV_WARN("API") << QStringLiteral("incrementalPullTableStates error: ") + response.error;
        co_return 0;
    }
    if (response.statusCode != 200)
        co_return 0;
    const OrderedJson answer = JsonUtil::parse(response.body).valueOr(OrderedJson());
    if (!answer.is_object()) {
        QIV_WARN("API") << QStringLiteral("incrementalPullTableStates error: undecodable answer ")
                + m_client.bodyForLog(response.body);
        co_return 0;
    }
    // An absent table_states is treated like an empty list. Both end below without calling the
    // store, so such an answer does not clear the local states.
    const OrderedJson list = answer.contains("table_states") ? answer["table_states"] : OrderedJson::array();
    if (!list.is_array() || list.empty())
        co_return 0;

    int skipped = 0;
    // There is no co_await from here to the store call, so no other coroutine on this thread can
    // start holding a table between the guard check and the write.
    QList<TableStateStore::CloudRow> rows;
    for (const OrderedJson &element : list) {
        if (!element.is_object()) {
            QIV_WARN("API") << "incrementalPullTableStates: skipped an element that is not an object";
            continue;
        }
        const QString tableId = textOrNull(element, "table_id").toString();
        // A held table is left out of the rows, so the cloud's possibly older state is not passed
        // on for it. It is counted only for the log line.
        if (m_guard.isHeld(tableId)) {
            QIV_DEBUG("API") << QStringLiteral("Pull: skip guarded table ") + tableId;
            ++skipped;
            continue;
        }
        const QVariant status = textOrNull(element, "status");
        const qint64 guests = element.contains("guest_count") && !element["guest_count"].is_null()
            ? CloudValue::integerOf(element["guest_count"])
            : 0;
        // The values are matched to CloudRow by position. Several neighbours have the same type,
        // so swapping two of them would still compile and put data in the wrong column.
        rows.append({ tableId, textOrNull(element, "table_name"),
            status.isNull() ? QStringLiteral("available") : status.toString(), textOrNull(element, "active_order_id"),
            textOrNull(element, "claimed_by_device"), textOrNull(element, "claimed_by_user"),
            textOrNull(element, "order_type"), textOrNull(element, "customer_name"), guests,
            textOrNull(element, "occupied_since"), textOrNull(element, "updated_at") });
    }
    // All rows or none: a failed pull leaves table_states as it was.
    if (const Result<void> stored = m_tables.replaceFromCloud(rows); !stored) {
        QIV_WARN("API") << QStringLiteral("incrementalPullTableStates error: ") + stored.errorMessage();
        co_return 0;
    }
    // Of ten elements with two guarded and one that is not an object, seven are written and the
    // log reads "7/10 rows written (2 guarded)".
    const int written = static_cast<int>(rows.size());
    QIV_DEBUG("API") << QStringLiteral("Pull table_states: ") + QString::number(written) + "/"
            + QString::number(list.size()) + " rows written (" + QString::number(skipped) + " guarded)";
    co_return written;
}
