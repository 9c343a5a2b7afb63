/*
 * Supplies the promo picker with the active promotions and with a map from product id to name. The
 * two reads are independent, each with its own query, and the caller joins them. Missing texts and
 * amounts are replaced by plain defaults, while the product and date columns stay optional.
 */
#include "store/catalogue/promo_picker_store.h"

#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"

PromoPickerStore::PromoPickerStore(LocalDatabase &database) : m_database(database)
{ }

// Only isActive is tested. The start and end dates are passed on unchecked, so a promotion outside
// its dates is still in the list.
Result<QList<PromoPickerStore::Promo>> PromoPickerStore::activePromos() const
{
    sql::Database *db = m_database.database();
    if (!db)
        return Error { m_database.lastError() };
    sql::Statement rows = db->prepare("SELECT id, name, type, value, minOrder, scope, productId, startDate, endDate "
                                      "FROM promos WHERE isActive = 1 ORDER BY name ASC");
    QList<Promo> promos;
    sql::Step step;
    while ((step = rows.step()) == sql::Step::Row) {
        Promo promo;
        promo.id = rows.isNull(0) ? QString() : rows.text(0);
        promo.name = rows.optText(1).value_or(QString());
        promo.type = rows.optText(2).value_or(QString());
        promo.value = rows.optReal(3).value_or(0);
        promo.minOrder = rows.optReal(4).value_or(0);
        // A NULL scope reads as per_transaksi; a stored empty text is kept as it is.
        promo.scope = rows.optText(5).value_or(QStringLiteral("per_transaksi"));
        // Kept optional, so a promotion without a product value can be told from one holding an
        // empty text.
        promo.productIds = rows.optText(6);
        promo.startDate = rows.optText(7);
        promo.endDate = rows.optText(8);
        promos.append(promo);
    }
    if (step == sql::Step::Error)
        return Error { rows.errorText() };
    return promos;
}

Result<QHash<QString, QString>> PromoPickerStore::productNames() const
{
    sql::Database *db = m_database.database();
    if (!db)
        return Error { m_database.lastError() };
    // Products are not filtered, so a promotion can still show the name of one that is
    // unavailable.
    sql::Statement rows = db->prepare("SELECT id, name FROM products");
    QHash<QString, QString> names;
    sql::Step step;
    while ((step = rows.step()) == sql::Step::Row)
        names.insert(rows.isNull(0) ? QString() : rows.text(0), rows.optText(1).value_or(QString()));
    if (step == sql::Step::Error)
        return Error { rows.errorText() };
    return names;
}
