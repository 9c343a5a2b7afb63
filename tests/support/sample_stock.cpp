/*
 * Keeps a running stock figure per raw material as uploaded sales and material records come in.
 * The constructor turns the sample into two recipe tables, and open() must run before the other
 * calls because it creates the table they read and write. A sale goes through usesOf() twice, for
 * its earlier and its new body, and take() books only the difference. Materials are stored as JSON
 * text in the uploads database, so stock survives a new object over the same file. Both the
 * database and the sample are held by reference and must outlive the object.
 */
#include "support/sample_stock.h"

#include "store/sql/database.h"
#include "store/sql/statement.h"

#include <QDebug>
#include <QSet>

namespace samplestock {

// Gives a reference into `object`, or to one shared null value when `object` is not an object or
// lacks the key. Lookups can therefore be chained without checks, but the result must not be kept
// longer than `object`.
const OrderedJson &member(const OrderedJson &object, const char *key)
{
    static const OrderedJson kNull;
    if (!object.is_object())
        return kNull;
    const auto it = object.find(key);
    return it == object.end() ? kNull : *it;
}

// Whole numbers become decimal text, so an id sent as 7 and one sent as "7" find the same recipe.
// Other types give an empty string.
QString text(const OrderedJson &object, const char *key)
{
    const OrderedJson &value = member(object, key);
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_number_integer())
        return QString::number(value.get<qint64>());
    return {};
}

// A number, or a number written as text (as tills send some); else 0.
double number(const OrderedJson &object, const char *key)
{
    const OrderedJson &value = member(object, key);
    if (value.is_number())
        return value.get<double>();
    if (value.is_string()) {
        bool ok = false;
        const double parsed = QString::fromStdString(value.get<std::string>()).toDouble(&ok);
        return ok ? parsed : 0.0;
    }
    return 0.0;
}

// Entries without a material id or with a quantity of zero or less are dropped. A material listed
// twice stays as two entries, which usesOf() adds up.
QList<std::pair<QString, double>> recipeOf(const OrderedJson &entries)
{
    QList<std::pair<QString, double>> uses;
    if (!entries.is_array())
        return uses;
    for (const OrderedJson &entry : entries) {
        const QString material = text(entry, "raw_material_id");
        const double quantity = number(entry, "quantity_used");
        if (!material.isEmpty() && quantity > 0)
            uses.append({ material, quantity });
    }
    return uses;
}

// A paid sale has used its stock; a held one has not yet (the till counts
// it as its own until it is paid), a refunded or voided one no longer.
bool countsAsSold(const OrderedJson &sale)
{
    const QString status = text(sale, "status");
    return status == QLatin1String("completed") || status == QLatin1String("partial_refund");
}

} // namespace samplestock

// Recipes are read once here, keyed by product id and by option id. Option groups are read for
// each product whatever its own tracking mode, since an option can use materials when its product
// does not. An id met again replaces the earlier recipe.
SampleStock::SampleStock(sql::Database &uploads, const OrderedJson &sample) : m_uploads(uploads), m_sample(sample)
{
    const OrderedJson &products = samplestock::member(sample, "products");
    if (!products.is_array())
        return;
    for (const OrderedJson &product : products) {
        if (samplestock::text(product, "tracking_mode") == QLatin1String("recipe"))
            m_productRecipes.insert(
                samplestock::text(product, "id"), samplestock::recipeOf(samplestock::member(product, "recipe")));
        const OrderedJson &groups = samplestock::member(product, "extra_groups");
        if (!groups.is_array())
            continue;
        for (const OrderedJson &group : groups) {
            const OrderedJson &options = samplestock::member(group, "items");
            if (!options.is_array())
                continue;
            for (const OrderedJson &option : options) {
                if (samplestock::text(option, "stock_mode") == QLatin1String("recipe"))
                    m_optionRecipes.insert(samplestock::text(option, "id"),
                        samplestock::recipeOf(samplestock::member(option, "raw_materials")));
            }
        }
    }
}

// Rows already in the table win over the sample (INSERT OR IGNORE), so opening an existing file
// keeps the stock that sales have left. The first failing statement ends the run and its error is
// returned.
Result<void> SampleStock::open()
{
    if (Result<void> created = m_uploads.execScript("CREATE TABLE IF NOT EXISTS raw_material_stock (id TEXT PRIMARY "
                                                    "KEY, position INTEGER NOT NULL, material TEXT NOT NULL)");
        !created)
        return created;
    const OrderedJson &materials = samplestock::member(m_sample, "raw_materials");
    if (!materials.is_array())
        return {};
    // Counts on for ignored rows too, so a material's position is its index in the sample list.
    qint64 position = 0;
    for (const OrderedJson &material : materials) {
        const Result<void> added
            = m_uploads.prepare("INSERT OR IGNORE INTO raw_material_stock (id, position, material) VALUES (?, ?, ?)")
                  .bindAll(samplestock::text(material, "id"), position++, JsonUtil::dumpString(material))
                  .exec();
        if (!added)
            return added;
    }
    return {};
}

OrderedJson SampleStock::rawMaterials() const
{
    OrderedJson list = OrderedJson::array();
    sql::Statement rows = m_uploads.prepare("SELECT material FROM raw_material_stock ORDER BY position, id");
    while (rows.step() == sql::Step::Row) {
        // A row whose text does not parse is left out of the list; the others are still returned.
        Result<OrderedJson> material = JsonUtil::parse(rows.text(0));
        if (material)
            list.push_back(std::move(material).value());
    }
    return list;
}

// Adds up, per material, recipe amount times line quantity. With 0.2 in the product's recipe and
// 0.05 of the same material in an option, a line of 3 uses 0.6 + 0.15 = 0.75. A sale that does not
// count as sold, or a null one, uses nothing.
QHash<QString, double> SampleStock::usesOf(const OrderedJson &sale) const
{
    QHash<QString, double> uses;
    const OrderedJson &lines = samplestock::member(sale, "items");
    if (!samplestock::countsAsSold(sale) || !lines.is_array())
        return uses;
    for (const OrderedJson &line : lines) {
        const double quantity = samplestock::number(line, "quantity");
        // Written as a negated test so that NaN is skipped along with zero and negative
        // quantities.
        if (!(quantity > 0))
            continue;
        // An id without a recipe yields an empty list, so the loop does nothing for it.
        for (const auto &[material, used] : m_productRecipes.value(samplestock::text(line, "product_id")))
            uses[material] += used * quantity;
        const OrderedJson &options = samplestock::member(line, "extras");
        if (!options.is_array())
            continue;
        for (const OrderedJson &option : options) {
            // Options scale with the line's quantity; no quantity of the option itself is read.
            for (const auto &[material, used] : m_optionRecipes.value(samplestock::text(option, "id")))
                uses[material] += used * quantity;
        }
    }
    return uses;
}

void SampleStock::saleArrived(const OrderedJson &previous, const OrderedJson &sale)
{
    const QHash<QString, double> before = usesOf(previous);
    const QHash<QString, double> after = usesOf(sale);
    // The union of both sides is needed: a material found only in the earlier body must be given
    // back, one found only in the new body must be taken.
    QSet<QString> materials;
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        materials.insert(it.key());
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        materials.insert(it.key());
    for (const QString &material : std::as_const(materials)) {
        // A sale that used 0.6 and comes again refunded gives 0 - 0.6 = -0.6, and taking a
        // negative amount raises the stock. Equal bodies give 0 and write nothing.
        const double change = after.value(material) - before.value(material);
        if (change != 0)
            take(material, change);
    }
}

// Reads the stored JSON, changes its stock and writes it back, leaving the other fields as they
// were. An id without a row is ignored, and the stock may go below zero.
void SampleStock::take(const QString &materialId, double amount)
{
    sql::Statement stored = m_uploads.prepare("SELECT material FROM raw_material_stock WHERE id = ?");
    stored.bindAll(materialId);
    if (stored.step() != sql::Step::Row)
        return;
    Result<OrderedJson> parsed = JsonUtil::parse(stored.text(0));
    // The text has been parsed by now, so the read can end before the same row is updated.
    stored.reset();
    if (!parsed || !parsed->is_object())
        return;
    OrderedJson material = std::move(parsed).value();
    material["stock"] = samplestock::number(material, "stock") - amount;
    const Result<void> kept = m_uploads.prepare("UPDATE raw_material_stock SET material = ? WHERE id = ?")
                                  .bindAll(JsonUtil::dumpString(material), materialId)
                                  .exec();
    if (!kept)
        qWarning().noquote() << "[StandIn] stock not kept:" << kept.errorMessage();
}

// Inserts or replaces a material under its sync id, or its plain id when that is empty; with
// neither it is ignored. The stored stock becomes the reported figure, not a sum with the old one.
void SampleStock::materialArrived(const OrderedJson &item)
{
    QString id = samplestock::text(item, "sync_id");
    if (id.isEmpty())
        id = samplestock::text(item, "id");
    if (id.isEmpty())
        return;
    OrderedJson material = OrderedJson::object();
    material["id"] = id.toStdString();
    for (const char *key : { "name", "unit" })
        material[key] = samplestock::text(item, key).toStdString();
    material["stock"] = samplestock::number(item, "stock");
    material["cost_price"] = samplestock::number(item, "cost_price");
    // A new material goes to the end of the list: after positions 0 to 4 it gets 5, and in an
    // empty table -1 + 1 = 0. On conflict only the material text changes, so a known one keeps its
    // place.
    const Result<void> kept
        = m_uploads
              .prepare("INSERT INTO raw_material_stock (id, position, material) VALUES (?1, (SELECT coalesce(max("
                       "position), -1) + 1 FROM raw_material_stock), ?2) ON CONFLICT (id) DO UPDATE SET material "
                       "= excluded.material")
              .bindAll(id, JsonUtil::dumpString(material))
              .exec();
    if (!kept)
        qWarning().noquote() << "[StandIn] raw material not kept:" << kept.errorMessage();
}
