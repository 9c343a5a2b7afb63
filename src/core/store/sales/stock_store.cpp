/*
 * Moves stock in the database by the mode stored with a product or option, and lists the current
 * figures. A change opens a transaction, reads the mode, then updates the product's own stock or
 * loads the recipe and updates its raw materials. Returning before commit leaves the unit to be
 * undone. deductSoldLine wraps the product and option changes in an outer unit, so these units
 * nest, and ending an inner one must not end the outer.
 */
#include "store/sales/stock_store.h"

#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "store/sql/transaction.h"
#include "utils/log.h"

#include <QList>
#include <QPair>

#include <optional>

namespace {

// (rawMaterialId, quantityUsed) rows of a recipe, in the order read.
Result<QList<QPair<QString, double>>> recipeRows(sql::Database &db, const QByteArray &query, const QString &ownerId)
{
    QList<QPair<QString, double>> rows;
    sql::Statement statement = db.prepare(query);
    statement.bindAll(ownerId);
    // The recipe is read to its end before any stock is updated, and an error drops the rows
    // gathered so far. A NULL quantityUsed counts as 0, so that material keeps its figure.
    for (;;) {
        const sql::Step step = statement.step();
        if (step == sql::Step::Done)
            return rows;
        if (step == sql::Step::Error)
            return Result<QList<QPair<QString, double>>>::failure(statement.errorText());
        rows.append({ statement.text(0), statement.isNull(1) ? 0.0 : statement.real(1) });
    }
}

// The stored mode of a row, or nothing when there is no such row.
Result<std::optional<QString>> readMode(sql::Database &db, const QByteArray &query, const QString &id)
{
    sql::Statement statement = db.prepare(query);
    statement.bindAll(id);
    // Keeps three outcomes apart: a failed read, no such row, and a row with its mode. Callers
    // treat the second as nothing to do, not as an error.
    switch (statement.step()) {
    case sql::Step::Done:
        return Result<std::optional<QString>>(std::optional<QString>());
    case sql::Step::Error:
        return Result<std::optional<QString>>::failure(statement.errorText());
    case sql::Step::Row:
        break;
    }
    return Result<std::optional<QString>>(std::optional<QString>(statement.text(0)));
}

// Stops at the first failed update and leaves the earlier ones in place, so it has to run inside a
// caller's transaction that undoes them.
Result<void> applyRecipe(sql::Database &db, const QList<QPair<QString, double>> &rows, double quantity, bool deduct)
{
    const QByteArray update = deduct ? "UPDATE raw_materials SET stock = stock - ? WHERE id = ?"
                                     : "UPDATE raw_materials SET stock = stock + ? WHERE id = ?";
    for (const auto &[rawMaterialId, quantityUsed] : rows) {
        // A recipe using 0.25 of a material, sold 3 times, moves it by 0.75. The arithmetic runs
        // in SQL on the stored figure, so a material listed twice is moved twice, and a NULL stock
        // stays NULL.
        if (auto done = db.prepare(update).bindAll(quantityUsed * quantity, rawMaterialId).exec(); !done)
            return done;
    }
    return {};
}

} // namespace

StockStore::StockStore(sql::Database &db) : m_db(db)
{ }

Result<void> StockStore::changeProductStock(const QString &productId, double quantity, bool deduct)
{
    sql::Database &db = m_db;
    // Opened before the mode is read, so the mode, the recipe and the updates belong to one unit.
    // The early returns below skip the commit: they either failed or had written nothing.
    sql::Transaction unit(db);
    if (!unit.isActive())
        return Result<void>::failure(unit.errorText());
    auto mode = readMode(db, "SELECT trackingMode FROM products WHERE id = ?", productId);
    if (!mode)
        return mode.error();
    if (!*mode)
        return {};
    if (**mode == QLatin1String("product")) {
        const QByteArray update = deduct ? "UPDATE products SET stock = stock - ? WHERE id = ?"
                                         : "UPDATE products SET stock = stock + ? WHERE id = ?";
        if (auto done = db.prepare(update).bindAll(quantity, productId).exec(); !done)
            return done;
    } else if (**mode == QLatin1String("recipe")) {
        auto rows = recipeRows(
            db, "SELECT rawMaterialId, quantityUsed FROM product_raw_materials WHERE productId = ?", productId);
        if (!rows)
            return rows.error();
        // A recipe product without recipe rows is logged and counts as success, so the sale goes
        // on with no material moved.
        if (rows->isEmpty()) {
            QIV_DEBUG("StockHelper") << QStringLiteral(
                "WARNING: produk %1 bertanda tracking_mode=recipe tapi TIDAK punya "
                "baris resep (product_raw_materials kosong) — bahan baku TIDAK %2 "
                "sama sekali.")
                                            .arg(productId,
                                                deduct ? QStringLiteral("dikurangi") : QStringLiteral("dikembalikan"));
            return {};
        }
        if (auto done = applyRecipe(db, *rows, quantity, deduct); !done)
            return done;
    }
    // Any other mode also arrives here, with nothing changed.
    return unit.commit();
}

Result<void> StockStore::changeExtraStock(const QString &extraId, double quantity, bool deduct)
{
    sql::Database &db = m_db;
    sql::Transaction unit(db);
    if (!unit.isActive())
        return Result<void>::failure(unit.errorText());
    auto mode = readMode(db, "SELECT stockMode FROM extras WHERE id = ?", extraId);
    if (!mode)
        return mode.error();
    // An unknown option and one in another mode both succeed untouched. Unlike for products, an
    // empty recipe is not logged: it runs through applyRecipe without an update and commits.
    if (!*mode || **mode != QLatin1String("recipe"))
        return {};
    auto rows
        = recipeRows(db, "SELECT rawMaterialId, quantityUsed FROM extra_raw_materials WHERE extraId = ?", extraId);
    if (!rows)
        return rows.error();
    if (auto done = applyRecipe(db, *rows, quantity, deduct); !done)
        return done;
    return unit.commit();
}

Result<void> StockStore::deductSoldLine(const QString &productId, const QStringList &optionIds, double quantity)
{
    // Holds the whole line together: if the second option fails, the product and first option,
    // already committed in their inner units, are undone with this one.
    sql::Transaction unit(m_db);
    if (!unit.isActive())
        return Result<void>::failure(unit.errorText());
    if (auto done = changeProductStock(productId, quantity, true); !done)
        return done;
    for (const QString &optionId : optionIds) {
        if (optionId.isEmpty())
            continue;
        // Quantity 2 with an option listed twice, whose recipe uses 10 of a material, takes 40 of
        // it.
        if (auto done = changeExtraStock(optionId, quantity, true); !done)
            return done;
    }
    return unit.commit();
}

Result<QList<QVariantMap>> StockStore::ownStockProducts()
{
    // Recipe products are left out because changeProductStock moves their materials and never
    // their own stock column.
    return m_db.prepare("SELECT id, name, stock FROM products WHERE trackingMode = 'product' ORDER BY name ASC")
        .fetchAllMaps();
}

Result<QList<QVariantMap>> StockStore::rawMaterialStock()
{
    return m_db.prepare("SELECT id, name, stock, unit FROM raw_materials ORDER BY name ASC").fetchAllMaps();
}
