/*
 * Loads this device's cash entries and sales figures for a period and records manual cash entries.
 * The text from periodStart is what both loads take as `from`. A manual entry goes from draft to
 * save, which stores it first, then emits changed(), and only then tries the upload.
 */
#include "services/shifts/cash_drawer.h"

#include "services/shifts/cash_entry_rules.h"
#include "services/shifts/closing_figures.h"
#include "store/sales/sales_figures_store.h"
#include "utils/clock.h"
#include "utils/iso_time.h"
#include "utils/log.h"

#include <QUuid>

CashDrawer::CashDrawer(Collaborators collaborators, QObject *parent) : QObject(parent), m_with(std::move(collaborators))
{ }

void CashDrawer::refundStored()
{
    Q_EMIT changed();
}

QString CashDrawer::periodStart() const
{
    return ClosingFiguresRules::periodStart(m_with.session.shiftStart(), Clock::now());
}

QCoro::Task<Result<QList<CashEntry>>> CashDrawer::loadEntries(QString from)
{
    const QString deviceId = co_await m_with.deviceId();
    Result<QList<CashEntryStore::Entry>> rows = m_with.cashEntries->newestSince(from, deviceId);
    if (!rows)
        co_return rows.error();
    co_return DrawerRules::entriesFrom(*rows);
}

QCoro::Task<Result<DrawerFigures>> CashDrawer::loadSummary(QString from)
{
    const QString deviceId = co_await m_with.deviceId();
    Result<QList<SalesFiguresStore::Row>> rows = m_with.sales->drawerRows(from, deviceId);
    if (!rows)
        co_return rows.error();
    co_return DrawerRules::summarize(*rows);
}

// The device id is left unset, since fetching it has to be awaited; save fills it in when it is
// empty.
CashEntryStore::NewEntry CashDrawer::draft(const QString &type, double amount, const QString &notes) const
{
    CashEntryStore::NewEntry entry;
    // The same id identifies the local row for markSynced and goes to the cloud as sync_id, so a
    // retry should reuse the draft rather than make a new one.
    entry.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    entry.type = type;
    entry.amount = amount;
    entry.notes = notes;
    const std::optional<User> user = m_with.session.signedInUser();
    entry.cashierName = user ? user->name : QStringLiteral("Kasir");
    entry.createdAt = IsoTime::toLocalIso(Clock::now());
    return entry;
}

// The entry is taken by value so that it stays alive in the coroutine across the awaits. This
// object must outlive the task too, as m_with is used after them.
QCoro::Task<Result<CashEntry>> CashDrawer::save(CashEntryStore::NewEntry entry)
{
    if (entry.deviceId.isEmpty())
        entry.deviceId = co_await m_with.deviceId();
    // A failed insert ends the save here, with no signal and nothing sent.
    if (Result<void> stored = m_with.cashEntries->insertManual(entry); !stored)
        co_return stored.error();
    // The entry counts from the moment it is stored, whatever its upload does.
    Q_EMIT changed();
    const ApiResponse answer = co_await m_with.postEntry(CashEntryRules::uploadBody(entry));
    bool synced = false;
    if (answer.isStatus(200) || answer.isStatus(201)) {
        Result<void> marked = m_with.cashEntries->markSynced(entry.id);
        synced = marked.isOk();
        if (synced)
            QIV_DEBUG("CashRegister") << "Kas entry pushed to server: " + entry.id;
        else
            QIV_DEBUG("CashRegister") << "Save error: " + marked.errorMessage();
    }
    // True only when the cloud accepted the entry and the local mark was stored. If marking fails
    // after a 201, a push is still requested.
    if (!synced)
        m_with.requestPush();
    co_return CashEntry { entry.id, IsoTime::parse(entry.createdAt), entry.type, entry.amount, entry.notes };
}
