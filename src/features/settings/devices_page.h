#pragma once

#include "features/settings/printing_settings_state.h"
#include "printing/printer_config.h"
#include "printing/printer_status.h"

#include <QPointer>
#include <QWidget>

#include <QCoroTask>

// "Perangkat": every configured printer with its live status, its controls
// and its pause between queued jobs, and the way into adding a printer.
// Printers and statuses are the manager's; the page reads them at each redraw.
class DevicesPage : public QWidget
{
    Q_OBJECT

public:
    using Collaborators = PrintingSettingsCollaborators;

    explicit DevicesPage(PrintingSettingsState &state, Collaborators with, QWidget *parent = nullptr);

    // The add flow: role, connection type, then the LAN or the USB dialog.
    void showAddPrinterDialog();
    void showConnectionTypeDialog(const QString &role);
    void showLanPairingDialog(const QString &role);
    void showUsbPairingDialog(const QString &role);
    void showPrinterConfigDialog(const PrinterConfig &printer);

    QCoro::Task<void> connectPrinter(QString printerId);
    QCoro::Task<void> disconnectPrinter(QString printerId);
    QCoro::Task<void> testPrint(QString printerId);
    QCoro::Task<void> reconnectAll();

private:
    static QCoro::Task<void> runConnect(QPointer<DevicesPage> self, QString printerId);
    static QCoro::Task<void> runDisconnect(QPointer<DevicesPage> self, QString printerId);
    static QCoro::Task<void> runTestPrint(QPointer<DevicesPage> self, QString printerId);
    static QCoro::Task<void> runReconnectAll(QPointer<DevicesPage> self);
    void redraw();
    QWidget *buildPrinterCard(const PrinterConfig &printer, const std::optional<PrinterStatusInfo> &status);
    QWidget *buildDelayRow(const PrinterConfig &printer);
    QString printerName(const QString &printerId) const;

    PrintingSettingsState &m_state;
    Collaborators m_with;
    PrinterStatusMap m_statuses;
    QWidget *m_content = nullptr;
};
