#pragma once

#include "utils/result.h"

#include <QByteArray>
#include <QFileDevice>
#include <QString>

// Files the till writes hold staff PINs, customers, sales, tokens and
// figures: only the till's own user may read them, whatever umask the
// till was started with (a umask of 0 would leave a new file writable by
// anyone). The folders are owner-only too; the file's own mode keeps it so
// when a file is copied out or a folder's mode is widened by hand.
class OwnerOnlyFile
{
public:
    static constexpr QFileDevice::Permissions kMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

    OwnerOnlyFile() = delete;

    // The bytes at `path`, whole or not at all (written beside it and
    // renamed over it), readable by the owner alone before the first byte
    // is written. The error text is Qt's reason, for the caller's message.
    static Result<void> write(const QString &path, const QByteArray &bytes);
    // Gives the file at `path` the owner-only mode, creating it empty when
    // nothing is there yet, so that a writer that keeps a file's mode when
    // it replaces it (QSettings) never starts from the umask's. False when
    // the file cannot be made or changed.
    static bool restrict(const QString &path);
};
