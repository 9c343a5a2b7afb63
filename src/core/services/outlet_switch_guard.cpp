#include "services/outlet_switch_guard.h"

#include "store/loaded_outlet_store.h"
#include "utils/log.h"

OutletSwitchGuard::OutletSwitchGuard(LocalDatabase &database, UploadPending upload, CountPending count)
    : m_database(database), m_upload(std::move(upload)), m_count(std::move(count))
{ }

std::optional<OutletSwitchGuard::StoredOutlet> OutletSwitchGuard::storedOutlet(LocalDatabase &database)
{
    const std::optional<LoadedOutletStore::Outlet> loaded = LoadedOutletStore(database).read();
    if (!loaded)
        return std::nullopt;
    return StoredOutlet { loaded->id, loaded->name };
}

QCoro::Task<OutletSwitchGuard::Decision> OutletSwitchGuard::check(QString chosenOutletId)
{
    Decision decision;
    decision.stored = storedOutlet(m_database);
    if (decision.stored && decision.stored->id == chosenOutletId.trimmed()) {
        QIV_DEBUG("OutletSwitch") << "Outlet " + chosenOutletId + " is already loaded; nothing is wiped";
        decision.verdict = Verdict::SameOutlet;
        co_return decision;
    }

    if (m_upload)
        co_await m_upload();
    const Result<int> pending = m_count ? m_count() : Result<int>(0);
    if (!pending) {
        QIV_WARN("OutletSwitch") << "Wipe refused: pending rows cannot be counted: " + pending.errorMessage();
        decision.verdict = Verdict::Refused;
        decision.message = uncountableMessage();
        co_return decision;
    }
    decision.pending = *pending;
    if (decision.pending > 0) {
        QIV_WARN("OutletSwitch") << QStringLiteral("Wipe refused: %1 row(s) not yet uploaded").arg(decision.pending);
        decision.verdict = Verdict::Refused;
        decision.message = refusalMessage(decision.pending);
        co_return decision;
    }
    decision.verdict = Verdict::Wipe;
    co_return decision;
}

QString OutletSwitchGuard::refusalMessage(int pending)
{
    return QStringLiteral("Outlet tidak dapat diganti: masih ada %1 data yang belum terkirim ke server. "
                          "Outlet sebelumnya tetap dipakai. Periksa koneksi internet lalu coba lagi.")
        .arg(pending);
}

QString OutletSwitchGuard::uncountableMessage()
{
    return QStringLiteral("Outlet tidak dapat diganti: data yang belum terkirim tidak dapat diperiksa. "
                          "Outlet sebelumnya tetap dipakai.");
}
