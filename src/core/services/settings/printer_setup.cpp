/*
 * Builds the config of a newly added printer and works out the category lists, captions and limits
 * shown around it. newLanPrinter and newUsbPrinter both start from newPrinter, which fills the
 * shared defaults, and then set what their connection type decides. No state is kept: callers pass
 * the current values in and get new ones back.
 */
#include "services/settings/printer_setup.h"

#include "printing/printer_port.h"

#include <cmath>

namespace {

const QString kAll = QStringLiteral("Semua");

// A new printer has exactly one of the two auto-print switches on: payment for "kasir", order for
// any other role. The match is exact, so "KASIR" counts as another role.
PrinterConfig newPrinter(const QString &id, const QString &role)
{
    PrinterConfig config;
    config.id = id;
    config.role = role;
    config.kategoriProduk = { kAll };
    config.autoReconnect = true;
    config.autoPrintOrder = role != QLatin1String("kasir");
    config.autoPrintPayment = role == QLatin1String("kasir");
    config.paperSize = QStringLiteral("58mm");
    config.jumlahCetak = 1;
    config.fontSize = QStringLiteral("normal");
    return config;
}

} // namespace

QString PrinterSetup::suggestedLanName(const QString &role)
{
    return role.toUpper() + QStringLiteral(" Printer");
}

PrinterConfig PrinterSetup::newLanPrinter(const QString &id, const QString &role, const QString &nameField,
    const QString &ipField, const QString &portField, bool hasCutter)
{
    PrinterConfig config = newPrinter(id, role);
    const QString name = nameField.trimmed();
    // Role "kasir" with a name field of spaces gives "kasir Printer", not the upper-case form that
    // suggestedLanName offers.
    config.name = name.isEmpty() ? role + QStringLiteral(" Printer") : name;
    config.type = QStringLiteral("lan");
    config.ipAddress = ipField.trimmed();
    config.port = PrinterPort::parse(portField);
    config.hasCutter = hasCutter;
    return config;
}

PrinterConfig PrinterSetup::newUsbPrinter(const QString &id, const QString &role, const QString &spoolerName)
{
    PrinterConfig config = newPrinter(id, role);
    config.name = spoolerName;
    config.type = QStringLiteral("usb");
    // The spooler name doubles as the address: addressText reads macAddress for "usb" and would
    // show nothing without it.
    config.macAddress = spoolerName;
    config.port = PrinterPort::kDefault;
    return config;
}

QStringList PrinterSetup::toggleCategory(const QStringList &current, const QString &choice, bool selected)
{
    if (choice == kAll)
        return selected ? QStringList { kAll } : QStringList();
    QStringList next = current;
    if (selected) {
        // A named category replaces "Semua", so ["Semua"] plus "Minuman" gives ["Minuman"].
        // Selecting a name already listed does not add it twice.
        next.removeAll(kAll);
        if (!next.contains(choice))
            next.append(choice);
        return next;
    }
    next.removeAll(choice);
    if (next.isEmpty())
        next.append(kAll);
    return next;
}

bool PrinterSetup::mayChangeCharges(const std::optional<QString> &role)
{
    return role && (*role == QLatin1String("owner") || *role == QLatin1String("manager"));
}

QString PrinterSetup::taxLabel(const QString &taxName, double rate)
{
    // The rate is a fraction and halves round away from zero: 0.1 shows 10%, 0.125 shows 13%.
    return taxName + QLatin1Char(' ') + QString::number(std::llround(rate * 100)) + QLatin1Char('%');
}

QString PrinterSetup::printerSummary(int configured, int connected)
{
    return QString::number(configured) + QStringLiteral(" printer dikonfigurasi · ") + QString::number(connected)
        + QStringLiteral(" terhubung");
}

QString PrinterSetup::delayCaption(int seconds)
{
    return seconds == 0 ? QStringLiteral("Tanpa jeda") : QString::number(seconds) + QStringLiteral(" dtk");
}

int PrinterSetup::printDelay(std::optional<qint64> ownSeconds, std::optional<qint64> deviceSeconds)
{
    // An own value of 0 still counts as set: own 0 with device-wide 5 gives 0.
    if (ownSeconds)
        return int(*ownSeconds);
    if (deviceSeconds)
        return int(*deviceSeconds);
    return 0;
}

QString PrinterSetup::addressText(const PrinterConfig &printer)
{
    if (printer.type == QLatin1String("bluetooth") || printer.type == QLatin1String("usb"))
        return printer.macAddress.value_or(QString());
    // Without an IP address the text is just the colon and the port.
    return printer.ipAddress.value_or(QString()) + QLatin1Char(':') + QString::number(printer.port);
}
