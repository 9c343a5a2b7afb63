/*
 * Turns a user, a time and the printers' states into the header's short texts; it keeps no state,
 * so equal input gives equal text.
 */
#include "ui/widgets/qiv_header_rules.h"

#include "models/user.h"
#include "utils/date_formatter.h"

QString QivHeaderRules::shortUserName(const std::optional<User> &user)
{
    // The name is cut at its first space: "Head cashier" gives "HEAD".
    const QString name = user ? user->name : QStringLiteral("Admin");
    return name.section(QLatin1Char(' '), 0, 0).toUpper();
}

QString QivHeaderRules::clockText(const QDateTime &now)
{
    return DateFormatter::formatOutletTime(now);
}

QivHeaderRules::PrinterChip QivHeaderRules::printerChip(const PrinterStatusMap &statuses)
{
    PrinterChip chip;
    if (statuses.isEmpty())
        return chip;
    chip.visible = true;
    // Any status other than connected counts as down, so three printers with one connected give "2
    // Putus".
    for (const PrinterStatusInfo &info : statuses) {
        if (info.status != PrinterStatus::connected)
            ++chip.down;
    }
    chip.allConnected = chip.down == 0;
    if (chip.allConnected) {
        chip.text = QStringLiteral("OK");
        chip.tooltip = QStringLiteral("%1 printer terhubung").arg(statuses.size());
    } else {
        chip.text = QStringLiteral("%1 Putus").arg(chip.down);
        chip.tooltip = QStringLiteral("%1 printer terputus").arg(chip.down);
    }
    return chip;
}
