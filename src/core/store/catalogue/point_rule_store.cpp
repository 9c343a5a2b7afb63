/*
 * Stores the loyalty rules and picks out those in force on a given day. replaceAll swaps the full
 * contents of both rule tables inside one transaction, and the two inForce reads then filter on
 * the active flag and the date range. Earn rules go back as plain maps with only the selected
 * columns, whereas redeem rules are converted to RedeemRuleRecord.
 */
#include "store/catalogue/point_rule_store.h"

#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"

PointRuleStore::PointRuleStore(LocalDatabase &database) : m_database(database)
{ }

Result<void> PointRuleStore::replaceAll(const QList<EarnRule> &earnRules, const QList<RedeemRule> &redeemRules)
{
    // Both tables in one transaction: a rule the database refuses (a
    // duplicate id, say) must not leave the till without any rules.
    return m_database.inTransaction([&](sql::Database &db) -> Result<void> {
        // `step` is reused for each statement. The first failure is returned from the lambda at
        // once, which hands the error to inTransaction and keeps the later statements from
        // running.
        Result<void> step = db.prepare("DELETE FROM point_earn_rules").exec();
        if (!step)
            return step;
        for (const EarnRule &rule : earnRules) {
            // Values are bound by position, so the bindAll arguments must keep the order of the
            // column list; a new column needs a name, a question mark and an argument at the same
            // place.
            step = db.prepare("INSERT INTO point_earn_rules (id, name, rule_type, product_id, amount_per_point, "
                              "points_per_earn, min_transaction, points_per_item, is_active, is_multiplicative, "
                              "start_date, end_date) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                       .bindAll(rule.id, rule.name, rule.ruleType, rule.productId, rule.amountPerPoint,
                           rule.pointsPerEarn, rule.minTransaction, rule.pointsPerItem, rule.isActive,
                           rule.isMultiplicative, rule.startDate, rule.endDate)
                       .exec();
            if (!step)
                return step;
        }
        step = db.prepare("DELETE FROM point_redeem_rules").exec();
        if (!step)
            return step;
        // The same pattern as the earn rules, with 13 columns. An empty list leaves its table
        // empty, as the DELETE has already run.
        for (const RedeemRule &rule : redeemRules) {
            step
                = db.prepare("INSERT INTO point_redeem_rules (id, name, redeem_type, product_id, product_ids, "
                             "cashier_choice, max_free_qty, discount_value, discount_type, points_required, is_active, "
                             "start_date, end_date) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                      .bindAll(rule.id, rule.name, rule.redeemType, rule.productId, rule.productIds, rule.cashierChoice,
                          rule.maxFreeQty, rule.discountValue, rule.discountType, rule.pointsRequired, rule.isActive,
                          rule.startDate, rule.endDate)
                      .exec();
            if (!step)
                return step;
        }
        return {};
    });
}

// `today` is bound twice, once for each end of the range. Both ends are inclusive: a rule whose
// start_date or end_date equals `today` is in force. No order is asked for, so callers must not
// rely on one.
Result<QList<QVariantMap>> PointRuleStore::earnRulesInForce(const QString &today)
{
    sql::Database *db = m_database.database();
    if (!db)
        return Result<QList<QVariantMap>>::failure(m_database.lastError());
    return db
        ->prepare("SELECT rule_type, min_transaction, points_per_earn, is_multiplicative, product_id, "
                  "points_per_item FROM point_earn_rules WHERE is_active = 1 AND (start_date IS NULL OR "
                  "start_date <= ?) AND (end_date IS NULL OR end_date >= ?)")
        .bindAll(today, today)
        .fetchAllMaps();
}

// Uses the same date filter as earnRulesInForce, so a change to what "in force" means has to be
// made in both queries.
Result<QList<RedeemRuleRecord>> PointRuleStore::redeemRulesInForce(const QString &today)
{
    sql::Database *db = m_database.database();
    if (!db)
        return Result<QList<RedeemRuleRecord>>::failure(m_database.lastError());
    const Result<QList<QVariantMap>> rows
        = db->prepare(
                "SELECT * FROM point_redeem_rules WHERE is_active = 1 AND (start_date IS NULL OR start_date <= ?) "
                "AND (end_date IS NULL OR end_date >= ?)")
              .bindAll(today, today)
              .fetchAllMaps();
    if (!rows)
        return rows.error();
    QList<RedeemRuleRecord> rules;
    rules.reserve(rows->size());
    // The map is keyed by column name, so fromRow does not depend on the column order that SELECT
    // * yields.
    for (const QVariantMap &row : *rows)
        rules.append(RedeemRuleRecord::fromRow(row));
    return rules;
}
