/*
 * Runs the logout as one fixed sequence of injected steps and supplies the texts shown around it.
 * The first half, pushing, counting and keeping refused rows, can still stop with a refusal; the
 * second half clears the token, signs out, stops the sync and wipes. No destructive step may move
 * ahead of those checks. The object must outlive the task, because `run` reads its steps again
 * after each suspension.
 */
#include "services/settings/account_logout.h"

#include "utils/log.h"

AccountLogout::AccountLogout(Steps steps) : m_steps(std::move(steps))
{ }

// The text is built on the first call and lives until the program ends, so the returned reference
// stays valid.
const QString &AccountLogout::sendingText()
{
    static const QString text = QStringLiteral("Mengirim data yang belum sinkron...");
    return text;
}

const QString &AccountLogout::clearingSessionText()
{
    static const QString text = QStringLiteral("Menghapus sesi...");
    return text;
}

const QString &AccountLogout::wipingText()
{
    static const QString text = QStringLiteral("Menghapus data lokal perangkat...");
    return text;
}

// An absent role is refused, and the comparison is exact, so "Admin" does not pass.
bool AccountLogout::mayLogout(const std::optional<QString> &role)
{
    return role && (*role == QLatin1String("owner") || *role == QLatin1String("admin"));
}

// Every role but "admin" reads "Owner", so the label only makes sense for a role that mayLogout
// accepts.
QString AccountLogout::chipLabel(const QString &role)
{
    return role == QLatin1String("admin") ? QStringLiteral("Admin") : QStringLiteral("Owner");
}

QString AccountLogout::refusalMessage(int pending)
{
    return QStringLiteral("Logout dibatalkan: masih ada %1 data yang belum terkirim ke server. "
                          "Periksa koneksi internet lalu coba lagi.")
        .arg(pending);
}

QString AccountLogout::uncountableMessage()
{
    return QStringLiteral("Logout dibatalkan: data yang belum terkirim tidak dapat diperiksa. "
                          "Periksa koneksi internet lalu coba lagi.");
}

QString AccountLogout::unkeptMessage(const QString &why)
{
    return QStringLiteral("Logout dibatalkan: data yang ditolak server tidak dapat disimpan ke file (%1). "
                          "Tidak ada data yang dihapus.")
        .arg(why);
}

QString AccountLogout::keptNotice(int count, const QString &path)
{
    return QStringLiteral("Logout selesai. %1 data yang ditolak server disimpan di file %2.").arg(count).arg(path);
}

QCoro::Task<AccountLogout::Outcome> AccountLogout::run(std::function<void(const QString &)> progress)
{
    progress(sendingText());
    // The push and the keeping of refused rows may be left unset; the other steps are called
    // unchecked and must be set.
    if (m_steps.pushPending)
        co_await m_steps.pushPending();
    // The count comes after the push, so it shows what is really left even though the push reports
    // no failure here.
    const Result<QList<SyncQueueStore::Waiting>> waiting = m_steps.countPending();
    if (!waiting) {
        QIV_WARN("Settings") << "Logout stopped: pending rows cannot be counted: " + waiting.errorMessage();
        co_return Outcome { false, uncountableMessage() };
    }
    // Waiting rows are summed over all kinds: counts of 2 and 1 refuse the logout with 3.
    int pending = 0;
    for (const SyncQueueStore::Waiting &kind : waiting.value())
        pending += kind.count;
    if (pending > 0) {
        QIV_WARN("Settings") << QStringLiteral("Logout stopped: %1 row(s) not yet uploaded").arg(pending);
        co_return Outcome { false, refusalMessage(pending) };
    }
    RefusedRowsFile::Kept kept;
    // This runs while token and database are still untouched, so a failed write can stop the
    // logout without losing anything.
    if (m_steps.keepRefused) {
        Result<RefusedRowsFile::Kept> written = m_steps.keepRefused();
        if (!written) {
            QIV_WARN("Settings") << "Logout stopped: refused rows not kept: " + written.errorMessage();
            co_return Outcome { false, unkeptMessage(written.errorMessage()) };
        }
        kept = written.value();
    }

    progress(clearingSessionText());
    co_await m_steps.clearToken();
    co_await m_steps.signOut();

    progress(wipingText());
    // The sync is stopped before the wipe so that it does not go on working with a database being
    // emptied.
    m_steps.stopSync();
    const Result<void> wiped = m_steps.wipeDatabase();
    if (!wiped)
        QIV_DEBUG("Settings") << "Gagal wipe local DB saat logout: " + wiped.errorMessage();
    co_return Outcome { true, {}, kept.path.isEmpty() ? QString() : keptNotice(kept.count, kept.path) };
}
