#pragma once

#include "utils/result.h"

#include <QList>
#include <QString>
#include <QVariantMap>

class LocalDatabase;

// The rows of `printers`, one per configured printer, as column maps.
class PrinterStore
{
public:
    explicit PrinterStore(LocalDatabase &db);

    // Every row, all columns, in table order.
    Result<QList<QVariantMap>> all();
    // Inserts or replaces the row with the map's "id"; keys the table lacks
    // are ignored, missing keys store NULL.
    Result<void> save(const QVariantMap &row);
    Result<void> remove(const QString &printerId);

private:
    LocalDatabase &m_db;
};
