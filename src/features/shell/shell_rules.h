#pragma once

#include "ui/widgets/qiv_icons.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

class AuthProvider;
class User;

// The decisions of the main shell that do not need a widget:
// which pages a role sees, what the shell shows, when the closing-hour
// reminder is due and how the small texts read.
class ShellRules
{
public:
    enum class Page { Dashboard, Pos, ShiftHistory, Transactions, Reports, CashRegister, Attendance, Settings };

    struct NavItem
    {
        QString label;
        QivIcons::Shape icon;
        Page page;
        bool operator==(const NavItem &other) const = default;
    };

    // What the shell shows, first matching rule wins.
    enum class View { CloseShiftForm, StaleShiftReminder, Pages, AttendanceOnly, HandOverToLogin };

    // The navigation of the signed-in user, in the shell's fixed order.
    static QList<NavItem> navItemsFor(const std::optional<User> &user);
    static int clampIndex(int index, int count);
    static View chooseView(const AuthProvider &auth, bool postponed);
    // The shift belongs to the signed-in user; only its business day may be over.
    static bool shiftBelongsToCurrentUser(const AuthProvider &auth);

    struct ReminderTick
    {
        bool shellShown = false;
        bool shiftStarted = false;
        bool reminderOpen = false;
        int closingHour = 0;
        bool staleShift = false;
        bool postponed = false;
    };
    static bool reminderDue(const ReminderTick &tick);
    static QString reminderMessage(int closingHour, const QDateTime &shiftStart, const QDateTime &now);
    static QString shiftOpenedText(const std::optional<QDateTime> &shiftStart);

    // First letter of the name in upper case; "?" for nobody (or an empty name).
    static QString userInitial(const std::optional<User> &user);

    static QString closeShiftRefusal();
};
