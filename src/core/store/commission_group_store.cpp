/*
 * Keeps the local copy of the commission groups: replaceAll swaps the whole table for a new list,
 * and findTransactionCommissionGroup reads one group back from it. The reader rebuilds the row as
 * JSON, so CommissionGroup::fromJson does the decoding.
 */
#include "store/commission_group_store.h"

#include "store/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "store/sql/transaction.h"

CommissionGroupStore::CommissionGroupStore(LocalDatabase &database) : m_database(database)
{ }

Result<void> CommissionGroupStore::replaceAll(const QList<Group> &groups, const QString &updatedAt)
{
    sql::Database *found = m_database.database();
    if (!found)
        return Result<void>::failure(m_database.lastError());
    sql::Database &db = *found;
    // Emptying and refilling happen together, so a refused row leaves the
    // groups of the last good pull in place instead of none at all.
    sql::Transaction transaction(db);
    // Without an active transaction the DELETE would take effect on its own, so nothing is touched
    // in that case.
    if (!transaction.isActive())
        return Result<void>::failure(transaction.errorText());
    const Result<void> emptied = db.prepare("DELETE FROM commission_groups").exec();
    if (!emptied)
        return emptied;
    // An empty list is valid and leaves the table empty. If two groups share an id, the later one
    // replaces the earlier. Every row is written with is_active 1, which the reader's WHERE relies
    // on.
    for (const Group &group : groups) {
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
    return transaction.commit();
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
    // A statement that could not be prepared is not stepped but sent down the same error path as a
    // failed step.
    const sql::Step step = row.isValid() ? row.step() : sql::Step::Error;
    if (step == sql::Step::Error)
        return R::failure(row.errorText());
    if (step == sql::Step::Done)
        return std::optional<CommissionGroup>();

    OrderedJson employees = OrderedJson::array();
    // A NULL column keeps the empty array from above, so it counts as having no employees, while
    // text that is not a JSON list is an error.
    if (const std::optional<QString> text = row.optText(7)) {
        Result<OrderedJson> parsed = JsonUtil::parse(*text);
        if (!parsed)
            return R::failure(QStringLiteral("employees: %1").arg(parsed.errorMessage()));
        if (!parsed->is_array())
            return R::failure(QStringLiteral("employees is not a list"));
        employees = std::move(parsed).value();
    }
    // With groups 3 and 7 both active and 3 without employees, the result is empty, as the query
    // fetched only group 3.
    if (employees.empty())
        return std::optional<CommissionGroup>();

    // The keys repeat the column names, and the indexes follow the SELECT list, so the two must
    // change together.
    OrderedJson json = OrderedJson::object();
    json["id"] = row.int64(0);
    const auto textOrNull = [&row](int column) { return JsonUtil::textOrNull(row.optText(column)); };
    json["name"] = textOrNull(1);
    json["type"] = textOrNull(2);
    json["commission_value_type"] = textOrNull(3);
    json["commission_value"] = row.real(4);
    json["is_active"] = row.int64(5);
    json["is_mandatory"] = row.int64(6);
    // The stored product_ids are not selected; the group returned here always starts from an empty
    // list.
    json["product_ids"] = OrderedJson::array();
    json["employees"] = std::move(employees);
    Result<CommissionGroup> group = CommissionGroup::fromJson(json);
    if (!group)
        return group.error();
    return std::optional<CommissionGroup>(std::move(group).value());
}
