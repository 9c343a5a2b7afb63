#pragma once

#include "models/raw_material_record.h"
#include "models/raw_material_write.h"
#include "utils/result.h"

#include <QList>
#include <QString>

class LocalDatabase;

// The raw materials that recipes consume, as the catalogue pages list and
// change them. A saved material waits for the sync engine's push.
class RawMaterialStore
{
public:
    explicit RawMaterialStore(LocalDatabase &database);

    // Every material, newest first.
    Result<QList<RawMaterialRecord>> rows();
    // Every material with what a recipe needs of it: id, name, unit,
    // costPrice and cost (the rest left empty).
    Result<QList<RawMaterialRecord>> recipeChoices();
    // Insert or update; an update leaves the stock alone.
    Result<void> save(const RawMaterialWrite &material);
    // The recipes that use it lose their line through the foreign key;
    // nothing is queued for the cloud.
    Result<void> remove(const QString &id);

private:
    LocalDatabase &m_database;
};
