// The daily report of a year (20,000 completed sales of four lines each, as
// many as the engine reads of a range, so every one of the 365 days gets a
// row) loaded through the report list
// screen, offscreen at 1280 x 800: the range picked by hand, the worker
// computing, the table and the bar chart built and faded in. What matters is
// the UI thread: a 0 ms timer runs at every turn of the event loop, and the
// longest gap between two turns, from the pick until the shown result has
// faded in, is the longest stall the operator could feel.
#include "features/reports/report_list_screen.h"
#include "services/reports/local_report_service.h"
#include "services/reports/report_configs.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "store/sql/transaction.h"
#include "support/bench_main.h"
#include "support/bench_scratch_database.h"
#include "support/bench_ui_stall.h"
#include "utils/iso_time.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QTableView>

#include <algorithm>
#include <memory>

namespace {

constexpr int kListSales = 20000;
constexpr int kListDays = 365;
const QDateTime kListNow(QDate(2026, 12, 14), QTime(18, 0));
// Past the screens' fade-ins (250 and 300 ms), so their paints are measured too.
constexpr qint64 kListSettleNanos = 400'000'000;

struct ListFixture : BenchScratchDatabase
{
    std::unique_ptr<LocalReportService> reports;
    std::unique_ptr<ReportConfigs> configs;

    ListFixture() : BenchScratchDatabase(QStringLiteral("*.debug=false"), kListNow)
    {
        sql::Database &db = *local->database();
        sql::Transaction batch(db);
        sql::Statement insert = db.prepare(
            "INSERT INTO transactions (id, orderId, orderNumber, orderType, cashierName, items, payments, subtotal, "
            "grandTotal, discount, status, createdAt, paidAt, sync_status) VALUES (?1, ?1, ?1, ?2, 'Sari', ?3, ?4, "
            "100000, 100000, 0, 'completed', ?5, ?5, 'synced')");
        const QString items = QStringLiteral(
            R"([{"productId":"p1","productName":"Nasi Goreng","quantity":2,"price":25000,"total":50000},)"
            R"({"productId":"p2","productName":"Ayam Bakar","quantity":1,"price":30000,"total":30000},)"
            R"({"productId":"p3","productName":"Es Teh","quantity":2,"price":5000,"total":10000},)"
            R"({"productId":"p%1","productName":"Menu %1","quantity":1,"price":10000,"total":10000}])");
        const qint64 spacing = qint64(kListDays) * 86400 / kListSales;
        for (int i = 0; i < kListSales; ++i) {
            insert.bindAll(QStringLiteral("tx_%1").arg(i),
                i % 2 ? QStringLiteral("takeaway") : QStringLiteral("dine_in"), items.arg(i % 40),
                i % 3 ? QStringLiteral(R"([{"method":"cash","amount":100000,"methodLabel":"Tunai"}])")
                      : QStringLiteral(R"([{"method":"qris_7","amount":100000,"methodLabel":"QRIS"}])"),
                IsoTime::toLocalIso(kListNow.addSecs(-qint64(i) * spacing)));
            (void)insert.exec();
            insert.reset();
        }
        (void)batch.commit();
        reports = std::make_unique<LocalReportService>(local->filePath());
        configs = std::make_unique<ReportConfigs>(*reports);
    }
};

ListFixture &listFixture()
{
    static ListFixture f;
    return f;
}

bool listSpinnerGone(QWidget *screen)
{
    auto *spinner = screen->findChild<QWidget *>(QStringLiteral("reportSpinner"));
    return spinner && !spinner->isVisible();
}

int listShownRows(QWidget *screen)
{
    auto *table = screen->findChild<QTableView *>(QStringLiteral("reportTable"));
    return table && table->isVisible() && table->model() ? table->model()->rowCount() : 0;
}

// All the rows of the result, from the pager's "1–10 dari N".
int listResultRows(QWidget *screen)
{
    auto *page = screen->findChild<QLabel *>(QStringLiteral("reportTablePage"));
    return page ? page->text().section(QLatin1Char(' '), -1).toInt() : 0;
}

void BM_ReportListYearDailyStall(benchmark::State &state)
{
    ListFixture &f = listFixture();
    const QDate to = kListNow.date();
    const QDate from = to.addDays(-(kListDays - 1));
    qint64 worstStall = 0;
    double loadNanos = 0;
    int loads = 0;
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ReportListScreen::Collaborators with;
        with.pickDateRange = [from, to](QWidget *, QDate, QDate, ReportLoadState::DateRange) {
            return std::optional<ReportLoadState::DateRange>({ from, to });
        };
        auto screen = std::make_unique<ReportListScreen>(f.configs->daily(), std::move(with));
        screen->resize(1280, 800);
        screen->show();
        QElapsedTimer opening;
        opening.start();
        // Today's load first (no sale today), as the screen opens.
        if (longestGapUntil(
                opening, [&] { return listSpinnerGone(screen.get()); }, kListSettleNanos)
            < 0) {
            state.SkipWithError("the opening load never ended");
            return;
        }
        QAction *custom = screen->findChild<QAction *>(QStringLiteral("reportPreset_custom"));
        if (!custom) {
            state.SkipWithError("no custom range entry");
            return;
        }
        state.ResumeTiming();

        QElapsedTimer clock;
        clock.start();
        custom->trigger();
        qint64 shownAt = -1;
        const qint64 stall = longestGapUntil(
            clock,
            [&] {
                if (!listSpinnerGone(screen.get()) || listShownRows(screen.get()) == 0)
                    return false;
                shownAt = clock.nsecsElapsed();
                return true;
            },
            kListSettleNanos);
        if (stall < 0 || listShownRows(screen.get()) == 0) {
            state.SkipWithError("the year's daily rows never showed");
            return;
        }
        rows = listResultRows(screen.get());
        worstStall = std::max(worstStall, stall);
        loadNanos += double(shownAt);
        ++loads;

        state.PauseTiming();
        screen.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["stall_ms"] = double(worstStall) / 1e6;
    state.counters["rows"] = rows;
    state.counters["shown_ms"] = loads ? loadNanos / loads / 1e6 : 0;
}

} // namespace

BENCHMARK(BM_ReportListYearDailyStall)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

int main(int argc, char **argv)
{
    paintOffscreen();
    return runBenchmarks<QApplication>(argc, argv);
}
