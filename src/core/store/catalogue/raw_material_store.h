#pragma once

#include "models/raw_material_write.h"
#include "utils/result.h"

#include <QList>
#include <QString>
#include <QVariantMap>

class LocalDatabase;

// The raw materials that recipes consume, as the catalogue pages list and
// change them. A saved material waits for the sync engine's push.
class RawMaterialStore
{
public:
    explicit RawMaterialStore(LocalDatabase &database);

    // Every row, newest first.
    Result<QList<QVariantMap>> rows();
    // What a recipe needs of each material: id, name, unit, costPrice, cost.
    Result<QList<QVariantMap>> recipeChoices();
    // Insert or update; an update leaves the stock alone.
    Result<void> save(const RawMaterialWrite &material);
    // The recipes that use it lose their line through the foreign key;
    // nothing is queued for the cloud.
    Result<void> remove(const QString &id);

private:
    LocalDatabase &m_database;
};
