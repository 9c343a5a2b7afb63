/*
 * Turns generated till days into named figures and checks them by name against an independently
 * worked account. initTestCase calls runDay for each seed; runDay writes the day through
 * RandomDayTill, lets DayReader fill one map from figure name to value, and sorts the mismatches
 * by Group into a DayOutcome. The test slots read nothing themselves: they pass one Group to
 * check, which reports from the stored outcomes. Figure names are the contract between both sides,
 * so a name spelled differently here and in the account shows up as a difference. Order matters
 * too, because the closing and drawer are read while the shift is open, and the shift history and
 * reports after it has closed.
 */
#include "printing/escpos_generator.h"
#include "printing/print_formatter.h"
#include "services/reports/local_report_service.h"
#include "services/reports/report_configs.h"
#include "services/shifts/cash_drawer.h"
#include "services/shifts/closing_screen_rules.h"
#include "services/shifts/dashboard_loader.h"
#include "services/shifts/shift_closing.h"
#include "services/shifts/shift_history.h"
#include "services/transactions/history_filters.h"
#include "services/transactions/history_list.h"
#include "services/transactions/history_loads.h"
#include "store/database/local_database.h"
#include "store/sales/shift_store.h"
#include "store/sql/database.h"
#include "support/log_capture.h"
#include "support/random_day.h"
#include "support/random_day_account.h"
#include "support/random_day_till.h"
#include "support/test_registry.h"
#include "sync/sync_manager_service.h"
#include "utils/clock.h"
#include "utils/currency_formatter.h"
#include "utils/iso_time.h"
#include "utils/json_util.h"
#include "utils/rupiah_input.h"

#include <QCoroTask>
#include <QRegularExpression>
#include <QTest>

#include <cmath>

// Seeded random days of one till and a second one, each written through the
// till's own paths (RandomDayTill) and read back through every figure the
// owner and the cashier read: the closing and its print, the drawer page,
// the shift detail and its reprint, the transaction list, the dashboard,
// every local report and the uploaded shift. Each figure is held against
// RandomDayAccount's arithmetic over what the day kept. A group fails when
// any day differs; it prints the first such day's events and figures and
// how many days differ.
//
// QIV_RANDOM_DAYS sets how many days run (default 24), QIV_RANDOM_DAY_SEED
// the first seed (default 1; day i uses seed + i), QIV_RANDOM_DAY_KINDS the
// RandomDay::Kind bits of the events (default all; "0x1f" works too), and
// QIV_RANDOM_DAY_VERBOSE=1 prints every differing day, not only the first.
namespace randomdays {

using RandomDayAccount::Group;
using Figures = QHash<QString, QVariant>;

// QCoro::waitFor needs a default-constructible result; Result<T> is none.
template <typename T> T await(QCoro::Task<T> task)
{
    // The optional gives waitFor a task without a result to wait on, while the real result lands
    // in out. The lambda captures by reference, which holds because waitFor blocks until the
    // coroutine has finished, inside the same full expression.
    std::optional<T> out;
    QCoro::waitFor([&]() -> QCoro::Task<> { out.emplace(co_await std::move(task)); }());
    return std::move(*out);
}

// Unset, empty or unreadable text gives the fallback. Base 0 lets the prefix choose the base, so
// "0x1f" reads as 31, but a leading zero means octal and "010" reads as 8. A plain "0" counts as a
// value and is not replaced by the fallback.
quint32 setting(const char *name, quint32 fallback)
{
    bool ok = false;
    const quint32 value = qEnvironmentVariable(name).toUInt(&ok, 0);
    return ok ? value : fallback;
}

// Text is quoted so that an empty string stays visible in a message. Numbers lose their decimals
// when they lie within 0.005 of a whole one: 1500.004 prints as 1500, 1500.5 as 1500.50.
QString shown(const QVariant &value)
{
    if (value.typeId() == QMetaType::QString)
        return QLatin1Char('"') + value.toString() + QLatin1Char('"');
    const double number = value.toDouble();
    const bool whole = std::abs(number - std::round(number)) < 0.005;
    return QString::number(number, 'f', whole ? 0 : 2);
}

// The type of the expected value decides how both are compared. Text must match exactly; otherwise
// both sides are read as numbers, and text that is no number reads as 0.
bool same(const QVariant &expected, const QVariant &got)
{
    if (expected.typeId() == QMetaType::QString)
        return expected.toString() == got.toString();
    // To the rupiah: a share worked out another way may differ below it.
    return std::abs(expected.toDouble() - got.toDouble()) < 1.0;
}

// Figures of the drawer and of the cash the sales kept, which are whole
// rupiah (a refund's cash share included) and must agree to the last one:
// a count of the drawer is held against them.
bool wholeRupiah(const QString &name)
{
    // The pattern is anchored at both ends, and ".+" stands for the name of the day read.
    // "dashboard X cash" matches, while "dashboard X non-cash" does not, since a space must come
    // before "cash". A figure renamed in DayReader but not here drops back to the looser
    // one-rupiah comparison.
    static const QRegularExpression whole(QStringLiteral(
        "^(closing (cash out|Tunai Laci \\(Bersih\\)|expected cash|print Saldo Akhir)|drawer (Kas Keluar|estimate)"
        "|reprint (cash out|expected cash)|upload (expected_cash|actual_cash|difference)|transaction list Tunai"
        "|dashboard .+ cash|reports .+ (summary total_cash|device Total Kas Seharusnya))$"));
    return whole.match(name).hasMatch();
}

bool sameToTheRupiah(const QString &name, const QVariant &expected, const QVariant &got)
{
    if (!wholeRupiah(name))
        return same(expected, got);
    // 0.005 leaves room for floating-point noise only; half a rupiah already counts as a
    // difference.
    return std::abs(expected.toDouble() - got.toDouble()) < 0.005;
}

// A figure with its label, hour, product or payment cut off, so days can be
// counted by the kind of figure that differs.
QString family(const QString &name)
{
    // The lazy start stops at the first listed word that is followed by a space and more text, so
    // "reports X device hour 09" becomes "reports X device hour *". A name that ends in such a
    // word, such as "reports X payments total", has nothing to cut and stays whole.
    static const QRegularExpression specific(
        QStringLiteral("^(.*? (?:label|hour|product|payment|week|qty|revenue|tx|count|total)) .+$"));
    const QRegularExpressionMatch match = specific.match(name);
    return match.hasMatch() ? match.captured(1) + QStringLiteral(" *") : name;
}

QString productUnits(QMap<QString, double> units)
{
    // QMap keeps the products sorted by name, so the text does not depend on the order in which
    // rows were read. Products with zero units are left out: Kopi 2, Roti 0 and Teh 1 give "Kopi 2
    // | Teh 1".
    QStringList lines;
    for (auto it = units.cbegin(); it != units.cend(); ++it) {
        if (it.value() != 0)
            lines << QStringLiteral("%1 %2").arg(it.key()).arg(it.value());
    }
    return lines.join(QStringLiteral(" | "));
}

QList<QVariantMap> rowsOf(const QVariantMap &result, const QString &key)
{
    // A missing key gives no rows, so the empty map that reportOf returns after a failure passes
    // through the report loops without effect.
    QList<QVariantMap> rows;
    for (const QVariant &row : result.value(key).toList())
        rows << row.toMap();
    return rows;
}

// Reads every figure of one written day.
class DayReader
{
public:
    // The reader keeps references only, so the till, the day and the figure map must outlive it;
    // runDay declares all three before it. The calls build on each other: closingAndDrawer first,
    // then countAtTheClose and closeAndUpload, then shiftHistory.
    DayReader(RandomDayTill &till, const RandomDay::Day &day, Figures &into) : m_till(till), m_day(day), m_got(into) { }

    // Has to run before the shift is closed. Besides its figures it leaves two things behind for
    // later calls: m_closing, and the "drawer estimate" that shownEstimate reads.
    void closingAndDrawer()
    {
        // When the closing cannot be loaded, m_closing stays empty and the later count and close
        // return at once. The note makes the day fail, so the skipped steps are not mistaken for a
        // match.
        const Result<ClosingFigures> closing = await(m_till.closing().loadFigures());
        if (!closing)
            return note(QStringLiteral("closing figures: ") + closing.errorMessage());
        const ClosingFigures &f = *closing;
        put("closing cash sales", f.sales.cash);
        put("closing non-cash sales", f.sales.nonCash());
        put("closing total sales", f.totalSales());
        put("closing refunds", f.refundedTotal);
        put("closing cash in", f.cashIn);
        put("closing cash out", f.cashOut);
        put("closing Tunai (Bersih)", f.sales.cash);
        put("closing Tunai Laci (Bersih)", f.netDrawerCash());
        put("closing expected cash", f.expectedCash(m_day.openingCash));
        put("closing Transaksi", f.totalTransactions);
        put("closing Selesai", f.completedCount);
        put("closing Belum Bayar", f.unpaidCount);
        put("closing tax", f.totalTax);
        put("closing service", f.totalServiceCharge);
        put("closing rounding", f.totalRounding);
        put("closing discount", f.totalDiscount);
        // Quantities are added up by name, so a product spread over several rows compares as one
        // total.
        QMap<QString, double> sold;
        for (const ClosingFigures::Product &product : f.productSales)
            sold[product.name] += product.qty;
        QMap<QString, double> given;
        for (const ClosingFigures::Product &product : f.refundedProducts)
            given[product.name] += product.qty;
        put("closing products sold", productUnits(sold));
        put("closing products refunded", productUnits(given));
        // No count is passed yet, so this input carries the figures of the print without a counted
        // difference. countAtTheClose builds a second input with the count.
        const ClosingReportInput print = ShiftClosing::reportInput(
            f, {}, std::nullopt, m_day.openingCash, RandomDay::kThisCashier, m_day.shiftStart, Clock::now());
        put("closing print Tunai", print.cashSales);
        // The closing balance is put together from the fields of the print itself: 100000 opening,
        // 250000 cash sales, 20000 in and 30000 out give 340000. The refund total is compared
        // separately and is not taken off here.
        put("closing print Saldo Akhir", print.openingCash + print.cashSales + print.cashIn - print.cashOut);
        put("closing print Total Refund", print.refundTotal);
        put("closing print Transaksi Selesai", print.transactionCount);
        // Stored before the drawer is read, so a failure there still leaves the figures that the
        // count and the close need.
        m_closing = f;

        CashDrawer &drawer = m_till.drawer();
        const QString from = drawer.periodStart();
        const Result<DrawerFigures> summary = await(drawer.loadSummary(from));
        const Result<QList<CashEntry>> entries = await(drawer.loadEntries(from));
        // The message comes from the summary if that failed, and otherwise from the entries; when
        // both fail, only the summary's is noted.
        if (!summary || !entries)
            return note(
                QStringLiteral("drawer figures: ") + (summary ? entries.errorMessage() : summary.errorMessage()));
        const DrawerRules::CashMovements moves = DrawerRules::movements(*entries);
        put("drawer Transaksi", summary->count);
        put("drawer Penjualan", summary->sales);
        put("drawer Penjualan Tunai", summary->split.cash);
        put("drawer non-cash", summary->split.nonCash());
        put("drawer Kas Masuk", moves.in);
        put("drawer Kas Keluar", moves.out);
        put("drawer estimate", DrawerRules::estimate(m_day.openingCash, summary->split.cash, moves));
    }

    void transactionList()
    {
        // Takes the same path as a list filtered to "today": load the whole window up to now, let
        // select pick row positions, then summarize the tallies at those positions. The preset
        // gets the shift start as well as the time, so both shape the range.
        const QDateTime now = Clock::now();
        const Result<HistoryLoads::Window> window
            = await(HistoryLoads::onWorker(m_till.database().filePath())(now.addDays(-HistoryFilters::kWindowDays)));
        if (!window)
            return note(QStringLiteral("transaction list: ") + window.errorMessage());
        HistoryFilters::Filters filters;
        filters.range = HistoryFilters::presetRange(QStringLiteral("today"), now, m_day.shiftStart).value();
        const QList<int> shownRows = HistoryFilters::select(window->sales, window->keys, filters, now);
        const HistoryList::Summary summary = HistoryList::summarize(window->tallies, shownRows);
        // The summary holds cash on its own and the other payments as a list of classes, so
        // non-cash is the sum over that list.
        double nonCash = 0;
        for (const auto &[name, amount] : summary.classes)
            nonCash += amount;
        put("transaction list Total Tx", summary.count);
        put("transaction list Tunai", summary.cash);
        put("transaction list non-cash", nonCash);
    }

    // The drawer's estimate as the drawer page shows it, typed back as the
    // cashier counts it.
    double shownEstimate() const
    {
        // Formatting and parsing again means the count starts from the amount as displayed, not
        // from the stored double. Text that the parser cannot read gives -1. The figure must
        // already be in the map, so closingAndDrawer has to come first.
        return RupiahInput::parse(CurrencyFormatter::format(m_got.value("drawer estimate").toDouble())).value_or(-1);
    }

    // A count at the close held against the expected cash, as the closing
    // screen and its print read the difference.
    void countAtTheClose(double counted)
    {
        if (!m_closing)
            return;
        const double difference = m_closing->cashDifference(m_day.openingCash, counted);
        // Label and amount text are joined into one text figure, so a wrong word and a wrong
        // amount both show up in an exact comparison.
        put("closing count label",
            ClosingScreenRules::differenceLabel(difference) + QLatin1Char(' ')
                + ClosingScreenRules::differenceText(difference));
        // The same figures as before, now with the count, which is what gives the print a
        // difference to show.
        const ClosingReportInput input = ShiftClosing::reportInput(
            *m_closing, {}, counted, m_day.openingCash, RandomDay::kThisCashier, m_day.shiftStart, Clock::now());
        EscPosGenerator generator;
        const Result<QByteArray> printed
            = PrintFormatter(m_till.rig().parts().outlet).formatClosingReport(generator, input, false, "80mm");
        if (!printed)
            return note(QStringLiteral("closing print: ") + printed.errorMessage());
        // Searches the bytes of the finished print for the wording of the difference and reduces
        // it to one word. A print with none of the three wordings gets a text of its own, so the
        // failure message says what happened instead of showing an empty value.
        put("closing count print",
            printed->contains("Selisih: Sesuai (Rp 0)") ? QStringLiteral("Sesuai")
                : printed->contains("Selisih (Lebih)")  ? QStringLiteral("Lebih")
                : printed->contains("Selisih (Kurang)") ? QStringLiteral("Kurang")
                                                        : QStringLiteral("no difference printed"));
    }

    // Closes the shift with the count of the cashier and uploads its row.
    void closeAndUpload(double counted)
    {
        // Without loaded closing figures there is nothing to close with; closingAndDrawer has
        // already noted the reason.
        if (!m_closing)
            return;
        // The report is switched off for the close, as countAtTheClose has already formatted and
        // checked the print.
        ShiftClosing::PrintOptions print;
        print.report = false;
        const Result<void> closed = await(m_till.closing().close(*m_closing, print, counted));
        if (!closed)
            return note(QStringLiteral("close: ") + closed.errorMessage());
        // A push already running when the shift closed leaves the closed shift
        // to the next one, as the till's own timer would.
        Result<OrderedJson> body = Result<OrderedJson>::failure(QStringLiteral("no shift was uploaded"));
        // Tries up to five pushes and looks at the latest POST to /shifts after each one. An
        // earlier upload of the still open shift may be found first, so only a body whose end_time
        // is present and not null ends the loop. If no such body arrives, the last one parsed is
        // used; if nothing was posted at all, the failure text set above remains.
        for (int push = 0; push < 5; ++push) {
            QCoro::waitFor(m_till.rig().parts().sync.triggerPushNow());
            m_till.rig().settle();
            const auto sent = m_till.rig().standIn().requests("POST", QStringLiteral("/shifts"));
            if (sent.isEmpty())
                continue;
            body = JsonUtil::parse(sent.last().body);
            if (body && body->is_object() && body->contains("end_time") && !(*body)["end_time"].is_null())
                break;
        }
        if (!body)
            return note(body.errorMessage());
        if (!body->is_object())
            return note(QStringLiteral("the uploaded shift is no JSON object"));
        for (const char *key : { "starting_cash", "expected_cash", "actual_cash", "difference", "total_sales",
                 "total_cash", "total_non_cash", "total_discount", "total_transactions" }) {
            // A missing or non-numeric field becomes -1, which keeps it apart from a real 0, such
            // as the difference of an exact count.
            const auto found = body->find(key);
            put(QStringLiteral("upload ") + QLatin1String(key),
                found != body->end() && found->is_number() ? found->get<double>() : -1.0);
        }
    }

    void shiftHistory()
    {
        // Built anew on the till's stores, so the figures come from what the close saved and not
        // from m_closing. closeAndUpload must have run before.
        ShiftHistory history(ShiftHistory::Collaborators { m_till.session(), &m_till.shifts(), &m_till.sales(),
            &m_till.cashEntries(), &m_till.rig().parts().printers });
        const Result<QList<ShiftRecord>> shifts = history.load(std::nullopt);
        // A failed load and an empty list end in the same note, since either way there is no shift
        // to read.
        if (!shifts || shifts->isEmpty())
            return note(QStringLiteral("the closed shift is not listed"));
        const ShiftRecord &shift = shifts->first();
        const ShiftHistoryRules::Breakdown breakdown = history.breakdown(shift);
        put("shift detail Tunai Bersih", breakdown.cash);
        put("shift detail Non-Tunai", breakdown.nonCash());
        put("shift detail Refund", breakdown.refund);
        put("shift detail Transaksi Selesai", breakdown.completed);
        put("shift detail Belum Bayar", breakdown.unpaid);
        const Result<ClosingReportInput> copy = history.reprintInput(shift, {});
        if (!copy)
            return note(QStringLiteral("reprint: ") + copy.errorMessage());
        put("reprint cash sales", copy->cashSales);
        put("reprint cash in", copy->cashIn);
        put("reprint cash out", copy->cashOut);
        put("reprint refunds", copy->refundTotal);
        // The same sum as the closing print's Saldo Akhir, worked from the reprint's own fields,
        // so a value lost between closing and reprinting shows here.
        put("reprint expected cash", copy->openingCash + copy->cashSales + copy->cashIn - copy->cashOut);
        put("reprint Transaksi Selesai", copy->transactionCount);
        QMap<QString, double> sold;
        // A copy without a product list counts as one without products and gives an empty text.
        for (const QVariantMap &product : copy->soldProducts.value_or(QList<QVariantMap>()))
            sold[product.value("name").toString()] += product.value("qty").toDouble();
        QMap<QString, double> given;
        for (const QVariantMap &product : copy->refundedProducts.value_or(QList<QVariantMap>()))
            given[product.value("name").toString()] += product.value("qty").toDouble();
        put("reprint products sold", productUnits(sold));
        put("reprint products refunded", productUnits(given));
    }

    void dashboard(const QDate &date, const QString &name)
    {
        // Each read opens its own read-only connection to the till's database file, so the
        // dashboard sees what was stored there and cannot change it.
        sql::Database connection;
        if (!connection.openReadOnly(m_till.database().filePath()))
            return note(QStringLiteral("dashboard: the database does not open"));
        // Noon stands for the day to be read, well clear of midnight on either side.
        const Result<DashboardFigures> dash = DashboardLoader::read(
            connection, DashboardFiguresRules::bounds(QDateTime(date, QTime(12, 0), Qt::LocalTime)));
        if (!dash)
            return note(QStringLiteral("dashboard: ") + dash.errorMessage());
        const QString d = QStringLiteral("dashboard %1 ").arg(name);
        put(d + "total", dash->todayTotal);
        put(d + "count", dash->todayCount);
        put(d + "cash", dash->cashTotal);
        put(d + "non-cash", dash->nonCashTotal);
        put(d + "voids", dash->voidCount);
        // Lists go through add, so two rows with the same label are summed instead of the second
        // replacing the first.
        for (const auto &[label, amount] : dash->paymentBreakdown)
            add(d + "label " + label, amount);
        for (auto it = dash->hourlySales.cbegin(); it != dash->hourlySales.cend(); ++it)
            add(d + "hour " + it.key(), it.value());
        // dayOfWeek runs from 1 for Monday to 7 for Sunday, so a Wednesday goes back two days and
        // a Sunday six. Index 0 of weeklySales is therefore read as Monday, and the list must hold
        // seven values.
        const QDate monday = date.addDays(1 - date.dayOfWeek());
        for (int weekday = 0; weekday < 7; ++weekday)
            put(d + "week " + monday.addDays(weekday).toString(QStringLiteral("ddd")), dash->weeklySales.at(weekday));
        for (const DashboardTopProduct &product : dash->topProducts)
            add(d + "product " + product.name, product.qty);
        // runDay passes over expected products that the dashboard does not list, so the length of
        // the list is checked as a figure of its own.
        put(d + "top products listed", double(dash->topProducts.size()));
    }

    void reports(const QDate &date, const QString &name)
    {
        // Every report here is asked for a single day by passing the date as both ends of its
        // range. A report that fails leaves a note, and its figures read as 0 or stay absent.
        LocalReportService service(m_till.database().filePath());
        const QString r = QStringLiteral("reports %1 ").arg(name);
        const QVariantMap summary = reportOf(service.summary(date, date));
        const QVariantMap kpi = summary.value("kpi").toMap();
        for (const char *key :
            { "revenue", "transactions", "avg_per_tx", "total_cash", "total_non_cash", "void_count", "refund_count" })
            put(r + "summary " + key, kpi.value(key).toDouble());
        for (const QVariantMap &row : rowsOf(summary, "payments"))
            add(r + "summary payment " + row.value("method_name").toString(), row.value("total").toDouble());
        for (const QVariantMap &row : rowsOf(summary, "top_products")) {
            add(r + "summary top qty " + row.value("product_name").toString(), row.value("qty").toDouble());
            add(r + "summary top revenue " + row.value("product_name").toString(), row.value("revenue").toDouble());
        }

        const QVariantMap payments = reportOf(service.payments(date, date));
        for (const QVariantMap &row : rowsOf(payments, "payments")) {
            add(r + "payments total " + row.value("method_name").toString(), row.value("total").toDouble());
            add(r + "payments count " + row.value("method_name").toString(), row.value("count").toDouble());
        }
        put(r + "payments total", payments.value("total").toDouble());

        // The daily report returns rows, so orders and revenue are summed over them and compared
        // as one total each.
        double orders = 0;
        double revenue = 0;
        for (const QVariantMap &row : rowsOf(reportOf(service.daily(date, date)), "items")) {
            orders += row.value("orders").toDouble();
            revenue += row.value("revenue").toDouble();
        }
        put(r + "daily orders", orders);
        put(r + "daily revenue", revenue);
        for (const QVariantMap &row : rowsOf(reportOf(service.perCashier(date, date)), "items")) {
            add(r + "cashier tx " + row.value("cashier_name").toString(), row.value("tx_count").toDouble());
            add(r + "cashier revenue " + row.value("cashier_name").toString(), row.value("total_revenue").toDouble());
        }
        for (const QVariantMap &row : rowsOf(reportOf(service.orderType(date, date)), "items")) {
            add(r + "order type count " + row.value("order_type").toString(), row.value("count").toDouble());
            add(r + "order type total " + row.value("order_type").toString(), row.value("total").toDouble());
        }
        for (const QVariantMap &row : rowsOf(reportOf(service.products(date, date)), "products")) {
            add(r + "products qty " + row.value("product_name").toString(), row.value("total_qty").toDouble());
            add(r + "products revenue " + row.value("product_name").toString(), row.value("total_revenue").toDouble());
        }
        for (const QVariantMap &row : rowsOf(reportOf(service.category(date, date)), "items"))
            add(r + "category qty " + row.value("category").toString(), row.value("qty").toDouble());
        for (const QVariantMap &row : rowsOf(reportOf(service.extras(date, date)), "items"))
            add(r + "extras qty " + row.value("name").toString(), row.value("qty").toDouble());

        const QVariantMap voids = reportOf(service.voidRefund(date, date));
        put(r + "refund_count", voids.value("refund_count").toDouble());
        put(r + "refund_total", voids.value("refund_total").toDouble());
        put(r + "void_count", voids.value("void_count").toDouble());
        put(r + "rounding total", reportOf(service.rounding(date, date)).value("total").toDouble());
        put(r + "points earned",
            reportOf(service.points(date, date)).value("summary").toMap().value("total_earned").toDouble());

        const QVariantMap cash = reportOf(service.cashRegister(date, date));
        put(r + "cash register in", cash.value("total_in").toDouble());
        put(r + "cash register out", cash.value("total_out").toDouble());
        // The rows the report shows as "Keluar" add up to its header.
        const ReportConfigs configs(service);
        const ReportConfig &register_ = configs.cashRegister();
        double out = 0;
        // Goes through the report's own column definition and tests the text it shows under
        // "Tipe", not the raw field. Rows shown as Keluar with 20000 and 5000 beside a Masuk of
        // 50000 give 25000, to be held against the cash-out total.
        for (const QVariantMap &row : rowsOf(cash, register_.dataKey)) {
            for (const ReportColumn &column : register_.columns) {
                if (column.label == QLatin1String("Tipe") && column.value(row) == QLatin1String("Keluar"))
                    out += row.value("amount").toDouble();
            }
        }
        put(r + "cash register rows Keluar", out);

        // Read after the close: the day's shift is a closed one, no shift runs.
        DeviceSalesReport::Till thisTill;
        // Only the device id is set, which ties the report to this till; the other fields keep
        // their defaults.
        thisTill.deviceId = m_till.deviceId();
        const Result<DeviceSalesReport::Daily> device = await(service.deviceDaily(date, thisTill));
        if (!device)
            return note(QStringLiteral("device report: ") + device.errorMessage());
        put(r + "device revenue", device->totalRevenue);
        put(r + "device transactions", device->totalTx);
        put(r + "device void count", device->voidCount);
        put(r + "device Total Kas Seharusnya", device->expectedCash());
        for (auto it = device->hourly.cbegin(); it != device->hourly.cend(); ++it)
            add(r + "device hour " + it.key(), it.value());
        for (const DeviceSalesReport::ProductRow &row : device->topProducts)
            add(r + "device product " + row.name, row.qty);
    }

    void month()
    {
        LocalReportService service(m_till.database().filePath());
        // The summary runs from the first to the last day of the month: adding a month and taking
        // off one day gives the 28th, 29th, 30th or 31st as the month requires. The device report
        // runs from the same first day to the date of the close.
        const QDate first(m_day.date.year(), m_day.date.month(), 1);
        const QVariantMap kpi = reportOf(service.summary(first, first.addMonths(1).addDays(-1))).value("kpi").toMap();
        put("reports month summary revenue", kpi.value("revenue").toDouble());
        put("reports month summary transactions", kpi.value("transactions").toDouble());
        const Result<DeviceSalesReport::Monthly> device = await(service.deviceMonthly(first, m_day.closeAt.date()));
        if (!device)
            return note(QStringLiteral("device month: ") + device.errorMessage());
        put("reports month device revenue", device->totalRevenue);
        put("reports month device transactions", device->totalTx);
    }

    QStringList notes() const { return m_notes; }

private:
    // Turns a failed report into a note and an empty map, so the callers can go on reading keys
    // without checking each result.
    QVariantMap reportOf(QCoro::Task<LocalReportService::Outcome> task)
    {
        LocalReportService::Outcome outcome = await(std::move(task));
        if (!outcome) {
            note(QStringLiteral("report: ") + outcome.errorMessage());
            return {};
        }
        return *outcome;
    }

    // Replaces an earlier value of the same name. Counts are converted to double here, so the map
    // holds nothing but doubles and strings, the two cases that same and shown tell apart.
    void put(const QString &name, double value) { m_got.insert(name, value); }
    void put(const QString &name, const QString &value) { m_got.insert(name, value); }
    // A row of a list: rows of one name add up.
    void add(const QString &name, double value) { m_got.insert(name, m_got.value(name).toDouble() + value); }
    // A note is more than a log line: runDay turns each one into a difference, so any read that
    // was given up fails the day.
    void note(const QString &text) { m_notes << text; }

    RandomDayTill &m_till;
    const RandomDay::Day &m_day;
    Figures &m_got;
    // Empty until the closing figures have loaded; the count and the close use it as their sign
    // that they can go ahead.
    std::optional<ClosingFigures> m_closing;
    QStringList m_notes;
};

// What one day showed against what it kept.
struct DayOutcome
{
    RandomDay::Day day;
    QString events;
    QStringList notes;
    // Holds an entry only for groups with at least one difference, so an absent group means that
    // nothing differed there.
    QMap<Group, QStringList> differences;
};

} // namespace randomdays

// The days are run once, before any slot, and kept in m_days. The slots only read that list, so
// they can run in any order or alone; Qt Test calls initTestCase in either case.
class TestRandomDays : public QObject
{
    Q_OBJECT

    QList<randomdays::DayOutcome> m_days;

    // Plays one day from start to end and returns what differed. The steps follow the till's own
    // day: write the events, read the open shift, count and close, then read the closed shift and
    // the reports.
    randomdays::DayOutcome runDay(quint32 seed, quint32 kinds)
    {
        using namespace randomdays;
        // The till's own log lines of a whole day would drown the figures.
        const LogCapture quiet;
        DayOutcome outcome;
        outcome.day = RandomDay::generate(seed, kinds);
        const RandomDay::Day &day = outcome.day;
        RandomDayTill till(day);
        // A till that did not start has nothing to read, so the day ends here with its reason
        // recorded as a difference instead of passing with no figures compared.
        if (!till.isReady()) {
            outcome.notes << QStringLiteral("the till did not start");
            outcome.differences[Group::ClosingAndDrawer] << QStringLiteral("the till did not start");
            return outcome;
        }
        till.write();
        // Worked out after write, because the account is based on the ledger of what the till kept
        // as well as on the generated day.
        const QList<RandomDayAccount::Figure> expected
            = RandomDayAccount::expected(day, till.ledger(), till.deviceId()) + RandomDayAccount::expectedCount(day);

        Figures got;
        DayReader reader(till, day, got);
        // All reads take place at the moment of closing. Without a fixed clock, "today" and the
        // time on the print would follow the real date and miss the generated day. There is no
        // return between here and the reset below.
        Clock::setFixed(day.closeAt);
        reader.closingAndDrawer();
        reader.transactionList();
        const QList<std::pair<QDate, QString>> days = RandomDayAccount::daysRead(day);
        for (const auto &[date, name] : days)
            reader.dashboard(date, name);
        // The cashier counts the estimate the drawer page shows, give or take.
        const double counted = reader.shownEstimate() + day.countedOff;
        // With an estimate of 340000 and a countedOff of -5000, the cashier counts 335000. The
        // same count goes to the print check and to the close, so the print and the uploaded row
        // describe one event.
        reader.countAtTheClose(counted);
        reader.closeAndUpload(counted);
        reader.shiftHistory();
        for (const auto &[date, name] : days)
            reader.reports(date, name);
        reader.month();
        Clock::reset();

        outcome.notes = till.ledger().notes + reader.notes();
        outcome.events = RandomDay::describe(day, till.ledger());
        // Remembers which names were expected, so that the second loop can find rows the account
        // knows nothing about.
        QHash<QString, Group> groupOf;
        for (const RandomDayAccount::Figure &figure : expected) {
            groupOf.insert(figure.name, figure.group);
            // A figure the till did not show is read as 0, or as empty text where text is
            // expected. An hour or product expected at 0 therefore agrees with a missing row,
            // while a missing amount that should be there is reported.
            const QVariant value = got.value(
                figure.name, figure.value.typeId() == QMetaType::QString ? QVariant(QString()) : QVariant(0.0));
            // The dashboard lists its five best sellers only.
            if (figure.name.contains(QLatin1String(" product ")) && figure.name.startsWith(QLatin1String("dashboard"))
                && !got.contains(figure.name))
                continue;
            if (!randomdays::sameToTheRupiah(figure.name, figure.value, value))
                outcome.differences[figure.group]
                    << QStringLiteral("%1: expected %2, got %3").arg(figure.name, shown(figure.value), shown(value));
        }
        // Rows the till shows that the day never kept.
        for (auto it = got.cbegin(); it != got.cend(); ++it) {
            // Rows worth less than one rupiah are ignored, and so is text that is no number,
            // because it reads as 0 in this comparison.
            if (groupOf.contains(it.key()) || same(QVariant(0.0), it.value()))
                continue;
            // An unexpected name has no group from the account, so its prefix decides: dashboard
            // figures go to Dashboard and everything else to Reports.
            const Group group = it.key().startsWith(QLatin1String("dashboard")) ? Group::Dashboard : Group::Reports;
            outcome.differences[group]
                << QStringLiteral("%1: expected 0, got %2").arg(it.key(), randomdays::shown(it.value()));
        }
        // Notes are placed in front of the figures because a read that failed often explains the
        // differences after it, and check quotes the first entry in its failure line. As each one
        // is prepended, the last note ends up on top.
        for (const QString &note : std::as_const(outcome.notes))
            outcome.differences[Group::ClosingAndDrawer].prepend(QStringLiteral("not written or read: ") + note);
        return outcome;
    }

    // Passes silently when no day differs in this group. Otherwise it prints the details as
    // warnings and then fails once with a one-line summary.
    void check(randomdays::Group group)
    {
        int differing = 0;
        const randomdays::DayOutcome *first = nullptr;
        QMap<QString, int> byFigure;
        for (const randomdays::DayOutcome &day : std::as_const(m_days)) {
            const QStringList differences = day.differences.value(group);
            if (differences.isEmpty())
                continue;
            ++differing;
            // The pointer refers to an element of m_days, which holds because the list is not
            // changed while check runs.
            if (!first)
                first = &day;
            // A set makes a day count once for each kind of figure: four wrong hours on one day
            // add 1 to "hour *", not 4.
            QSet<QString> families;
            // Everything before the first colon is the name of the figure, as runDay wrote it; for
            // a note this leaves "not written or read".
            for (const QString &difference : differences)
                families.insert(randomdays::family(difference.section(QLatin1Char(':'), 0, 0)));
            for (const QString &name : std::as_const(families))
                ++byFigure[name];
        }
        if (!first)
            return;
        // An unset variable or one that is no number reads as 0, which leaves the output at the
        // first differing day.
        if (qEnvironmentVariableIntValue("QIV_RANDOM_DAY_VERBOSE")) {
            for (const randomdays::DayOutcome &day : std::as_const(m_days)) {
                if (!day.differences.value(group).isEmpty())
                    qWarning().noquote() << QStringLiteral("%1, seed %2:\n%3\n  %4")
                                                .arg(RandomDayAccount::groupName(group))
                                                .arg(day.day.seed)
                                                .arg(day.events,
                                                    day.differences.value(group).join(QStringLiteral("\n  ")));
            }
        }
        QStringList tally;
        for (auto it = byFigure.cbegin(); it != byFigure.cend(); ++it)
            tally << QStringLiteral("  %1 day(s): %2").arg(it.value(), 3).arg(it.key());
        const QStringList differences = first->differences.value(group);
        // The texts are filled in by one call with several arguments, which replaces all of its
        // places in a single pass; a "%1" inside an event or a product name is then not taken for
        // a place to fill. noquote keeps the line breaks readable.
        qWarning().noquote() << QStringLiteral(
            "%1: %2 of %3 days differ. First: seed %4\n%5\nFirst differing figure: "
            "%6\nAll of that day's differences:\n  %7\nDays differing by figure:\n%8")
                                    .arg(RandomDayAccount::groupName(group))
                                    .arg(differing)
                                    .arg(m_days.size())
                                    .arg(first->day.seed)
                                    .arg(first->events, differences.first(), differences.join(QStringLiteral("\n  ")),
                                        tally.join(QLatin1Char('\n')));
        // QFAIL returns from the function, so the warnings with the details have to be printed
        // before it.
        QFAIL(qPrintable(QStringLiteral("%1 of %2 days show %3 figures other than they kept (first: seed %4, %5)")
                             .arg(differing)
                             .arg(m_days.size())
                             .arg(RandomDayAccount::groupName(group))
                             .arg(first->day.seed)
                             .arg(differences.first())));
    }

private Q_SLOTS:
    // Day i depends only on its seed and the kinds, so one failing day can be run alone: for seed
    // 17, set QIV_RANDOM_DAY_SEED=17 and QIV_RANDOM_DAYS=1 and leave the kinds as they were. A
    // count of 0 runs no day, and every slot then passes.
    void initTestCase()
    {
        const quint32 count = randomdays::setting("QIV_RANDOM_DAYS", 24);
        const quint32 seed = randomdays::setting("QIV_RANDOM_DAY_SEED", 1);
        const quint32 kinds = randomdays::setting("QIV_RANDOM_DAY_KINDS", RandomDay::AllKinds);
        for (quint32 i = 0; i < count; ++i)
            m_days << runDay(seed + i, kinds);
    }
    // The fixed time belongs to Clock and not to this object, so it is cleared once more at the
    // end, before other tests in the same process read the clock.
    void cleanupTestCase() { Clock::reset(); }

    // Notes from all the readers are filed under this group, so a dashboard or report that could
    // not be read fails this slot as well.
    void closingAndDrawer() { check(randomdays::Group::ClosingAndDrawer); }
    void shiftHistoryAndTransactionList() { check(randomdays::Group::History); }
    void dashboard() { check(randomdays::Group::Dashboard); }
    void reports() { check(randomdays::Group::Reports); }
    void uploadedShift() { check(randomdays::Group::Upload); }
};

// Makes the class known to the test registry. It is declared with Q_OBJECT in a .cpp file, so the
// moc output has to be included after it in this same file.
QIV_TEST_CLASS(TestRandomDays)
#include "tst_random_days.moc"
