#include "utils/owner_only_file.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

Result<void> OwnerOnlyFile::write(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Result<void>::failure(file.errorString());
    if (!file.setPermissions(kMode) || file.write(bytes) != bytes.size()) {
        const QString error = file.errorString();
        file.cancelWriting();
        return Result<void>::failure(error);
    }
    if (!file.commit())
        return Result<void>::failure(file.errorString());
    return {};
}

bool OwnerOnlyFile::restrict(const QString &path)
{
    if (!QFileInfo::exists(path)) {
        QFile created(path);
        // NewOnly: a name taken in the meantime (or a link planted there)
        // is not written through; its mode is set below like any other.
        if (created.open(QIODevice::WriteOnly | QIODevice::NewOnly, kMode))
            return true;
        if (!QFileInfo::exists(path))
            return false;
    }
    // A link is not followed: its target is not the till's to change.
    if (QFileInfo(path).isSymLink())
        return false;
    return QFile::setPermissions(path, kMode);
}
