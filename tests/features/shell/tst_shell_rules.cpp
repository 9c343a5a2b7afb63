/*
 * Checks the rules behind the app's shell with plain values and no window: which pages a user
 * gets, how a page index is kept in range, when the closing-time reminder is due and what its
 * texts say. Table-driven tests pair a _data slot, which fills the rows, with a slot of the same
 * name that fetches one row and compares. Two helpers build the optional user and reduce
 * navigation items to their labels, so expected pages read as plain lists whose order counts.
 */
#include "features/shell/shell_rules.h"
#include "models/user.h"
#include "support/test_registry.h"

#include <QTest>

namespace {

// Returns an optional because the test columns are declared as std::optional<User>, and Qt Test
// needs the streamed type to match the column.
std::optional<User> userWith(const QString &role, bool reports = false, const QString &name = QStringLiteral("Budi"))
{
    User user;
    user.id = QStringLiteral("u1");
    user.name = name;
    user.role = role;
    user.posCanViewReports = reports;
    return user;
}

QStringList ruleLabels(const QList<ShellRules::NavItem> &items)
{
    QStringList out;
    for (const ShellRules::NavItem &item : items)
        out << item.label;
    return out;
}

} // namespace

class TestShellRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pagesByRole_data()
    {
        QTest::addColumn<std::optional<User>>("user");
        QTest::addColumn<QStringList>("expected");
        const QStringList everything { "Dashboard", "Kasir", "Riwayat Shift", "Transaksi", "Laporan", "Kas Kasir",
            "Absensi", "Pengaturan" };
        QTest::newRow("owner with reports") << userWith("owner", true) << everything;
        QTest::newRow("manager without reports")
            << userWith("manager")
            << QStringList { "Dashboard", "Kasir", "Riwayat Shift", "Transaksi", "Kas Kasir", "Absensi", "Pengaturan" };
        QTest::newRow("waiter") << userWith("waiter")
                                << QStringList { "Kasir", "Riwayat Shift", "Transaksi", "Absensi" };
        // The reports flag adds Laporan, but Dashboard stays out: in this table it goes to "owner"
        // and "manager" alone.
        QTest::newRow("admin is neither owner nor waiter")
            << userWith("admin", true)
            << QStringList { "Kasir", "Riwayat Shift", "Transaksi", "Laporan", "Kas Kasir", "Absensi", "Pengaturan" };
        // "Owner" with a capital gets the same pages as no user at all, so an unmatched role falls
        // back to that list.
        QTest::newRow("roles compare exactly") << userWith(
            "Owner") << QStringList { "Kasir", "Riwayat Shift", "Transaksi", "Kas Kasir", "Absensi", "Pengaturan" };
        // The reports flag is on here, yet the role wins and Laporan is still withheld.
        QTest::newRow("staff") << userWith("staff", true) << QStringList { "Absensi" };
        QTest::newRow("nobody") << std::optional<User>()
                                << QStringList { "Kasir", "Riwayat Shift", "Transaksi", "Kas Kasir", "Absensi",
                                       "Pengaturan" };
    }
    void pagesByRole()
    {
        QFETCH(std::optional<User>, user);
        QFETCH(QStringList, expected);
        QCOMPARE(ruleLabels(ShellRules::navItemsFor(user)), expected);
    }

    void clampIndex()
    {
        QCOMPARE(ShellRules::clampIndex(20, 4), 3);
        QCOMPARE(ShellRules::clampIndex(-1, 4), 0);
        QCOMPARE(ShellRules::clampIndex(2, 4), 2);
        // An empty list gives 0, not count - 1 = -1, so the result does not prove that an item
        // exists.
        QCOMPARE(ShellRules::clampIndex(3, 0), 0);
    }

    void reminderDue_data()
    {
        QTest::addColumn<bool>("shiftStarted");
        QTest::addColumn<bool>("reminderOpen");
        QTest::addColumn<int>("closingHour");
        QTest::addColumn<bool>("stale");
        QTest::addColumn<bool>("postponed");
        QTest::addColumn<bool>("due");
        // The one row that is due. The rows below change a single input of it, which shows that
        // each of the five can hold the reminder back by itself.
        QTest::newRow("stale shift, hour set") << true << false << 22 << true << false << true;
        QTest::newRow("no shift") << false << false << 22 << true << false << false;
        QTest::newRow("popup already open") << true << true << 22 << true << false << false;
        QTest::newRow("closing hour 0 never raises") << true << false << 0 << true << false << false;
        QTest::newRow("shift still in its day") << true << false << 22 << false << false << false;
        QTest::newRow("postponed") << true << false << 22 << true << true << false;
    }
    void reminderDue()
    {
        QFETCH(bool, shiftStarted);
        QFETCH(bool, reminderOpen);
        QFETCH(int, closingHour);
        QFETCH(bool, stale);
        QFETCH(bool, postponed);
        QFETCH(bool, due);
        ShellRules::ReminderTick tick { true, shiftStarted, reminderOpen, closingHour, stale, postponed };
        QCOMPARE(ShellRules::reminderDue(tick), due);
    }

    void reminderTexts()
    {
        // Shown in the outlet's zone (UTC+7) whatever the device is set to.
        const QDateTime start(QDate(2025, 1, 5), QTime(1, 3, 7, 450), Qt::UTC);
        // 15:00:31.999 UTC is 22:00:31 at the outlet: the milliseconds are cut off, not rounded
        // up.
        const QDateTime now(QDate(2025, 1, 5), QTime(15, 0, 31, 999), Qt::UTC);
        QCOMPARE(ShellRules::reminderMessage(22, start, now),
            QStringLiteral("Jam operasional telah berakhir pada pukul 22:00.\n"
                           "(Shift dimulai: 2025-01-05 08:03:07 - Sekarang: 2025-01-05 22:00:31)"));
        QVERIFY(ShellRules::reminderMessage(5, start, now).contains(QStringLiteral("pukul 05:00.")));
        // Day comes before month and neither is padded, while the time is padded and loses its
        // seconds: 5 January 01:03:07 UTC becomes 5/1/2025 08:03.
        QCOMPARE(ShellRules::shiftOpenedText(start), QStringLiteral("Shift dibuka: 5/1/2025 08:03"));
        QCOMPARE(ShellRules::shiftOpenedText(std::nullopt), QStringLiteral("Shift dibuka: -"));
    }

    void userTexts_data()
    {
        QTest::addColumn<std::optional<User>>("user");
        QTest::addColumn<QString>("initial");
        QTest::newRow("two words") << userWith("cashier", false, "budi santoso") << "B";
        QTest::newRow("nobody") << std::optional<User>() << "?";
        // An empty name has no first letter to take, so it gets the same mark as no user.
        QTest::newRow("empty name") << userWith("cashier", false, "") << "?";
    }
    void userTexts()
    {
        QFETCH(std::optional<User>, user);
        QFETCH(QString, initial);
        QCOMPARE(ShellRules::userInitial(user), initial);
    }
};

QIV_TEST_CLASS(TestShellRules)
#include "tst_shell_rules.moc"
