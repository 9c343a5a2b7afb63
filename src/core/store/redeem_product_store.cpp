#include "store/redeem_product_store.h"

#include "store/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"

#include <QJsonArray>
#include <QJsonDocument>

RedeemProductStore::RedeemProductStore(LocalDatabase &database) : m_database(database)
{ }

Result<QList<QVariantMap>> RedeemProductStore::productsWithIds(const QStringList &ids)
{
    sql::Database *db = m_database.database();
    if (!db)
        return Result<QList<QVariantMap>>::failure(m_database.lastError());
    // The ids travel as one bound JSON list, so the statement text never
    // depends on how many a rule names.
    const QString list
        = QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(ids)).toJson(QJsonDocument::Compact));
    return db
        ->prepare("SELECT id, name, categoryId, photoPath, image FROM products "
                  "WHERE id IN (SELECT value FROM json_each(?))")
        .bindAll(list)
        .fetchAllMaps();
}
