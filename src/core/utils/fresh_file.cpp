#include "utils/fresh_file.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// An atomic rename that refuses a taken name (and never follows a link
// there); where the file system lacks that, a hard link does the same.
int renameNoReplace(const QByteArray &from, const QByteArray &to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    if (::link(from.constData(), to.constData()) != 0)
        return errno;
    ::unlink(from.constData());
    return 0;
}

} // namespace

Result<void> FreshFile::write(const QString &target, const QByteArray &bytes)
{
    const QFileInfo info(target);
    QTemporaryFile temp(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
    if (!temp.open())
        return Result<void>::failure(
            QStringLiteral("Berkas tidak dapat dibuat di %1: %2").arg(info.absolutePath(), temp.errorString()));
    if (temp.write(bytes) != bytes.size() || !temp.flush() || ::fsync(temp.handle()) != 0)
        return Result<void>::failure(QStringLiteral("Berkas tidak dapat ditulis: ") + temp.errorString());
    temp.close();
    const int error = renameNoReplace(QFile::encodeName(temp.fileName()), QFile::encodeName(info.absoluteFilePath()));
    if (error == EEXIST)
        return Result<void>::failure(QStringLiteral("Nama berkas sudah dipakai: ") + target);
    if (error != 0)
        return Result<void>::failure(
            QStringLiteral("Berkas tidak dapat disimpan: ") + QString::fromLocal8Bit(std::strerror(error)));
    // The temporary name is gone; nothing is left to remove.
    temp.setAutoRemove(false);
    return {};
}
