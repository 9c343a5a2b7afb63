/*
 * Drives VoidAuthDialog as a user would: pick an authoriser, enter a PIN, choose a reason, then
 * confirm a void or send an approval request. init() builds fresh staff, cloud, connectivity, log
 * and window before each test, and with() passes pointers to them to the dialog together with a
 * scripted PIN pad. Tests open the dialog through present(), or through ask() when they want its
 * answer, and hold it in a QPointer that turns null once it is deleted. Outcomes are read from the
 * notice, the void log, the cloud fixture's recorded requests and the callbacks in Params.
 */
#include "features/auth/auth_screen_fixture.h"
#include "services/connectivity_watcher.h"
#include "services/void_log_store.h"
#include "support/cloud_fixture.h"
#include "support/screenshot_folder.h"
#include "support/test_registry.h"
#include "ui/widgets/app_look_scope.h"
#include "ui/widgets/qiv_snack_bar.h"
#include "ui/widgets/screenshot_scope.h"
#include "ui/widgets/void_auth_dialog.h"
#include "ui/widgets/widget_fixture.h"

#include <QCoro/QCoroSignal>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

// Holds a void step open until the test lets it go.
class VoidStepGate : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    // The argument becomes the result of the co_await on this signal, and so what the waiting step
    // returns.
    void released(bool voided);
};

class TestVoidAuthDialog : public QObject
{
    Q_OBJECT

    AuthScreenFixture m_staff;
    // The dialog gets raw pointers to the fixtures, so they have to stay alive as long as a dialog
    // may be open in m_window.
    std::unique_ptr<CloudFixture> m_cloud;
    std::unique_ptr<ConnectivityWatcher> m_online;
    std::unique_ptr<VoidLogStore> m_log;
    std::unique_ptr<QWidget> m_window;
    // The PIN pad's answers in order (none: closed) and the error lines it was shown with.
    QList<std::optional<QString>> m_pinAnswers;
    // One "title|subtitle|error" entry for each time the pad was asked for; the last part is empty
    // on a first try.
    QStringList m_pinErrorLines;

    // Reads the fixtures' pointers at the time of the call, so a test that rebuilds one of them
    // must do so before opening the dialog.
    VoidAuthDialog::Collaborators with()
    {
        VoidAuthDialog::Collaborators with;
        with.auth = m_staff.auth.get();
        with.outlet = m_staff.outlet.get();
        with.connectivity = m_online.get();
        with.cloud = &m_cloud->api();
        with.voidLog = m_log.get();
        // Answers at once instead of opening a pad, so selectAuthEmployee() has its verdict by the
        // time it returns. Answers are used up in order: with "0000" and "1234" queued, a third
        // request would find the list empty and count as a closed pad.
        with.askPin = [this](QWidget *, const QString &title, const QString &subtitle, const QString &error) {
            m_pinErrorLines << title + QLatin1Char('|') + subtitle + QLatin1Char('|') + error;
            return m_pinAnswers.isEmpty() ? std::nullopt : m_pinAnswers.takeFirst();
        };
        return with;
    }

    // The starting point for the tests, which change single fields of their own copy. It leaves
    // reasons and mayAuthorise at their defaults, and the quantity of 2.5 is there to show that
    // fractions survive the trip to the cloud.
    static VoidAuthDialog::Params wholeOrder()
    {
        VoidAuthDialog::Params params;
        params.headerTitle = QStringLiteral("Otorisasi Hapus Semua Item");
        params.detail = QStringLiteral("2 item - Rp 33.000");
        params.requestItems = { { "teh", "Es Teh Manis", 1 }, { "kopi", "Kopi Susu", 2.5 } };
        params.orderId = QStringLiteral("o-1");
        params.approvalIsFullOrder = true;
        params.approvedNoticeTitle = QStringLiteral("Hapus Semua Item");
        return params;
    }

    QPointer<VoidAuthDialog> present(VoidAuthDialog::Params params)
    {
        QPointer<VoidAuthDialog> dialog = VoidAuthDialog::present(m_window.get(), with(), std::move(params));
        // The lambda tests the QPointer on each poll, since the dialog may be deleted during the
        // wait. A timeout is not reported here; the pointer is returned whatever the outcome.
        [[maybe_unused]] const bool shown = QTest::qWaitFor([&] { return dialog && dialog->isVisible(); });
        return dialog;
    }

    // Returns a copy, or a default-constructed User when no one has this id.
    User user(const QString &id) const
    {
        for (const User &candidate : m_staff.auth->users()) {
            if (candidate.id == id)
                return candidate;
        }
        return {};
    }

    // The notice on show. Notices queue behind one another, so a test drops
    // the ones it has read before the next action.
    QString notice() const
    {
        // No snack bar and a snack bar with nothing on show both give an empty string, which tests
        // use to assert that no notice appeared.
        QivSnackBar *area = QivSnackBar::forWindow(m_window.get());
        return area && area->current() ? area->current()->message : QString();
    }

    // Deleting the snack bar drops its queue along with the message on show; when there is none,
    // deleting null does nothing.
    void clearNotices() const { delete QivSnackBar::forWindow(m_window.get()); }

    // Keeps the order in which findChildren() meets the tiles, because the filter test compares
    // order as well as content.
    QList<QString> tileNames(VoidAuthDialog *dialog) const
    {
        QList<QString> names;
        for (QPushButton *tile : dialog->findChildren<QPushButton *>("voidEmployeeTile"))
            names << tile->text();
        return names;
    }

    // Owner O with a PIN, verified.
    void verifyOwner(VoidAuthDialog *dialog)
    {
        // Replaces whatever answers were left over. There is just one, so if it were refused the
        // next request would find the pad closed and the check below would fail.
        m_pinAnswers = { QStringLiteral("1234") };
        dialog->selectAuthEmployee(user("o"));
        QVERIFY(dialog->pinVerified());
    }

private Q_SLOTS:
    void init()
    {
        m_staff.open();
        // The stored PIN has blanks around it on purpose, while the pad answers "1234" without
        // them. M below has no PIN at all, and K's role must not appear among the authorisers.
        QVERIFY(m_staff.addUser("o", "O", "owner", " 1234 "));
        QVERIFY(m_staff.addUser("m", "M", "manager", QVariant()));
        QVERIFY(m_staff.addUser("a", "A", "admin", "5555"));
        QVERIFY(m_staff.addUser("k", "K", "cashier", "7777"));
        // Comes after the users are added, then the size is polled, as the list need not be filled
        // when makeAuth() returns.
        m_staff.makeAuth();
        QTRY_COMPARE(m_staff.auth->users().size(), 4);
        m_cloud = std::make_unique<CloudFixture>();
        QVERIFY(m_cloud->isReady());
        m_cloud->signIn(QStringLiteral("token"));
        m_online = std::make_unique<ConnectivityWatcher>(false);
        m_log = std::make_unique<VoidLogStore>();
        m_window = showHostWindow();
        QVERIFY(m_window);
        m_window->resize(900, 700);
        m_pinAnswers.clear();
        m_pinErrorLines.clear();
    }

    void cleanup()
    {
        // The window goes first: a dialog still open in it holds pointers to the log, the
        // connectivity watcher, the cloud and the staff fixture released after it.
        m_window.reset();
        m_log.reset();
        m_online.reset();
        m_cloud.reset();
        m_staff.close();
    }

    void authorisersFollowTheFilter_data()
    {
        QTest::addColumn<bool>("withAdmins");
        QTest::addColumn<QStringList>("tiles");
        // In the order of the employee list (by name).
        QTest::newRow("owners and managers") << false << QStringList { "M", "O" };
        QTest::newRow("held orders: admins too") << true << QStringList { "A", "M", "O" };
    }
    void authorisersFollowTheFilter()
    {
        QFETCH(bool, withAdmins);
        QFETCH(QStringList, tiles);
        VoidAuthDialog::Params params = wholeOrder();
        // Without a predicate the dialog's own default applies, which must give the owner and
        // manager only. K, a cashier, is expected in neither row, while M is listed despite having
        // no PIN.
        if (withAdmins)
            params.mayAuthorise = [](const User &u) { return u.isOwnerOrManager() || u.role == UserRoles::Admin; };
        QPointer<VoidAuthDialog> dialog = present(params);
        QCOMPARE(tileNames(dialog), tiles);
        QCOMPARE(dialog->findChild<QLabel *>("voidAuthTitle")->text(), QStringLiteral("Otorisasi Hapus Semua Item"));
        QCOMPARE(dialog->findChild<QLabel *>("voidAuthDetail")->text(), QStringLiteral("2 item - Rp 33.000"));
    }

    void pinChecks()
    {
        QPointer<VoidAuthDialog> dialog = present(wholeOrder());
        // No PIN of their own: refused, no pad, nothing selected.
        dialog->selectAuthEmployee(user("m"));
        QVERIFY(!dialog->selectedEmployeeId());
        QVERIFY(m_pinErrorLines.isEmpty());
        QCOMPARE(notice(), QStringLiteral("Karyawan ini belum punya PIN. Hubungi administrator."));

        // A wrong PIN asks again with the error line; the stored PIN's blanks do not count.
        m_pinAnswers = { QStringLiteral("0000"), QStringLiteral("1234") };
        dialog->selectAuthEmployee(user("o"));
        // The first entry ends in an empty error part, the second carries the error line, so the
        // pad was shown exactly twice for one tap.
        QCOMPARE(m_pinErrorLines, QStringList({ "PIN Otorisasi|O|", "PIN Otorisasi|O|PIN tidak valid, coba lagi" }));
        QCOMPARE(dialog->selectedEmployeeId().value_or(QString()), QStringLiteral("o"));
        QVERIFY(dialog->pinVerified());

        // Tapping again starts over; closing the pad clears the selection.
        m_pinAnswers = { std::nullopt };
        // The owner was verified a moment ago, so this shows that a new tap does not fall back on
        // the earlier verification when the pad is closed.
        dialog->selectAuthEmployee(user("o"));
        QVERIFY(!dialog->selectedEmployeeId());
        QVERIFY(!dialog->pinVerified());
    }

    // At 1024 x 768 in the application's look, "Konfirmasi Void" without an authoriser says what is
    // missing where the cashier sees it, and runs nothing.
    void confirmWithoutAnAuthoriserSaysWhatIsMissing()
    {
        AppLookScope look;
        m_window->resize(1024, 768);
        // A shop with many who may authorise: the line under their list lies below the fold.
        for (int i = 1; i <= 7; ++i)
            QVERIFY(m_staff.addUser(QStringLiteral("mgr%1").arg(i), QStringLiteral("Manajer %1").arg(i),
                QStringLiteral("manager"), QStringLiteral("12%1%1").arg(i)));
        // Called again so that the seven managers are loaded: 4 from init() plus 7 makes 11. It
        // has to come before present(), where with() takes the auth pointer.
        m_staff.makeAuth();
        QTRY_COMPARE(m_staff.auth->users().size(), 11);
        bool ran = false;
        VoidAuthDialog::Params params = wholeOrder();
        params.reasons = VoidReason::lineReasons();
        // Sets a flag only, so the test can tell that a refused confirm never reached the
        // completion.
        params.completion = [&ran](VoidAuthorisation) -> QCoro::Task<bool> {
            ran = true;
            co_return true;
        };
        QPointer<VoidAuthDialog> dialog = present(params);
        QVERIFY(dialog);
        // Carries out pending layout requests now, so the click and the visibility checks below
        // work on final positions.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QTest::mouseClick(dialog->findChild<QPushButton *>("voidConfirm"), Qt::LeftButton);
        // Lets events posted by the click run, such as those that bring the message into view,
        // before its position is judged.
        QCoreApplication::processEvents();
        auto *line = dialog->findChild<QLabel *>("voidAuthError");
        QVERIFY(line);
        QCOMPARE(line->text(), QStringLiteral("Pilih karyawan otorisasi"));
        QVERIFY(line->isVisible());
        // isVisible() stays true for a widget scrolled out of sight; visibleRegion() is clipped by
        // the ancestors and is empty in that case.
        QVERIFY2(!line->visibleRegion().isEmpty(), "the message lies outside the part of the dialog shown");
        QVERIFY(!ran);
        QVERIFY(dialog->isVisible());
        ScreenshotFolder(*this).save(*m_window, QStringLiteral("void-no-authoriser-1024.png"));
    }

    // The item void at 1366 x 768 in the application's look: every reason
    // chip and the note field lie inside the card, none cut at its right edge.
    void itemVoidChipsAndNoteFitTheCard()
    {
        AppLookScope look;
        m_window->resize(1366, 768);
        VoidAuthDialog::Params params = wholeOrder();
        params.headerTitle = QStringLiteral("Void Item");
        params.reasons = VoidReason::lineReasons();
        QPointer<VoidAuthDialog> dialog = present(params);
        QVERIFY(dialog);
        // The positions measured below are only meaningful once the pending layout has been
        // applied.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        auto *card = dialog->findChild<QWidget *>("voidAuthCard");
        auto *scroll = dialog->findChild<QWidget *>("voidAuthScroll");
        QVERIFY(card && scroll);
        QList<QWidget *> parts;
        for (QPushButton *chip : dialog->findChildren<QPushButton *>("voidReasonChip"))
            parts << chip;
        parts << dialog->findChild<QPlainTextEdit *>("voidNote");
        // Four reason chips and the note field. The count keeps the loop from passing on an empty
        // list if the chips' object name changes.
        QCOMPARE(parts.size(), 5);
        for (QWidget *part : std::as_const(parts)) {
            // Measured in the scroll area's coordinates. QRect::right() is left + width - 1, so a
            // part that fills a 300 wide area ends at 299 and the comparison has to be strict.
            const QRect inScroll(part->mapTo(scroll, QPoint(0, 0)), part->size());
            QVERIFY2(inScroll.left() >= 0 && inScroll.right() < scroll->width(),
                qPrintable(QStringLiteral("%1 spans %2..%3 of %4")
                               .arg(part->objectName())
                               .arg(inScroll.left())
                               .arg(inScroll.right())
                               .arg(scroll->width())));
            // Lying inside the area is not enough: a chip squeezed below its minimum hint would
            // pass the check above with its content cut.
            QVERIFY(part->width() >= part->minimumSizeHint().width());
        }
        ScreenshotFolder(*this).save(*m_window, QStringLiteral("item-void-1366.png"));
    }

    void reasonTextFollowsTheNote()
    {
        QPointer<VoidAuthDialog> dialog = present(wholeOrder());
        QCOMPARE(dialog->findChildren<QPushButton *>("voidReasonChip").size(), 4);
        QCOMPARE(
            dialog->findChildren<QPushButton *>("voidReasonChip").at(2)->text(), QStringLiteral("🍽️ Menu Habis"));
        // Choosing a reason writes its label into the note, and reasonText() reads the note first.
        dialog->chooseReason("batal_pesan");
        QCOMPARE(dialog->note(), QStringLiteral("Batal Pesan"));
        // "lainnya" leaves the note as it stands, so text already there is carried over from the
        // previous reason.
        dialog->chooseReason("lainnya");
        QCOMPARE(dialog->note(), QStringLiteral("Batal Pesan"));
        QCOMPARE(dialog->reasonText(), QStringLiteral("Batal Pesan"));
        dialog->setNote(QString());
        // With an empty note the text falls back to the id of the chosen reason, not to its label.
        QCOMPARE(dialog->reasonText(), QStringLiteral("lainnya"));
        dialog->setNote(QStringLiteral(" tamu pulang "));
        // Blanks around the note are kept; nothing is trimmed on the way out.
        QCOMPARE(dialog->reasonText(), QStringLiteral(" tamu pulang "));
    }

    // Walks the checks in their order: a missing authoriser gives a line inside the dialog, a
    // missing reason gives a notice, and only the third click gets through to the log and the
    // completion.
    void confirmChecksThenRunsTheStepAfterClosing()
    {
        QList<VoidAuthorisation> runs;
        VoidAuthDialog::Params params = wholeOrder();
        params.completion = [&runs](VoidAuthorisation authorisation) -> QCoro::Task<bool> {
            runs << authorisation;
            co_return true;
        };
        QPointer<VoidAuthDialog> dialog = present(params);
        auto *confirm = dialog->findChild<QPushButton *>("voidConfirm");
        QCOMPARE(confirm->text(), QStringLiteral("Konfirmasi Void"));
        QTest::mouseClick(confirm, Qt::LeftButton);
        QCOMPARE(dialog->authError().value_or(QString()), QStringLiteral("Pilih karyawan otorisasi"));
        // isVisibleTo() ignores whether the line is scrolled into view; it only tells that the
        // line is not hidden within the dialog.
        QVERIFY(dialog->findChild<QLabel *>("voidAuthError")->isVisibleTo(dialog));

        verifyOwner(dialog);
        QTest::mouseClick(confirm, Qt::LeftButton);
        QCOMPARE(notice(), QStringLiteral("Pilih alasan void"));
        clearNotices();
        QVERIFY(runs.isEmpty());
        QVERIFY(m_log->entries().isEmpty());

        dialog->chooseReason("batal_pesan");
        // Set up before the click, because the signal is expected by the time the click returns.
        QSignalSpy concluded(dialog.data(), &VoidAuthDialog::concluded);
        QTest::mouseClick(confirm, Qt::LeftButton);
        QCOMPARE(concluded.count(), 1);
        QCOMPARE(notice(), QStringLiteral("Hapus Semua Item disetujui oleh O"));
        // Deletion needs the event loop, so it is polled. The completion is counted only after the
        // dialog is gone.
        QTRY_VERIFY(!dialog);
        QCOMPARE(runs.size(), 1);
        QCOMPARE(runs.first().approver.name, QStringLiteral("O"));
        // The reason handed on is the note's text, here the label that chooseReason() filled in,
        // not the id "batal_pesan".
        QCOMPARE(runs.first().reason, QStringLiteral("Batal Pesan"));
        QCOMPARE(m_log->entries().size(), 1);
        QVERIFY(!m_log->entries().first().id.isEmpty());
    }

    // The item void keeps the dialog open while its steps run, with the
    // confirm button held, and answers what the steps report.
    void stepsBeforeClosingHoldTheButton_data()
    {
        QTest::addColumn<bool>("stepsSucceed");
        QTest::newRow("voided") << true;
        QTest::newRow("void failed") << false;
    }
    void stepsBeforeClosingHoldTheButton()
    {
        QFETCH(bool, stepsSucceed);
        VoidStepGate gate;
        int runs = 0;
        VoidAuthDialog::Params params = wholeOrder();
        params.headerTitle = QStringLiteral("Void Item");
        // Without a title no approval notice is shown, which the last line of this test checks.
        params.approvedNoticeTitle.reset();
        params.reasons = VoidReason::lineReasons();
        // Makes the dialog wait for the completion and pass on its result, instead of closing
        // first.
        params.completeBeforeClosing = true;
        params.completion = [&gate, &runs](VoidAuthorisation) -> QCoro::Task<bool> {
            ++runs;
            // Suspends here until the test emits released(), which leaves time to inspect the
            // dialog in the middle of the step.
            const bool voided = co_await qCoro(&gate, &VoidStepGate::released);
            co_return voided;
        };
        std::optional<bool> answer;
        // The closure is kept in a named variable because its coroutine still reaches captures
        // such as answer through it after the co_await; a temporary would be gone by then.
        auto asking
            = [&]() -> QCoro::Task<void> { answer = co_await VoidAuthDialog::ask(m_window.get(), with(), params); };
        // A QCoro task starts at once and runs on when the returned Task is dropped, so the test
        // can go on to operate the dialog while ask() waits.
        asking();
        QPointer<VoidAuthDialog> dialog;
        // The assignment is part of the polled expression: the dialog is looked up again on each
        // try until it exists and is visible.
        QTRY_VERIFY((dialog = m_window->findChild<VoidAuthDialog *>()) && dialog->isVisible());
        QCOMPARE(
            dialog->findChildren<QPushButton *>("voidReasonChip").at(2)->text(), QStringLiteral("🏃 Pelanggan Pergi"));
        verifyOwner(dialog);
        dialog->chooseReason("pelanggan_pergi");
        auto *confirm = dialog->findChild<QPushButton *>("voidConfirm");
        QTest::mouseClick(confirm, Qt::LeftButton);
        QVERIFY(dialog->completing());
        QVERIFY(!confirm->isEnabled());
        // Called directly, as a click on the disabled button would not get this far. The count of
        // 1 below shows that a second confirm is ignored while the first is running.
        dialog->confirmVoid();
        QCOMPARE(runs, 1);
        QVERIFY(dialog->isVisible());
        // Still empty: ask() must not answer before the step has reported.
        QVERIFY(!answer);

        Q_EMIT gate.released(stepsSucceed);
        QTRY_VERIFY(answer.has_value());
        QCOMPARE(*answer, stepsSucceed);
        QTRY_VERIFY(!dialog);
        // One entry in both rows: the authorisation is logged even when the void step then reports
        // failure.
        QCOMPARE(m_log->entries().size(), 1);
        QCOMPARE(notice(), QString());
    }

    void cancelRunsNothing()
    {
        int runs = 0;
        VoidAuthDialog::Params params = wholeOrder();
        params.completion = [&runs](VoidAuthorisation) -> QCoro::Task<bool> {
            ++runs;
            co_return true;
        };
        std::optional<bool> answer;
        auto asking
            = [&]() -> QCoro::Task<void> { answer = co_await VoidAuthDialog::ask(m_window.get(), with(), params); };
        asking();
        QPointer<VoidAuthDialog> dialog;
        QTRY_VERIFY((dialog = m_window->findChild<VoidAuthDialog *>()) && dialog->isVisible());
        // Authoriser and reason are both in place, so confirming would have gone through; only the
        // cancel button keeps the completion and the log untouched.
        verifyOwner(dialog);
        dialog->chooseReason("salah_input");
        QTest::mouseClick(dialog->findChild<QPushButton *>("voidCancel"), Qt::LeftButton);
        QTRY_VERIFY(answer.has_value());
        // Cancelling resolves ask() with false, the same value as a failed void step, rather than
        // leaving the caller waiting.
        QVERIFY(!*answer);
        QCOMPARE(runs, 0);
        QVERIFY(m_log->entries().isEmpty());
    }

    void modeSwitchFollowsTheSetting()
    {
        m_staff.outlet->voidApprovalEnabled = false;
        QPointer<VoidAuthDialog> once = present(wholeOrder());
        QVERIFY(!once->findChild<QWidget *>("voidModeSwitch")->isVisibleTo(once));
        // Read once at opening for the whole order...
        m_staff.outlet->voidApprovalEnabled = true;
        // Choosing a reason makes the dialog redraw, which gives it the chance to pick up the
        // changed setting. It must not do so here.
        once->chooseReason("salah_input");
        QVERIFY(!once->findChild<QWidget *>("voidModeSwitch")->isVisibleTo(once));
        // Closes the first dialog before the second one is opened on the same window.
        once->done(QDialog::Rejected);

        // ...at every redraw for a line.
        m_staff.outlet->voidApprovalEnabled = false;
        VoidAuthDialog::Params params = wholeOrder();
        params.readApprovalSettingLive = true;
        QPointer<VoidAuthDialog> live = present(params);
        QVERIFY(!live->findChild<QWidget *>("voidModeSwitch")->isVisibleTo(live));
        m_staff.outlet->voidApprovalEnabled = true;
        // The same call as for the first dialog, but with readApprovalSettingLive the redraw reads
        // the setting again and the switch appears.
        live->chooseReason("salah_input");
        QVERIFY(live->findChild<QWidget *>("voidModeSwitch")->isVisibleTo(live));

        // Switching modes keeps reason, note and employee.
        verifyOwner(live);
        QTest::mouseClick(live->findChild<QPushButton *>("voidModeApproval"), Qt::LeftButton);
        QCOMPARE(live->mode(), VoidAuthMode::Approval);
        QVERIFY(live->findChild<QWidget *>("voidApprovalInfo")->isVisibleTo(live));
        // The employee tiles are hidden in approval mode, yet the verification made before the
        // switch survives, as the last check shows.
        QVERIFY(!live->findChildren<QPushButton *>("voidEmployeeTile").first()->isVisibleTo(live));
        QCOMPARE(live->findChild<QPushButton *>("voidConfirm")->text(), QStringLiteral("Ajukan Approval Void"));
        QCOMPARE(live->findChild<QLabel *>("voidReasonCaption")->text(), QStringLiteral("Alasan Pengajuan"));
        QCOMPARE(live->selectedReason().value_or(QString()), QStringLiteral("salah_input"));
        QVERIFY(live->pinVerified());
    }

    void approvalRequest_data()
    {
        QTest::addColumn<bool>("online");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QString>("message");
        // The 201 prepared in this row is never fetched: an offline request is refused before it
        // reaches the cloud.
        QTest::newRow("offline") << false << 201 << QByteArray("{}") << false
                                 << "Perlu koneksi internet untuk mengajukan approval void. Gunakan Void Otoritas "
                                    "jika mendesak.";
        QTest::newRow("accepted") << true << 201 << QByteArray(R"({"message":"Menunggu Owner"})") << true
                                  << "Menunggu Owner";
        // 200 is accepted like 201, and a body without "message" falls back to a fixed text.
        QTest::newRow("accepted without message")
            << true << 200 << QByteArray("{}") << true << "Diajukan, menunggu persetujuan Owner.";
        QTest::newRow("refused") << true << 422 << QByteArray("{}") << false << "Gagal mengajukan approval (HTTP 422).";
    }
    void approvalRequest()
    {
        QFETCH(bool, online);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, closes);
        QFETCH(QString, message);
        m_online->setOnline(online);
        m_staff.outlet->voidApprovalEnabled = true;
        // Has to be in place before the click that sends the request.
        m_cloud->cloud().setAnswer("POST", "/void-approvals", StandInCloud::Answer::json(status, body));
        int accepted = 0;
        VoidAuthDialog::Params params = wholeOrder();
        params.onApprovalAccepted = [&accepted]() -> QCoro::Task<void> {
            ++accepted;
            co_return;
        };
        QPointer<VoidAuthDialog> dialog = present(params);
        // No authoriser is selected anywhere in this test: a request for approval needs only a
        // reason.
        dialog->setMode(VoidAuthMode::Approval);
        auto *send = dialog->findChild<QPushButton *>("voidConfirm");
        QTest::mouseClick(send, Qt::LeftButton);
        // This holds in the offline row too, so the missing reason is reported before the missing
        // connection.
        QCOMPARE(notice(), QStringLiteral("Pilih alasan pengajuan"));
        clearNotices();
        dialog->chooseReason("menu_habis");
        QTest::mouseClick(send, Qt::LeftButton);

        if (!online) {
            // Read without polling: the refusal is given inside the click, and submitting() never
            // stays set.
            QCOMPARE(notice(), message);
            QVERIFY(!dialog->submitting());
            QCOMPARE(m_cloud->cloud().requestCount("POST", "/void-approvals"), 0);
            return;
        }
        // Checked before the event loop runs again, while the request is still under way and the
        // button must block a second one.
        QVERIFY(dialog->submitting());
        QVERIFY(!send->isEnabled());
        QVERIFY(dialog->findChild<QWidget *>("voidConfirmSpinner")->isVisibleTo(dialog));
        // Tells only that the cloud has sent its answer; the dialog may handle it later, which is
        // why the notice below is polled.
        QTRY_COMPARE(m_cloud->cloud().answersSent("POST", "/void-approvals"), 1);
        const QJsonObject sent
            = QJsonDocument::fromJson(m_cloud->cloud().requests("POST", "/void-approvals").first().body).object();
        QCOMPARE(sent.value("sync_id").toString(), QStringLiteral("o-1"));
        QCOMPARE(sent.value("request_type").toString(), QStringLiteral("void"));
        QCOMPARE(sent.value("is_full_refund").toBool(), true);
        // The label from the note is sent, while selectedReason() keeps the id "menu_habis".
        QCOMPARE(sent.value("reason").toString(), QStringLiteral("Menu Habis"));
        QCOMPARE(sent.value("requested_by").toString(), QStringLiteral("Kasir"));
        QCOMPARE(sent.value("items").toArray().size(), 2);
        // The second item's 2.5 must arrive as a number and not be rounded to a whole quantity.
        QCOMPARE(sent.value("items").toArray().at(1).toObject().value("quantity").toDouble(), 2.5);
        if (closes) {
            QTRY_COMPARE(notice(), message);
            QTRY_VERIFY(!dialog);
            QCOMPARE(accepted, 1);
        } else {
            QTRY_COMPARE(notice(), message);
            QVERIFY(dialog);
            // After a refusal the dialog is ready for another try, with the reason still chosen.
            QVERIFY(!dialog->submitting());
            QVERIFY(send->isEnabled());
            QCOMPARE(dialog->selectedReason().value_or(QString()), QStringLiteral("menu_habis"));
            QCOMPARE(accepted, 0);
        }
        // Sending a request writes nothing to the void log, whether it was accepted or refused.
        QVERIFY(m_log->entries().isEmpty());
    }

    void looksRight()
    {
        ScreenshotScope shots;
        // Skips the test unless screenshots are switched on; its checks cover only opening the
        // dialog, the PIN and the saved files.
        if (!shots.enabled())
            QSKIP("QIV_UI_SCREENSHOTS not set");
        m_window->resize(ScreenshotScope::kWidth, ScreenshotScope::kHeight);
        m_staff.outlet->voidApprovalEnabled = true;
        QPointer<VoidAuthDialog> dialog = present(wholeOrder());
        verifyOwner(dialog);
        dialog->chooseReason("batal_pesan");
        // Runs the event loop for a moment so that layout and painting are done before the picture
        // is taken; the mode change below needs the same.
        QTest::qWait(50);
        QVERIFY(shots.save(m_window.get(), "void_auth_otoritas"));
        dialog->setMode(VoidAuthMode::Approval);
        QTest::qWait(50);
        QVERIFY(shots.save(m_window.get(), "void_auth_approval"));
    }
};

// VoidStepGate and the test class use Q_OBJECT inside a .cpp file, so the generated .moc has to be
// included after both definitions.
QIV_TEST_CLASS(TestVoidAuthDialog)
#include "tst_void_auth_dialog.moc"
