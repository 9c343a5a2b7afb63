/*
 * Runs the data-sync page against a scripted sync, with no server behind it. Each test starts from
 * a new host window and a new SyncDataState whose collaborators are coroutines that read the
 * fixture's flags: the gate, the device id failure and the set of refused downloads. Pages come
 * and go over that one state, which is how the tests show that a run and its results belong to the
 * state. Flags must be set before the click or page build that reads them, and a page must exist
 * before button() or detail() is called.
 */
#include "config/app_build.h"
#include "features/settings/sync_data_page.h"
#include "features/settings/sync_data_state.h"
#include "support/screenshot_folder.h"
#include "support/test_registry.h"
#include "ui/widgets/qiv_snack_bar.h"
#include "ui/widgets/widget_fixture.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVariantAnimation>

#include <stdexcept>

// Holds a step of the run until the test lets it go.
class SyncPageGate : public QObject
{
    Q_OBJECT

public:
    // Read once, when the token step starts. Raising it after that does not hold a run already
    // past the step.
    bool waiting = false;
    void open() { emit opened(); }

Q_SIGNALS:
    void opened();
};

namespace {

using namespace Qt::StringLiterals;

QString syncPageText(QWidget *page, const QString &name)
{
    auto *label = page->findChild<QLabel *>(name);
    return label ? label->text() : u"<none>"_s;
}

} // namespace

class TestSyncDataPage : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<SyncDataState> m_state;
    QPointer<SyncDataPage> m_page;
    SyncPageGate m_gate;
    int m_deviceIdCalls = 0;
    bool m_deviceIdFails = false;
    QSet<int> m_refusedDownloads;

    // The scripted run: the token check answers 200 after an optional wait at the gate, download i
    // succeeds unless its index is in m_refusedDownloads, and both uploads return 0.
    ManualSync::Steps steps()
    {
        ManualSync::Steps steps;
        steps.verifyToken = [this]() -> QCoro::Task<int> {
            if (m_gate.waiting)
                co_await qCoro(&m_gate, &SyncPageGate::opened);
            co_return 200;
        };
        steps.diagnoseOutlet = []() -> QCoro::Task<OrderedJson> { co_return OrderedJson { { "status", 200 } }; };
        for (int i = 0; i < ManualSync::kDownloadCount; ++i) {
            steps.downloads[i] = [this, i]() -> QCoro::Task<bool> { co_return !m_refusedDownloads.contains(i); };
        }
        steps.uploadSales = []() -> QCoro::Task<int> { co_return 0; };
        steps.uploadAttendance = []() -> QCoro::Task<int> { co_return 0; };
        return steps;
    }

    void makeState()
    {
        SyncDataState::Collaborators with;
        with.steps = [this] { return steps(); };
        // The call is counted before the throw, so failed loads count too.
        with.deviceId = [this]() -> QCoro::Task<QString> {
            ++m_deviceIdCalls;
            if (m_deviceIdFails)
                throw std::runtime_error("no id");
            co_return u"win_TILL_8192mb"_s;
        };
        with.appVersion = [] { return u"1.4.2"_s; };
        m_state = std::make_unique<SyncDataState>(with);
    }

    // Deletes the previous page first, so one page at a time exists over the state. Deleting a
    // null QPointer does nothing, which covers the first call and a page the test has already
    // deleted.
    SyncDataPage *makePage()
    {
        delete m_page;
        m_page = new SyncDataPage(*m_state, {}, m_window.get());
        m_page->resize(640, 1100);
        m_page->show();
        return m_page;
    }

    QPushButton *button() { return m_page->findChild<QPushButton *>(u"syncNowButton"_s); }
    QWidget *detail() { return m_page->findChild<QWidget *>(u"syncDetail"_s); }

private Q_SLOTS:
    void init()
    {
        m_window = showHostWindow();
        QVERIFY(m_window);
        m_deviceIdCalls = 0;
        m_deviceIdFails = false;
        m_refusedDownloads.clear();
        m_gate.waiting = false;
        makeState();
    }

    void cleanup()
    {
        // The page goes before the state it was built on. It is also a child of the window, but
        // leaving it to the window would destroy it after the state.
        delete m_page;
        m_state.reset();
        m_window.reset();
    }

    void deviceInformationLoadsOncePerState_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("loaded") << false;
        QTest::newRow("failed") << true;
    }

    void deviceInformationLoadsOncePerState()
    {
        QFETCH(bool, fails);
        m_deviceIdFails = fails;
        for (int visit = 0; visit < 3; ++visit)
            makePage();
        // Three pages were built over one state, yet the id was asked for once. In the failed row
        // this also shows that a later visit does not retry.
        QCOMPARE(m_deviceIdCalls, 1);
        QCOMPARE(syncPageText(m_page, u"deviceIdValue"_s), fails ? u"-"_s : u"win_TILL_8192mb"_s);
        QCOMPARE(syncPageText(m_page, u"appVersionValue"_s), fails ? u"-"_s : u"1.4.2+"_s + AppBuild::number());
    }

    void runGoesOnWithoutThePageAndKeepsItsResults()
    {
        makePage();
        QCOMPARE(syncPageText(m_page, u"syncStatusLine"_s), u"Terakhir sinkronisasi: Belum pernah"_s);
        QVERIFY(!detail()->isVisible());
        ScreenshotFolder(*this).save(*m_page, u"sync_data_idle.png"_s);

        // Must precede the click: the token step then suspends, and the running look can be
        // checked at leisure.
        m_gate.waiting = true;
        QTest::mouseClick(button(), Qt::LeftButton);
        QVERIFY(!button()->isEnabled());
        QCOMPARE(button()->text(), u"Sinkronisasi Berjalan..."_s);
        // Its icon turns while the run goes.
        QVERIFY(button()->findChild<QVariantAnimation *>());
        QCOMPARE(button()->findChild<QVariantAnimation *>()->state(), QAbstractAnimation::Running);
        QCOMPARE(syncPageText(m_page, u"syncStatusLine"_s), u"Harap tunggu, sedang menyinkronkan data..."_s);
        QCOMPARE(syncPageText(m_page, u"syncStepLabel"_s), u"Memeriksa koneksi & token..."_s);
        ScreenshotFolder(*this).save(*m_page, u"sync_data_running.png"_s);

        // The operator looks elsewhere while the run goes on.
        delete m_page;
        // Resumes the suspended token step with no page alive. The signal reaches only a step
        // already waiting, so the click has to come first.
        m_gate.open();
        QTRY_VERIFY(!m_state->progress().isSyncing);

        makePage();
        QVERIFY(button()->isEnabled());
        QVERIFY(!button()->findChild<QVariantAnimation *>());
        QCOMPARE(syncPageText(m_page, u"syncStatusLine"_s), u"Terakhir sinkronisasi: Baru saja"_s);
        QCOMPARE(syncPageText(m_page, u"syncStepLabel"_s), u"Sinkronisasi selesai!"_s);
        QVERIFY(detail()->isVisible());
        for (int i = 0; i < ManualSync::kModuleCount; ++i)
            QCOMPARE(syncPageText(m_page, u"moduleChip_%1"_s.arg(i)), u"Berhasil"_s);
    }

    void failedModulesShowTheirTextAndTheNotice()
    {
        // Downloads 3 and 5 return false while the others succeed, hence the "2 modul" in the step
        // label and the two names in the notice. Module 4, between them, shows that error texts
        // stay hidden for modules that succeeded.
        m_refusedDownloads = { 3, 5 };
        makePage();
        QTest::mouseClick(button(), Qt::LeftButton);
        QTRY_VERIFY(!m_state->progress().isSyncing);

        QCOMPARE(syncPageText(m_page, u"moduleChip_3"_s), u"Gagal"_s);
        QCOMPARE(syncPageText(m_page, u"moduleError_5"_s), u"Server menolak request (periksa log)"_s);
        QVERIFY(m_page->findChild<QLabel *>(u"moduleError_5"_s)->isVisible());
        QVERIFY(!m_page->findChild<QLabel *>(u"moduleError_4"_s)->isVisible());
        QCOMPARE(syncPageText(m_page, u"syncStepLabel"_s), u"Selesai dengan 2 modul gagal"_s);
        QivSnackBar *bar = QivSnackBar::forWindow(m_page);
        QVERIFY(bar && bar->current());
        QCOMPARE(bar->current()->message, u"Gagal: Promo, Absensi"_s);
        QCOMPARE(bar->current()->type, QivDialogType::error);
        ScreenshotFolder(*this).save(*m_page, u"sync_data_failed.png"_s);
    }
};

QIV_TEST_CLASS(TestSyncDataPage)
#include "tst_sync_data_page.moc"
