/*
 * Stores the commission groups of the last pull and answers which of them apply to a sale or to a
 * product. Per-transaction groups are read with a query for a single row; both product look-ups
 * share one query and decode its list columns row by row. In each case the row is rebuilt as a
 * JSON object, and CommissionGroup::fromJson() makes the group from it. The two product look-ups
 * differ in strictness: one returns the first match and stops at a broken row, the other collects
 * the matches and logs what it passes over.
 */
#include "store/staff/commission_group_store.h"

#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "utils/log.h"

CommissionGroupStore::CommissionGroupStore(LocalDatabase &database) : m_database(database)
{ }

Result<void> CommissionGroupStore::replaceAll(const QList<Group> &groups, const QString &updatedAt)
{
    // Emptying and refilling happen together, so a refused row leaves the
    // groups of the last good pull in place instead of none at all.
    return m_database.inTransaction([&](sql::Database &db) -> Result<void> {
        // An error returned from this function ends the unit, so the delete does not stand on its
        // own.
        const Result<void> emptied = db.prepare("DELETE FROM commission_groups").exec();
        if (!emptied)
            return emptied;
        for (const Group &group : groups) {
            // is_active is written as 1 for every pulled group, which is what the look-ups below
            // filter on. Where a row collides with an earlier one on a unique key, the later row
            // replaces it instead of failing the pull.
            const Result<void> written
                = db.prepare("INSERT OR REPLACE INTO commission_groups (id, name, type, commission_value_type, "
                             "commission_value, is_active, is_mandatory, product_ids, employees, updated_at) "
                             "VALUES (?, ?, ?, ?, ?, 1, ?, ?, ?, ?)")
                      .bindAll(group.id, group.name, group.type, group.valueType, group.value, group.isMandatory,
                          group.productIds, group.employees, updatedAt)
                      .exec();
            if (!written)
                return written;
        }
        return {};
    });
}

Result<std::optional<CommissionGroup>> CommissionGroupStore::findTransactionCommissionGroup() const
{
    using R = Result<std::optional<CommissionGroup>>;
    sql::Database *db = m_database.database();
    if (!db)
        return R::failure(m_database.lastError());
    sql::Statement row = db->prepare("SELECT id, name, type, commission_value_type, commission_value, is_active, "
                                     "is_mandatory, employees FROM commission_groups "
                                     "WHERE type = 'per_transaction' AND is_active = 1 ORDER BY id LIMIT 1");
    // A statement that could not be prepared counts as a failed step, so both failures leave
    // through the same error path.
    const sql::Step step = row.isValid() ? row.step() : sql::Step::Error;
    if (step == sql::Step::Error)
        return R::failure(row.errorText());
    // No matching row is a success with an empty optional, which callers must tell apart from a
    // failure.
    if (step == sql::Step::Done)
        return std::optional<CommissionGroup>();

    // A NULL column keeps this empty list and ends below as no group. An empty text does go to the
    // parser here, unlike in commissionList().
    OrderedJson employees = OrderedJson::array();
    if (const std::optional<QString> text = row.optText(7)) {
        Result<OrderedJson> parsed = JsonUtil::parse(*text);
        if (!parsed)
            return R::failure(QStringLiteral("employees: %1").arg(parsed.errorMessage()));
        if (!parsed->is_array())
            return R::failure(QStringLiteral("employees is not a list"));
        employees = std::move(parsed).value();
    }
    if (employees.empty())
        return std::optional<CommissionGroup>();

    // The keys repeat the column names, since fromJson() takes the group as a JSON object and not
    // as a table row.
    OrderedJson json = OrderedJson::object();
    json["id"] = row.int64(0);
    const auto textOrNull = [&row](int column) { return JsonUtil::textOrNull(row.optText(column)); };
    json["name"] = textOrNull(1);
    json["type"] = textOrNull(2);
    json["commission_value_type"] = textOrNull(3);
    json["commission_value"] = row.real(4);
    json["is_active"] = row.int64(5);
    json["is_mandatory"] = row.int64(6);
    // The query does not select product_ids, so the group gets an empty list.
    json["product_ids"] = OrderedJson::array();
    json["employees"] = std::move(employees);
    Result<CommissionGroup> group = CommissionGroup::fromJson(json);
    if (!group)
        return group.error();
    return std::optional<CommissionGroup>(std::move(group).value());
}

namespace {

// The text a product entry is matched by: a map's id, or its sync_id where
// the id is null; any other entry as it stands (12 matches "12").
QString commissionEntryText(const OrderedJson &entry)
{
    const OrderedJson *value = &entry;
    // Traced: {"id": 12} gives "12", {"id": null, "sync_id": "p-7"} gives "p-7", and {"id": null}
    // alone gives an empty text.
    if (entry.is_object()) {
        const auto id = entry.find("id");
        if (id != entry.end() && !id->is_null()) {
            value = &*id;
        } else {
            const auto syncId = entry.find("sync_id");
            if (syncId == entry.end())
                return QString();
            value = &*syncId;
        }
    }
    if (value->is_string())
        return QString::fromStdString(value->get<std::string>());
    if (value->is_null())
        return QString();
    // Numbers come here and are written as their digits. Strings are taken out above because
    // dump() would put quotes around them, and "p-7" would then not match.
    return QString::fromStdString(value->dump());
}

Result<OrderedJson> commissionList(const std::optional<QString> &text, const char *column)
{
    // NULL and empty text both mean an empty list; only text that is present but is not a JSON
    // list is an error. The column name serves just to label that error.
    if (!text || text->isEmpty())
        return OrderedJson::array();
    Result<OrderedJson> parsed = JsonUtil::parse(*text);
    if (!parsed)
        return Error { QStringLiteral("%1: %2").arg(QLatin1String(column), parsed.errorMessage()) };
    if (!parsed->is_array())
        return Error { QStringLiteral("%1 is not a list").arg(QLatin1String(column)) };
    return parsed;
}

// A row on its way to becoming a group. The plain columns sit in json, while the two lists stay
// apart until the caller has decoded and checked them.
struct CommissionRow
{
    qint64 id = 0;
    OrderedJson json;
    OrderedJson products;
    OrderedJson employees;
};

// The group of a row, product entries known by sync_id taking it as their id
// so the product's own value still applies.
Result<CommissionGroup> commissionGroupOf(CommissionRow row)
{
    for (OrderedJson &entry : row.products) {
        // An entry {"id": null, "sync_id": "p-7"} leaves with the id "p-7". contains() has to come
        // before the brackets, because reading a missing key with [] on a changeable object would
        // add it.
        if (entry.is_object() && (!entry.contains("id") || entry["id"].is_null()) && entry.contains("sync_id"))
            entry["id"] = entry["sync_id"];
    }
    row.json["product_ids"] = std::move(row.products);
    row.json["employees"] = std::move(row.employees);
    return CommissionGroup::fromJson(row.json);
}

// Active per-product rows by id, with their lists still undecoded.
Result<QList<std::pair<CommissionRow, std::pair<std::optional<QString>, std::optional<QString>>>>>
commissionPerProductRows(LocalDatabase &database)
{
    using Rows = QList<std::pair<CommissionRow, std::pair<std::optional<QString>, std::optional<QString>>>>;
    sql::Database *db = database.database();
    if (!db)
        return Error { database.lastError() };
    sql::Statement rows = db->prepare("SELECT id, name, type, commission_value_type, commission_value, is_active, "
                                      "is_mandatory, product_ids, employees FROM commission_groups "
                                      "WHERE type = 'per_product' AND is_active = 1 ORDER BY id");
    Rows result;
    // Declared outside the loop so that the normal end and an error can be told apart after it.
    sql::Step step;
    while ((step = rows.step()) == sql::Step::Row) {
        CommissionRow row;
        row.id = rows.int64(0);
        row.json = OrderedJson::object();
        row.json["id"] = row.id;
        row.json["name"] = JsonUtil::textOrNull(rows.optText(1));
        row.json["type"] = JsonUtil::textOrNull(rows.optText(2));
        row.json["commission_value_type"] = JsonUtil::textOrNull(rows.optText(3));
        row.json["commission_value"] = rows.real(4);
        row.json["is_active"] = rows.int64(5);
        row.json["is_mandatory"] = rows.int64(6);
        // The lists go out as raw text, so each caller decodes only the rows it reaches and
        // decides for itself what a broken list means.
        result.append({ std::move(row), { rows.optText(7), rows.optText(8) } });
    }
    if (step == sql::Step::Error)
        return Error { rows.errorText() };
    return result;
}

bool commissionListsProduct(const OrderedJson &products, const QString &productId)
{
    // Ids are compared as exact text. An entry with no usable id gives an empty text, so it cannot
    // match a productId that is not empty.
    for (const OrderedJson &entry : products) {
        if (commissionEntryText(entry) == productId)
            return true;
    }
    return false;
}

} // namespace

Result<std::optional<CommissionGroup>> CommissionGroupStore::findCommissionGroupForProduct(
    const QString &productId) const
{
    using R = Result<std::optional<CommissionGroup>>;
    auto rows = commissionPerProductRows(m_database);
    if (!rows)
        return rows.error();
    // Rows come in id order. A broken product list before the match ends the search with an error,
    // while rows after the match are not decoded at all.
    for (auto &[row, lists] : rows.value()) {
        Result<OrderedJson> products = commissionList(lists.first, "product_ids");
        if (!products)
            return products.error();
        if (!commissionListsProduct(products.value(), productId))
            continue;
        // Decoded only once the product has matched, so a broken employee list in a group for
        // other products does no harm.
        Result<OrderedJson> employees = commissionList(lists.second, "employees");
        if (!employees)
            return employees.error();
        // An empty group gives way to the next one here, whereas findTransactionCommissionGroup()
        // stops at its first row.
        if (employees->empty())
            continue;
        row.products = std::move(products).value();
        row.employees = std::move(employees).value();
        Result<CommissionGroup> group = commissionGroupOf(std::move(row));
        if (!group)
            return group.error();
        return std::optional<CommissionGroup>(std::move(group).value());
    }
    return R(std::optional<CommissionGroup>());
}

Result<QList<CommissionGroup>> CommissionGroupStore::perProductGroupsFor(const QString &productId) const
{
    auto rows = commissionPerProductRows(m_database);
    // Only a failure to read the table fails this call; trouble inside a single row is logged
    // below and the loop goes on.
    if (!rows)
        return rows.error();
    QList<CommissionGroup> groups;
    for (auto &[row, lists] : rows.value()) {
        // Copied because row is moved away further down, while the log message may still need the
        // id after that.
        const qint64 id = row.id;
        const auto parseError = [id](const QString &message) {
            QIV_DEBUG("Commission") << "parse error for group " + QString::number(id) + ": " + message;
        };
        Result<OrderedJson> products = commissionList(lists.first, "product_ids");
        if (!products) {
            parseError(products.errorMessage());
            continue;
        }
        if (!commissionListsProduct(products.value(), productId))
            continue;
        Result<OrderedJson> employees = commissionList(lists.second, "employees");
        if (!employees) {
            parseError(employees.errorMessage());
            continue;
        }
        // Entries that are not objects are dropped: [5, {"id": 1}] keeps one person, and [5]
        // leaves nobody, so the group is passed over. findCommissionGroupForProduct() hands the
        // list on whole instead.
        OrderedJson people = OrderedJson::array();
        for (const OrderedJson &entry : employees.value()) {
            if (entry.is_object())
                people.push_back(entry);
        }
        if (people.empty())
            continue;
        row.products = std::move(products).value();
        row.employees = std::move(people);
        Result<CommissionGroup> group = commissionGroupOf(std::move(row));
        // An entry that fromJson() refuses costs this one group; those already collected stay.
        if (!group) {
            parseError(group.errorMessage());
            continue;
        }
        groups.append(std::move(group).value());
    }
    return groups;
}
