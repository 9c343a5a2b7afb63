/*
 * Holds the shell's decisions as functions of their arguments, without widgets or stored state.
 * They pick a user's pages, the view to show and whether the closing reminder is due, and they
 * format the related texts. A missing user is a normal input throughout and does not count as
 * staff.
 */
#include "features/shell/shell_rules.h"

#include "models/user.h"
#include "providers/auth_provider.h"
#include "utils/date_formatter.h"

#include <algorithm>

namespace {

bool isStaff(const std::optional<User> &user)
{
    return user && user->role == UserRoles::Staff;
}

} // namespace

// The order matters: the bottom bar shows only the first five. An owner who may view reports gets
// eight entries, and the bar ends at "Laporan". With no user the list is that of a role without
// special rights: no dashboard or reports, but cash drawer and settings.
QList<ShellRules::NavItem> ShellRules::navItemsFor(const std::optional<User> &user)
{
    if (isStaff(user))
        return { { QStringLiteral("Absensi"), QivIcons::Shape::Fingerprint, Page::Attendance } };

    const QString role = user ? user->role : QString();
    const bool ownerOrManager = role == UserRoles::Owner || role == UserRoles::Manager;
    const bool waiter = role == UserRoles::Waiter;
    QList<NavItem> items;
    if (ownerOrManager)
        items.append({ QStringLiteral("Dashboard"), QivIcons::Shape::Dashboard, Page::Dashboard });
    items.append({ QStringLiteral("Kasir"), QivIcons::Shape::PointOfSale, Page::Pos });
    items.append({ QStringLiteral("Riwayat Shift"), QivIcons::Shape::History, Page::ShiftHistory });
    items.append({ QStringLiteral("Transaksi"), QivIcons::Shape::Receipt, Page::Transactions });
    if (user && user->posCanViewReports)
        items.append({ QStringLiteral("Laporan"), QivIcons::Shape::BarChart, Page::Reports });
    if (!waiter)
        items.append({ QStringLiteral("Kas Kasir"), QivIcons::Shape::Wallet, Page::CashRegister });
    items.append({ QStringLiteral("Absensi"), QivIcons::Shape::Fingerprint, Page::Attendance });
    if (!waiter)
        items.append({ QStringLiteral("Pengaturan"), QivIcons::Shape::Settings, Page::Settings });
    return items;
}

int ShellRules::clampIndex(int index, int count)
{
    // std::clamp needs an upper bound not below the lower one, and an empty list would make it -1.
    // Otherwise index 7 of 4 entries becomes 3.
    if (count <= 0)
        return 0;
    return std::clamp(index, 0, count - 1);
}

bool ShellRules::shiftBelongsToCurrentUser(const AuthProvider &auth)
{
    const std::optional<User> &user = auth.currentUser();
    if (!auth.shiftStartTime() || !user)
        return false;
    // A shift with no recorded user counts as the current user's.
    return !auth.shiftUserId() || *auth.shiftUserId() == user->id;
}

// The first match wins, so a pending close outranks everything for non-staff, even a postponed
// reminder. Postponing skips the reminder and keeps the pages open only for the user's own shift:
// if it is someone else's and not open today, a cashier is handed over to login.
ShellRules::View ShellRules::chooseView(const AuthProvider &auth, bool postponed)
{
    const bool staff = isStaff(auth.currentUser());
    if (auth.pendingCloseShiftCash() && !staff)
        return View::CloseShiftForm;
    if (auth.hasStaleShift() && !staff && !postponed)
        return View::StaleShiftReminder;
    if (auth.isShiftOpenToday() || (postponed && shiftBelongsToCurrentUser(auth)))
        return View::Pages;
    if (staff)
        return View::AttendanceOnly;
    return View::HandOverToLogin;
}

// All conditions must hold at the same tick; a closing hour of 0 or less never brings the
// reminder.
bool ShellRules::reminderDue(const ReminderTick &tick)
{
    return tick.shellShown && tick.shiftStarted && !tick.reminderOpen && tick.closingHour > 0 && tick.staleShift
        && !tick.postponed;
}

QString ShellRules::reminderMessage(int closingHour, const QDateTime &shiftStart, const QDateTime &now)
{
    const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    // The hour is padded to two digits, so 9 reads "09:00". Both times are converted to the
    // outlet's zone, whatever zone the device uses.
    return QStringLiteral("Jam operasional telah berakhir pada pukul %1:00.\n(Shift dimulai: %2 - Sekarang: %3)")
        .arg(closingHour, 2, 10, QLatin1Char('0'))
        .arg(DateFormatter::inOutletZone(shiftStart).toString(format),
            DateFormatter::inOutletZone(now).toString(format));
}

QString ShellRules::shiftOpenedText(const std::optional<QDateTime> &shiftStart)
{
    const QString when = shiftStart
        ? DateFormatter::inOutletZone(*shiftStart).toString(QStringLiteral("d/M/yyyy HH:mm"))
        : QStringLiteral("-");
    return QStringLiteral("Shift dibuka: ") + when;
}

QString ShellRules::userInitial(const std::optional<User> &user)
{
    if (!user || user->name.isEmpty())
        return QStringLiteral("?");
    return user->name.left(1).toUpper();
}

QString ShellRules::closeShiftRefusal()
{
    return QStringLiteral("Anda tidak punya izin tutup kasir. Hubungi owner/manager.");
}
