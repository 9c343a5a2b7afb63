/*
 * Tells an ownerless lock file from a held one by whether owner details can be read; only the
 * former is removed.
 */
#include "utils/abandoned_lock.h"

#include <QLockFile>

bool clearAbandonedLock(QLockFile &lock)
{
    if (lock.tryLock(0)) {
        lock.unlock();
        return true;
    }
    qint64 pid = 0;
    QString host;
    QString application;
    if (lock.error() != QLockFile::LockFailedError || lock.getLockInfo(&pid, &host, &application))
        return false;
    return lock.removeStaleLockFile();
}
