#pragma once

#include "printing/printer_status.h"

#include <QDateTime>
#include <QString>

#include <optional>

class User;

// The small texts of the header, worked out without a widget.
class QivHeaderRules
{
public:
    // First word of the name in upper case; "ADMIN" for nobody.
    static QString shortUserName(const std::optional<User> &user);
    // Hour and minute in UTC+7, whatever the device's zone.
    static QString clockText(const QDateTime &now);

    struct PrinterChip
    {
        bool visible = false;
        bool allConnected = false;
        int down = 0;
        QString text; // shown only when the header is not compact
        QString tooltip;
    };
    static PrinterChip printerChip(const PrinterStatusMap &statuses);
};
