#pragma once

#include "printing/printer_config.h"

#include <QString>
#include <QStringList>

#include <optional>

// The rules of the printer settings pages, apart from any widget: what a new
// printer looks like, how the category chips combine, and the small texts
// and limits the pages derive from the printers and the order engine.
class PrinterSetup
{
public:
    static constexpr int kMaxPrintDelaySeconds = 30;

    // The LAN dialog's name field as it opens: "KASIR Printer" for "kasir".
    static QString suggestedLanName(const QString &role);
    // A printer added through the LAN dialog. A blank name becomes the role
    // key as stored followed by " Printer"; the port field goes through
    // PrinterPort.
    static PrinterConfig newLanPrinter(const QString &id, const QString &role, const QString &nameField,
        const QString &ipField, const QString &portField, bool hasCutter);
    // A printer installed in the system spooler, named as the spooler names it.
    static PrinterConfig newUsbPrinter(const QString &id, const QString &role, const QString &spoolerName);

    // The working category list after a chip was selected or deselected.
    // "Semua" stands alone; losing the last name falls back to ["Semua"],
    // deselecting "Semua" leaves the list empty.
    static QStringList toggleCategory(const QStringList &current, const QString &choice, bool selected);

    // Owners and managers only; "admin" and nobody signed in may not.
    static bool mayChangeCharges(const std::optional<QString> &role);
    // "<name> <rate × 100 without decimals>%", e.g. "PPN 10%".
    static QString taxLabel(const QString &taxName, double rate);
    // "<n> printer dikonfigurasi · <m> terhubung".
    static QString printerSummary(int configured, int connected);
    // The caption of a delay row: "Tanpa jeda" at 0, else "<n> dtk".
    static QString delayCaption(int seconds);
    // A printer's pause: its own key, else the device-wide one, else 0.
    static int printDelay(std::optional<qint64> ownSeconds, std::optional<qint64> deviceSeconds);
    // The address a card shows: the spooler or Bluetooth name for "usb" and
    // "bluetooth", else "ip:port".
    static QString addressText(const PrinterConfig &printer);
};
