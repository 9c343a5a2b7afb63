/*
 * Runs the checks that come before a change of outlet and returns a verdict; the wipe itself is
 * left to the caller. check() reads the stored outlet, and for a different one uploads, counts
 * what is left and has the refused rows kept, in that order. Each failure on the way returns a
 * refusal with its text, so the chosen outlet is selected only at the end. The outside work comes
 * in as callbacks, and a missing one is skipped.
 */
#include "services/outlet_switch_guard.h"

#include "store/sync/loaded_outlet_store.h"
#include "utils/log.h"

#include <QStringList>

// The store is captured by reference and read at each check, not here, so it must outlive the
// guard.
OutletSwitchGuard::OutletSwitchGuard(const LoadedOutletStore &stored, UploadPending upload, CountPending count,
    SelectOutlet select, RefusedRowsFile::Keep keep)
    : OutletSwitchGuard([&stored] { return storedOutlet(stored); }, std::move(upload), std::move(count),
        std::move(select), std::move(keep))
{ }

OutletSwitchGuard::OutletSwitchGuard(
    ReadStored readStored, UploadPending upload, CountPending count, SelectOutlet select, RefusedRowsFile::Keep keep)
    : m_readStored(std::move(readStored)),
      m_upload(std::move(upload)),
      m_count(std::move(count)),
      m_select(std::move(select)),
      m_keep(std::move(keep))
{ }

std::optional<OutletSwitchGuard::StoredOutlet> OutletSwitchGuard::storedOutlet(const LoadedOutletStore &store)
{
    const std::optional<LoadedOutletStore::Outlet> loaded = store.read();
    if (!loaded)
        return std::nullopt;
    return StoredOutlet { loaded->id, loaded->name };
}

void OutletSwitchGuard::select(const StoredOutlet &outlet)
{
    if (m_select)
        m_select(outlet.id, outlet.name);
}

// `chosen` is taken by value because the coroutine still needs it after the upload has suspended
// it.
QCoro::Task<OutletSwitchGuard::Decision> OutletSwitchGuard::check(StoredOutlet chosen)
{
    Decision decision;
    decision.stored = m_readStored ? m_readStored() : std::nullopt;
    // Only the chosen id is trimmed: " 12 " matches a stored "12". An unknown stored outlet never
    // matches and takes the full path below.
    if (decision.stored && decision.stored->id == chosen.id.trimmed()) {
        QIV_DEBUG("OutletSwitch") << "Outlet " + chosen.id + " is already loaded; nothing is wiped";
        select(chosen);
        decision.verdict = Verdict::SameOutlet;
        co_return decision;
    }

    // The pending rows are the old outlet's: they go out under its id, never
    // under the one just chosen.
    if (decision.stored)
        select(*decision.stored);
    if (m_upload)
        co_await m_upload();
    // Counted after the upload, so rows it has just sent no longer block the switch. Without a
    // counter nothing counts as pending.
    const Result<QList<SyncQueueStore::Waiting>> waiting
        = m_count ? m_count() : Result<QList<SyncQueueStore::Waiting>>(QList<SyncQueueStore::Waiting> {});
    // A failed count must not pass for zero, or the wipe could take unsent rows.
    if (!waiting) {
        QIV_WARN("OutletSwitch") << "Wipe refused: pending rows cannot be counted: " + waiting.errorMessage();
        decision.verdict = Verdict::Refused;
        decision.message = uncountableMessage();
        co_return decision;
    }
    for (const SyncQueueStore::Waiting &kind : waiting.value())
        decision.pending += kind.count;
    if (decision.pending > 0) {
        QIV_WARN("OutletSwitch") << QStringLiteral("Wipe refused: %1 row(s) not yet uploaded").arg(decision.pending);
        // With no stored outlet nothing was selected before the upload, so there is nothing to go
        // back to.
        if (!decision.stored)
            QIV_WARN("OutletSwitch") << "Previous outlet unknown; the selection stays as it was";
        decision.verdict = Verdict::Refused;
        decision.message = refusalMessage(waiting.value());
        co_return decision;
    }
    // Reached only with zero rows pending. The file has to exist before the verdict allows a wipe,
    // so a failed write refuses the switch.
    if (m_keep) {
        const Result<RefusedRowsFile::Kept> kept = m_keep();
        if (!kept) {
            QIV_WARN("OutletSwitch") << "Wipe refused: refused rows not kept: " + kept.errorMessage();
            decision.verdict = Verdict::Refused;
            decision.message = unkeptMessage(kept.errorMessage());
            co_return decision;
        }
        if (!kept->path.isEmpty())
            decision.notice = keptNotice(kept->count, kept->path);
    }
    select(chosen);
    decision.verdict = Verdict::Wipe;
    co_return decision;
}

QString OutletSwitchGuard::refusalMessage(const QList<SyncQueueStore::Waiting> &waiting)
{
    // Counts of 3 and 2 give a total of 5, with both kinds listed in the brackets.
    int total = 0;
    QStringList kinds;
    for (const SyncQueueStore::Waiting &kind : waiting) {
        total += kind.count;
        kinds << QStringLiteral("%1 %2").arg(kind.count).arg(kind.what);
    }
    return QStringLiteral("Outlet tidak dapat diganti: masih ada %1 data yang belum terkirim ke server (%2). "
                          "Outlet sebelumnya tetap dipakai. Periksa koneksi internet lalu coba lagi.")
        .arg(total)
        .arg(kinds.join(QStringLiteral(", ")));
}

QString OutletSwitchGuard::unkeptMessage(const QString &why)
{
    return QStringLiteral("Outlet tidak dapat diganti: data yang ditolak server tidak dapat disimpan ke file (%1). "
                          "Outlet sebelumnya tetap dipakai.")
        .arg(why);
}

QString OutletSwitchGuard::keptNotice(int count, const QString &path)
{
    // The path is filled in last, so a percent sign in it is not taken for a placeholder.
    return QStringLiteral("%1 data yang ditolak server disimpan di file %2 sebelum data outlet sebelumnya dihapus.")
        .arg(count)
        .arg(path);
}

QString OutletSwitchGuard::uncountableMessage()
{
    return QStringLiteral("Outlet tidak dapat diganti: data yang belum terkirim tidak dapat diperiksa. "
                          "Outlet sebelumnya tetap dipakai.");
}
