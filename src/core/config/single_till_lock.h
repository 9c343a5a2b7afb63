#pragma once

#include <QLockFile>
#include <QString>

// One till per data folder. Two tills over one folder would both run the
// print worker and the push cycle, printing tickets and uploading sales
// twice, so the second start is refused. A lock left behind by a till that
// crashed (its process is gone) is taken over.
class SingleTillLock
{
public:
    static constexpr const char *kAlreadyRunningText = "Aplikasi sudah berjalan.";

    explicit SingleTillLock(const QString &dataFolder);
    SingleTillLock(const SingleTillLock &) = delete;
    SingleTillLock &operator=(const SingleTillLock &) = delete;

    // True when this process now holds the folder; never waits.
    bool tryAcquire();
    bool isHeld() const { return m_lock.isLocked(); }
    QString filePath() const { return m_path; }

private:
    QString m_path;
    QLockFile m_lock;
};
