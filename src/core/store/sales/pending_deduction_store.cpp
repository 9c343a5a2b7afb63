/*
 * Runs the read-only queries that the pending deductions are computed from, on a connection it
 * borrows and that must outlive it. Sales are streamed one items text at a time to a callback,
 * while catalogue answers are returned whole. The public lookups only supply the SQL; firstText
 * and recipe bind the id and do the reading, so each query passed to them needs exactly one
 * placeholder.
 */
#include "store/sales/pending_deduction_store.h"

#include "store/sql/database.h"
#include "store/sql/statement.h"

PendingDeductionStore::PendingDeductionStore(sql::Database &db) : m_db(db)
{ }

Result<void> PendingDeductionStore::forEachPendingItems(const std::function<bool(const QByteArray &items)> &visit)
{
    // An unpaid sale counts whatever its synced value, a completed one only while synced is NULL
    // or 0. The id breaks ties between equal createdAt values, which keeps the order fixed.
    sql::Statement read = m_db.prepare("SELECT items FROM transactions WHERE status = 'unpaid' "
                                       "OR (status = 'completed' AND (synced IS NULL OR synced = 0)) "
                                       "ORDER BY createdAt, id");
    for (;;) {
        const sql::Step step = read.step();
        if (step == sql::Step::Done)
            return {};
        if (step == sql::Step::Error)
            return Error { read.errorText() };
        const std::string_view items = read.textView(0);
        const QByteArray text = read.isNull(0) ? QByteArray("[]") : QByteArray(items.data(), qsizetype(items.size()));
        // Stopping early is reported as success, so a visitor that stops because of a failure must
        // keep the reason itself.
        if (!visit(text))
            return {};
    }
}

Result<std::optional<QString>> PendingDeductionStore::firstText(const char *query, const QString &id)
{
    sql::Statement read = m_db.prepare(query);
    read.bindAll(id);
    return read.firstText();
}

Result<std::optional<QString>> PendingDeductionStore::productTrackingMode(const QString &productId)
{
    return firstText("SELECT trackingMode FROM products WHERE id = ? LIMIT 1", productId);
}

Result<std::optional<QString>> PendingDeductionStore::extraStockMode(const QString &extraId)
{
    return firstText("SELECT stockMode FROM extras WHERE id = ? LIMIT 1", extraId);
}

Result<QList<PendingDeductionStore::RecipeUse>> PendingDeductionStore::recipe(const char *query, const QString &id)
{
    sql::Statement read = m_db.prepare(query);
    read.bindAll(id);
    QList<RecipeUse> uses;
    for (;;) {
        const sql::Step step = read.step();
        if (step == sql::Step::Done)
            return uses;
        // An error discards the uses read so far, so a caller never takes part of a recipe for the
        // whole.
        if (step == sql::Step::Error)
            return Error { read.errorText() };
        // A NULL quantity becomes 0, which the raw-material sum then skips.
        uses.append({ read.text(0), read.isNull(1) ? 0.0 : read.real(1) });
    }
}

Result<QList<PendingDeductionStore::RecipeUse>> PendingDeductionStore::productRecipe(const QString &productId)
{
    return recipe("SELECT rawMaterialId, quantityUsed FROM product_raw_materials WHERE productId = ?", productId);
}

Result<QList<PendingDeductionStore::RecipeUse>> PendingDeductionStore::extraRecipe(const QString &extraId)
{
    return recipe("SELECT rawMaterialId, quantityUsed FROM extra_raw_materials WHERE extraId = ?", extraId);
}
