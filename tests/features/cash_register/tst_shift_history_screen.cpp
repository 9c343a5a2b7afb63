#include "features/cash_register/shift_detail_dialog.h"
#include "features/cash_register/shift_history_screen.h"
#include "services/shifts/shift_history.h"
#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "support/screen_probe.h"
#include "support/screenshot_folder.h"
#include "support/seed_sql.h"
#include "support/shift_closing_rig.h"
#include "support/shift_fixture.h"
#include "support/test_registry.h"
#include "ui/widgets/app_look_scope.h"
#include "ui/widgets/qiv_loading_dialog.h"
#include "ui/widgets/qiv_snack_bar.h"
#include "ui/widgets/qiv_theme.h"
#include "utils/clock.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

QString shiftListText(QWidget *root, const QString &name)
{
    auto *label = ScreenProbe::find<QLabel>(root, name);
    return label ? label->text() : QStringLiteral("<none>");
}

// The rows on show, once the rows of an earlier list are gone.
QList<QFrame *> shiftRowFrames(QWidget *page)
{
    // Widgets released with deleteLater() stay children of the page until their DeferredDelete
    // event is delivered. Without this flush findChildren could return the rows of the previous
    // filter together with the new ones.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return page->findChildren<QFrame *>(QStringLiteral("shiftRow"));
}

// The rows on show, one "cashier duration status" line each.
QStringList shiftListRows(QWidget *page)
{
    // A row with the labels "Budi", "3j 30m" and "Aktif" becomes "Budi 3j 30m Aktif". The lines
    // keep the order in which findChildren meets the frames, so comparing lists checks the order
    // as well as the content.
    QStringList rows;
    for (QFrame *row : shiftRowFrames(page))
        rows << QStringList { shiftListText(row, "rowCashier"), shiftListText(row, "rowDuration"),
            shiftListText(row, "rowStatus") }
                    .join(QLatin1Char(' '));
    return rows;
}

// How many pixels of a picture of a control pass `test`.
template <typename Test> int shiftDetailPixels(const QImage &image, Test test)
{
    // The loops walk the image's own pixels, so the count grows with the device pixel ratio of the
    // display. Callers should therefore compare with a low minimum or with zero, not with an exact
    // count.
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += test(image.pixelColor(x, y)) ? 1 : 0;
    }
    return count;
}

} // namespace

// The shifts of the sample till: Budi's shift of today still marked open
// (the table always holds an end), his closed one of yesterday, Citra's of
// this morning and an old one of Budi's also left open.
class TestShiftHistoryScreen : public QObject
{
    Q_OBJECT

    ShiftClosingRig m_rig;
    // Holds pointers to the rig's stores, and the page holds a raw pointer to this object in turn.
    std::unique_ptr<ShiftHistory> m_history;
    // Parent of the page and, through it, of the dialogs; resetting it destroys them all.
    std::unique_ptr<QWidget> m_window;
    // Each request the page made for a date, in order, so a test can check the bounds and the
    // opening day.
    QList<DatePickerDialog::Request> m_requests;
    std::optional<QDate> m_answer;

    // Builds the whole scene for one test and returns the page, which m_window owns. The user
    // decides which shifts are listed ("budi" is a cashier, "ani" the owner) and the width decides
    // the room for the layout.
    ShiftHistoryScreen *openList(const QString &user, int width = 1280)
    {
        // The clock has to stand still before the page is built, because the page opens filtered
        // on the current day, here 5 January 2025.
        Clock::setFixed(ShiftFixture::at(12));
        m_rig.open(user);
        // Nine values are bound for ten columns: startingCash is written into the statement, so
        // the value after totalSales is actualCash.
        const char *insert = "INSERT INTO shifts (id, cashierName, startTime, endTime, status, totalSales, "
                             "startingCash, actualCash, difference, totalTransactions) VALUES (?, ?, ?, ?, ?, ?, "
                             "500000, ?, ?, ?)";
        // From 08:00 to 11:30 gives "3j 30m". Reckoned to the fixed noon it would be four hours,
        // so the expected text also proves that the stored end is used for an open shift.
        SeedSql::exec(m_rig.database(), insert,
            { "b_now", "Budi", "2025-01-05T08:00:00.000", "2025-01-05T11:30:00.000", "open", 0, 0, 0, 0 });
        SeedSql::exec(m_rig.database(), insert,
            { "b_before", "Budi", "2025-01-04T08:00:00.000", "2025-01-04T11:00:00.000", "closed", 290000, 640000,
                -50000, 5 });
        // Ends after 59 minutes, which covers a duration below one hour: "0j 59m". It starts
        // before Budi's shift of the same day and so is listed after it.
        SeedSql::exec(m_rig.database(), insert,
            { "c_morning", "Citra", "2025-01-05T07:00:00.000", "2025-01-05T07:59:00.000", "closed", 0, 500000, 0, 0 });
        SeedSql::exec(m_rig.database(), insert,
            { "b_stale", "Budi", "2025-01-03T08:00:00.000", "2025-01-03T09:30:00.000", "open", 0, 0, 0, 0 });
        m_history = std::make_unique<ShiftHistory>(ShiftHistory::Collaborators { ShiftSession::over(m_rig.auth()),
            &m_rig.shifts(), &m_rig.sales(), &m_rig.cashEntries(), &m_rig.printers() });
        m_window = std::make_unique<QWidget>();
        m_window->resize(width, 800);
        ShiftHistoryScreen::Collaborators with;
        with.history = m_history.get();
        // Answers at once in place of a modal calendar, which would block the test. The answer is
        // read at the time of the call, not when the page is built.
        with.pickDate = [this](QWidget *, const DatePickerDialog::Request &request) {
            m_requests << request;
            return m_answer;
        };
        auto *page = new ShiftHistoryScreen(with, m_window.get());
        page->setGeometry(0, 0, width, 800);
        m_window->show();
        // A window that is not exposed in time only leaves a warning; the test goes on, as most
        // checks read widget state and not the screen.
        if (!QTest::qWaitForWindowExposed(m_window.get()))
            qWarning("window not exposed");
        return page;
    }

    void pick(ShiftHistoryScreen *page, std::optional<QDate> day)
    {
        m_answer = day;
        ScreenProbe::tap(page, QStringLiteral("dateFilterButton"));
    }

    // Joins the finished jobs with the bytes still waiting in the printer, so an empty result
    // means that nothing was written at all, not just that no job was completed.
    QByteArray printed()
    {
        QByteArray all;
        for (const QByteArray &job : m_rig.printer().jobs())
            all += job;
        return all + m_rig.printer().pendingBytes();
    }

private Q_SLOTS:
    // Tears down from the user to the used: the window with its page, then the history, then the
    // rig. Qt Test runs this after a failed test too, so the fixed clock does not leak into the
    // next one.
    void cleanup()
    {
        m_window.reset();
        m_history.reset();
        m_rig.close();
        m_requests.clear();
        m_answer.reset();
        Clock::reset();
    }

    // The expected lists run from the newest start to the oldest: 5 January 08:00, 5 January
    // 07:00, 4 January, 3 January. The cashier's lists are the owner's without Citra's row.
    void listByRoleAndDay_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QStringList>("today");
        QTest::addColumn<QStringList>("allDays");
        QTest::newRow("cashier sees his own")
            << "budi" << QStringList { "Budi 3j 30m Aktif" }
            << QStringList { "Budi 3j 30m Aktif", "Budi 3j 0m Selesai", "Budi 1j 30m Aktif" };
        QTest::newRow("owner sees everybody's")
            << "ani" << QStringList { "Budi 3j 30m Aktif", "Citra 0j 59m Selesai" }
            << QStringList { "Budi 3j 30m Aktif", "Citra 0j 59m Selesai", "Budi 3j 0m Selesai", "Budi 1j 30m Aktif" };
    }
    void listByRoleAndDay()
    {
        QFETCH(QString, user);
        QFETCH(QStringList, today);
        QFETCH(QStringList, allDays);
        ShiftHistoryScreen *page = openList(user);
        auto *clear = ScreenProbe::find<QPushButton>(page, QStringLiteral("clearFilterButton"));
        // No filter has been touched yet, so this checks that the page starts on today's shifts.
        QCOMPARE(shiftListRows(page), today);
        QCOMPARE(shiftListText(page, "shiftCount"), QStringLiteral("%1 shift ditemukan").arg(today.size()));
        QCOMPARE(shiftListText(page, "shiftDay"), QStringLiteral("05 Jan 2025"));
        QVERIFY(clear->isVisible());

        ScreenProbe::tap(page, QStringLiteral("clearFilterButton"));
        QCOMPARE(shiftListRows(page), allDays);
        QCOMPARE(shiftListText(page, "shiftDay"), QStringLiteral("Semua Tanggal"));
        QVERIFY(!clear->isVisible());

        // The calendar runs from 2020 to a day past now and opens at today
        // when no day is chosen; closing it without a day changes nothing.
        pick(page, std::nullopt);
        QCOMPARE(m_requests.size(), 1);
        QCOMPARE(m_requests[0].first, QDate(2020, 1, 1));
        QCOMPARE(m_requests[0].last, QDate(2025, 1, 6));
        QCOMPARE(m_requests[0].initial, QDate(2025, 1, 5));
        QCOMPARE(shiftListRows(page), allDays);

        pick(page, QDate(2025, 1, 3));
        QCOMPARE(shiftListRows(page), QStringList { "Budi 1j 30m Aktif" });
        QVERIFY(clear->isVisible());
        pick(page, QDate(2025, 1, 1));
        QCOMPARE(shiftListText(page, "emptyText"), QStringLiteral("Belum ada data shift untuk tanggal ini"));
        // The request is recorded before its answer is applied, so the last one opened at the 3rd,
        // the day then chosen, and not at the 1st.
        QCOMPARE(m_requests.last().initial, QDate(2025, 1, 3));
    }

    void detailOfATappedRow_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("wide") << 1280;
        QTest::newRow("narrow") << 480;
    }
    // Budi's shift of yesterday holds no sales of its own; the sample
    // shift's sales are today's, so today's shift carries them.
    void detailOfATappedRow()
    {
        QFETCH(int, width);
        ShiftHistoryScreen *page = openList(QStringLiteral("ani"), width);
        ScreenProbe::tap(page, QStringLiteral("clearFilterButton"));
        QList<QFrame *> rows = shiftRowFrames(page);
        // Guards the fixed indexes below: with all days shown to the owner, row 0 is today's open
        // shift and row 2 is yesterday's closed one.
        QCOMPARE(rows.size(), 4);

        QTest::mouseClick(rows[2], Qt::LeftButton, {}, rows[2]->rect().center());
        auto *closed = m_window->findChild<ShiftDetailDialog *>();
        QVERIFY(closed);
        QCOMPARE(shiftListText(closed, "detailSubtitle"), QStringLiteral("Budi"));
        // The figure comes from the stored difference of -50000, with the sign after the currency.
        QCOMPARE(shiftListText(closed, "detailDifference"), QStringLiteral("Rp -50.000"));
        // The stored row says five transactions, yet the dialog shows 0: it counts the sales it
        // finds for the shift and does not repeat totalTransactions.
        QCOMPARE(shiftListText(closed, "detailDone"), QStringLiteral("0"));
        QVERIFY(!ScreenProbe::find<QLabel>(closed, QStringLiteral("detailRefund")));
        ScreenProbe::tap(closed, QStringLiteral("closeButton"));
        // Lets the closed dialog really go away. If it lingered as a child, the next findChild
        // could return it in place of the dialog for today's shift.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!m_window->findChild<ShiftDetailDialog *>());

        // Today's shift: every till's sales under Budi's name.
        rows = shiftRowFrames(page);
        QTest::mouseClick(rows[0], Qt::LeftButton, {}, rows[0]->rect().center());
        auto *running = m_window->findChild<ShiftDetailDialog *>();
        QVERIFY(running);
        // An open shift puts its state in the subtitle, where the closed one showed the cashier's
        // name.
        QCOMPARE(shiftListText(running, "detailSubtitle"), QStringLiteral("Shift masih aktif"));
        QCOMPARE(shiftListText(running, "detailDone"), QStringLiteral("6"));
        QCOMPARE(shiftListText(running, "detailUnpaid"), QStringLiteral("1"));
        QCOMPARE(shiftListText(running, "detailCash"), QStringLiteral("Rp 280.000"));
        // The non-cash total is the sum of the methods listed below it: 30.000 by QRIS and 100.000
        // by debit make 130.000.
        QCOMPARE(shiftListText(running, "detailNonCash"), QStringLiteral("Rp 130.000"));
        QCOMPARE(shiftListText(running, "detailRefund"), QStringLiteral("Rp 40.000"));
        QCOMPARE(shiftListText(running, "detailSub_QRIS"), QStringLiteral("Rp 30.000"));
        QCOMPARE(shiftListText(running, "detailSub_Debit"), QStringLiteral("Rp 100.000"));
        // The starting state of the report options: products and cash-out are ticked, extras are
        // not.
        QVERIFY(ScreenProbe::find<QCheckBox>(running, QStringLiteral("productsOption"))->isChecked());
        QVERIFY(!ScreenProbe::find<QCheckBox>(running, QStringLiteral("extrasOption"))->isChecked());
        QVERIFY(ScreenProbe::find<QCheckBox>(running, QStringLiteral("cashOutOption"))->isChecked());
        ScreenshotFolder(*this).save(*m_window, QStringLiteral("shift_detail_%1.png").arg(width));
    }

    // Under the application's look (violet filled buttons with white text)
    // the footer's "Tutup" still shows its text and the header's close is a
    // bare icon, not a violet block.
    void detailButtonsUnderTheAppLook()
    {
        // Must stand before openList() so that the widgets are built under the look, and it lasts
        // until the function returns.
        AppLookScope look;
        ShiftHistoryScreen *page = openList(QStringLiteral("ani"));
        ScreenProbe::tap(page, QStringLiteral("clearFilterButton"));
        QList<QFrame *> rows = shiftRowFrames(page);
        QTest::mouseClick(rows[2], Qt::LeftButton, {}, rows[2]->rect().center());
        auto *dialog = m_window->findChild<ShiftDetailDialog *>();
        QVERIFY(dialog);
        // Lets pending layout and style events run, so that the buttons are grabbed in their final
        // state.
        QCoreApplication::processEvents();
        const QImage tutup = ScreenProbe::find<QPushButton>(dialog, QStringLiteral("closeButton"))->grab().toImage();
        // Lightness runs from 0 to 255, and white text at 255 would not count. More than 20 pixels
        // below 120 are taken as the letters of the label.
        QVERIFY2(shiftDetailPixels(tutup, [](QColor c) { return c.lightness() < 120; }) > 20, "Tutup shows no text");
        const QImage cross = ScreenProbe::find<QPushButton>(dialog, QStringLiteral("closeIcon"))->grab().toImage();
        const QColor violet = QivTheme::primary();
        // The three channel distances are added up, and a sum below 40 counts as violet. A colour
        // that is off by 10 in each channel gives 30 and counts; one off by 20 in each gives 60
        // and does not.
        QCOMPARE(shiftDetailPixels(cross,
                     [&](QColor c) {
                         return std::abs(c.red() - violet.red()) + std::abs(c.green() - violet.green())
                             + std::abs(c.blue() - violet.blue())
                             < 40;
                     }),
            0);
        ScreenshotFolder(*this).save(*m_window, QStringLiteral("shift_detail_app_look.png"));
    }

    // An empty notice marks the case that must print; otherwise it is the start of the message
    // expected in the snack bar.
    void reprintFromTheList_data()
    {
        QTest::addColumn<bool>("withPrinter");
        QTest::addColumn<bool>("damaged");
        QTest::addColumn<QString>("notice");
        QTest::newRow("printed as a copy") << true << false << QString();
        QTest::newRow("no printer") << false << false
                                    << QStringLiteral("Tidak ada printer tersambung atau gagal mencetak");
        // A printer is connected here on purpose, so that the missing output can only come from
        // the failed read.
        QTest::newRow("sales unreadable") << true << true << QStringLiteral("Error: ");
    }
    void reprintFromTheList()
    {
        QFETCH(bool, withPrinter);
        QFETCH(bool, damaged);
        QFETCH(QString, notice);
        ShiftHistoryScreen *page = openList(QStringLiteral("budi"));
        if (withPrinter)
            QVERIFY(m_rig.addCashierPrinter());
        // The update itself has to succeed: it puts a text in the tax of sale T1, and the error is
        // expected later, when the sales are read.
        if (damaged)
            QVERIFY(m_rig.database().database()->execScript("UPDATE transactions SET tax = 'x' WHERE id = 'T1'"));
        ScreenshotFolder(*this).save(*m_window, QStringLiteral("shift_list_1280.png"));

        // Budi's list for today has a single row, so the name leads to one print button.
        ScreenProbe::tap(page, QStringLiteral("printButton"));
        auto *dialog = m_window->findChild<ShiftDetailDialog *>();
        QVERIFY(dialog);
        ScreenProbe::tap(dialog, QStringLiteral("reprintButton"));
        if (notice.isEmpty()) {
            // The bytes may arrive after the tap returns, so the test waits for this text and then
            // checks one copy of the output.
            QTRY_VERIFY(printed().contains("Dicetak"));
            const QByteArray bytes = printed();
            QVERIFY(bytes.contains("*** CETAK ULANG (COPY) ***"));
            // The shift is still open, so its report must carry no line for counted closing cash.
            QVERIFY(!bytes.contains("Kas Akhir (Fisik)"));
            QVERIFY(bytes.contains("- Beli es"));
        } else {
            // Both the bar and its current notice must exist before the message is read, as either
            // pointer may still be null while waiting.
            QTRY_VERIFY(QivSnackBar::forWindow(page) && QivSnackBar::forWindow(page)->current());
            QVERIFY2(QivSnackBar::forWindow(page)->current()->message.startsWith(notice),
                qPrintable(QivSnackBar::forWindow(page)->current()->message));
            QVERIFY(printed().isEmpty());
        }
        // The progress never outlives the figures' read.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A progress dialog may remain as a hidden child of the window; only a visible one is an
        // error.
        for (QivLoadingDialog *progress : m_window->findChildren<QivLoadingDialog *>())
            QVERIFY(!progress->isVisible());
    }
};

// Because the Q_OBJECT class is defined in a source file, its moc output has to be included after
// it.
QIV_TEST_CLASS(TestShiftHistoryScreen)
#include "tst_shift_history_screen.moc"
