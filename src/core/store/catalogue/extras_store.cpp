#include "store/catalogue/extras_store.h"

#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "utils/json_util.h"

namespace {

QString extrasIdText(const sql::Statement &statement, int column)
{
    return statement.isNull(column) ? QString() : statement.text(column);
}

} // namespace

ExtrasStore::ExtrasStore(LocalDatabase &database) : m_database(database)
{ }

Result<QList<ModifierGroup>> ExtrasStore::modifierGroupsFor(const QString &productId) const
{
    sql::Database *db = m_database.database();
    if (!db)
        return Error { m_database.lastError() };
    QStringList linked;
    {
        sql::Statement links = db->prepare("SELECT extraGroupId FROM product_extra_groups WHERE productId = ?");
        links.bindAll(productId);
        sql::Step step;
        while ((step = links.step()) == sql::Step::Row) {
            if (!links.isNull(0))
                linked.append(links.text(0));
        }
        if (step == sql::Step::Error)
            return Error { links.errorText() };
    }
    if (linked.isEmpty())
        return QList<ModifierGroup> {};
    const QString ids = JsonUtil::textList(linked);

    QHash<QString, ModifierGroup> groups;
    {
        sql::Statement rows = db->prepare("SELECT id, name, selectionMode, isRequired FROM extra_groups "
                                          "WHERE id IN (SELECT value FROM json_each(?))");
        rows.bindAll(ids);
        sql::Step step;
        while ((step = rows.step()) == sql::Step::Row) {
            ModifierGroup group;
            group.extraGroupId = extrasIdText(rows, 0);
            group.name = rows.optText(1).value_or(QString());
            group.selectionMode = rows.optText(2).value_or(QStringLiteral("single"));
            group.isRequired = !rows.isNull(3) && rows.optInt64(3) == 1;
            groups.insert(group.extraGroupId, group);
        }
        if (step == sql::Step::Error)
            return Error { rows.errorText() };
    }
    QHash<QString, QList<Modifier>> options;
    {
        sql::Statement rows = db->prepare("SELECT id, groupId, name, price FROM extras "
                                          "WHERE groupId IN (SELECT value FROM json_each(?)) ORDER BY rowid");
        rows.bindAll(ids);
        sql::Step step;
        while ((step = rows.step()) == sql::Step::Row) {
            if (rows.isNull(1))
                continue;
            options[rows.text(1)].append(
                Modifier { extrasIdText(rows, 0), rows.optText(2).value_or(QString()), rows.optReal(3).value_or(0) });
        }
        if (step == sql::Step::Error)
            return Error { rows.errorText() };
    }

    QList<ModifierGroup> result;
    for (const QString &id : std::as_const(linked)) {
        const auto group = groups.constFind(id);
        const QList<Modifier> groupOptions = options.value(id);
        if (group == groups.cend() || groupOptions.isEmpty())
            continue;
        ModifierGroup built = *group;
        built.modifiers = groupOptions;
        // The table has no limit column: a group allows as many picks as it has options.
        built.maxSelection = int(groupOptions.size());
        result.append(built);
    }
    return result;
}

Result<ExtrasStore::RecipeStock> ExtrasStore::recipeStock(const QStringList &extraIds) const
{
    RecipeStock stock;
    if (extraIds.isEmpty())
        return stock;
    sql::Database *db = m_database.database();
    if (!db)
        return Error { m_database.lastError() };
    {
        sql::Statement rows = db->prepare("SELECT id, stockMode FROM extras "
                                          "WHERE id IN (SELECT value FROM json_each(?)) ORDER BY rowid");
        rows.bindAll(JsonUtil::textList(extraIds));
        sql::Step step;
        while ((step = rows.step()) == sql::Step::Row) {
            if (rows.optText(1).value_or(QStringLiteral("none")) == QLatin1String("recipe"))
                stock.recipeExtraIds.append(extrasIdText(rows, 0));
        }
        if (step == sql::Step::Error)
            return Error { rows.errorText() };
    }
    if (stock.recipeExtraIds.isEmpty())
        return stock;
    QStringList materials;
    {
        sql::Statement rows = db->prepare("SELECT extraId, rawMaterialId, quantityUsed FROM extra_raw_materials "
                                          "WHERE extraId IN (SELECT value FROM json_each(?)) ORDER BY rowid");
        rows.bindAll(JsonUtil::textList(stock.recipeExtraIds));
        sql::Step step;
        while ((step = rows.step()) == sql::Step::Row) {
            const QString material = extrasIdText(rows, 1);
            stock.recipes[extrasIdText(rows, 0)].append(RecipeRow { material, rows.optReal(2) });
            if (!materials.contains(material))
                materials.append(material);
        }
        if (step == sql::Step::Error)
            return Error { rows.errorText() };
    }
    if (materials.isEmpty())
        return stock;
    sql::Statement rows
        = db->prepare("SELECT id, stock FROM raw_materials WHERE id IN (SELECT value FROM json_each(?))");
    rows.bindAll(JsonUtil::textList(materials));
    sql::Step step;
    while ((step = rows.step()) == sql::Step::Row)
        stock.rawMaterialStock.insert(extrasIdText(rows, 0), rows.optReal(1).value_or(0));
    if (step == sql::Step::Error)
        return Error { rows.errorText() };
    return stock;
}
