/*
 * Checks how the reports menu behaves at different widths, with stub pages and empty report
 * answers in place of real data. The helper menu() builds a shown screen whose callbacks write
 * into the test object: pages handed out go into m_pushed and back presses are counted in m_pops.
 * At 701 pixels a chosen report must appear in the pane beside the tiles; at 700 it must be pushed
 * as a page with a way back. The lookup helpers find widgets by object name and consider just the
 * visible ones, so a test has to open the collapsed group before it can reach a tile inside it.
 */
#include "features/reports/reports_menu_screen.h"
#include "services/reports/local_report_service.h"
#include "services/reports/report_configs.h"
#include "support/screenshot_folder.h"
#include "support/test_registry.h"
#include "utils/clock.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

namespace {

QCoro::Task<Result<DeviceSalesReport::Daily>> menuEmptyDay()
{
    co_return DeviceSalesReport::Daily {};
}

QCoro::Task<CloudReportsApi::CommissionAnswer> menuNoCommission()
{
    co_return CloudReportsApi::CommissionAnswer {};
}

// The "paged" property records whether the menu passed a close callback: true for a page that must
// offer a way back, false for one shown in the pane. Tests read it from the finished widget
// instead of catching the callback.
QWidget *menuStub(const QString &name, bool paged)
{
    auto *stub = new QLabel(name);
    stub->setObjectName(name);
    stub->setProperty("paged", paged);
    return stub;
}

} // namespace

class TestReportsMenuScreen : public QObject
{
    Q_OBJECT

    QList<QWidget *> m_pushed;
    int m_pops = 0;
    // The list entries need configs to build; nothing here loads through them.
    LocalReportService m_service { QStringLiteral("unused.db") };
    // Built from m_service, so it must stay declared after it; members are initialised in
    // declaration order.
    ReportConfigs m_configs { m_service };

    // The callbacks capture this test object, so the returned screen must not outlive it. Showing
    // the screen and running the event loop once lets the layout for the given width settle before
    // a test looks at visibility.
    std::unique_ptr<ReportsMenuScreen> menu(int width)
    {
        ReportsMenuScreen::Collaborators with;
        with.configs = &m_configs;
        with.buildSummary = [](std::function<void()> close) { return menuStub("stubSummary", bool(close)); };
        with.buildList
            = [](const ReportConfig &, std::function<void()> close) { return menuStub("stubList", bool(close)); };
        with.device.loadDay = [](QDate) { return menuEmptyDay(); };
        // This lambda is itself a coroutine. It captures nothing, so no captured state can dangle
        // if the task runs on after the lambda is gone.
        with.device.loadMonth = [](QDate, QDate) -> QCoro::Task<Result<DeviceSalesReport::Monthly>> {
            co_return DeviceSalesReport::Monthly {};
        };
        with.commission.fetch = [](QDate, QDate, QObject *) { return menuNoCommission(); };
        with.pushPage = [this](QWidget *page) { m_pushed << page; };
        with.popPage = [this] { ++m_pops; };
        auto screen = std::make_unique<ReportsMenuScreen>(std::move(with));
        screen->resize(width, 700);
        screen->show();
        QCoreApplication::processEvents();
        return screen;
    }
    // Hidden tiles stay findable as children, so the visibility filter is what makes the count
    // follow the group: 7 tiles while it is collapsed, 16 once its 9 reports are open.
    static QList<QPushButton *> tiles(ReportsMenuScreen &screen)
    {
        QList<QPushButton *> shown;
        for (QPushButton *tile : screen.findChildren<QPushButton *>("reportsMenuTile")) {
            if (tile->isVisible())
                shown << tile;
        }
        return shown;
    }
    // Gives null for a tile that exists but is hidden. Callers click the result unchecked, so the
    // group must be open before asking for a "lainnya" key.
    static QPushButton *tile(ReportsMenuScreen &screen, const QString &key)
    {
        for (QPushButton *candidate : tiles(screen)) {
            if (candidate->property("reportKey").toString() == key)
                return candidate;
        }
        return nullptr;
    }
    static QPushButton *group(ReportsMenuScreen &screen)
    {
        for (QPushButton *candidate : screen.findChildren<QPushButton *>("reportsMoreGroup")) {
            if (candidate->isVisible())
                return candidate;
        }
        return nullptr;
    }
    static QWidget *paneScreen(ReportsMenuScreen &screen)
    {
        return screen.findChild<QStackedWidget *>("reportsMenuPane")->currentWidget();
    }
    // Returns a list rather than the first match, so a comparison with one key also fails when two
    // tiles are marked selected at once.
    static QStringList selectedKeys(ReportsMenuScreen &screen)
    {
        QStringList keys;
        for (QPushButton *candidate : tiles(screen)) {
            if (candidate->property("selected").toBool())
                keys << candidate->property("reportKey").toString();
        }
        return keys;
    }

private Q_SLOTS:
    void init()
    {
        // A fixed clock keeps the date-dependent report screens, and the screenshots, the same on
        // whichever day the tests run.
        Clock::setFixed(QDateTime(QDate(2026, 3, 15), QTime(12, 0)));
        m_pushed.clear();
        m_pops = 0;
    }
    // Pushed pages belong to the test, because the pushPage stub just stores the pointer. They are
    // deleted here, after the test's local screen has gone.
    void cleanup()
    {
        qDeleteAll(m_pushed);
        m_pushed.clear();
        Clock::reset();
    }

    void wideIsMasterDetail()
    {
        // One pixel wider than the 700 used in narrowPushesPages, so the two tests together pin
        // the exact switching point.
        auto screen = menu(701);
        QVERIFY(screen->findChild<QWidget *>("reportsMenuWide")->isVisible());
        QCOMPARE(selectedKeys(*screen), QStringList({ "main#0" }));
        QCOMPARE(paneScreen(*screen)->objectName(), QStringLiteral("stubSummary"));
        // In the pane there is nothing to go back to, so the builder must have received an empty
        // close callback.
        QCOMPARE(paneScreen(*screen)->property("paged").toBool(), false);
        QCOMPARE(tiles(*screen).size(), 7);
        QStringList groupTexts;
        for (const QLabel *label : group(*screen)->findChildren<QLabel *>())
            groupTexts << label->text();
        QVERIFY(groupTexts.contains("Lainnya"));
        QVERIFY(groupTexts.contains("9 laporan"));
        ScreenshotFolder(*this).save(*screen, QStringLiteral("menu-wide.png"));

        // The device report sits in the collapsed group; collapsing keeps it shown.
        group(*screen)->click();
        QTRY_COMPARE(tiles(*screen).size(), 16);
        // Keys count from zero, so "lainnya#8" is the ninth and last report of the group.
        tile(*screen, "lainnya#8")->click();
        QTRY_COMPARE(selectedKeys(*screen), QStringList({ "lainnya#8" }));
        QCOMPARE(paneScreen(*screen)->objectName(), QStringLiteral("ReportScreen"));
        // The pointer is kept to compare identity: collapsing the group must leave this very
        // widget in the pane, not rebuild an equal one.
        QWidget *device = paneScreen(*screen);
        group(*screen)->click();
        QTRY_COMPARE(tiles(*screen).size(), 7);
        QCOMPARE(paneScreen(*screen), device);
        QVERIFY(m_pushed.isEmpty());

        tile(*screen, "main#1")->click();
        QTRY_COMPARE(paneScreen(*screen)->objectName(), QStringLiteral("stubList"));
    }

    void narrowPushesPages()
    {
        auto screen = menu(700);
        QVERIFY(screen->findChild<QWidget *>("reportsMenuNarrow")->isVisible());
        QVERIFY(selectedKeys(*screen).isEmpty());
        group(*screen)->click();
        QTRY_COMPARE(tiles(*screen).size(), 16);
        ScreenshotFolder(*this).save(*screen, QStringLiteral("menu-narrow.png"));

        tile(*screen, "main#2")->click();
        // Compared without polling, so the page must be pushed during the click itself.
        QCOMPARE(m_pushed.size(), 1);
        auto *commission = qobject_cast<CommissionReportScreen *>(m_pushed.last());
        QVERIFY(commission);
        // Back returns to the menu as it was: the group still open.
        QCoreApplication::processEvents();
        QCOMPARE(tiles(*screen).size(), 16);
        QVERIFY(group(*screen)->isChecked());

        tile(*screen, "lainnya#8")->click();
        QCOMPARE(m_pushed.size(), 2);
        QCOMPARE(m_pushed.last()->objectName(), QStringLiteral("reportsDevicePage"));
        // The popPage stub only counts, so the page stays in m_pushed and is still freed by
        // cleanup().
        qobject_cast<QAbstractButton *>(m_pushed.last()->findChild<QWidget *>("reportsPageBack"))->click();
        QCOMPARE(m_pops, 1);
        tile(*screen, "main#4")->click();
        QCOMPARE(m_pushed.last()->property("paged").toBool(), true);
    }

    void widthChangeSwitchesLayout()
    {
        // Goes from wide to narrow and back. Narrow has no selection at all, and returning to wide
        // must select the first report again instead of leaving the pane without a selected tile.
        auto screen = menu(1000);
        QVERIFY(screen->findChild<QWidget *>("reportsMenuWide")->isVisible());
        screen->resize(600, 700);
        QTRY_VERIFY(screen->findChild<QWidget *>("reportsMenuNarrow")->isVisible());
        QVERIFY(selectedKeys(*screen).isEmpty());
        screen->resize(900, 700);
        QTRY_VERIFY(screen->findChild<QWidget *>("reportsMenuWide")->isVisible());
        QCOMPARE(selectedKeys(*screen), QStringList({ "main#0" }));
    }
};

QIV_TEST_CLASS(TestReportsMenuScreen)
#include "tst_reports_menu_screen.moc"
