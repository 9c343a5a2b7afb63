/*
 * Collects one day's figures as text in a single hash, keyed by figure name, so that a test can
 * compare each surface with a hand-worked value. read() builds a DayReader and runs its four
 * readers in turn: reports, dashboard, shift pages and history. They share the rig, the day and
 * the way money is written, and none uses what another has put into the hash. Asynchronous loads
 * are waited for on the spot, so a figure is complete before it is stored.
 */
#include "support/day_figures.h"

#include "printing/print_formatter.h"
#include "providers/auth_provider.h"
#include "services/reports/local_report_service.h"
#include "services/reports/report_configs.h"
#include "services/shifts/cash_drawer.h"
#include "services/shifts/dashboard_loader.h"
#include "services/shifts/shift_closing.h"
#include "services/shifts/shift_history.h"
#include "services/transactions/history_list.h"
#include "services/transactions/history_loads.h"
#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "support/shift_closing_rig.h"
#include "support/shift_fixture.h"
#include "utils/iso_time.h"

#include <QCoroTask>
#include <QTest>

#include <QMap>

#include <algorithm>

namespace {

// "name qty" lines sorted by name, so equal quantities compare alike.
QString dayByName(QStringList lines)
{
    // The sort is by character code, so capitals come before small letters whatever the locale.
    std::sort(lines.begin(), lines.end());
    return lines.join(QStringLiteral(" | "));
}

// Holds what the four readers share. The rig is kept by reference and must outlive the reader,
// while the day is copied. A failed QVERIFY2 leaves only the reader it stands in: that reader's
// later figures are absent from the hash, and the next reader still runs.
class DayReader
{
public:
    DayReader(ShiftClosingRig &rig, const DayFigures::Day &day, DayFigures::Money money)
        : m_rig(rig), m_day(day), m_money(money)
    { }

    // The names used as keys are what a test looks up. Changing one makes the lookup give an empty
    // string, not an error.
    QHash<QString, QString> figures;

    QString money(double value) const { return DayFigures::money(value, m_money); }
    // A key absent from a report gives an invalid QVariant, which converts to 0, so a missing
    // amount reads "0" and not an empty text.
    QString money(const QVariant &value) const { return money(value.toDouble()); }
    QString rows(const QVariantMap &result, const QString &listKey, const QStringList &keys) const
    {
        return DayFigures::rows(result, listKey, keys, m_money);
    }

    // Sorted by label: Transfer 20000 and Cash 50000 become "Cash 50000 | Transfer 20000", in
    // whatever order the amounts arrive.
    QString labelled(const QList<std::pair<QString, double>> &amounts) const
    {
        QStringList lines;
        for (const auto &[label, amount] : amounts)
            lines << label + QLatin1Char(' ') + money(amount);
        return dayByName(lines);
    }

    // Asks each report for a range that starts and ends on the same day. A report that fails
    // yields an empty map, so its figures turn into "0" or empty text and the remaining reports
    // are still read.
    void readReports()
    {
        LocalReportService reports(m_rig.database().filePath());
        const QDate day = m_day.day;
        const QVariantMap summary = DayFigures::report(reports.summary(day, day));
        const QVariantMap kpi = summary.value("kpi").toMap();
        // Counts pass through money() as well: 3 becomes 3.0 and is written "3" in both manners.
        for (const char *key :
            { "revenue", "transactions", "avg_per_tx", "total_cash", "total_non_cash", "void_count", "refund_count" })
            figures.insert(QStringLiteral("summary ") + key, money(kpi.value(key)));
        figures.insert("summary payments", rows(summary, "payments", { "method_name", "total" }));
        // rows() keeps the order the report gives, so the ranking of the products is part of what
        // is compared.
        figures.insert("summary top products", rows(summary, "top_products", { "product_name", "qty", "revenue" }));
        figures.insert(
            "daily", rows(DayFigures::report(reports.daily(day, day)), "items", { "date", "orders", "revenue" }));
        figures.insert("per cashier",
            rows(DayFigures::report(reports.perCashier(day, day)), "items",
                { "cashier_name", "tx_count", "total_revenue", "avg_tx" }));
        figures.insert("order type",
            rows(DayFigures::report(reports.orderType(day, day)), "items", { "order_type", "count", "total" }));
        const QVariantMap payments = DayFigures::report(reports.payments(day, day));
        figures.insert("payments", rows(payments, "payments", { "method_name", "count", "total" }));
        figures.insert("payments total", money(payments.value("total")));
        figures.insert("products",
            rows(DayFigures::report(reports.products(day, day)), "products",
                { "product_name", "total_qty", "total_revenue" }));
        const QVariantMap voids = DayFigures::report(reports.voidRefund(day, day));
        figures.insert("void refund rows", rows(voids, "items", { "order_number", "status", "grand_total" }));
        // Four values in a fixed order: void count, void total, refund count, refund total. One
        // void of 25000 and two refunds worth 40000 read "1 25000 2 40000".
        figures.insert("void refund totals",
            QStringList { voids.value("void_count").toString(), money(voids.value("void_total")),
                voids.value("refund_count").toString(), money(voids.value("refund_total")) }
                .join(QLatin1Char(' ')));

        // The "Kas Kasir" rows by what their type column reads, beside the header's sums.
        const ReportConfigs configs(reports);
        const QVariantMap cash = DayFigures::report(reports.cashRegister(day, day));
        QMap<QString, double> byType;
        for (const QVariant &entry : cash.value("entries").toList()) {
            const QVariantMap row = entry.toMap();
            // The third column of the page's own configuration supplies the type text, so moving
            // the columns there changes the grouping here. A type met for the first time starts at
            // 0: entries of 10000 and 5000 with the same text end as 15000.
            byType[configs.cashRegister().columns[2].value(row)] += row.value("amount").toDouble();
        }
        QStringList typed;
        // QMap iterates in key order, so the lines come out sorted by type without dayByName.
        for (auto it = byType.cbegin(); it != byType.cend(); ++it)
            typed << it.key() + QLatin1Char(' ') + money(it.value());
        figures.insert("cash register rows", typed.join(QStringLiteral(" | ")));
        figures.insert(
            "cash register header", money(cash.value("total_in")) + QLatin1Char(' ') + money(cash.value("total_out")));

        // This report is asked about a single till, so the device, the shift's start and the
        // opening cash are handed in along with the day.
        DeviceSalesReport::Till till;
        till.deviceId = ShiftFixture::kDevice;
        till.shiftStart = m_day.shiftStart;
        till.openingCash = ShiftFixture::kOpeningCash;
        const Result<DeviceSalesReport::Daily> device = DayFigures::await(reports.deviceDaily(day, till));
        QVERIFY2(device, qPrintable(device.errorMessage()));
        figures.insert("device revenue", money(device->totalRevenue));
        figures.insert("device cash sales", money(device->cashSales));
        figures.insert("device expected cash", money(device->expectedCash()));
        figures.insert("device transactions", QString::number(device->totalTx));
        QStringList top;
        for (const DeviceSalesReport::ProductRow &row : device->topProducts)
            top << QStringLiteral("%1 %2 %3").arg(row.name, money(row.qty), money(row.revenue));
        figures.insert("device top products", top.join(QStringLiteral(" | ")));
    }

    // Reads over a read-only connection of its own, in a plain call with nothing to wait for. The
    // dashboard's bounds come from readAt while the weekday below comes from day, so both must
    // name the same date for the figures to agree.
    void readDashboard()
    {
        sql::Database connection;
        QVERIFY(connection.openReadOnly(m_rig.database().filePath()));
        const Result<DashboardFigures> dash
            = DashboardLoader::read(connection, DashboardFiguresRules::bounds(m_day.readAt));
        QVERIFY2(dash, qPrintable(dash.errorMessage()));
        figures.insert("dashboard total", money(dash->todayTotal));
        figures.insert("dashboard count", QString::number(dash->todayCount));
        figures.insert("dashboard cash", money(dash->cashTotal));
        figures.insert("dashboard non-cash", money(dash->nonCashTotal));
        // dayOfWeek() runs from 1 for Monday to 7 for Sunday, so Wednesday, 3, reads element 2.
        // The day must be a valid date, because an invalid one gives 0.
        figures.insert("dashboard weekday", money(dash->weeklySales[size_t(m_day.day.dayOfWeek() - 1)]));
        QStringList labels;
        // Left in the loader's order, unlike the closing's labels, so a change of order shows up
        // as a difference.
        for (const auto &[label, amount] : dash->paymentBreakdown)
            labels << label + QLatin1Char(' ') + money(amount);
        figures.insert("dashboard payments", labels.join(QStringLiteral(" | ")));
        QStringList top;
        for (const DashboardTopProduct &p : dash->topProducts)
            top << QStringLiteral("%1 %2 %3").arg(p.name).arg(p.qty).arg(money(p.revenue));
        figures.insert("dashboard top products", top.join(QStringLiteral(" | ")));
    }

    // Reads the same shift through the closing, its print, the drawer page and the history's
    // reprint and detail. All of them start from the fixture's opening cash, which makes their
    // cash figures comparable.
    void readShift()
    {
        const Result<ClosingFigures> closing = DayFigures::await(m_rig.closing().loadFigures());
        QVERIFY2(closing, qPrintable(closing.errorMessage()));
        // Kept in a variable because the drawer's estimate is held against it further down.
        const double expected = closing->expectedCash(ShiftFixture::kOpeningCash);
        figures.insert("closing cash sales", money(closing->sales.cash));
        figures.insert("closing non-cash sales", money(closing->sales.nonCash()));
        figures.insert("closing labels", labelled(closing->sales.byLabel));
        figures.insert("closing refunds", money(closing->refundedTotal));
        figures.insert("closing cash in", money(closing->cashIn));
        figures.insert("closing cash out", money(closing->cashOut));
        figures.insert("closing expected cash", money(expected));
        QStringList sold;
        for (const ClosingFigures::Product &p : closing->productSales)
            sold << QStringLiteral("%1 %2").arg(p.name).arg(p.qty);
        figures.insert("closing products sold", dayByName(sold));
        QStringList given;
        for (const ClosingFigures::Product &p : closing->refundedProducts)
            given << QStringLiteral("%1 %2").arg(p.name).arg(p.qty);
        figures.insert("closing products refunded", dayByName(given));
        figures.insert("closing transactions", QString::number(closing->totalTransactions));
        figures.insert("closing completed", QString::number(closing->completedCount));
        // The print's input is made from the closing figures already loaded, without a second
        // load, so a gap between "closing cash sales" and "closing print cash" arises in
        // reportInput.
        const ClosingReportInput printed = ShiftClosing::reportInput(*closing, {}, std::nullopt,
            ShiftFixture::kOpeningCash, QStringLiteral("Budi"), m_day.shiftStart, m_day.readAt);
        figures.insert("closing print cash", money(printed.cashSales));
        figures.insert("closing print count", QString::number(printed.transactionCount));

        // The drawer gets pointers to the rig's stores, so the rig must outlive it. The struct is
        // moved into the drawer and must not be used after that.
        CashDrawer::Collaborators with;
        with.session = ShiftSession::over(m_rig.auth());
        with.sales = &m_rig.sales();
        with.cashEntries = &m_rig.cashEntries();
        // The lambda is a coroutine and captures nothing. Captures would live in the lambda object
        // and not in the coroutine's frame, so they could be gone when it resumes.
        with.deviceId = []() -> QCoro::Task<QString> { co_return ShiftFixture::kDevice; };
        CashDrawer drawer(std::move(with));
        // One period start serves both loads, so the estimate adds up sales and cash movements of
        // the same period.
        const QString from = drawer.periodStart();
        const Result<DrawerFigures> summary = DayFigures::await(drawer.loadSummary(from));
        QVERIFY2(summary, qPrintable(summary.errorMessage()));
        const Result<QList<CashEntry>> entries = DayFigures::await(drawer.loadEntries(from));
        QVERIFY2(entries, qPrintable(entries.errorMessage()));
        const double estimate
            = DrawerRules::estimate(ShiftFixture::kOpeningCash, summary->split.cash, DrawerRules::movements(*entries));
        figures.insert("drawer estimate", money(estimate));
        // Held against the closing's figure, the page's notice must agree that it is not short.
        figures.insert("drawer low cash at the closing's figure",
            DrawerRules::lowCash(estimate, expected) == DrawerRules::LowCash::None ? QStringLiteral("none")
                                                                                   : QStringLiteral("shown"));
        figures.insert("drawer sales", money(summary->sales));
        figures.insert("drawer count", QString::number(summary->count));
        figures.insert("drawer refunds", money(DrawerRules::refundedTotal(*entries)));

        ShiftHistory history(ShiftHistory::Collaborators { ShiftSession::over(m_rig.auth()), &m_rig.shifts(),
            &m_rig.sales(), &m_rig.cashEntries(), &m_rig.printers() });
        // The record is filled in by hand with the start and end that the closing's print was
        // given above, so the reprint can be compared with that print figure by figure.
        ShiftRecord shift;
        shift.id = QStringLiteral("shift-budi");
        shift.cashierName = QStringLiteral("Budi");
        shift.startTime = IsoTime::toLocalIso(m_day.shiftStart);
        shift.endTime = IsoTime::toLocalIso(m_day.readAt);
        shift.status = QStringLiteral("closed");
        shift.startingCash = ShiftFixture::kOpeningCash;
        const Result<ClosingReportInput> copy = history.reprintInput(shift, {});
        QVERIFY2(copy, qPrintable(copy.errorMessage()));
        figures.insert("reprint cash sales", money(copy->cashSales));
        figures.insert("reprint labels", labelled(copy->amountsByPaymentLabel));
        figures.insert("reprint cash out", money(copy->cashOut));
        figures.insert("reprint refunds", money(copy->refundTotal));
        // Worked out here from the parts of the copy: 500000 opening + 120000 sales + 20000 in -
        // 35000 out = 605000. The refund total is not a term of its own in this sum.
        figures.insert(
            "reprint expected cash", money(copy->openingCash + copy->cashSales + copy->cashIn - copy->cashOut));
        QStringList refunded;
        // The list is optional. When it is absent an empty one takes its place, and the figure is
        // the same empty text as for a shift without refunded products.
        for (const QVariantMap &p : copy->refundedProducts.value_or(QList<QVariantMap>()))
            refunded << QStringLiteral("%1 %2").arg(p.value("name").toString(), p.value("qty").toString());
        figures.insert("reprint products refunded", dayByName(refunded));
        figures.insert("reprint count", QString::number(copy->transactionCount));
        // The detail view gets the same record as the reprint, so both describe one shift.
        const ShiftHistoryRules::Breakdown detail = history.breakdown(shift);
        figures.insert("detail cash", money(detail.cash));
        figures.insert("detail non-cash", money(detail.nonCash()));
        figures.insert("detail completed", QString::number(detail.completed));
    }

    // The history page's strip over the day, read as the page reads it.
    void readHistory()
    {
        HistoryLoads loads(HistoryLoads::onWorker(m_rig.database().filePath()));
        // Result<void> can go through QCoro::waitFor directly; the results that carry a value need
        // DayFigures::await.
        const Result<void> loaded = QCoro::waitFor(loads.load());
        QVERIFY2(loaded, qPrintable(loaded.errorMessage()));
        HistoryFilters::Filters filters;
        const QDateTime midnight(m_day.day, QTime(0, 0), Qt::LocalTime);
        // The same local midnight at both ends makes the range name this one day.
        filters.range = { midnight, midnight };
        // The result holds positions in the loaded sales, not the sales themselves. The same
        // positions are used on the tallies below, so the two lists must stay parallel: position 3
        // has to mean the same sale in both.
        const QList<int> shown = HistoryFilters::select(loads.sales(), loads.keys(), filters, m_day.readAt);
        QStringList numbers;
        QStringList paidBy;
        for (int index : shown) {
            numbers << loads.sales().at(index).orderNumber;
            paidBy << HistoryList::paymentLabel(loads.sales().at(index));
        }
        // Sorted so that the figure tells which sales are shown and not the order the page lists
        // them in.
        std::sort(numbers.begin(), numbers.end());
        figures.insert("history rows", numbers.join(QLatin1Char(' ')));
        figures.insert("history payment labels", dayByName(paidBy));
        // The strip is summed over the shown positions only, so it must be given the filter's
        // result and not the whole list.
        const HistoryList::Summary strip = HistoryList::summarize(loads.tallies(), shown);
        figures.insert("history count", QString::number(strip.count));
        figures.insert("history cash", money(strip.cash));
        QStringList classes;
        for (const auto &[cls, amount] : strip.classes)
            classes << cls + QLatin1Char(' ') + money(amount);
        figures.insert("history classes", classes.join(QStringLiteral(" | ")));
    }

private:
    ShiftClosingRig &m_rig;
    DayFigures::Day m_day;
    DayFigures::Money m_money;
};

} // namespace

namespace DayFigures {

// Waits for the report to finish. A failure is logged and becomes an empty map, so a test sees it
// as figures that don't match, with the reason in its output.
QVariantMap report(QCoro::Task<LocalReportService::Outcome> task)
{
    LocalReportService::Outcome outcome = await(std::move(task));
    if (!outcome) {
        qWarning() << outcome.errorMessage();
        return {};
    }
    return *outcome;
}

QString money(double value, Money money)
{
    // Shown rounds to whole rupiah, Kept writes up to 15 significant digits: 33333.33 gives
    // "33333" or "33333.33". Fifteen digits also hide binary noise, so 0.1 + 0.2 is written "0.3".
    return money == Money::Shown ? QString::number(value, 'f', 0) : QString::number(value, 'g', 15);
}

// Joins cells with a space and rows with a bar: a row of "Cash", 2 and 50000.0 becomes "Cash 2
// 50000". A missing key leaves an empty cell, and a missing or empty list gives an empty text.
QString rows(const QVariantMap &result, const QString &listKey, const QStringList &keys, Money money)
{
    QStringList lines;
    for (const QVariant &item : result.value(listKey).toList()) {
        const QVariantMap row = item.toMap();
        QStringList cells;
        for (const QString &key : keys) {
            const QVariant value = row.value(key);
            // Only values stored as double are written as money; whole-number counts and text keep
            // their own form. The function is named with its namespace because the parameter
            // called money hides it here.
            cells << (value.typeId() == QMetaType::Double ? DayFigures::money(value.toDouble(), money)
                                                          : value.toString());
        }
        lines << cells.join(QLatin1Char(' '));
    }
    return lines.join(QStringLiteral(" | "));
}

// The readers run one after another and add to the same hash under different names. The caller
// gets its own copy, which stays valid after the reader is gone.
QHash<QString, QString> read(ShiftClosingRig &rig, const Day &day, Money money)
{
    DayReader reader(rig, day, money);
    reader.readReports();
    reader.readDashboard();
    reader.readShift();
    reader.readHistory();
    return reader.figures;
}

} // namespace DayFigures
