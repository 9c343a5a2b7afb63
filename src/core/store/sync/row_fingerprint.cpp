/*
 * Flattens a row into one byte string, in the map's key order, so that rows with the same content
 * give the same bytes.
 */
#include "store/sync/row_fingerprint.h"

QByteArray RowFingerprint::of(QVariantMap row, Status status)
{
    if (status == Status::Ignored)
        row.remove(QStringLiteral("sync_status"));
    for (const char *key : { "synced", "retry_count", "last_retry_at" })
        row.remove(QLatin1String(key));
    QByteArray out;
    // The null flag keeps NULL apart from an empty string, as both turn into the same text.
    for (auto it = row.constBegin(); it != row.constEnd(); ++it)
        out += it.key().toUtf8() + '\x1f' + it.value().toString().toUtf8() + '\x1e'
            + QByteArray::number(it.value().isNull()) + '\x1d';
    return out;
}
