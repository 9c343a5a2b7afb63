/*
 * Pulls employees, commission groups and point rules from the cloud and writes them to the local
 * stores. Every pull takes the same path: request, check of the status, parsing, reading the
 * lists, then a single store call, so a failure before that call leaves the stored rows as they
 * were. The `write...` helpers map JSON records to store rows and fill in defaults for missing
 * members. The pulls differ in how they treat an empty or malformed answer, which matters because
 * the stores replace what they hold.
 */
#include "cloud/cloud_staff_api.h"

#include "cloud/cloud_client.h"
#include "cloud/cloud_value.h"
#include "store/catalogue/point_rule_store.h"
#include "store/staff/commission_group_store.h"
#include "store/staff/staff_store.h"
#include "store/sync/server_id_reconciler.h"
#include "utils/iso_time.h"
#include "utils/log.h"

#include <QList>
#include <QVariant>

namespace {

// Limit, in characters, on how much of a refused answer's body goes into the log.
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
    // Stops at the first record without an id. It runs before any row is built, so one bad record
    // rejects the whole list rather than being skipped.
    for (const OrderedJson &record : records) {
        if (!CloudValue::member(record, "id"))
            return Result<void>::failure(QStringLiteral("%1 without an id in the answer").arg(QLatin1String(what)));
    }
    return {};
}

// `photoPaths` runs parallel to `employees`: entry 2 belongs to employee 2, and a null entry means
// no cached picture. `serverIds` goes along with the rows so that the store can tell which
// employees the cloud still knows.
Result<void> writeEmployees(StaffStore &staff, const OrderedJson &employees, const QList<QVariant> &photoPaths)
{
    QSet<QString> serverIds;
    QList<StaffStore::CloudEmployee> rows;
    for (qsizetype index = 0; index < qsizetype(employees.size()); ++index) {
        const OrderedJson &employee = employees[size_t(index)];
        serverIds.insert(CloudValue::textOr(employee, "id", QStringLiteral("")));
        // Values are matched to the row's fields by position, here and in the other `write...`
        // helpers, so a change in the order of the store's struct must be repeated here. A missing
        // role is stored as "cashier".
        rows.append({ CloudValue::text(employee, "id"), CloudValue::textOr(employee, "name", QStringLiteral("")),
            CloudValue::textOr(employee, "email", QStringLiteral("")),
            CloudValue::textOr(employee, "role", QStringLiteral("cashier")), CloudValue::text(employee, "pin"),
            photoPaths.value(index), CloudValue::text(employee, "photo_url") });
    }
    return staff.replaceFromCloud(rows, serverIds);
}

// The nested product and employee lists are kept as JSON text in the row instead of being split
// up, with "[]" standing for a missing one.
Result<void> writeCommissionGroups(CommissionGroupStore &store, const OrderedJson &groups)
{
    QList<CommissionGroupStore::Group> rows;
    for (const OrderedJson &group : groups) {
        const OrderedJson *productIds = CloudValue::member(group, "product_ids");
        const OrderedJson *employees = CloudValue::member(group, "employees");
        rows.append({ CloudValue::raw(group, "id"), CloudValue::raw(group, "name"), CloudValue::raw(group, "type"),
            CloudValue::raw(group, "commission_value_type"), CloudValue::lenientNumber(group, "commission_value"),
            CloudValue::flag(group, "is_mandatory"),
            productIds ? CloudValue::jsonText(*productIds) : QStringLiteral("[]"),
            employees ? CloudValue::jsonText(*employees) : QStringLiteral("[]") });
    }
    // An empty `groups` still gets here and hands over no rows, so an empty answer from the cloud
    // replaces the stored groups; `syncEmployees` stops before its store in that case.
    return store.replaceAll(rows, IsoTime::nowLocalIso());
}

// Gives null, not "[]", when the list is missing, empty or not a list, so a rule without a product
// list has a single stored form.
QVariant redeemProductIds(const OrderedJson &rule)
{
    const OrderedJson *ids = CloudValue::member(rule, "product_ids");
    if (!ids || !ids->is_array() || ids->empty())
        return {};
    OrderedJson texts = OrderedJson::array();
    // Ids sent as numbers are stored as JSON strings too, which gives readers of the column one
    // type to compare with.
    for (const OrderedJson &id : *ids)
        texts.push_back(CloudValue::textOf(id).toStdString());
    return CloudValue::jsonText(texts);
}

// The sync id wins when both are sent: with `product_sync_id` "a1" and `product_id` "7" the rule
// is stored for "a1". Only a sync id that reads as null falls back to `product_id`.
QVariant earnProductId(const OrderedJson &rule)
{
    const QVariant syncId = CloudValue::text(rule, "product_sync_id");
    return syncId.isNull() ? CloudValue::text(rule, "product_id") : syncId;
}

// Both kinds of rule are built completely first and handed over in one `replaceAll`, so the store
// receives the earning and redemption rules of the same answer together. Missing kinds get
// defaults: "per_transaction" for earning, "payment_discount" for redemption and "fixed" for the
// discount.
Result<void> writePointRules(PointRuleStore &store, const OrderedJson &earnRules, const OrderedJson &redeemRules)
{
    QList<PointRuleStore::EarnRule> earn;
    for (const OrderedJson &rule : earnRules) {
        earn.append({ CloudValue::raw(rule, "id"), CloudValue::textOr(rule, "name", QStringLiteral("")),
            CloudValue::textOr(rule, "rule_type", QStringLiteral("per_transaction")), earnProductId(rule),
            CloudValue::lenientNumber(rule, "amount_per_point"), CloudValue::atLeastOne(rule, "points_per_earn"),
            CloudValue::lenientNumber(rule, "min_transaction"), CloudValue::lenientInteger(rule, "points_per_item"),
            CloudValue::flag(rule, "is_active"), CloudValue::flag(rule, "is_multiplicative"),
            CloudValue::raw(rule, "start_date"), CloudValue::raw(rule, "end_date") });
    }
    QList<PointRuleStore::RedeemRule> redeem;
    for (const OrderedJson &rule : redeemRules) {
        redeem.append({ CloudValue::raw(rule, "id"), CloudValue::textOr(rule, "name", QStringLiteral("")),
            CloudValue::textOr(rule, "redeem_type", QStringLiteral("payment_discount")),
            CloudValue::text(rule, "product_id"), redeemProductIds(rule), CloudValue::flag(rule, "cashier_choice"),
            CloudValue::atLeastOne(rule, "max_free_qty"), CloudValue::lenientNumber(rule, "discount_value"),
            CloudValue::textOr(rule, "discount_type", QStringLiteral("fixed")),
            CloudValue::lenientInteger(rule, "points_required"), CloudValue::flag(rule, "is_active"),
            CloudValue::raw(rule, "start_date"), CloudValue::raw(rule, "end_date") });
    }
    return store.replaceAll(earn, redeem);
}

} // namespace

CloudStaffApi::CloudStaffApi(CloudClient &client, Stores stores) : m_client(client), m_stores(stores)
{ }

Result<int> CloudStaffApi::reconcileByServerIds(
    sql::Database &db, const char *table, const QSet<QString> &serverIds, bool spareLocalIds)
{
    return ServerIdReconciler::reconcile(db, table, serverIds, spareLocalIds);
}

QCoro::Task<bool> CloudStaffApi::syncEmployees()
{
    const ApiResponse response = co_await m_client.get(QStringLiteral("/employees"));
    if (!response.hasResponse()) {
        QIV_WARN("API") << "syncEmployees error: " + response.error;
        co_return false;
    }
    if (response.statusCode != 200) {
        // Masking comes before the cut, so it works on the whole body and not on a value broken
        // off at the limit.
        QIV_WARN("API") << QStringLiteral("syncEmployees error: HTTP %1 — %2")
                               .arg(response.statusCode)
                               .arg(m_client.maskedBody(response.body).left(kStatusBodyLength));
        co_return false;
    }

    const Result<OrderedJson> answer = parseBody(response);
    // A body that does not parse, or is not an object, counts as an empty list here. It leaves
    // through the empty-list exit below with true and `users` untouched, whereas the other two
    // pulls report it as an error.
    Result<OrderedJson> employees = answer && answer->is_object() ? CloudValue::list(*answer, "employees")
                                                                  : Result<OrderedJson>(OrderedJson::array());
    if (employees) {
        const Result<void> checked = checkRecordsHaveIds(*employees, "employee");
        // The failed check is folded into `employees`, so a bad list and a bad record share the
        // one error exit below.
        if (!checked)
            employees = Result<OrderedJson>(checked.error());
    }
    if (!employees) {
        QIV_WARN("API") << "syncEmployees error: " + employees.errorMessage();
        co_return false;
    }
    const OrderedJson list = *employees;
    // Must come before the write: an empty `serverIds` would tell the store that the cloud knows
    // no employee at all.
    if (list.empty()) {
        QIV_INFO("API") << "syncEmployees: no employees returned";
        co_return true;
    }

    // Photos first: the database work then runs without waiting in between,
    // in one transaction.
    QList<QVariant> photoPaths;
    // Each pass appends exactly one entry, also when there is no photo, because `writeEmployees`
    // finds the path by index. For three employees of whom the second has no URL, the list is
    // path, null, path.
    for (const OrderedJson &employee : list) {
        const QString url = CloudValue::textOr(employee, "photo_url", QStringLiteral(""));
        if (url.isEmpty()) {
            photoPaths.append(QVariant());
            continue;
        }
        // A failed download does not fail the pull: the employee is still written, with a null
        // path and the `photo_url` from the answer.
        const std::optional<QString> cached = co_await m_client.downloadAndCacheImage(url, QStringLiteral("emp"));
        photoPaths.append(cached ? QVariant(*cached) : QVariant());
    }

    const Result<void> written = writeEmployees(m_stores.staff, list, photoPaths);
    if (!written) {
        QIV_WARN("API") << "syncEmployees error: " + written.errorMessage();
        co_return false;
    }
    QIV_INFO("API") << QStringLiteral("syncEmployees OK: %1 karyawan (karyawan lokal aman)").arg(list.size());
    co_return true;
}

QCoro::Task<bool> CloudStaffApi::syncCommissionGroups()
{
    // Only the presence of a token matters here; its value is not used. Without one the pull ends
    // quietly, with no request and no log line.
    const std::optional<QString> token = co_await m_client.getToken();
    if (!token)
        co_return false;
    const ApiResponse response = co_await m_client.get(QStringLiteral("/commissions/groups"));
    if (!response.hasResponse()) {
        QIV_WARN("API") << "syncCommissionGroups error: " + response.error;
        co_return false;
    }
    if (response.statusCode != 200) {
        QIV_WARN("API") << QStringLiteral("syncCommissionGroups failed: %1").arg(response.statusCode);
        co_return false;
    }
    const Result<OrderedJson> answer = parseBody(response);
    // Anything but an object must be an error and not an empty list, since an empty list would go
    // on to replace the stored groups with nothing.
    Result<OrderedJson> groups = !answer ? Result<OrderedJson>(answer.error())
        : answer->is_object()            ? CloudValue::list(*answer, "data")
                                         : Result<OrderedJson>::failure(QStringLiteral("answer is not a JSON object"));
    if (!groups) {
        QIV_WARN("API") << "syncCommissionGroups error: " + groups.errorMessage();
        co_return false;
    }
    const Result<void> written = writeCommissionGroups(m_stores.commissionGroups, *groups);
    if (!written) {
        QIV_WARN("API") << "syncCommissionGroups error: " + written.errorMessage();
        co_return false;
    }
    QIV_INFO("API") << QStringLiteral("syncCommissionGroups: %1 groups saved").arg(groups->size());
    co_return true;
}

// Callers learn nothing of a failure, as there is no return value; the log is the only trace, and
// the previous rules stay in use until a later pull succeeds.
QCoro::Task<void> CloudStaffApi::syncPointRules()
{
    const ApiResponse response = co_await m_client.get(QStringLiteral("/v2/point-rules"));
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
    // Both lists must be readable before anything is written. If `earn_rules` is fine but
    // `redeem_rules` is not, neither is replaced, because the store takes the two in one call.
    const Result<OrderedJson> earn = CloudValue::list(*answer, "earn_rules");
    const Result<OrderedJson> redeem = CloudValue::list(*answer, "redeem_rules");
    if (!earn || !redeem) {
        QIV_WARN("API") << "syncPointRules error: " + (earn ? redeem.errorMessage() : earn.errorMessage());
        co_return;
    }
    const Result<void> written = writePointRules(m_stores.pointRules, *earn, *redeem);
    if (!written) {
        QIV_WARN("API") << "syncPointRules error: " + written.errorMessage();
        co_return;
    }
    QIV_INFO("API") << QStringLiteral("syncPointRules v2: %1 earn, %2 redeem").arg(earn->size()).arg(redeem->size());
}
