/*
 * Gives printer states and status records their text form for display and logs.
 */
#include "printing/printer_status.h"

QString printerStatusText(PrinterStatus status)
{
    switch (status) {
    case PrinterStatus::connected:
        return QStringLiteral("PrinterStatus.connected");
    case PrinterStatus::disconnected:
        return QStringLiteral("PrinterStatus.disconnected");
    case PrinterStatus::connecting:
        return QStringLiteral("PrinterStatus.connecting");
    case PrinterStatus::error:
        return QStringLiteral("PrinterStatus.error");
    }
    // Reached only by a value outside the enum. The switch has no default, so compilers can warn
    // when a new status lacks its case.
    return {};
}

QString PrinterStatusInfo::toString() const
{
    return QStringLiteral("PrinterStatus[%1]: %2").arg(printerId, printerStatusText(status));
}
