#include "cloud/api_sync_service.h"
#include "features/reports/commission_report_screen.h"
#include "support/cloud_fixture.h"
#include "support/screenshot_folder.h"
#include "support/test_registry.h"
#include "utils/clock.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

using namespace std::chrono_literals;
using Answer = StandInCloud::Answer;

namespace {

// The first employee's total is a JSON number and the second's is the string "2500"; both must
// come out as rupiah. The second detail row has no product, group or value type, which exercises
// the fallback texts. The second employee has a summary row but no detail rows at all.
const QByteArray kCommissionScreenAnswer
    = R"({"summary":[)"
      R"({"employee_id":1,"employee_name":"Ani","record_count":2,"total_commission":7500},)"
      R"({"employee_id":2,"employee_name":"Budi","record_count":1,"total_commission":"2500"}],)"
      R"("detail":[{"employee_id":1,"order_number":"A-1","transaction_date":"2026-03-15T10:00:00",)"
      R"("product_name":"Creambath","group_name":"Grup","commission_value_type":"percentage",)"
      R"("commission_value":10,"amount":5000},)"
      R"({"employee_id":1,"order_number":"A-2","transaction_date":"2026-03-15T11:30:00","commission_value":2500,)"
      R"("amount":2500}],"grand_total":10000})";

// Gathers the texts of the labels with this object name in the order findChildren returns them, so
// the expected lists depend on the order of the widgets. With no match the list is empty, and a
// missing label shows up as a failed comparison instead of a null pointer.
QStringList commissionTexts(const QWidget *root, const QString &name)
{
    QStringList texts;
    for (const QLabel *label : root->findChildren<QLabel *>(name))
        texts << label->text();
    return texts;
}

} // namespace

class TestCommissionReportScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<CloudFixture> m_fixture;

    // The fetch holds a plain pointer into the fixture's API, so a screen has to be gone before
    // cleanup() resets the fixture; the tests keep it in a local for that reason. Without onBack
    // the screen has no back button.
    std::unique_ptr<CommissionReportScreen> screen(
        std::function<void()> onBack = {}, std::chrono::milliseconds retryDelay = 40ms)
    {
        CommissionReportScreen::Collaborators with;
        CloudReportsApi *api = &m_fixture->api().reports();
        with.fetch = [api](QDate from, QDate to, QObject *abortWith) { return api->commission(from, to, abortWith); };
        with.retryDelay = retryDelay;
        with.onBack = std::move(onBack);
        auto made = std::make_unique<CommissionReportScreen>(std::move(with));
        made->resize(900, 800);
        return made;
    }
    static bool loading(CommissionReportScreen &screen) { return screen.state().loading(); }

private Q_SLOTS:
    void init()
    {
        // Fixed before a screen exists, so that today's preset resolves to 2026-03-15 in the
        // query.
        Clock::setFixed(QDateTime(QDate(2026, 3, 15), QTime(12, 0)));
        m_fixture = std::make_unique<CloudFixture>();
        m_fixture->signIn("tok-3");
    }
    void cleanup()
    {
        m_fixture.reset();
        Clock::reset();
    }

    void pageAndDetailSheet()
    {
        m_fixture->cloud().setAnswer("GET", "/reports/commission", Answer::json(200, kCommissionScreenAnswer));
        auto page = screen();
        page->show();
        QTRY_VERIFY(!loading(*page));
        // value(0) yields a default request when none was sent, so the comparison fails without
        // reading past the end of the list.
        QCOMPARE(m_fixture->cloud().requests("GET", "/reports/commission").value(0).query,
            QStringLiteral("date_from=2026-03-15&date_to=2026-03-15"));
        QCOMPARE(page->findChild<QToolButton *>("reportQuickFilter")->text(), QStringLiteral("Filter Cepat: Hari Ini"));
        QVERIFY(!page->findChild<QWidget *>("reportBack"));
        QCOMPARE(commissionTexts(page.get(), "commissionTotal"), QStringList({ "Rp 10.000" }));
        QCOMPARE(commissionTexts(page.get(), "commissionEmployeeName"), QStringList({ "Ani", "Budi" }));
        QCOMPARE(commissionTexts(page.get(), "commissionEmployeeCount"), QStringList({ "2 transaksi", "1 transaksi" }));
        QCOMPARE(commissionTexts(page.get(), "commissionEmployeeTotal"), QStringList({ "Rp 7.500", "Rp 2.500" }));
        QCOMPARE(commissionTexts(page.get(), "reportDonutLegendLabel"), QStringList({ "Ani", "Budi" }));
        QVERIFY(!page->findChild<QLabel *>("commissionEmpty"));
        ScreenshotFolder(*this).save(*page, QStringLiteral("commission-page.png"));

        page->findChildren<QPushButton *>("commissionEmployee").value(0)->click();
        // Searched from the window rather than the page, so the lookup does not depend on which of
        // the two is the sheet's parent.
        auto *sheet = page->window()->findChild<QWidget *>("commissionDetailSheet");
        QVERIFY(sheet);
        QCOMPARE(commissionTexts(sheet, "commissionDetailCount"), QStringList({ "2 transaksi komisi" }));
        QCOMPARE(commissionTexts(sheet, "commissionEntryTitle"), QStringList({ "Creambath", "Per Transaksi" }));
        // The first entry is a percentage, so its value 10 reads "10%". The second has no type and
        // its 2500 reads as rupiah; its absent group leaves no gap between the separators.
        QCOMPARE(commissionTexts(sheet, "commissionEntrySubtitle"),
            QStringList({ "A-1 · 15 Mar 2026 10:00 · Grup · 10%", "A-2 · 15 Mar 2026 11:30 · Rp 2.500" }));
        QCOMPARE(commissionTexts(sheet, "commissionEntryAmount"), QStringList({ "Rp 5.000", "Rp 2.500" }));
        QCoreApplication::processEvents();
        ScreenshotFolder(*this).save(*page, QStringLiteral("commission-detail.png"));

        // Budi has no entries.
        page->findChildren<QPushButton *>("commissionEmployee").value(1)->click();
        // The first employee's sheet may still be among the children, so the last match is taken
        // as the one just opened.
        const auto sheets = page->window()->findChildren<QWidget *>("commissionDetailSheet");
        // The sheet counts detail rows, not the summary's record_count, which is 1 for this
        // employee.
        QCOMPARE(commissionTexts(sheets.last(), "commissionDetailCount"), QStringList({ "0 transaksi komisi" }));
        QVERIFY(sheets.last()->findChild<QLabel *>("commissionDetailEmpty"));
    }

    void emptyPeriodAndPagedBack()
    {
        // Neither "detail" nor "grand_total" is in this answer; the page must still settle, with a
        // total of zero.
        m_fixture->cloud().setAnswer("GET", "/reports/commission", Answer::json(200, R"({"summary":[]})"));
        int backs = 0;
        auto page = screen([&backs] { ++backs; });
        page->show();
        QTRY_VERIFY(!loading(*page));
        QVERIFY(page->findChild<QLabel *>("commissionEmpty"));
        QVERIFY(page->findChild<QLabel *>("reportChartEmpty"));
        QCOMPARE(commissionTexts(page.get(), "commissionTotal"), QStringList({ "Rp 0" }));
        qobject_cast<QAbstractButton *>(page->findChild<QWidget *>("reportBack"))->click();
        QCOMPARE(backs, 1);
    }

    // A refusal shows its status code in the message, while 429 has its own heading and announces
    // an automatic retry.
    void errorPanels_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("message");
        QTest::newRow("refused") << 401 << "Gagal memuat laporan"
                                 << "Gagal memuat laporan (401)";
        QTest::newRow("busy") << 429 << "Server sedang sibuk (terlalu banyak permintaan)"
                              << "Coba lagi sebentar lagi — otomatis mencoba ulang...";
    }
    void errorPanels()
    {
        QFETCH(int, status);
        QFETCH(QString, heading);
        QFETCH(QString, message);
        m_fixture->cloud().setAnswer("GET", "/reports/commission", Answer::json(status, "{}"));
        // Long enough that only the button can start the second load.
        auto page = screen({}, 60s);
        page->show();
        QTRY_VERIFY(!loading(*page));
        QCOMPARE(commissionTexts(page.get(), "reportErrorHeading"), QStringList({ heading }));
        QCOMPARE(commissionTexts(page.get(), "reportErrorMessage"), QStringList({ message }));
        // "Coba Lagi" runs one load, and cancels a waiting automatic one.
        m_fixture->cloud().setAnswer("GET", "/reports/commission", Answer::json(200, kCommissionScreenAnswer));
        // The click must start the load before it returns. Otherwise the wait below would pass at
        // once on the old error, and the total would not be there yet.
        qobject_cast<QAbstractButton *>(page->findChild<QWidget *>("reportErrorRetry"))->click();
        QTRY_VERIFY(!loading(*page));
        QVERIFY(!page->state().retryPending());
        QCOMPARE(commissionTexts(page.get(), "commissionTotal"), QStringList({ "Rp 10.000" }));
        // One request from the first load and one from the button; a third would mean that the
        // automatic reload was sent too.
        QCOMPARE(m_fixture->cloud().requestCount("GET", "/reports/commission"), 2);
    }
};

QIV_TEST_CLASS(TestCommissionReportScreen)
#include "tst_commission_report_screen.moc"
