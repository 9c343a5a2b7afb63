/*
 * Keeps the receipt preview values and the per-printer delays in memory, fills them from the
 * outlet row and the preferences, and signals each change to the pages. The row supplies the name,
 * address and phone, while the preferences supply the switches and the custom header, so the two
 * loads may finish in either order. The footer switch and the delays are written back after their
 * signal has gone out; setReceipt() stores nothing.
 */
#include "features/settings/printing_settings_state.h"

#include "config/preferences.h"
#include "printing/multi_printer_manager.h"
#include "printing/outlet_info.h"
#include "printing/windows_printer_connection.h"
#include "services/settings/printer_setup.h"

#include <QPointer>
#include <QUuid>

namespace {

const QString kDelayKeyPrefix = QStringLiteral("print_delay_");
const QString kDeviceDelayKey = QStringLiteral("print_delay_seconds");
const QString kShowFooterKey = QStringLiteral("rcpt_showFooter");

} // namespace

PrintingSettingsState::PrintingSettingsState(PrintingSettingsCollaborators with, QObject *parent)
    : QObject(parent), m_with(std::move(with))
{
    // Only these two seams get a default here; an empty scanAddresses is left as it came.
    if (!m_with.spoolerPrinterNames)
        m_with.spoolerPrinterNames = &WindowsPrinterConnection::listPrinterNames;
    if (!m_with.newPrinterId)
        m_with.newPrinterId = [] { return QUuid::createUuid().toString(QUuid::WithoutBraces); };
}

void PrintingSettingsState::start()
{
    // The returned task is dropped on purpose: a QCoro task starts at once and carries on by
    // itself after its first suspension, so the preferences load below does not wait for the row.
    loadReceiptOutletInfo();
    loadReceiptPrefs();
}

QCoro::Task<void> PrintingSettingsState::loadReceiptOutletInfo()
{
    return loadReceiptOutletInfoOf(this);
}

// Static, with the guarded pointer as a parameter, so the coroutine frame holds a QPointer that
// turns null when the state is destroyed, not a bare this.
QCoro::Task<void> PrintingSettingsState::loadReceiptOutletInfoOf(QPointer<PrintingSettingsState> self)
{
    if (!self->m_with.outletSettings)
        co_return;
    // Kept here: the source outlives the state while its row is read.
    const std::shared_ptr<OutletSettingsSource> source = self->m_with.outletSettings;
    const std::optional<OutletInfoFields> row = co_await source->read();
    // The settings screen may have gone while the row was read.
    if (!row || !self)
        co_return;
    Receipt &receipt = self->m_receipt;
    // An empty name keeps the one already shown, but an empty address or phone does replace the
    // old text.
    if (!row->namaOutlet.isEmpty())
        receipt.previewOutletName = row->namaOutlet;
    receipt.previewAddress = row->alamat;
    receipt.previewPhone = row->telepon;
    Q_EMIT self->receiptChanged();
}

void PrintingSettingsState::loadReceiptPrefs()
{
    const Preferences &prefs = *m_with.preferences;
    m_receipt.previewShowOutletName = prefs.getBool(QStringLiteral("rcpt_showOutletName"), true);
    m_receipt.previewShowAddress = prefs.getBool(QStringLiteral("rcpt_showAddress"), true);
    m_receipt.previewShowPhone = prefs.getBool(QStringLiteral("rcpt_showPhone"), true);
    m_receipt.showFooter = prefs.getBool(kShowFooterKey, true);
    m_receipt.previewShowCustomHeader = prefs.getBool(QStringLiteral("rcpt_showCustomHeader"), false);
    if (const std::optional<QString> header = prefs.getString(QStringLiteral("rcpt_customHeaderText")))
        m_receipt.previewCustomHeader = *header;

    // Starting from an empty table drops the entries of printers that the manager no longer lists.
    m_printDelays.clear();
    const std::optional<qint64> deviceDelay = prefs.getInt(kDeviceDelayKey);
    const QList<PrinterConfig> printers = m_with.printers->allPrinters();
    for (const PrinterConfig &printer : printers)
        m_printDelays.insert(
            printer.id, PrinterSetup::printDelay(prefs.getInt(kDelayKeyPrefix + printer.id), deviceDelay));
    Q_EMIT receiptChanged();
    Q_EMIT printDelaysChanged();
}

void PrintingSettingsState::setReceipt(const Receipt &receipt)
{
    m_receipt = receipt;
    Q_EMIT receiptChanged();
}

void PrintingSettingsState::setShowFooter(bool show)
{
    m_receipt.showFooter = show;
    Q_EMIT receiptChanged();
    saveReceiptBool(this, show);
}

QCoro::Task<void> PrintingSettingsState::saveReceiptBool(QPointer<PrintingSettingsState> self, bool value)
{
    OutletInfo *outlet = self->m_with.outlet;
    // The store is written before the outlet holder reloads, so the reload can find the new value.
    // Nothing touches self after the await, since the state may be gone by then.
    self->m_with.preferences->setBool(kShowFooterKey, value);
    if (outlet)
        co_await outlet->loadReceiptPrefs();
}

bool PrintingSettingsState::stepPrintDelay(const QString &printerId, int step)
{
    // A printer without an entry counts as 0. With the limit at 30, a step of 1 from 30 gives 31
    // and is refused before anything is changed, signalled or stored; from 29 it gives 30 and goes
    // through.
    const int next = printDelay(printerId) + step;
    if (next < 0 || next > PrinterSetup::kMaxPrintDelaySeconds)
        return false;
    m_printDelays.insert(printerId, next);
    Q_EMIT printDelaysChanged();
    m_with.preferences->setInt(kDelayKeyPrefix + printerId, next);
    return true;
}
