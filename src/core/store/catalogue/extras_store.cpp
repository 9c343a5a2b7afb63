/*
 * Reads and maintains option groups, their options, the products they are linked to and the raw
 * materials some options use. The reads collect ids in one query, pass them to the next as a JSON
 * list, and join the results in memory through hashes keyed by id, so the number of queries does
 * not grow with the number of groups. The two writes run in transactions and depend on the order
 * of their steps. Here too a missing database handle or a failed step ends the call with an Error.
 */
#include "store/catalogue/extras_store.h"

#include "store/catalogue/decoded_rows.h"
#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "utils/json_util.h"

namespace {

// A NULL cell becomes a null QString, so the callers can use it as a hash key or field without a
// check of their own.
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
    // Keeps the order and the repeats of the links; the final loop walks this list to restore
    // both, which the hashes below do not hold.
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

    // Keyed by id because the IN query gives each group once, in no promised order.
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
            // Only a stored 1 makes the group required; NULL and other numbers do not.
            group.isRequired = !rows.isNull(3) && rows.optInt64(3) == 1;
            groups.insert(group.extraGroupId, group);
        }
        if (step == sql::Step::Error)
            return Error { rows.errorText() };
    }
    QHash<QString, QList<Modifier>> options;
    {
        // One query serves all the groups. Sorting by rowid fixes the order of the options inside
        // each group's list, as rows are appended to it in the order they arrive.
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
    // With links A, B, A, where B has no options, the result is A, A. A link to a group that no
    // longer exists is skipped in the same way.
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

// Works in three narrowing steps: which of the given extras use a recipe, which materials those
// recipes take, and how much of each material is in stock. When a step finds nothing, the record
// is returned as filled so far, and that is a success, not an Error.
Result<RecipeStockRecord> ExtrasStore::recipeStock(const QStringList &extraIds) const
{
    RecipeStockRecord stock;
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
            // A NULL stockMode counts as "none", so just the extras explicitly set to "recipe" go
            // on to the next step.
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
            // The quantity is passed on without a default, unlike the stock below, where NULL
            // becomes 0.
            stock.recipes[extrasIdText(rows, 0)].append(RecipeStockRecord::Line { material, rows.optReal(2) });
            // Two extras that use the same material lead to one entry here, so its stock is asked
            // for once, while each extra keeps its own recipe line.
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
    // A material with a NULL stock is entered as 0, but one without a row gets no entry at all, so
    // a lookup can tell the two apart.
    while ((step = rows.step()) == sql::Step::Row)
        stock.rawMaterialStock.insert(extrasIdText(rows, 0), rows.optReal(1).value_or(0));
    if (step == sql::Step::Error)
        return Error { rows.errorText() };
    return stock;
}

Result<QList<ExtraGroupRecord>> ExtrasStore::groupRows() const
{
    sql::Database *db = m_database.database();
    if (!db)
        return Error { m_database.lastError() };
    Result<QList<ExtraGroupRecord>> groups = decodedRows<ExtraGroupRecord>(
        db->prepare("SELECT * FROM extra_groups ORDER BY createdAt DESC").fetchAllMaps());
    if (!groups)
        return groups;
    // Two reads for all groups, not two per group.
    const Result<QList<QVariantMap>> options = db->prepare("SELECT * FROM extras ORDER BY rowid").fetchAllMaps();
    if (!options)
        return options.error();
    // Options are sorted into lists by their groupId, and links likewise below, so that each group
    // needs only two hash lookups at the end. The rowid order of the query carries over into each
    // list.
    QHash<QString, QList<ExtraOptionRecord>> optionsOf;
    for (const QVariantMap &option : options.value())
        optionsOf[option.value(QStringLiteral("groupId")).toString()].append(ExtraOptionRecord::fromRow(option));
    QHash<QString, QStringList> linksOf;
    {
        sql::Statement links = db->prepare("SELECT extraGroupId, productId FROM product_extra_groups ORDER BY rowid");
        sql::Step step;
        while ((step = links.step()) == sql::Step::Row)
            linksOf[extrasIdText(links, 0)].append(extrasIdText(links, 1));
        if (step == sql::Step::Error)
            return Error { links.errorText() };
    }
    // Fills the records in place. value() gives an empty list for a group without options or
    // links, so such a group stays in the result, unlike in modifierGroupsFor. Options whose group
    // is missing are never looked up and so drop out.
    for (ExtraGroupRecord &group : groups.value()) {
        group.options = optionsOf.value(group.id);
        group.linkedProductIds = linksOf.value(group.id);
    }
    return groups;
}

Result<QList<ProductChoice>> ExtrasStore::productChoices() const
{
    sql::Database *db = m_database.database();
    if (!db)
        return Error { m_database.lastError() };
    // A product without a name is still listed, with empty text.
    sql::Statement rows = db->prepare("SELECT id, name FROM products ORDER BY name");
    QList<ProductChoice> products;
    sql::Step step;
    while ((step = rows.step()) == sql::Step::Row)
        products.append(ProductChoice { extrasIdText(rows, 0), extrasIdText(rows, 1) });
    if (step == sql::Step::Error)
        return Error { rows.errorText() };
    return products;
}

Result<void> ExtrasStore::saveGroup(const ExtraGroupWrite &group)
{
    // The steps build on each other: the group row first, then the removal of dropped options,
    // then the writing of the remaining and new ones, and the links last.
    return m_database.inTransaction([&](sql::Database &db) -> Result<void> {
        const int required = group.isRequired ? 1 : 0;
        if (group.create) {
            Result<void> inserted
                = db.prepare("INSERT INTO extra_groups (id, name, selectionMode, isRequired, createdAt) "
                             "VALUES (?, ?, ?, ?, ?)")
                      .bindAll(group.id, group.name, group.selectionMode, required, group.now)
                      .exec();
            if (!inserted)
                return inserted;
        } else {
            // createdAt is not touched, so an edited group keeps its place in groupRows, which
            // sorts by it.
            Result<void> updated
                = db.prepare("UPDATE extra_groups SET name = ?, selectionMode = ?, isRequired = ? WHERE id = ?")
                      .bindAll(group.name, group.selectionMode, required, group.id)
                      .exec();
            if (!updated)
                return updated;
        }

        // New options are left out of this list, as they have no row yet. With a, b and c stored,
        // and a, c and a new d submitted, kept is a and c, so b is removed, a and c are updated
        // and d is inserted.
        QStringList kept;
        for (const ExtraGroupWrite::Option &option : group.options) {
            if (!option.isNew)
                kept.append(option.id);
        }
        // This must be worked out before new options are inserted: they are not in kept, so a
        // later read would find them in the table and delete them again. The ids are gathered
        // first and deleted after the statement's scope ends, so the table does not change under a
        // running read.
        QStringList removed;
        {
            sql::Statement stored = db.prepare("SELECT id FROM extras WHERE groupId = ?");
            stored.bindAll(group.id);
            sql::Step step;
            while ((step = stored.step()) == sql::Step::Row) {
                const QString id = extrasIdText(stored, 0);
                if (!kept.contains(id))
                    removed.append(id);
            }
            if (step == sql::Step::Error)
                return Error { stored.errorText() };
        }
        for (const QString &id : std::as_const(removed)) {
            Result<void> recipe = db.prepare("DELETE FROM extra_raw_materials WHERE extraId = ?").bindAll(id).exec();
            if (!recipe)
                return recipe;
            Result<void> option = db.prepare("DELETE FROM extras WHERE id = ?").bindAll(id).exec();
            if (!option)
                return option;
        }
        for (const ExtraGroupWrite::Option &option : group.options) {
            // The update also tests groupId, so an option id that belongs to another group changes
            // nothing there.
            Result<void> written = option.isNew
                ? db.prepare("INSERT INTO extras (id, groupId, name, price, createdAt) VALUES (?, ?, ?, ?, ?)")
                      .bindAll(option.id, group.id, option.name, option.price, group.now)
                      .exec()
                : db.prepare("UPDATE extras SET name = ?, price = ? WHERE id = ? AND groupId = ?")
                      .bindAll(option.name, option.price, option.id, group.id)
                      .exec();
            if (!written)
                return written;
        }

        // Links are rewritten in full instead of compared, so an empty list unlinks the group from
        // its products. groupRows reads them by rowid, which is why they are inserted in the order
        // given.
        Result<void> unlinked
            = db.prepare("DELETE FROM product_extra_groups WHERE extraGroupId = ?").bindAll(group.id).exec();
        if (!unlinked)
            return unlinked;
        for (const ExtraGroupWrite::Link &link : group.links) {
            Result<void> linked
                = db.prepare("INSERT INTO product_extra_groups (id, productId, extraGroupId) VALUES (?, ?, ?)")
                      .bindAll(link.id, link.productId, group.id)
                      .exec();
            if (!linked)
                return linked;
        }
        return {};
    });
}

Result<void> ExtrasStore::removeGroup(const QString &groupId)
{
    return m_database.inTransaction([&](sql::Database &db) -> Result<void> {
        Result<void> group = db.prepare("DELETE FROM extra_groups WHERE id = ?").bindAll(groupId).exec();
        if (!group)
            return group;
        // Has to run before the options are deleted: the subquery finds the recipe lines through
        // the extras rows, and with those gone it would match nothing and leave the lines behind.
        Result<void> recipes
            = db.prepare("DELETE FROM extra_raw_materials WHERE extraId IN (SELECT id FROM extras WHERE groupId = ?)")
                  .bindAll(groupId)
                  .exec();
        if (!recipes)
            return recipes;
        Result<void> options = db.prepare("DELETE FROM extras WHERE groupId = ?").bindAll(groupId).exec();
        if (!options)
            return options;
        // The last delete's result decides the transaction; a group without links still succeeds,
        // as deleting no rows is no error.
        return db.prepare("DELETE FROM product_extra_groups WHERE extraGroupId = ?").bindAll(groupId).exec();
    });
}
