#pragma once

#include <QString>
#include <QVariantMap>

// The cloud knows a stored row by its sync id; rows written before sync ids
// existed fall back to their own id.
inline QString idOf(const QVariantMap &row)
{
    return row.value(QStringLiteral("id")).toString();
}

inline QString syncIdOf(const QVariantMap &row)
{
    const QString syncId = row.value(QStringLiteral("sync_id")).toString();
    return syncId.isEmpty() ? idOf(row) : syncId;
}
