/*
 * Checks the attendance screen against a scratch database, with a fixed clock, scripted PIN
 * answers and a counter in place of the real push. Before each test, init() builds the store, the
 * cloud and sync objects and three employees. A test then adds rows, creates the screen and picks
 * an employee through the drop-down, which leads to the PIN prompt and, if the PIN matches, to a
 * new row. Results are read from two sides: the screen's records and labels, and the attendance
 * table itself. Tests that depend on the time zone set it for their own scope, because stored
 * times are mostly UTC while the list goes by local day.
 */
#include "config/preferences.h"
#include "features/attendance/attendance_screen.h"
#include "models/mock_data.h"
#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "store/staff/attendance_store.h"
#include "support/cloud_fixture.h"
#include "support/log_capture.h"
#include "support/scratch_store.h"
#include "support/screenshot_folder.h"
#include "support/test_registry.h"
#include "sync/sync_manager_service.h"
#include "ui/widgets/qiv_theme.h"
#include "ui/widgets/screenshot_scope.h"
#include "utils/clock.h"
#include "utils/iso_time.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QQueue>
#include <QTest>

#include <ctime>
#include <memory>

namespace {

// A process-wide zone for one test; the previous one comes back afterwards.
class ZoneScope
{
public:
    // Both members are filled before the body runs, so the old value is read before TZ is
    // overwritten.
    explicit ZoneScope(const QByteArray &zone) : m_had(qEnvironmentVariableIsSet("TZ")), m_old(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        // The C library keeps its zone data until tzset() reads TZ again, so each change of the
        // variable is followed by this call.
        tzset();
    }
    ~ZoneScope()
    {
        // An unset TZ and an empty one mean different things to the C library, so a variable that
        // was not there is removed again rather than set to empty text.
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    // Needed beside m_old because qgetenv() gives an empty array both for an unset variable and
    // for an empty one.
    bool m_had;
    QByteArray m_old;
};

// A pin of std::nullopt makes an employee without a stored PIN, which is a different case from a
// wrong PIN.
User employee(const QString &id, const QString &name, const QString &role, const std::optional<QString> &pin)
{
    User user;
    user.id = id;
    user.name = name;
    user.role = role;
    user.pin = pin;
    return user;
}

} // namespace

// The fixture objects are rebuilt for each test by init() and released by cleanup(). Each test
// holds its screen in a local pointer, so the screen is gone before cleanup() destroys the sync
// service, staff and records it was built on.
class TestAttendanceScreen : public QObject
{
    Q_OBJECT

private:
    ScratchStore m_store;
    std::unique_ptr<CloudFixture> m_cloud;
    std::unique_ptr<SyncManagerService> m_sync;
    std::unique_ptr<MockData> m_staff;
    std::unique_ptr<AttendanceStore> m_attendance;
    // Answers the fake PIN pad gives, first in, first out. An empty queue acts as a pad closed
    // without a PIN.
    QQueue<std::optional<QString>> m_pinAnswers;
    // One "title|subtitle" entry for each time the pad was asked for, so tests can count openings
    // as well as read the texts.
    QStringList m_pinPrompts;
    int m_pushes = 0;

    // Valid only between init() and cleanup(), since it dereferences the open store without a
    // check.
    sql::Database &db() { return *m_store.db()->database(); }

    // Inserts a row directly, bypassing the screen. The id also serves as sync_id, and the
    // defaults describe a row of the selected outlet that still waits for upload. A null QVariant
    // as outletId stores SQL NULL.
    void addRow(const QString &id, const QString &userId, const QString &type, const QString &timestamp,
        const QVariant &outletId = QStringLiteral("out-1"), const QString &status = QStringLiteral("pending"))
    {
        const auto done
            = db().prepare("INSERT INTO attendance (id, sync_id, userId, userName, type, timestamp, "
                           "outletId, sync_status) VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
                  .bindAll(id, id, userId, QStringLiteral("Name ") + userId, type, timestamp, outletId, status)
                  .exec();
        QVERIFY2(done.isOk(), qPrintable(done.error().message));
    }

    // Rows added before this call are already in records() when it returns. Rows inserted directly
    // afterwards need a reload, such as the one onSyncComplete() triggers. The lambdas capture the
    // fixture, so pushes and prompts land in its members.
    std::unique_ptr<AttendanceScreen> makeScreen()
    {
        AttendanceScreen::Collaborators with;
        with.records = AttendanceRecords::over(*m_attendance);
        with.pushNow = [this] { ++m_pushes; };
        with.staff = m_staff.get();
        with.pinPrompt = [this](QWidget *, const QString &title, const QString &subtitle, const QString &) {
            m_pinPrompts.append(title + QLatin1Char('|') + subtitle);
            // Without a queued answer the prompt returns nullopt at once, so no test blocks on a
            // real dialog.
            return m_pinAnswers.isEmpty() ? std::optional<QString>() : m_pinAnswers.dequeue();
        };
        auto screen = std::make_unique<AttendanceScreen>(*m_store.prefs(), *m_sync, with);
        screen->resize(900, 700);
        return screen;
    }

    // Choose by the drop-down, let the pad open after the frame.
    void choose(AttendanceScreen &screen, int index)
    {
        auto *combo = screen.findChild<QComboBox *>(QStringLiteral("employeeChoice"));
        // QComboBox emits activated only for a user's choice, not when code changes the index, so
        // the signal is sent by hand. The index is the position in the staff list: 0 is u1, 2 is
        // u3.
        Q_EMIT combo->activated(index);
        QCoreApplication::processEvents();
    }

    // Gives each row as "userId|type|timestamp|outlet|status|same", in insertion order. The last
    // field is 1 when sync_id equals id, which lets tests check the pair without knowing the
    // generated id. A missing outlet reads as "-".
    QStringList attendanceRows()
    {
        QStringList rows;
        sql::Statement select = db().prepare(
            "SELECT userId, type, timestamp, ifnull(outletId, '-'), sync_status, sync_id = id FROM attendance "
            "ORDER BY rowid");
        while (select.step() == sql::Step::Row) {
            rows.append(QStringList {
                select.text(0), select.text(1), select.text(2), select.text(3), select.text(4), select.text(5) }
                            .join(QLatin1Char('|')));
        }
        return rows;
    }

private Q_SLOTS:
    void init()
    {
        m_store.open(QStringLiteral("attendance"));
        // This outlet decides which rows are listed and is written into the rows the screen
        // stores, so it is set before any screen exists.
        m_store.prefs()->setString(QStringLiteral("selectedOutletId"), QStringLiteral("out-1"));
        m_cloud = std::make_unique<CloudFixture>(CloudFixture::over(m_store.prefs(), m_store.db()));
        m_sync = std::make_unique<SyncManagerService>(*m_store.db(), m_cloud->stores().sync(), m_cloud->api());
        m_staff = std::make_unique<MockData>(*m_store.prefs());
        m_attendance = std::make_unique<AttendanceStore>(*m_store.db());
        // The three cover a 4-digit PIN, a 6-digit PIN and no PIN at all; pinIsChecked() refers to
        // them by index.
        m_staff->users() = { employee("u1", "Ani", "cashier", QStringLiteral("1234")),
            employee("u2", "Budi", "waiter", QStringLiteral("123456")),
            employee("u3", "Citra", "kitchen", std::nullopt) };
        m_pinAnswers.clear();
        m_pinPrompts.clear();
        m_pushes = 0;
        // Makes 7 January 2025 the current day, which the test rows are dated around. Tests that
        // switch the zone set the clock again.
        Clock::setFixed(QDateTime(QDate(2025, 1, 7), QTime(9, 15)));
    }
    void cleanup()
    {
        Clock::reset();
        // The sync service was built on the cloud fixture's stores and API, so it goes first. The
        // store is closed last because the other objects were built over it.
        m_sync.reset();
        m_cloud.reset();
        m_staff.reset();
        m_attendance.reset();
        m_store.close();
    }

    void listKeepsLastClockInPerEmployee()
    {
        // u1: in, out, in again → one line, the second clock-in, no clock-out.
        // u2: only a clock-out → not listed. u3: in, out → both times.
        addRow("a1", "u1", "in", "2025-01-07T01:00:00.000Z");
        addRow("a2", "u1", "check_out", "2025-01-07T02:00:00.000Z");
        addRow("a3", "u2", "out", "2025-01-07T02:30:00.000Z");
        addRow("a4", "u3", "check_in", "2025-01-07T03:00:00.000Z");
        addRow("a5", "u1", "in", "2025-01-07T04:00:00.000Z");
        addRow("a6", "u3", "out", "2025-01-07T05:00:00.000Z");
        // A type that is neither a clock-in nor a clock-out must not disturb u3's finished line.
        // The rows also mix "in" with "check_in" and "out" with "check_out", which count as the
        // same.
        addRow("a7", "u3", "break", "2025-01-07T05:30:00.000Z");
        auto screen = makeScreen();

        const auto &records = screen->records();
        QCOMPARE(records.size(), 2);
        QCOMPARE(records.at(0).userId, QStringLiteral("u1"));
        QCOMPARE(records.at(0).clockIn, QDateTime::fromString("2025-01-07T04:00:00Z", Qt::ISODate).toLocalTime());
        // The out at 02:00 belonged to the clock-in at 01:00. The new clock-in at 04:00 starts
        // over, so no clock-out may remain.
        QVERIFY(!records.at(0).clockOut);
        QCOMPARE(records.at(1).userId, QStringLiteral("u3"));
        QCOMPARE(records.at(1).clockOut, QDateTime::fromString("2025-01-07T05:00:00Z", Qt::ISODate).toLocalTime());
        QCOMPARE(screen->findChild<QLabel *>(QStringLiteral("countBadge"))->text(), QStringLiteral("2"));
    }

    void listFollowsOutletAndPendingRows()
    {
        addRow("a1", "u1", "in", "2025-01-07T08:00:00.000", QStringLiteral("out-1"), QStringLiteral("synced"));
        addRow("a2", "u2", "in", "2025-01-07T08:00:00.000", QStringLiteral("out-2"));
        // A row without an outlet is listed only while it is pending: u3 appears, but u4, equally
        // without an outlet and already synced, does not. u2 is pending too, yet its other outlet
        // keeps it out.
        addRow("a3", "u3", "in", "2025-01-07T08:00:00.000", QVariant());
        addRow("a4", "u4", "in", "2025-01-07T08:00:00.000", QVariant(), QStringLiteral("synced"));
        auto screen = makeScreen();

        QStringList listed;
        for (const auto &record : screen->records())
            listed.append(record.userId);
        QCOMPARE(listed, QStringList({ "u1", "u3" }));
    }

    void listPlacesRowsOnTheirLocalDay()
    {
        // In POSIX zone texts the sign is reversed: "-7" means seven hours ahead of UTC.
        const ZoneScope zone("WIB-7");
        // init() made its fixed time before the zone changed, so the time is built again under the
        // new zone.
        Clock::setFixed(QDateTime(QDate(2025, 1, 7), QTime(9, 15)));
        // 06:30 on the 7th in the zone, stored with the UTC date of the 6th.
        addRow("a1", "u1", "in", "2025-01-06T23:30:00.000Z");
        // 03:00 on the 8th in the zone, stored with the UTC date of the 7th.
        addRow("a2", "u2", "in", "2025-01-07T20:00:00.000Z");
        // A local text without zone counts as local time.
        addRow("a3", "u3", "in", "2025-01-07T07:00:00.000");
        auto screen = makeScreen();

        QCOMPARE(screen->records().size(), 2);
        QCOMPARE(screen->records().at(0).userId, QStringLiteral("u1"));
        QCOMPARE(screen->records().at(0).clockIn.time(), QTime(6, 30));
        QCOMPARE(screen->records().at(1).userId, QStringLiteral("u3"));

        // Changing the date reloads the list, so the row left out on the 7th now appears and the
        // two earlier ones are gone.
        screen->setSelectedDate(QDate(2025, 1, 8));
        QCOMPARE(screen->records().size(), 1);
        QCOMPARE(screen->records().at(0).userId, QStringLiteral("u2"));
        QCOMPARE(screen->findChild<QPushButton *>(QStringLiteral("dateChip"))->text(), QStringLiteral("08 Jan"));
    }

    // "Hari Ini" stays legible on the theme's violet buttons, and the times
    // read as the outlet's clock (UTC+7) like the header's.
    void dateChipAndTimesReadAtAGlance()
    {
        // The process runs in UTC here, so a label of 08:00 for a 01:00 UTC row can only come from
        // the outlet's own seven-hour offset, not from the system zone.
        const ZoneScope zone("UTC0");
        Clock::setFixed(QDateTime(QDate(2025, 1, 7), QTime(9, 15)));
        addRow("a1", "u1", "in", "2025-01-07T01:00:00.000Z");
        const QString sheet = qApp->styleSheet();
        qApp->setStyleSheet(QivTheme::lightTheme().styleSheet);
        auto screen = makeScreen();
        screen->show();
        QVERIFY(QTest::qWaitForWindowExposed(screen.get()));
        auto *chip = screen->findChild<QPushButton *>(QStringLiteral("dateChip"));
        QCOMPARE(chip->text(), QStringLiteral("Hari Ini"));
        const QImage image = chip->grab().toImage();
        // Samples near the left edge at half height, to read the button's background rather than
        // its text.
        const QColor fill = image.pixelColor(6, image.height() / 2);
        const QColor violet = QivTheme::primary();
        // Sums the differences of the three colour channels, from 0 for the same colour up to 765.
        // Above 200 the chip stands clearly apart from the theme's violet.
        const int distance
            = qAbs(fill.red() - violet.red()) + qAbs(fill.green() - violet.green()) + qAbs(fill.blue() - violet.blue());
        // The style sheet belongs to the whole application, so it is put back before the colour
        // check, which may leave the test early.
        qApp->setStyleSheet(sheet);
        QVERIFY2(distance > 200, qPrintable(fill.name()));
        QCOMPARE(screen->findChild<QLabel *>(QStringLiteral("lineClockIn"))->text(), QStringLiteral("⇤ 08:00"));
    }

    // QIV_UI_SCREENSHOTS=<folder>: the attendance page on a till screen.
    void screenshots()
    {
        ScreenshotScope shots;
        if (!shots.enabled())
            QSKIP("QIV_UI_SCREENSHOTS not set");
        // One open line and one finished line, so the picture shows both states.
        addRow("a1", "u1", "in", "2025-01-07T01:00:00.000Z");
        addRow("a2", "u3", "in", "2025-01-07T01:30:00.000Z");
        addRow("a3", "u3", "out", "2025-01-07T02:00:00.000Z");
        auto screen = makeScreen();
        screen->resize(ScreenshotScope::kWidth, ScreenshotScope::kHeight - 48);
        screen->show();
        QVERIFY(QTest::qWaitForWindowExposed(screen.get()));
        QCoreApplication::sendPostedEvents();
        QVERIFY(shots.save(screen.get(), "attendance"));
    }

    void clockInThenOutStoresRowsAndUpdatesList()
    {
        const ZoneScope zone("WIB-7");
        // 06:30 at UTC+7 is 23:30 UTC on the 6th. The stored row therefore carries the previous
        // date, yet it must be listed under the 7th.
        Clock::setFixed(QDateTime(QDate(2025, 1, 7), QTime(6, 30)));
        auto screen = makeScreen();
        screen->show();
        auto *button = screen->findChild<QPushButton *>(QStringLiteral("submitButton"));
        QVERIFY(!button->isEnabled());
        QCOMPARE(screen->findChild<QLabel *>(QStringLiteral("emptyLabel"))->text(),
            QStringLiteral("Belum ada absensi hari ini"));

        // Choosing opens the pad by itself; the PIN stores the row at once.
        m_pinAnswers.enqueue(QStringLiteral("1234"));
        choose(*screen, 0);
        QCOMPARE(m_pinPrompts, QStringList { "Masukkan PIN|Ani" });
        QStringList rows = attendanceRows();
        QCOMPARE(rows, QStringList { "u1|in|2025-01-06T23:30:00.000Z|out-1|pending|1" });
        QCOMPARE(m_pushes, 1);
        QVERIFY(!screen->selectedUser());
        QVERIFY(screen->pinText().isEmpty());
        QCOMPARE(screen->records().size(), 1);
        QCOMPARE(screen->records().at(0).roleLabel, QStringLiteral("Kasir"));

        // Chosen again, the next action is a clock-out.
        choose(*screen, 0);
        QVERIFY(screen->selectedUser());
        QVERIFY(button->text().contains(QStringLiteral("Absen Pulang")));
        Clock::setFixed(QDateTime(QDate(2025, 1, 7), QTime(15, 0)));
        m_pinAnswers.enqueue(QStringLiteral("1234"));
        // Opens the pad directly for the employee already chosen. The clock now stands at 15:00,
        // stored as 08:00 UTC.
        screen->openPinDialog();
        rows = attendanceRows();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(1), QStringLiteral("u1|out|2025-01-07T08:00:00.000Z|out-1|pending|1"));
        QCOMPARE(screen->records().size(), 1);
        QCOMPARE(screen->records().at(0).clockOut, QDateTime(QDate(2025, 1, 7), QTime(15, 0)));
        QVERIFY(screen->findChild<QLabel *>(QStringLiteral("lineClockOut")));

        // The reload of the sync broadcast agrees with the local update.
        Q_EMIT m_sync->onSyncComplete();
        QCOMPARE(screen->records().size(), 1);
        QCOMPARE(screen->records().at(0).clockOut, QDateTime(QDate(2025, 1, 7), QTime(15, 0)));
        // With both times filled, the following action is a clock-in again.
        choose(*screen, 0);
        QVERIFY(button->text().contains(QStringLiteral("Absen Masuk")));
    }

    void pinIsChecked_data()
    {
        QTest::addColumn<int>("employee");
        QTest::addColumn<QString>("entered");
        QTest::addColumn<QString>("error");
        QTest::newRow("wrong") << 0 << "4321"
                               << "PIN tidak valid";
        // The stored PIN is 123456 and the pad gives 1234, so matching only the beginning must not
        // be enough.
        QTest::newRow("6-digit PIN, pad gives 4") << 1 << "1234"
                                                  << "PIN tidak valid";
        QTest::newRow("no stored PIN") << 2 << "0000"
                                       << "PIN tidak valid";
    }
    void pinIsChecked()
    {
        QFETCH(int, employee);
        QFETCH(QString, entered);
        QFETCH(QString, error);
        auto screen = makeScreen();
        m_pinAnswers.enqueue(entered);
        choose(*screen, employee);

        QCOMPARE(screen->pinError().value_or(QString()), error);
        QCOMPARE(screen->findChild<QLabel *>(QStringLiteral("pinError"))->text(), error);
        // After a wrong PIN the employee and the typed digits stay, and nothing is stored or
        // pushed. A failed save, by contrast, clears the choice.
        QVERIFY(screen->selectedUser());
        QCOMPARE(screen->pinText(), entered);
        QVERIFY(attendanceRows().isEmpty());
        QCOMPARE(m_pushes, 0);
    }

    void dismissedPadLeavesEmployeeChosen()
    {
        auto screen = makeScreen();
        choose(*screen, 0);
        QCOMPARE(m_pinPrompts.size(), 1);
        QVERIFY(screen->selectedUser());
        QVERIFY(screen->pinText().isEmpty());
        QVERIFY(!screen->pinError());

        // Submitting with an empty PIN field shows a message instead of opening the pad. The total
        // of 2 prompts after the field is tapped below confirms this.
        QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("submitButton")), Qt::LeftButton);
        QCOMPARE(screen->pinError().value_or(QString()), QStringLiteral("Masukkan PIN"));
        QVERIFY(attendanceRows().isEmpty());

        // A tap on the PIN field opens the pad again.
        QTest::mouseClick(screen->findChild<QLineEdit *>(QStringLiteral("pinField")), Qt::LeftButton);
        QCOMPARE(m_pinPrompts.size(), 2);
    }

    void earlierDayDecidesNextActionButStoresNow()
    {
        addRow("a1", "u1", "in", "2025-01-05T08:00:00.000");
        auto screen = makeScreen();
        screen->setSelectedDate(QDate(2025, 1, 5));
        QCOMPARE(screen->findChild<QPushButton *>(QStringLiteral("dateChip"))->text(), QStringLiteral("05 Jan"));
        // The screen is never shown in this test, so isVisible() would be false in any case;
        // isHidden() tells whether the label itself was hidden.
        QVERIFY(screen->findChild<QLabel *>(QStringLiteral("emptyLabel"))->isHidden());
        choose(*screen, 0);
        // The choice between in and out follows the selected day, where u1 has an open clock-in,
        // and not today, where u1 has no row.
        QVERIFY(screen->isClockOut());
        m_pinAnswers.enqueue(QStringLiteral("1234"));
        screen->openPinDialog();
        const QStringList rows = attendanceRows();
        QCOMPARE(rows.size(), 2);
        // Fields 1 and 2 are type and timestamp. The time is that of the fixed clock on the 7th,
        // not the selected 5th. It is converted here because this test sets no zone of its own.
        QCOMPARE(rows.at(1).section(QLatin1Char('|'), 1, 2),
            QStringLiteral("out|") + IsoTime::toUtcIso(QDateTime(QDate(2025, 1, 7), QTime(9, 15))));
    }

    void failedStoreClearsInputWithoutLine()
    {
        auto screen = makeScreen();
        // The table is dropped only after the screen has loaded, so the save is the step that
        // fails.
        QVERIFY(db().prepare("DROP TABLE attendance").exec().isOk());
        LogCapture log;
        m_pinAnswers.enqueue(QStringLiteral("1234"));
        choose(*screen, 0);

        QVERIFY(log.contains(QStringLiteral("[Attendance] Save error: ")));
        QVERIFY(!screen->selectedUser());
        QVERIFY(screen->records().isEmpty());
        QCOMPARE(m_pushes, 0);
    }

    void unreadableRowKeepsPreviousList()
    {
        addRow("a1", "u1", "in", "2025-01-07T08:00:00.000");
        auto screen = makeScreen();
        QCOMPARE(screen->records().size(), 1);
        // Keeps the date of the shown day, but the rest cannot be read as a time.
        addRow("a2", "u2", "in", "2025-01-07Tgarbage");
        LogCapture log;
        Q_EMIT m_sync->onSyncComplete();
        QVERIFY(log.contains(QStringLiteral("[Attendance] Load error: ")));
        // One unreadable row gives up the whole reload. The earlier list with u1 stays, rather
        // than becoming empty or partly filled.
        QCOMPARE(screen->records().size(), 1);
    }

    void layoutSwitchesAt700()
    {
        auto screen = makeScreen();
        screen->show();
        // The boundary belongs to the wide layout: 700 is wide, 699 is narrow.
        screen->resize(700, 600);
        QVERIFY(screen->isWideLayout());
        screen->resize(699, 600);
        QVERIFY(!screen->isWideLayout());
        auto *camera = screen->findChild<QWidget *>(QStringLiteral("cameraArea"));
        auto *input = screen->findChild<QWidget *>(QStringLiteral("attendanceInput"));
        // Lets the pending layout work finish, so the positions compared next are those of the
        // narrow layout.
        QCoreApplication::processEvents();
        // The input's top edge is mapped to screen coordinates because the widget may sit inside
        // other containers. In the narrow layout the camera area must end above it.
        QVERIFY(camera->geometry().bottom() < input->mapTo(screen.get(), QPoint(0, 0)).y());
    }

    // Set QIV_UI_SCREENSHOTS to a folder to look at the screen by eye.
    void screenshot()
    {
        const ScreenshotFolder shots(*this);
        if (!shots.isWanted())
            QSKIP("QIV_UI_SCREENSHOTS not set");
        // Texts without a zone count as local time, so the picture shows the same hours on any
        // machine: u1 finished, u2 still clocked in.
        addRow("a1", "u1", "in", "2025-01-07T08:00:00.000");
        addRow("a2", "u1", "out", "2025-01-07T16:05:00.000");
        addRow("a3", "u2", "in", "2025-01-07T08:30:00.000");
        auto screen = makeScreen();
        screen->resize(1000, 650);
        screen->show();
        QCoreApplication::processEvents();
        shots.save(*screen, QStringLiteral("attendance.png"));
    }
};

// The moc output is included below because a Q_OBJECT class defined in a .cpp file needs its
// generated code in the same translation unit.
QIV_TEST_CLASS(TestAttendanceScreen)
#include "tst_attendance_screen.moc"
