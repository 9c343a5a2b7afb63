/*
 * Each helper binds its arguments into one INSERT and hands it to the private exec, which runs it
 * through SeedSql on the database reference held by the seed. Nothing here checks that an id
 * passed as a reference exists, so the test itself must keep group, option and material ids in
 * step. The database must outlive the seed, which holds only a reference to it.
 */
#include "support/extras_seed.h"

#include "support/seed_sql.h"

void ExtrasSeed::exec(const QByteArray &sqlText, const QVariantList &values)
{
    SeedSql::exec(m_database, sqlText, values);
}

void ExtrasSeed::group(const QString &id, const QString &name, const QString &selectionMode, bool required)
{
    exec("INSERT INTO extra_groups (id, name, selectionMode, isRequired, createdAt) "
         "VALUES (?, ?, ?, ?, '2026-01-01T00:00:00')",
        { id, name, selectionMode, required ? 1 : 0 });
}

void ExtrasSeed::option(
    const QString &id, const QString &groupId, const QString &name, double price, const QString &stockMode)
{
    exec("INSERT INTO extras (id, groupId, name, price, createdAt, stockMode) "
         "VALUES (?, ?, ?, ?, '2026-01-01T00:00:00', ?)",
        { id, groupId, name, price, stockMode });
}

void ExtrasSeed::optionRecipe(const QString &extraId, const QString &rawMaterialId, double quantityUsed)
{
    // The counter rises before use, so the first recipe row is erm1 and the second erm2. It
    // belongs to this object: a second seed on the same database starts again at erm1.
    exec("INSERT INTO extra_raw_materials (id, extraId, rawMaterialId, quantityUsed, unit) VALUES (?, ?, ?, ?, 'g')",
        { QStringLiteral("erm%1").arg(++m_rows), extraId, rawMaterialId, quantityUsed });
}

void ExtrasSeed::rawMaterial(const QString &id, double stock)
{
    // The id doubles as the name. The unit is the same 'g' that optionRecipe writes, so stock and
    // quantity used compare without conversion.
    exec("INSERT INTO raw_materials (id, name, stock, unit, createdAt) VALUES (?, ?, ?, 'g', '2026-01-01T00:00:00')",
        { id, id, stock });
}

void ExtrasSeed::commissionGroup(qint64 id, const QString &name, const QString &valueType, double value, bool mandatory,
    const QString &productIds, const QString &employees, const QString &type, bool active)
{
    // The values follow the column list, not the parameter order: type moves up to third place and
    // active goes before mandatory. Swapping the two flags would still run, since both are stored
    // as 1 or 0.
    exec("INSERT INTO commission_groups (id, name, type, commission_value_type, commission_value, is_active, "
         "is_mandatory, product_ids, employees) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
        { id, name, type, valueType, value, active ? 1 : 0, mandatory ? 1 : 0, productIds, employees });
}

void ExtrasSeed::promo(const QString &id, const QString &name, const QString &type, double value, double minOrder,
    const QString &scope, const QString &productIds)
{
    // The promo is written as active and not automatic. An empty productIds is bound as an invalid
    // QVariant instead of an empty text, which keeps "no product list" distinct from a list.
    exec("INSERT INTO promos (id, name, type, value, minOrder, isActive, isAutomatic, scope, productId, createdAt) "
         "VALUES (?, ?, ?, ?, ?, 1, 0, ?, ?, '2026-01-01T00:00:00')",
        { id, name, type, value, minOrder, scope, productIds.isEmpty() ? QVariant() : QVariant(productIds) });
}
