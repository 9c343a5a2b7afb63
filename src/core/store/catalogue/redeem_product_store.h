#pragma once

#include "utils/result.h"

#include <QList>
#include <QStringList>
#include <QVariantMap>

class LocalDatabase;

// The catalogue rows a free-product redeem rule names.
class RedeemProductStore
{
public:
    explicit RedeemProductStore(LocalDatabase &database);

    // id, name, categoryId, photoPath and image of the products with one of
    // the ids, in the order the table gives them; unknown ids are skipped.
    Result<QList<QVariantMap>> productsWithIds(const QStringList &ids);

private:
    LocalDatabase &m_database;
};
