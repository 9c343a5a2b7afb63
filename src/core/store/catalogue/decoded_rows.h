#pragma once

#include "utils/result.h"

#include <QList>
#include <QVariantMap>

// The rows of one catalogue read decoded into records right where they are
// read, so no column name leaves the store.
template <typename Record> Result<QList<Record>> decodedRows(const Result<QList<QVariantMap>> &rows)
{
    if (!rows)
        return rows.error();
    QList<Record> records;
    records.reserve(rows->size());
    for (const QVariantMap &row : rows.value())
        records.append(Record::fromRow(row));
    return records;
}
