/*
 * Uploads locally stored rows to the server and records the outcome on each row. A push cycle runs
 * the steps one after another; most steps select due rows, reread each one just before sending,
 * take a fingerprint of it and upload it. An accepted answer goes to settle, which marks the row
 * synced only if its fingerprint still matches, and a refusal goes to _markRetry. The set
 * m_inFlight keeps a row from being sent twice at once, and the database pointer is fetched anew
 * after an upload. Customer notes travel as one batch, and the generic queue keeps its own retry
 * counter.
 */
#include "services/sync/row_ids.h"
#include "services/sync/sync_manager_service.h"

#include "services/sync/api_sync_service.h"
#include "services/sync/cloud_request.h"
#include "services/sync/sync_retry_policy.h"
#include "store/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "utils/clock.h"
#include "utils/iso_time.h"
#include "utils/json_util.h"
#include "utils/log.h"

#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QNetworkRequest>

namespace {

// What identifies the content of a row apart from its sync bookkeeping: an
// answer settles a row only while this is unchanged.
QByteArray fingerprint(QVariantMap row)
{
    // The row is a copy, so removing keys does not touch the caller's map. Were these columns
    // kept, a retry noted by _markRetry would look like an edit.
    for (const char *key : { "sync_status", "synced", "retry_count", "last_retry_at" })
        row.remove(QLatin1String(key));
    // QVariantMap iterates in key order, so equal rows give equal bytes. The null flag keeps a
    // null value apart from an empty text, since both turn into an empty string; the control
    // characters separate key, value, flag and entry.
    QByteArray out;
    for (auto it = row.constBegin(); it != row.constEnd(); ++it)
        out += it.key().toUtf8() + '\x1f' + it.value().toString().toUtf8() + '\x1e'
            + QByteArray::number(it.value().isNull()) + '\x1d';
    return out;
}

OrderedJson col(const QVariantMap &row, const char *key)
{
    return ApiSyncService::jsonOfColumn(row.value(QLatin1String(key)));
}

// The fallback replaces only a null, so a stored 0 is sent as 0 and not swapped for the default.
OrderedJson colOr(const QVariantMap &row, const char *key, OrderedJson fallback)
{
    OrderedJson value = col(row, key);
    return value.is_null() ? fallback : value;
}

// Meant for responses that isAcceptedAnswer refused. That is why 200 and 201 become
// "invalid_response": the status was fine but the body was not. Other codes are given as text,
// such as "503".
QString statusReason(const ApiResponse &response)
{
    if (!response.hasResponse())
        return QStringLiteral("no_response");
    if (response.statusCode == 200 || response.statusCode == 201)
        return QStringLiteral("invalid_response");
    return QString::number(response.statusCode);
}

OrderedJson shiftBody(const QVariantMap &row, const QString &deviceId)
{
    OrderedJson shift = OrderedJson::object();
    shift["sync_id"] = syncIdOf(row).toStdString();
    // Each pair holds the JSON key first and the column name second. A null in one of these
    // columns is sent as null, unlike the two cash totals below, which fall back to 0.
    static const std::pair<const char *, const char *> kColumns[]
        = { { "cashier_name", "cashierName" }, { "start_time", "startTime" }, { "end_time", "endTime" },
              { "starting_cash", "startingCash" }, { "ending_cash", "endingCash" }, { "expected_cash", "expectedCash" },
              { "actual_cash", "actualCash" }, { "difference", "difference" }, { "total_sales", "totalSales" },
              { "total_discount", "totalDiscount" }, { "total_transactions", "totalTransactions" } };
    for (const auto &[key, name] : kColumns)
        shift[key] = col(row, name);
    shift["total_cash"] = colOr(row, "totalCash", 0);
    shift["total_non_cash"] = colOr(row, "totalNonCash", 0);
    // The device stored with the shift wins; the current device id only fills the gap when the
    // column is null.
    shift["device_id"] = colOr(row, "device_id", deviceId.toStdString());
    shift["status"] = col(row, "status");
    return shift;
}

// The item of a raw material, product or customer for the common upload.
OrderedJson itemBody(sql::Database &db, const QString &type, const QVariantMap &row)
{
    const QString id = idOf(row);
    OrderedJson item = OrderedJson::object();
    item["id"] = id.toStdString();
    item["sync_id"] = syncIdOf(row).toStdString();
    item["name"] = col(row, "name");
    // The type strings must match those that the push methods pass to pushItemRows; whatever is
    // neither raw_material nor product gets the customer fields.
    if (type == QLatin1String("raw_material")) {
        item["unit"] = col(row, "unit");
        item["stock"] = col(row, "stock");
        // The fallbacks nest: with costPrice null and cost 2500 the item carries 2500, and with
        // both null it carries 0.
        item["cost_price"] = colOr(row, "costPrice", colOr(row, "cost", 0));
    } else if (type == QLatin1String("product")) {
        item["category_id"] = col(row, "categoryId");
        item["price"] = col(row, "price");
        item["cost_price"] = colOr(row, "costPrice", 0);
        item["stock"] = col(row, "stock");
        item["tracking_mode"] = colOr(row, "trackingMode", "none");
        item["description"] = col(row, "description");
        item["sku"] = col(row, "sku");
        item["is_available"] = colOr(row, "isAvailable", 1);
        item["updated_at"] = col(row, "updatedAt");
        // The materials of a product live in a link table, so they are read here by product id and
        // sent inside the item. A product without links sends an empty array.
        OrderedJson materials = OrderedJson::array();
        auto read = db.prepare("SELECT * FROM product_raw_materials WHERE productId = ?");
        read.bindAll(id);
        auto links = read.fetchAllMaps();
        if (links.isOk()) {
            for (const QVariantMap &link : links.value()) {
                OrderedJson material = OrderedJson::object();
                material["raw_material_id"] = col(link, "rawMaterialId");
                material["quantity_used"] = col(link, "quantityUsed");
                material["unit"] = col(link, "unit");
                materials.push_back(std::move(material));
            }
        }
        item["raw_materials"] = std::move(materials);
    } else {
        for (const char *name : { "phone", "email", "birth_date", "address", "notes" })
            item[name] = col(row, name);
    }
    return item;
}

} // namespace

// Counts one failed upload and lets the retry policy choose the next status. The table name is
// joined into the SQL because a placeholder can stand only for a value, so it must come from a
// fixed name in the code and not from data. A row that has vanished in the meantime is skipped.
void SyncManagerService::_markRetry(sql::Database &db, const QString &table, const QString &id, const QString &reason)
{
    auto read = db.prepare(QByteArray("SELECT retry_count FROM ") + table.toUtf8() + " WHERE id = ?");
    read.bindAll(id);
    if (read.step() != sql::Step::Row)
        return;
    const int tries = read.isNull(0) ? 0 : read.integer(0);
    read.reset();
    // The policy gets the number of failures before this one, while the row stores one more. With
    // retry_count 2 in the table, statusAfterFailure(2) picks the status and 3 is written.
    const QString status = SyncRetryPolicy::statusAfterFailure(tries);
    auto write = db.prepare(QByteArray("UPDATE ") + table.toUtf8()
        + " SET sync_status = ?, retry_count = ?, last_retry_at = ? WHERE id = ?");
    write.bindAll(status, tries + 1, IsoTime::toLocalIso(Clock::now()), id);
    if (!write.exec().isOk())
        return;
    QIV_INFO("Sync")
        << QStringLiteral("Retry #%1 for %2/%3 (%4) → status: %5").arg(tries + 1).arg(table, id, reason, status);
}

// Picks the rows to upload in this pass. A forced pass with a forced query returns that query's
// rows as they are; otherwise the normal query runs and the retry policy drops rows whose waiting
// time is not over. A null forcedQuery means the table has no forced mode, so the normal path
// applies even when forced is true.
Result<QList<QVariantMap>> SyncManagerService::selectDue(
    sql::Database &db, const char *normalQuery, const char *forcedQuery, bool forced)
{
    auto rows = db.prepare(forced && forcedQuery ? forcedQuery : normalQuery).fetchAllMaps();
    // A failed query leaves here with its error intact, so callers can check isOk() and log the
    // message.
    if (!rows.isOk() || (forced && forcedQuery))
        return rows;
    const QDateTime now = Clock::now();
    QList<QVariantMap> due;
    for (const QVariantMap &row : rows.value()) {
        // A null retry_count reads as 0 and a null last_retry_at as an empty string, which is how
        // a row that has not been tried yet reaches the policy.
        if (SyncRetryPolicy::isDue(row.value(QStringLiteral("retry_count")).toInt(),
                row.value(QStringLiteral("last_retry_at")).toString(), now))
            due.append(row);
    }
    return due;
}

// Fetches the current state of a row, since a listed copy may have aged while earlier rows were
// uploading. The result is empty when the row is gone or the read fails, and callers then leave
// the row alone. The map is taken before reset, while the statement still stands on the row.
std::optional<QVariantMap> SyncManagerService::reread(sql::Database &db, const QString &table, const QString &id)
{
    auto read = db.prepare(QByteArray("SELECT * FROM ") + table.toUtf8() + " WHERE id = ?");
    read.bindAll(id);
    if (read.step() != sql::Step::Row)
        return std::nullopt;
    QVariantMap row = read.rowMap();
    read.reset();
    return row;
}

// Marks a row as synced after an accepted upload. sentFingerprint must come from the very row
// content that was sent, and update must have exactly one placeholder, for the id. The function
// does not suspend, so no other coroutine on this thread can slip in between the comparison and
// the write. For example, if a price goes from 100 to 120 during the upload, the fingerprints
// differ and 120 goes out in a later pass.
void SyncManagerService::settle(sql::Database &db, const QString &table, const QString &id,
    const QByteArray &sentFingerprint, const char *update, const QString &kind)
{
    const std::optional<QVariantMap> now = reread(db, table, id);
    // The row was deleted locally during the upload, so there is nothing left to mark.
    if (!now)
        return;
    if (fingerprint(*now) != sentFingerprint) {
        // Saved again while its upload was on the wire: the answer is about
        // the old content, so the row stays pending and goes out again.
        QIV_INFO("Sync") << kind + " " + id + " changed during upload, stays pending";
        return;
    }
    auto write = db.prepare(update);
    write.bindAll(id);
    if (write.exec().isOk())
        QIV_INFO("Sync") << kind + " " + id + " synced ✓";
}

// Runs one push cycle at a time. bypassRateLimit marks an immediate request, which spends no rate
// limit token and is remembered if a cycle is already running; bypassBackoff makes the steps that
// support it include failed rows and ignore waiting times.
QCoro::Task<void> SyncManagerService::_runPushCycle(bool bypassRateLimit, bool bypassBackoff)
{
    if (m_pushing) {
        // Only immediate requests are remembered; a periodic tick is simply lost.
        if (bypassRateLimit) {
            m_pushAgain = true;
            // Several requests may arrive during one cycle and are merged into one more round. The
            // flags are combined with or, so a single forced request is enough to make that round
            // forced.
            m_pushAgainBypassBackoff = m_pushAgainBypassBackoff || bypassBackoff;
        }
        co_return;
    }
    // This check comes after the test for a running cycle, so a periodic tick dropped there costs
    // no token.
    if (!bypassRateLimit && !m_rateLimiter.tryConsume()) {
        QIV_INFO("Sync") << "Rate limit reached, skipping push";
        co_return;
    }
    // There is no suspension point between the test of m_pushing and this line, so two callers
    // cannot both start a cycle.
    m_pushing = true;
    bool forced = bypassBackoff;
    for (;;) {
        co_await runPushSteps(forced);
        if (!m_pushAgain)
            break;
        // The request is taken over and cleared before the next round starts. A request that
        // arrives during that round, or from a slot of the signal below, sets the flags again and
        // earns another round.
        forced = m_pushAgainBypassBackoff;
        m_pushAgain = false;
        m_pushAgainBypassBackoff = false;
        Q_EMIT onSyncComplete();
    }
    // Cleared before the last signal, so a directly connected slot that asks for a push starts a
    // new cycle instead of leaving a request nobody picks up.
    m_pushing = false;
    Q_EMIT onSyncComplete();
    // The photo cycle joins here once it exists.
}

// The steps run strictly in sequence, and a step that returns early does not hold back the next
// ones. Raw materials go before products, whose items refer to raw material ids, and customers go
// before the notes that carry a customer id. Only the first four steps take the forced flag.
QCoro::Task<void> SyncManagerService::runPushSteps(bool bypassBackoff)
{
    co_await _pushAttendance(bypassBackoff);
    co_await _pushTransactions(bypassBackoff);
    co_await _pushShifts(bypassBackoff);
    co_await _pushCashEntries(bypassBackoff);
    co_await _pushRawMaterials();
    co_await _pushProducts();
    co_await _pushCustomers();
    co_await _pushCustomerNotes();
    co_await _pushGenericQueue();
    co_await ApiSyncService::uploadPendingCommissionRecords();
}

// --- attendance ----------------------------------------------------------------

QCoro::Task<void> SyncManagerService::_pushAttendance(bool bypassBackoff)
{
    sql::Database *db = localDatabase().database();
    if (!db)
        co_return;
    // The normal query leaves out rows with five or more tries unless they have no retry time. The
    // forced query ignores the counter and also takes rows marked failed or without a status, so a
    // forced pass can revive rows that the periodic one has given up.
    auto rows = selectDue(*db,
        "SELECT * FROM attendance WHERE sync_status = 'pending' AND "
        "(retry_count < 5 OR last_retry_at IS NULL) ORDER BY timestamp ASC LIMIT 50",
        "SELECT * FROM attendance WHERE sync_status IN ('pending', 'failed') OR sync_status IS NULL "
        "ORDER BY timestamp ASC LIMIT 50",
        bypassBackoff);
    if (!rows.isOk()) {
        QIV_WARN("Sync") << "_pushAttendance error: " + rows.errorMessage();
        co_return;
    }
    if (rows.value().isEmpty())
        co_return;
    QIV_INFO("Sync") << QStringLiteral("Pushing %1 attendance(s)%2")
                            .arg(rows.value().size())
                            .arg(bypassBackoff ? QStringLiteral(" (forced)") : QString());
    // Rows go out one at a time, oldest first, each waiting for the previous answer.
    for (const QVariantMap &row : rows.value())
        co_await _pushSingleAttendance(row);
}

// Uploads one attendance record as a multipart request. Of the row passed in, only the id is used;
// the content comes from a fresh read of the table.
QCoro::Task<void> SyncManagerService::_pushSingleAttendance(QVariantMap row)
{
    const QString table = QStringLiteral("attendance");
    const QString id = idOf(row);
    const QString key = table + u'/' + id;
    const std::optional<QString> token = co_await ApiSyncService::getToken();
    // The in-flight test follows the token request on purpose: from here to the insert below
    // nothing suspends, so two calls for the same record cannot both pass. Without a token the
    // record stays as it is and no retry is counted.
    if (!token || m_inFlight.contains(key))
        co_return;
    sql::Database *db = localDatabase().database();
    std::optional<QVariantMap> fresh = db ? reread(*db, table, id) : std::nullopt;
    // Another push may have finished this record since it was listed, so one already synced is not
    // sent again.
    if (!fresh || fresh->value(QStringLiteral("sync_status")).toString() == QLatin1String("synced"))
        co_return;
    // Taken from the same map that builds the upload, so settle compares against what was really
    // sent.
    const QByteArray sent = fingerprint(*fresh);

    std::unique_ptr<QHttpMultiPart> parts = ApiSyncService::attendanceMultipart(*fresh, syncIdOf(*fresh));
    const ApiSyncService::HeaderList headers { { QStringLiteral("Authorization"), QStringLiteral("Bearer ") + *token },
        { QStringLiteral("Accept"), QStringLiteral("application/json") } };
    QNetworkRequest request
        = ApiSyncService::requestWith(ApiSyncService::urlFor(QStringLiteral("/attendance")), headers);
    m_inFlight.insert(key);
    const auto bound = ApiSyncService::effectiveTimeout(ApiSyncService::kRecordUploadTimeout);
    const ApiResponse response = co_await CloudRequest::sendMultipart(
        ApiSyncService::networkAccessManager(), request, std::move(parts), bound, bound);
    // Removed before the database check, so the key does not stay behind when the database is
    // gone. A leftover key would keep this record from being sent again.
    m_inFlight.remove(key);
    // The database may have been closed or reopened while waiting, so the earlier pointer must not
    // be used after the upload.
    db = localDatabase().database();
    if (!db)
        co_return;
    // When no response arrived, the transport error is logged as the reason, which says more than
    // "no_response".
    if (ApiSyncService::isAcceptedAnswer(response))
        settle(*db, table, id, sent, "UPDATE attendance SET sync_status = 'synced' WHERE id = ?",
            QStringLiteral("Attendance"));
    else
        _markRetry(*db, table, id, response.hasResponse() ? statusReason(response) : response.error);
}

// --- sales -----------------------------------------------------------------------

QCoro::Task<void> SyncManagerService::_pushTransactions(bool bypassBackoff)
{
    sql::Database *db = localDatabase().database();
    if (!db)
        co_return;
    // A sale without a status counts as pending even in the normal query, whereas attendance takes
    // such rows only when forced.
    auto rows = selectDue(*db,
        "SELECT * FROM transactions WHERE (sync_status = 'pending' OR sync_status IS NULL) AND "
        "(retry_count < 5 OR last_retry_at IS NULL) ORDER BY createdAt ASC LIMIT 50",
        "SELECT * FROM transactions WHERE sync_status IN ('pending', 'failed') OR sync_status IS "
        "NULL ORDER BY createdAt ASC LIMIT 50",
        bypassBackoff);
    if (!rows.isOk()) {
        QIV_WARN("Sync") << "_pushTransactions error: " + rows.errorMessage();
        co_return;
    }
    if (rows.value().isEmpty())
        co_return;
    QIV_INFO("Sync") << QStringLiteral("Pushing %1 transaction(s)%2")
                            .arg(rows.value().size())
                            .arg(bypassBackoff ? QStringLiteral(" (forced)") : QString());
    for (const QVariantMap &row : rows.value())
        co_await _pushSingleTransaction(row);
}

// Uploads one sale. Both the cycle and pushTransactionNow come through here, and the in-flight key
// keeps the two from sending the same sale at the same time.
QCoro::Task<void> SyncManagerService::_pushSingleTransaction(QVariantMap row)
{
    const QString table = QStringLiteral("transactions");
    const QString id = idOf(row);
    const QString key = table + u'/' + id;
    if (m_inFlight.contains(key))
        co_return;
    sql::Database *db = localDatabase().database();
    std::optional<QVariantMap> fresh = db ? reread(*db, table, id) : std::nullopt;
    if (!fresh || fresh->value(QStringLiteral("sync_status")).toString() == QLatin1String("synced"))
        co_return;
    const QByteArray sent = fingerprint(*fresh);
    // Kept for later, because the server's result entries are matched by sync id and not by the
    // local row id.
    const QString syncId = syncIdOf(*fresh);

    m_inFlight.insert(key);
    const ApiResponse response = co_await ApiSyncService::uploadTransaction(*fresh);
    m_inFlight.remove(key);
    db = localDatabase().database();
    if (!db)
        co_return;
    // An accepted answer is only the first hurdle. A refused one ends here with a retry, and the
    // log tells a bad status apart from a 200 or 201 with an unusable body.
    if (!ApiSyncService::isAcceptedAnswer(response)) {
        if (response.statusCode != 200 && response.statusCode != 201)
            QIV_WARN("Sync") << "Transaction " + id + " failed HTTP " + QString::number(response.statusCode) + ": "
                    + ApiSyncService::bodyForLog(response.body);
        else
            QIV_WARN("Sync") << "Transaction " + id
                    + " answer is not a JSON object: " + ApiSyncService::bodyForLog(response.body);
        _markRetry(*db, table, id, statusReason(response));
        co_return;
    }
    // The value is taken without a check because isAcceptedAnswer has already passed this body.
    const OrderedJson answer = JsonUtil::parse(response.body).value();
    const auto results = answer.find("results");
    if (results != answer.end() && results->is_array()) {
        // The request as a whole can succeed while the sale in it is rejected, so the entry with
        // this sale's sync id is looked up. An entry with status "failed" counts as a failed try;
        // another status, or no matching entry, leads on to settle.
        for (const OrderedJson &entry : *results) {
            if (!entry.is_object() || !entry.contains("sync_id") || !entry["sync_id"].is_string()
                || QString::fromStdString(entry["sync_id"].get<std::string>()) != syncId)
                continue;
            if (entry.contains("status") && entry["status"] == "failed") {
                const auto reasonText = JsonUtil::string(entry, "reason");
                // An entry without a readable reason is logged as server_rejected.
                const QString reason = reasonText ? *reasonText : QStringLiteral("server_rejected");
                QIV_WARN("Sync") << "Transaction " + id + " server rejected: " + reason;
                _markRetry(*db, table, id, reason);
                co_return;
            }
            // The first entry with the matching sync id decides; later ones are not looked at.
            break;
        }
    }
    settle(*db, table, id, sent, "UPDATE transactions SET sync_status = 'synced', synced = 1 WHERE id = ?",
        QStringLiteral("Transaction"));
}

// Sends one sale outside the cycle, without asking the rate limiter or the retry waiting time. The
// read here only checks that the sale exists, since _pushSingleTransaction reads it again.
QCoro::Task<void> SyncManagerService::pushTransactionNow(QString transactionId)
{
    sql::Database *db = localDatabase().database();
    if (!db) {
        QIV_WARN("Sync") << "pushTransactionNow error: " + localDatabase().lastError();
        co_return;
    }
    std::optional<QVariantMap> row = reread(*db, QStringLiteral("transactions"), transactionId);
    if (!row)
        co_return;
    co_await _pushSingleTransaction(*row);
}

// --- shifts and cash entries -------------------------------------------------------

QCoro::Task<void> SyncManagerService::_pushShifts(bool bypassBackoff)
{
    sql::Database *db = localDatabase().database();
    if (!db)
        co_return;
    // Both queries demand synced = 0, so a shift already marked in that column stays out even when
    // its status is failed. Settling therefore sets both columns.
    auto rows = selectDue(*db,
        "SELECT * FROM shifts WHERE sync_status = 'pending' AND synced = 0 AND "
        "(retry_count < 5 OR last_retry_at IS NULL) ORDER BY startTime ASC LIMIT 50",
        "SELECT * FROM shifts WHERE sync_status IN ('pending', 'failed') AND synced = 0 "
        "ORDER BY startTime ASC LIMIT 50",
        bypassBackoff);
    if (!rows.isOk() || rows.value().isEmpty())
        co_return;
    QIV_INFO("Sync") << QStringLiteral("Pushing %1 shift(s)%2")
                            .arg(rows.value().size())
                            .arg(bypassBackoff ? QStringLiteral(" (forced)") : QString());
    // Fetched once for the whole batch; it only fills in for shifts that have no device id of
    // their own.
    const QString deviceId = co_await ApiSyncService::getDeviceId();
    const QString table = QStringLiteral("shifts");
    for (const QVariantMap &listed : rows.value()) {
        const QString id = idOf(listed);
        db = localDatabase().database();
        // Reread for each shift, since waiting for the earlier uploads gives the row time to
        // change or disappear. A missing or in-flight row is skipped and the batch goes on.
        std::optional<QVariantMap> row = db ? reread(*db, table, id) : std::nullopt;
        if (!row || m_inFlight.contains(table + u'/' + id))
            continue;
        const QByteArray sent = fingerprint(*row);
        OrderedJson shift = shiftBody(*row, deviceId);
        m_inFlight.insert(table + u'/' + id);
        const ApiResponse response = co_await ApiSyncService::postShift(std::move(shift));
        m_inFlight.remove(table + u'/' + id);
        db = localDatabase().database();
        // A database that is gone ends the whole batch. The answer is not recorded, so this shift
        // keeps its old status.
        if (!db)
            co_return;
        if (ApiSyncService::isAcceptedAnswer(response))
            settle(*db, table, id, sent, "UPDATE shifts SET sync_status = 'synced', synced = 1 WHERE id = ?",
                QStringLiteral("Shift"));
        else
            _markRetry(*db, table, id, statusReason(response));
    }
}

QCoro::Task<void> SyncManagerService::_pushCashEntries(bool bypassBackoff)
{
    sql::Database *db = localDatabase().database();
    if (!db)
        co_return;
    // Unlike shifts, cash entries are selected by sync_status alone, and settling them writes only
    // that column.
    auto rows = selectDue(*db,
        "SELECT * FROM cash_register_entries WHERE sync_status = 'pending' AND "
        "(retry_count < 5 OR last_retry_at IS NULL) ORDER BY createdAt ASC LIMIT 50",
        "SELECT * FROM cash_register_entries WHERE sync_status IN ('pending', 'failed') "
        "ORDER BY createdAt ASC LIMIT 50",
        bypassBackoff);
    if (!rows.isOk() || rows.value().isEmpty())
        co_return;
    QIV_INFO("Sync") << QStringLiteral("Pushing %1 cash entry(s)%2")
                            .arg(rows.value().size())
                            .arg(bypassBackoff ? QStringLiteral(" (forced)") : QString());
    const QString table = QStringLiteral("cash_register_entries");
    for (const QVariantMap &listed : rows.value()) {
        const QString id = idOf(listed);
        db = localDatabase().database();
        std::optional<QVariantMap> row = db ? reread(*db, table, id) : std::nullopt;
        if (!row || m_inFlight.contains(table + u'/' + id))
            continue;
        // Fingerprint and body are both built from the reread row with no suspension in between,
        // so they describe the same content.
        const QByteArray sent = fingerprint(*row);
        OrderedJson entry = OrderedJson::object();
        entry["sync_id"] = syncIdOf(*row).toStdString();
        entry["type"] = col(*row, "type");
        entry["amount"] = col(*row, "amount");
        entry["notes"] = col(*row, "notes");
        entry["cashier_name"] = col(*row, "cashierName");
        m_inFlight.insert(table + u'/' + id);
        const ApiResponse response = co_await ApiSyncService::postCashEntry(std::move(entry));
        // The key is released as soon as the answer is in, whatever it says, so a failed entry can
        // be tried again.
        m_inFlight.remove(table + u'/' + id);
        db = localDatabase().database();
        if (!db)
            co_return;
        if (ApiSyncService::isAcceptedAnswer(response))
            settle(*db, table, id, sent, "UPDATE cash_register_entries SET sync_status = 'synced' WHERE id = ?",
                QStringLiteral("Cash entry"));
        else
            _markRetry(*db, table, id, statusReason(response));
    }
}

// --- items through the common upload -----------------------------------------------

QCoro::Task<void> SyncManagerService::pushItemRows(
    QString table, QString type, QString kind, QString noun, const char *query, const char *settleUpdate)
{
    // Shared loop for raw materials, products and customers. table is the SQL table, type selects
    // the fields in itemBody and goes along with the upload, while kind and noun only appear in
    // the log. query and settleUpdate are kept as bare pointers across suspensions, so they must
    // be string literals or live at least as long as the task.
    sql::Database *db = localDatabase().database();
    if (!db)
        co_return;
    // With no forced query these tables follow the retry waiting time in every cycle, even a
    // forced one.
    auto rows = selectDue(*db, query, nullptr, false);
    if (!rows.isOk() || rows.value().isEmpty())
        co_return;
    QIV_INFO("Sync") << QStringLiteral("Pushing %1 %2").arg(rows.value().size()).arg(noun);
    for (const QVariantMap &listed : rows.value()) {
        const QString id = idOf(listed);
        db = localDatabase().database();
        std::optional<QVariantMap> row = db ? reread(*db, table, id) : std::nullopt;
        if (!row || m_inFlight.contains(table + u'/' + id))
            continue;
        const QByteArray sent = fingerprint(*row);
        OrderedJson item = itemBody(*db, type, *row);
        m_inFlight.insert(table + u'/' + id);
        // The upload reports only success or failure, so the retry below is logged with a fixed
        // reason instead of a status code.
        const bool accepted = co_await ApiSyncService::uploadSingleItem(std::move(item), type);
        m_inFlight.remove(table + u'/' + id);
        db = localDatabase().database();
        if (!db)
            co_return;
        if (accepted)
            settle(*db, table, id, sent, settleUpdate, kind);
        else
            _markRetry(*db, table, id, QStringLiteral("upload_failed"));
    }
}

// Only rows marked pending are taken; a raw material marked failed waits until something sets it
// back to pending.
QCoro::Task<void> SyncManagerService::_pushRawMaterials()
{
    co_await pushItemRows(QStringLiteral("raw_materials"), QStringLiteral("raw_material"),
        QStringLiteral("RawMaterial"), QStringLiteral("raw_material(s) to server"),
        "SELECT * FROM raw_materials WHERE sync_status = 'pending' AND "
        "(retry_count < 5 OR last_retry_at IS NULL) ORDER BY createdAt ASC LIMIT 50",
        "UPDATE raw_materials SET sync_status = 'synced' WHERE id = ?");
}

// Rows flagged as raw materials are left out, and a null flag counts as a normal product. The test
// for a null retry_count is needed because NULL < 5 is not true in SQL and would hide such rows
// once they have a retry time.
QCoro::Task<void> SyncManagerService::_pushProducts()
{
    co_await pushItemRows(QStringLiteral("products"), QStringLiteral("product"), QStringLiteral("Product"),
        QStringLiteral("product(s) to server"),
        "SELECT * FROM products WHERE sync_status = 'pending' AND "
        "(retry_count < 5 OR retry_count IS NULL OR last_retry_at IS NULL) AND "
        "(isRawMaterial IS NULL OR isRawMaterial = 0) ORDER BY createdAt ASC LIMIT 50",
        "UPDATE products SET sync_status = 'synced', synced = 1 WHERE id = ?");
}

// Settling also sets retry_count back to 0, so a customer edited later starts with a full set of
// tries.
QCoro::Task<void> SyncManagerService::_pushCustomers()
{
    co_await pushItemRows(QStringLiteral("customers"), QStringLiteral("customer"), QStringLiteral("Customer"),
        QStringLiteral("customer(s) to server"),
        "SELECT * FROM customers WHERE sync_status = 'pending' AND "
        "(retry_count < 5 OR retry_count IS NULL OR last_retry_at IS NULL) "
        "ORDER BY created_at ASC LIMIT 50",
        "UPDATE customers SET sync_status = 'synced', retry_count = 0 WHERE id = ?");
}

// Sends up to 50 notes in one request, deletions included. Notes have no retry counter here: when
// the request fails, the method returns without touching them, and a later cycle picks them up
// again.
QCoro::Task<void> SyncManagerService::_pushCustomerNotes()
{
    sql::Database *db = localDatabase().database();
    if (!db)
        co_return;
    auto rows = db->prepare("SELECT * FROM customer_notes WHERE sync_status IN ('pending', 'pending_delete') LIMIT 50")
                    .fetchAllMaps();
    if (!rows.isOk() || rows.value().isEmpty())
        co_return;
    QIV_INFO("Sync") << QStringLiteral("Pushing %1 customer note(s)").arg(rows.value().size());
    const std::optional<QString> token = co_await ApiSyncService::getToken();
    if (ApiSyncService::baseUrl().isEmpty() || !token)
        co_return;

    OrderedJson notes = OrderedJson::array();
    // Holds the fingerprint of each note in the batch by id. It serves both to recognise ids in
    // the answer and to detect content changed during the upload.
    QHash<QString, QByteArray> sent;
    QSet<QString> sentAsDeleted;
    for (const QVariantMap &row : rows.value()) {
        const QString id = idOf(row);
        const bool deleted = row.value(QStringLiteral("sync_status")).toString() == QLatin1String("pending_delete");
        QString customerId = row.value(QStringLiteral("customerId")).toString();
        // The prefix is cut off before sending: "srv_42" goes out as "42", while an id without it
        // is sent unchanged.
        if (customerId.startsWith(QLatin1String("srv_")))
            customerId.remove(0, 4);
        notes.push_back(
            OrderedJson { { "device_note_id", id.toStdString() }, { "customer_id", customerId.toStdString() },
                { "content", col(row, "content") }, { "created_at", col(row, "createdAt") }, { "deleted", deleted } });
        // Taken from the listed row that was put into the batch, so a change of content made after
        // the query shows up as a difference later.
        sent.insert(id, fingerprint(row));
        if (deleted)
            sentAsDeleted.insert(id);
    }
    OrderedJson body = OrderedJson::object();
    body["notes"] = std::move(notes);
    const ApiSyncService::HeaderList headers { { QStringLiteral("Content-Type"), QStringLiteral("application/json") },
        { QStringLiteral("Authorization"), QStringLiteral("Bearer ") + *token } };
    const ApiResponse response = co_await CloudRequest::send(ApiSyncService::networkAccessManager(),
        ApiSyncService::requestWith(ApiSyncService::urlFor(QStringLiteral("/customer-notes/batch")), headers), "POST",
        JsonUtil::dump(body), ApiSyncService::effectiveTimeout(ApiSyncService::kRecordUploadTimeout));
    if (!response.hasResponse()) {
        QIV_WARN("Sync") << "_pushCustomerNotes error: " + response.error;
        co_return;
    }
    if (response.statusCode != 200) {
        QIV_WARN("Sync") << "_pushCustomerNotes HTTP " + QString::number(response.statusCode);
        co_return;
    }
    if (!ApiSyncService::isAcceptedAnswer(response)) {
        QIV_WARN("Sync") << "_pushCustomerNotes error: answer is not a JSON object";
        co_return;
    }
    const OrderedJson answer = JsonUtil::parse(response.body).value();
    QStringList listed;
    if (answer.contains("synced_ids") && answer["synced_ids"].is_array()) {
        // Ids may come back as strings or as numbers; a number such as 17 becomes the text "17" so
        // that it can match a local id.
        for (const OrderedJson &id : answer["synced_ids"])
            listed.append(
                id.is_string() ? QString::fromStdString(id.get<std::string>()) : QString::fromStdString(id.dump()));
    }
    const qint64 skipped = answer.contains("skipped") ? ApiSyncService::toInt(answer["skipped"]) : 0;
    db = localDatabase().database();
    if (!db)
        co_return;
    const QString table = QStringLiteral("customer_notes");
    QStringList toSettle;
    // Three answers are told apart. If ids are listed, only those notes are settled: with three
    // sent and two listed, the third stays pending. If none are listed but some were skipped,
    // nothing is settled. If neither is reported, a 200 counts as success for the whole batch.
    if (!listed.isEmpty()) {
        toSettle = listed;
        QIV_INFO("Sync") << QStringLiteral("Customer notes synced: %1").arg(listed.size());
    } else if (skipped != 0) {
        QIV_INFO("Sync") << QStringLiteral("Customer notes: %1 dilewati server, coba lagi nanti").arg(skipped);
    } else {
        toSettle = sent.keys();
        QIV_INFO("Sync") << QStringLiteral("Customer notes synced (legacy fallback): %1").arg(sent.size());
    }
    for (const QString &id : toSettle) {
        // An id that was not part of this batch is ignored, so the answer cannot change or delete
        // other local notes.
        if (!sent.contains(id))
            continue;
        const std::optional<QVariantMap> now = reread(*db, table, id);
        if (!now || fingerprint(*now) != sent.value(id))
            continue; // edited meanwhile: stays pending for the next batch
        // A deleted note stays in the table as pending_delete until the server has confirmed it,
        // and only then is the row removed. Removing it earlier would lose the record that a
        // deletion still has to be sent.
        auto write
            = db->prepare(sentAsDeleted.contains(id) ? "DELETE FROM customer_notes WHERE id = ?"
                                                     : "UPDATE customer_notes SET sync_status = 'synced' WHERE id = ?");
        write.bindAll(id);
        (void)write.exec();
    }
}

// Uploads entries whose JSON payload is already stored. The queue uses its own columns, status and
// retryCount, and does not go through selectDue, so a failed entry is tried again in the next
// cycle without a waiting time.
QCoro::Task<void> SyncManagerService::_pushGenericQueue()
{
    sql::Database *db = localDatabase().database();
    if (!db)
        co_return;
    auto rows = db->prepare("SELECT * FROM sync_queue WHERE status = 'pending' AND retryCount < 5 "
                            "ORDER BY createdAt ASC LIMIT 50")
                    .fetchAllMaps();
    if (!rows.isOk() || rows.value().isEmpty())
        co_return;
    QIV_INFO("Sync") << QStringLiteral("Pushing %1 item(s) from generic queue").arg(rows.value().size());
    for (const QVariantMap &row : rows.value()) {
        const QString id = idOf(row);
        const QString type = row.value(QStringLiteral("type")).toString();
        auto payload = JsonUtil::parse(row.value(QStringLiteral("payload")).toString());
        // A payload that is not a JSON object is not sent but counts as a failed try, so it moves
        // to failed in the end instead of staying in the queue forever.
        bool accepted = false;
        if (payload.isOk() && payload.value().is_object())
            accepted = co_await ApiSyncService::uploadSingleItem(payload.value(), type);
        else
            QIV_WARN("Sync") << "Queue " + type + " " + id + " payload is not a JSON object";
        db = localDatabase().database();
        if (!db)
            co_return;
        if (accepted) {
            auto write = db->prepare("UPDATE sync_queue SET status = 'synced' WHERE id = ?");
            write.bindAll(id);
            if (write.exec().isOk())
                QIV_INFO("Sync") << "Queue " + type + " " + id + " synced ✓";
            continue;
        }
        // The new count is compared with the limit: below kMaxTries the entry stays pending, and
        // on reaching it the entry becomes failed, which the query above no longer selects.
        const int tries = row.value(QStringLiteral("retryCount")).toInt() + 1;
        auto write = db->prepare("UPDATE sync_queue SET retryCount = ?, status = ? WHERE id = ?");
        write.bindAll(
            tries, tries < SyncRetryPolicy::kMaxTries ? QStringLiteral("pending") : QStringLiteral("failed"), id);
        (void)write.exec();
    }
}

// Sends one product at once, outside the cycle. A failed upload changes neither status nor retry
// count, so a pending product is still left for the regular push.
QCoro::Task<void> SyncManagerService::pushProductNow(QString productId)
{
    sql::Database *db = localDatabase().database();
    if (!db)
        co_return;
    std::optional<QVariantMap> row = reread(*db, QStringLiteral("products"), productId);
    if (!row)
        co_return;
    const QByteArray sent = fingerprint(*row);
    OrderedJson item = itemBody(*db, QStringLiteral("product"), *row);
    // These two fields are added to the common item here; the batch push of products does not send
    // them.
    item["requires_label"] = colOr(*row, "requiresLabel", 0);
    item["photoPath"] = col(*row, "photoPath");
    const bool accepted = co_await ApiSyncService::uploadSingleItem(std::move(item), QStringLiteral("product"));
    db = localDatabase().database();
    if (!accepted || !db)
        co_return;
    // The last argument is only the label in the log, which tells these uploads apart from those
    // of the cycle.
    settle(*db, QStringLiteral("products"), productId, sent,
        "UPDATE products SET sync_status = 'synced', synced = 1 WHERE id = ?", QStringLiteral("pushProductNow"));
}
