#include "config/single_till_lock.h"

#include "utils/abandoned_lock.h"
#include "utils/log.h"

SingleTillLock::SingleTillLock(const QString &dataFolder)
    : m_path(dataFolder + QStringLiteral("/qivpos.lock")), m_lock(m_path)
{
    // A till holds its lock for days; only a dead owner makes it stale, never its age.
    m_lock.setStaleLockTime(0);
}

bool SingleTillLock::tryAcquire()
{
    if (m_lock.isLocked())
        return true;
    if (m_lock.tryLock(0))
        return true;
    // A till killed while taking the lock leaves it without an owner, which
    // would keep every later start out.
    if (clearAbandonedLock(m_lock) && m_lock.tryLock(0))
        return true;
    qint64 pid = 0;
    QString host;
    QString application;
    if (m_lock.error() == QLockFile::LockFailedError && m_lock.getLockInfo(&pid, &host, &application))
        QIV_WARN("App") << "Data folder already in use by process" << pid << "(" + application + ")";
    else
        QIV_WARN("App") << "Cannot take the data folder lock" << m_path << "- error" << int(m_lock.error());
    return false;
}
