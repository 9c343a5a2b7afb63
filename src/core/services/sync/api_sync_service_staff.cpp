/*
 * Pulls employees, commission groups and point rules from the cloud into the till's database. The
 * three pulls share one course: request, status check, parsing, extraction of the lists, then a
 * helper that writes them in a single transaction. Local rows are therefore kept when a request, a
 * list or a write fails. The database is opened only after the last suspension point, so no
 * pointer to it is held while a coroutine waits. Employees also go through reconcileByServerIds,
 * which deletes users the cloud no longer lists but can spare those created locally.
 */
#include "services/sync/api_sync_service.h"

#include "services/sync/cloud_value.h"
#include "store/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "store/sql/transaction.h"
#include "utils/iso_time.h"
#include "utils/log.h"

#include <QList>
#include <QVariant>

#include <cstring>

namespace {

// Longest part of an error answer, in characters, that syncEmployees copies into its log line.
constexpr int kStatusBodyLength = 200;

// The answer body as a JSON value; a body that does not parse is an error.
Result<OrderedJson> parseBody(const ApiResponse &response)
{
    return JsonUtil::parse(response.body);
}

// Every record of a list the pulls key by `id` must be an object holding
// one; a list that breaks this is a malformed answer and changes nothing.
Result<void> checkRecordsHaveIds(const OrderedJson &records, const char *what)
{
    // Stops at the first record without an id, and an empty list passes. It has to run before the
    // write, because the reconciliation decides by these ids which local rows to delete.
    for (const OrderedJson &record : records) {
        if (!CloudValue::member(record, "id"))
            return Result<void>::failure(QStringLiteral("%1 without an id in the answer").arg(QLatin1String(what)));
    }
    return {};
}

// Wraps LocalDatabase's pointer so that a database that is not open travels the same error path as
// a failed write. The pointer is borrowed; callers fetch it after their last co_await and do not
// keep it.
Result<sql::Database *> openDatabase()
{
    LocalDatabase &local = LocalDatabase::instance();
    sql::Database *db = local.database();
    if (!db)
        return Result<sql::Database *>::failure(local.lastError());
    return db;
}

// Makes the users table match the list: users gone from the cloud are removed, then each listed
// one is written. photoPaths runs parallel to employees, so entry 3 is the photo of employee 3.
Result<void> writeEmployees(sql::Database &db, const OrderedJson &employees, const QList<QVariant> &photoPaths)
{
    // Collected in full before anything is deleted, since an id left out here would cost that
    // employee the local row.
    QSet<QString> serverIds;
    for (const OrderedJson &employee : employees)
        serverIds.insert(CloudValue::textOr(employee, "id", QStringLiteral("")));

    // One transaction: a write that fails half-way puts back every employee
    // the reconciliation removed, so nobody is locked out of the till.
    sql::Transaction transaction(db);
    if (!transaction.isActive())
        return Result<void>::failure(transaction.errorText());
    // Runs inside the transaction opened above, because the function has none of its own. The last
    // argument spares ids containing a hyphen, which mark employees created on the till.
    const Result<int> removed = ApiSyncService::reconcileByServerIds(db, "users", serverIds, true);
    if (!removed)
        return Result<void>::failure(removed.errorMessage());

    // Counts by index because the same number picks the photo path.
    for (qsizetype index = 0; index < qsizetype(employees.size()); ++index) {
        const OrderedJson &employee = employees[size_t(index)];
        // REPLACE drops an existing row with the same key and inserts a new one, so nothing of the
        // old row carries over: phone and nip become NULL. A missing role is written as cashier. A
        // path index beyond the list would yield an invalid QVariant, hence NULL.
        const Result<void> written
            = db.prepare("INSERT OR REPLACE INTO users (id, name, email, phone, role, pin, nip, photoPath, photoUrl) "
                         "VALUES (?, ?, ?, NULL, ?, ?, NULL, ?, ?)")
                  .bindAll(CloudValue::text(employee, "id"), CloudValue::textOr(employee, "name", QStringLiteral("")),
                      CloudValue::textOr(employee, "email", QStringLiteral("")),
                      CloudValue::textOr(employee, "role", QStringLiteral("cashier")),
                      CloudValue::text(employee, "pin"), photoPaths.value(index),
                      CloudValue::text(employee, "photo_url"))
                  .exec();
        if (!written)
            return written;
    }
    return transaction.commit();
}

// Replaces the whole table with the downloaded groups; an empty list leaves it empty. Each
// delivered group is stored with is_active set to 1.
Result<void> writeCommissionGroups(sql::Database &db, const OrderedJson &groups)
{
    // Taken once, so all groups of one pull carry the same updated_at.
    const QString now = IsoTime::nowLocalIso();
    // Emptying and refilling happen together, so a refused row leaves the
    // groups of the last good pull in place instead of none at all.
    sql::Transaction transaction(db);
    if (!transaction.isActive())
        return Result<void>::failure(transaction.errorText());
    const Result<void> emptied = db.prepare("DELETE FROM commission_groups").exec();
    if (!emptied)
        return emptied;
    for (const OrderedJson &group : groups) {
        // A missing list is stored as the JSON text [] and not as NULL, so the column still holds
        // a list that can be parsed.
        const OrderedJson *productIds = CloudValue::member(group, "product_ids");
        const OrderedJson *employees = CloudValue::member(group, "employees");
        const Result<void> written
            = db.prepare("INSERT OR REPLACE INTO commission_groups (id, name, type, commission_value_type, "
                         "commission_value, is_active, is_mandatory, product_ids, employees, updated_at) "
                         "VALUES (?, ?, ?, ?, ?, 1, ?, ?, ?, ?)")
                  .bindAll(CloudValue::raw(group, "id"), CloudValue::raw(group, "name"), CloudValue::raw(group, "type"),
                      CloudValue::raw(group, "commission_value_type"),
                      CloudValue::lenientNumber(group, "commission_value"), CloudValue::flag(group, "is_mandatory"),
                      productIds ? CloudValue::jsonText(*productIds) : QStringLiteral("[]"),
                      employees ? CloudValue::jsonText(*employees) : QStringLiteral("[]"), now)
                  .exec();
        if (!written)
            return written;
    }
    return transaction.commit();
}

// Gives the ids as a JSON list of strings, so ids sent as numbers are stored as text. A missing,
// empty or non-list value becomes NULL, never the text [].
QVariant redeemProductIds(const OrderedJson &rule)
{
    const OrderedJson *ids = CloudValue::member(rule, "product_ids");
    if (!ids || !ids->is_array() || ids->empty())
        return {};
    OrderedJson texts = OrderedJson::array();
    for (const OrderedJson &id : *ids)
        texts.push_back(CloudValue::textOf(id).toStdString());
    return CloudValue::jsonText(texts);
}

// Prefers product_sync_id and falls back to product_id only when the first is null.
QVariant earnProductId(const OrderedJson &rule)
{
    const QVariant syncId = CloudValue::text(rule, "product_sync_id");
    return syncId.isNull() ? CloudValue::text(rule, "product_id") : syncId;
}

Result<void> writePointRules(sql::Database &db, const OrderedJson &earnRules, const OrderedJson &redeemRules)
{
    // Both tables in one transaction: a rule the database refuses (a
    // duplicate id, say) must not leave the till without any rules.
    sql::Transaction transaction(db);
    if (!transaction.isActive())
        return Result<void>::failure(transaction.errorText());
    // The old rules have to go first: these are plain INSERTs, without OR REPLACE, so a rule kept
    // from the previous pull could clash with the same id in the new one.
    Result<void> step = db.prepare("DELETE FROM point_earn_rules").exec();
    if (!step)
        return step;
    for (const OrderedJson &rule : earnRules) {
        step = db.prepare("INSERT INTO point_earn_rules (id, name, rule_type, product_id, amount_per_point, "
                          "points_per_earn, min_transaction, points_per_item, is_active, is_multiplicative, "
                          "start_date, end_date) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                   .bindAll(CloudValue::raw(rule, "id"), CloudValue::textOr(rule, "name", QStringLiteral("")),
                       CloudValue::textOr(rule, "rule_type", QStringLiteral("per_transaction")), earnProductId(rule),
                       CloudValue::lenientNumber(rule, "amount_per_point"),
                       CloudValue::atLeastOne(rule, "points_per_earn"),
                       CloudValue::lenientNumber(rule, "min_transaction"),
                       CloudValue::lenientInteger(rule, "points_per_item"), CloudValue::flag(rule, "is_active"),
                       CloudValue::flag(rule, "is_multiplicative"), CloudValue::raw(rule, "start_date"),
                       CloudValue::raw(rule, "end_date"))
                   .exec();
        if (!step)
            return step;
    }
    // Reached only when every earn rule was accepted. A failure from here on also undoes the earn
    // rules, so the two tables always come from the same pull.
    step = db.prepare("DELETE FROM point_redeem_rules").exec();
    if (!step)
        return step;
    for (const OrderedJson &rule : redeemRules) {
        step = db.prepare("INSERT INTO point_redeem_rules (id, name, redeem_type, product_id, product_ids, "
                          "cashier_choice, max_free_qty, discount_value, discount_type, points_required, is_active, "
                          "start_date, end_date) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                   .bindAll(CloudValue::raw(rule, "id"), CloudValue::textOr(rule, "name", QStringLiteral("")),
                       CloudValue::textOr(rule, "redeem_type", QStringLiteral("payment_discount")),
                       CloudValue::text(rule, "product_id"), redeemProductIds(rule),
                       CloudValue::flag(rule, "cashier_choice"), CloudValue::atLeastOne(rule, "max_free_qty"),
                       CloudValue::lenientNumber(rule, "discount_value"),
                       CloudValue::textOr(rule, "discount_type", QStringLiteral("fixed")),
                       CloudValue::lenientInteger(rule, "points_required"), CloudValue::flag(rule, "is_active"),
                       CloudValue::raw(rule, "start_date"), CloudValue::raw(rule, "end_date"))
                   .exec();
        if (!step)
            return step;
    }
    return transaction.commit();
}

} // namespace

// Deletes local rows whose id is not among serverIds and returns how many went. With local ids 5,
// 9 and a-1 and server id 5, it removes only 9 when spareLocalIds is set, and both 9 and a-1 when
// it is not. It opens no transaction, so the caller must hold one if deletions made before a
// failure are to be undone.
Result<int> ApiSyncService::reconcileByServerIds(
    sql::Database &db, const char *table, const QSet<QString> &serverIds, bool spareLocalIds)
{
    // The table name goes into SQL text, so only the tables that are
    // reconciled this way are accepted.
    QByteArray selectSql;
    QByteArray deleteSql;
    // strcmp compares the characters; == on two char pointers would only compare addresses.
    if (std::strcmp(table, "users") == 0) {
        selectSql = "SELECT id FROM users";
        deleteSql = "DELETE FROM users WHERE id = ?";
    } else if (std::strcmp(table, "restaurant_tables") == 0) {
        selectSql = "SELECT id FROM restaurant_tables";
        deleteSql = "DELETE FROM restaurant_tables WHERE id = ?";
    } else {
        return Result<int>::failure(QStringLiteral("reconcileByServerIds: unknown table %1").arg(QLatin1String(table)));
    }

    // All rows are read into memory before the first delete, so the table is not changed while it
    // is being read.
    auto rows = db.prepare(selectSql).fetchAllMaps();
    if (!rows)
        return Result<int>::failure(rows.errorMessage());
    int removed = 0;
    for (const QVariantMap &row : rows.value()) {
        // The id is compared as text but bound below in the type it was read with, so the DELETE
        // matches the stored value whether it is a number or text.
        const QVariant id = row.value(QStringLiteral("id"));
        const QString text = id.toString();
        // A hyphen is the sole mark of a locally created id, so the scheme for local ids must keep
        // one in them.
        if (serverIds.contains(text) || (spareLocalIds && text.contains(QLatin1Char('-'))))
            continue;
        const Result<void> deleted = db.prepare(deleteSql).bindAll(id).exec();
        if (!deleted)
            return Result<int>::failure(deleted.errorMessage());
        ++removed;
    }
    return removed;
}

// Returns false when the request, the list or the write fails, and true when the employees were
// saved or the list was empty. A photo that cannot be fetched does not count as a failure.
QCoro::Task<bool> ApiSyncService::syncEmployees()
{
    const ApiResponse response = co_await get(QStringLiteral("/employees"));
    if (!response.hasResponse()) {
        QIV_WARN("API") << "syncEmployees error: " + response.error;
        co_return false;
    }
    if (response.statusCode != 200) {
        QString body = QString::fromUtf8(response.body);
        if (body.size() > kStatusBodyLength)
            body.truncate(kStatusBodyLength);
        QIV_WARN("API") << QStringLiteral("syncEmployees error: HTTP %1 — %2").arg(response.statusCode).arg(body);
        co_return false;
    }

    const Result<OrderedJson> answer = parseBody(response);
    Result<OrderedJson> employees = answer && answer->is_object() ? CloudValue::list(*answer, "employees")
                                                                  : Result<OrderedJson>(OrderedJson::array());
    // A failed check replaces the list with its error, so the single test below covers both a bad
    // list and a record without an id.
    if (employees) {
        const Result<void> checked = checkRecordsHaveIds(*employees, "employee");
        if (!checked)
            employees = Result<OrderedJson>(checked.error());
    }
    if (!employees) {
        QIV_WARN("API") << "syncEmployees error: " + employees.errorMessage();
        co_return false;
    }
    const OrderedJson list = *employees;
    // Returns before any write on purpose: reconciling against an empty set of ids would delete
    // each user whose id has no hyphen.
    if (list.empty()) {
        QIV_INFO("API") << "syncEmployees: no employees returned";
        co_return true;
    }

    // Photos first: the database work then runs without waiting in between,
    // in one transaction.
    QList<QVariant> photoPaths;
    for (const OrderedJson &employee : list) {
        const QString url = CloudValue::textOr(employee, "photo_url", QStringLiteral(""));
        if (url.isEmpty()) {
            // The empty entry keeps the two lists aligned; leaving it out would give the following
            // employees each other's photos.
            photoPaths.append(QVariant());
            continue;
        }
        const std::optional<QString> cached = co_await downloadAndCacheImage(url, QStringLiteral("emp"));
        // After a failed download the local path is NULL, while writeEmployees still stores the
        // photo's URL.
        photoPaths.append(cached ? QVariant(*cached) : QVariant());
    }

    // Opened only now, because the photo downloads above suspend the coroutine and the database
    // could be exchanged meanwhile.
    const Result<sql::Database *> db = openDatabase();
    // When opening failed, its error takes the place of the write result, so one branch reports
    // both.
    const Result<void> written = db ? writeEmployees(**db, list, photoPaths) : Result<void>(db.error());
    if (!written) {
        QIV_WARN("API") << "syncEmployees error: " + written.errorMessage();
        co_return false;
    }
    QIV_INFO("API") << QStringLiteral("syncEmployees OK: %1 karyawan (karyawan lokal aman)").arg(list.size());
    co_return true;
}

// Replaces the commission groups with the cloud's. It returns true only after the commit; on every
// other way out the groups saved earlier remain.
QCoro::Task<bool> ApiSyncService::syncCommissionGroups()
{
    // Without a token the pull ends here quietly, with no request sent and nothing logged.
    const std::optional<QString> token = co_await getToken();
    if (!token)
        co_return false;
    const ApiResponse response = co_await get(QStringLiteral("/commissions/groups"));
    if (!response.hasResponse()) {
        QIV_WARN("API") << "syncCommissionGroups error: " + response.error;
        co_return false;
    }
    if (response.statusCode != 200) {
        QIV_WARN("API") << QStringLiteral("syncCommissionGroups failed: %1").arg(response.statusCode);
        co_return false;
    }
    const Result<OrderedJson> answer = parseBody(response);
    // Parse errors and answers that are not objects become failures instead of an empty list,
    // because writing an empty list would delete all groups.
    Result<OrderedJson> groups = !answer ? Result<OrderedJson>(answer.error())
        : answer->is_object()            ? CloudValue::list(*answer, "data")
                                         : Result<OrderedJson>::failure(QStringLiteral("answer is not a JSON object"));
    if (!groups) {
        QIV_WARN("API") << "syncCommissionGroups error: " + groups.errorMessage();
        co_return false;
    }
    const Result<sql::Database *> db = openDatabase();
    const Result<void> written = db ? writeCommissionGroups(**db, *groups) : Result<void>(db.error());
    if (!written) {
        QIV_WARN("API") << "syncCommissionGroups error: " + written.errorMessage();
        co_return false;
    }
    QIV_INFO("API") << QStringLiteral("syncCommissionGroups: %1 groups saved").arg(groups->size());
    co_return true;
}

// Returns nothing, so a failure shows only in the log and the caller carries on with the rules
// already stored.
QCoro::Task<void> ApiSyncService::syncPointRules()
{
    const ApiResponse response = co_await get(QStringLiteral("/v2/point-rules"));
    if (!response.hasResponse()) {
        QIV_WARN("API") << "syncPointRules error: " + response.error;
        co_return;
    }
    if (response.statusCode != 200) {
        QIV_DEBUG("API") << QStringLiteral("syncPointRules: HTTP %1, rules kept").arg(response.statusCode);
        co_return;
    }
    const Result<OrderedJson> answer = parseBody(response);
    if (!answer || !answer->is_object()) {
        // A page that is not the rules (a proxy's, say) must not empty them.
        QIV_WARN("API") << "syncPointRules error: "
                + (answer ? QStringLiteral("answer is not a JSON object") : answer.errorMessage());
        co_return;
    }
    // Both lists are extracted before the database is opened. If either is refused, neither table
    // is touched, even though the other list may be usable.
    const Result<OrderedJson> earn = CloudValue::list(*answer, "earn_rules");
    const Result<OrderedJson> redeem = CloudValue::list(*answer, "redeem_rules");
    if (!earn || !redeem) {
        // Reports the earn list's error when that one failed, otherwise the redeem list's; if both
        // failed, only the first is named.
        QIV_WARN("API") << "syncPointRules error: " + (earn ? redeem.errorMessage() : earn.errorMessage());
        co_return;
    }
    const Result<sql::Database *> db = openDatabase();
    const Result<void> written = db ? writePointRules(**db, *earn, *redeem) : Result<void>(db.error());
    if (!written) {
        QIV_WARN("API") << "syncPointRules error: " + written.errorMessage();
        co_return;
    }
    QIV_INFO("API") << QStringLiteral("syncPointRules v2: %1 earn, %2 redeem").arg(earn->size()).arg(redeem->size());
}
