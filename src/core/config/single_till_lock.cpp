#include "config/single_till_lock.h"

#include "utils/abandoned_lock.h"
#include "utils/log.h"
#include "utils/owner_only_file.h"

#include <QDir>
#include <QFileInfo>

SingleTillLock::SingleTillLock(const QString &dataFolder)
    : m_folder(dataFolder), m_path(dataFolder + QStringLiteral("/qivpos.lock")), m_lock(m_path)
{
    // A till holds its lock for days; only a dead owner makes it stale, never its age.
    m_lock.setStaleLockTime(0);
}

bool SingleTillLock::tryAcquire()
{
    m_refusal = Refusal::None;
    if (m_lock.isLocked())
        return true;
    // The lock is made under the umask's mode; like every file of the till
    // it is the till's user's alone.
    const auto held = [this] {
        if (!OwnerOnlyFile::restrict(m_path))
            QIV_WARN("App") << "Cannot make the data folder lock owner-only:" << m_path;
        return true;
    };
    if (m_lock.tryLock(0))
        return held();
    // A till killed while taking the lock leaves it without an owner, which
    // would keep every later start out.
    if (clearAbandonedLock(m_lock) && m_lock.tryLock(0))
        return held();
    m_refusal = refusalAfterFailure();
    qint64 pid = 0;
    QString host;
    QString application;
    switch (m_refusal) {
    case Refusal::InUse:
        if (m_lock.getLockInfo(&pid, &host, &application))
            QIV_WARN("App") << "Data folder already in use by process" << pid << "(" + application + ")";
        else
            QIV_WARN("App") << "Data folder already in use:" << m_path;
        break;
    case Refusal::PathBlocked:
        QIV_WARN("App") << "Data folder path is blocked by a file:" << m_folder;
        break;
    case Refusal::NotWritable:
    case Refusal::None:
        QIV_WARN("App") << "Cannot take the data folder lock" << m_path << "- error" << int(m_lock.error());
        break;
    }
    return false;
}

// Only the error of an exclusive create that met an existing lock file means
// another till; everything else is read from the path itself.
SingleTillLock::Refusal SingleTillLock::refusalAfterFailure() const
{
    if (QFileInfo(m_path).isDir())
        return Refusal::PathBlocked;
    if (m_lock.error() == QLockFile::LockFailedError)
        return Refusal::InUse;
    // The nearest part of the path that exists: a file there blocks the
    // folder; a folder there could not be written (or the data folder could
    // not be made inside it).
    QString part = QDir::cleanPath(QFileInfo(m_folder).absoluteFilePath());
    for (;;) {
        const QFileInfo info(part);
        if (info.exists() || info.isSymLink())
            return info.isDir() ? Refusal::NotWritable : Refusal::PathBlocked;
        const QString parent = info.path();
        if (parent == part)
            return Refusal::NotWritable;
        part = parent;
    }
}

QString SingleTillLock::refusalText() const
{
    switch (m_refusal) {
    case Refusal::NotWritable:
        return QString::fromUtf8(kNotWritableText).arg(QDir::toNativeSeparators(m_folder));
    case Refusal::PathBlocked:
        return QString::fromUtf8(kPathBlockedText).arg(QDir::toNativeSeparators(m_folder));
    case Refusal::InUse:
    case Refusal::None:
        break;
    }
    return QString::fromUtf8(kAlreadyRunningText);
}
