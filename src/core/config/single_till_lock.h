#pragma once

#include <QLockFile>
#include <QString>

// One till per data folder. Two tills over one folder would both run the
// print worker and the push cycle, printing tickets and uploading sales
// twice, so the second start is refused. A lock left behind by a till that
// crashed (its process is gone) is taken over. A folder that cannot be taken
// for another reason (no right to write, a file where the folder should be)
// says so: the cashier would otherwise look for a till that is not running.
class SingleTillLock
{
public:
    enum class Refusal {
        None,
        InUse,
        NotWritable,
        PathBlocked,
    };

    static constexpr const char *kAlreadyRunningText = "Aplikasi sudah berjalan.";
    // %1 is the data folder.
    static constexpr const char *kNotWritableText
        = "Folder data tidak dapat ditulis: %1\nPeriksa izin tulis folder tersebut.";
    static constexpr const char *kPathBlockedText
        = "Folder data tidak dapat dibuat karena ada berkas di jalurnya: %1\nPindahkan atau ganti nama berkas itu.";

    explicit SingleTillLock(const QString &dataFolder);
    SingleTillLock(const SingleTillLock &) = delete;
    SingleTillLock &operator=(const SingleTillLock &) = delete;

    // True when this process now holds the folder; never waits.
    bool tryAcquire();
    bool isHeld() const { return m_lock.isLocked(); }
    QString filePath() const { return m_path; }
    // Why the last tryAcquire() failed, and the text a start-up shows for it.
    Refusal refusal() const { return m_refusal; }
    QString refusalText() const;

private:
    Refusal refusalAfterFailure() const;

    QString m_folder;
    QString m_path;
    QLockFile m_lock;
    Refusal m_refusal = Refusal::None;
};
