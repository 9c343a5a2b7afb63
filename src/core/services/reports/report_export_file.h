#pragma once

#include "utils/result.h"

#include <QByteArray>
#include <QString>

// The file side of a report export, without the dialog: the suggested name
// and a write that never leaves half a file behind.
class ReportExportFile
{
public:
    // The title with every run of characters other than A-Z, a-z and 0-9 as
    // one "_", then "_", the milliseconds since the epoch, "." and the
    // extension: "Void & Refund" gives "Void_Refund_1765612812345.csv".
    static QString suggestedName(const QString &title, qint64 msecsSinceEpoch, const QString &extension);
    // Writes through a temporary file that replaces `path` only when every
    // byte is written; on failure the old file (or none) stays.
    static Result<void> write(const QString &path, const QByteArray &bytes);
};
