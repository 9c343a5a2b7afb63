#pragma once

#include "models/picker_promo.h"
#include "utils/result.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

class LocalDatabase;

// What the promo picker lists: the active promotions by name, and the
// product names that tell which product a product promotion covers.
class PromoPickerStore
{
public:
    using Promo = PickerPromo;

    explicit PromoPickerStore(LocalDatabase &database);

    Result<QList<Promo>> activePromos() const;
    Result<QHash<QString, QString>> productNames() const;

private:
    LocalDatabase &m_database;
};
