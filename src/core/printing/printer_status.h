#pragma once

#include <QHash>
#include <QString>

#include <optional>

// Held in memory only; the names are what the header chip and logs show.
enum class PrinterStatus { connected, disconnected, connecting, error };

// "PrinterStatus." and the value's name.
QString printerStatusText(PrinterStatus status);

class PrinterStatusInfo
{
public:
    PrinterStatusInfo() = default;
    PrinterStatusInfo(QString printerId, PrinterStatus status, std::optional<QString> error = std::nullopt)
        : printerId(std::move(printerId)), status(status), error(std::move(error))
    { }

    // "PrinterStatus[" id "]: " and the status text; the error is left out.
    QString toString() const;

    QString printerId;
    PrinterStatus status = PrinterStatus::disconnected;
    std::optional<QString> error;
};

using PrinterStatusMap = QHash<QString, PrinterStatusInfo>;
