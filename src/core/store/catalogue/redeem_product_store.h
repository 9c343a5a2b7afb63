#pragma once

#include "models/catalogue_row.h"
#include "utils/result.h"

#include <QList>
#include <QStringList>

class LocalDatabase;

// The catalogue rows a free-product redeem rule names.
class RedeemProductStore
{
public:
    explicit RedeemProductStore(LocalDatabase &database);

    // The products with one of the ids (id, name, category id, photo path
    // and image read), in the order the table gives them; unknown ids are
    // skipped.
    Result<QList<CatalogueRow>> productsWithIds(const QStringList &ids);

private:
    LocalDatabase &m_database;
};
