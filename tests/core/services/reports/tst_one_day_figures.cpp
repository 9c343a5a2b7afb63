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
#include "support/one_day_fixture.h"
#include "support/shift_closing_rig.h"
#include "support/shift_fixture.h"
#include "support/test_registry.h"
#include "utils/clock.h"
#include "utils/iso_time.h"

#include <QCoroTask>
#include <QTest>

#include <QMap>

#include <algorithm>

// Every figure the owner reads of one small day, against the figure a person
// works out by hand from OneDayFixture. The day kept 100.000: D-01 20.000
// (the 30.000 change never counts), D-02 30.000, the bill D-03 35.000 once
// (20.000 cash by its part, 15.000 QRIS by its rest D-04), D-05 25.000 less
// 10.000 refunded; D-06 gave back all it took, D-07 was voided, D-08 is held.
namespace oneday {

// QCoro::waitFor needs a default-constructible result; Result<T> is none.
template <typename T> T await(QCoro::Task<T> task)
{
    std::optional<T> out;
    QCoro::waitFor([&]() -> QCoro::Task<> { out.emplace(co_await std::move(task)); }());
    return std::move(*out);
}

QString money(double value)
{
    return QString::number(value, 'f', 0);
}

QString money(const QVariant &value)
{
    return money(value.toDouble());
}

// "a b c | d e f" of the given keys of a result list.
QString rows(const QVariantMap &result, const QString &listKey, const QStringList &keys)
{
    QStringList lines;
    for (const QVariant &item : result.value(listKey).toList()) {
        const QVariantMap row = item.toMap();
        QStringList cells;
        for (const QString &key : keys) {
            const QVariant value = row.value(key);
            cells << (value.typeId() == QMetaType::Double ? money(value) : value.toString());
        }
        lines << cells.join(QLatin1Char(' '));
    }
    return lines.join(QStringLiteral(" | "));
}

QVariantMap report(QCoro::Task<LocalReportService::Outcome> task)
{
    LocalReportService::Outcome outcome = await(std::move(task));
    if (!outcome) {
        qWarning() << outcome.errorMessage();
        return {};
    }
    return *outcome;
}

// "name qty" of closing products, by name so equal quantities compare alike.
QString byName(QStringList lines)
{
    std::sort(lines.begin(), lines.end());
    return lines.join(QStringLiteral(" | "));
}

QString closingProducts(const QList<ClosingFigures::Product> &products)
{
    QStringList lines;
    for (const ClosingFigures::Product &p : products)
        lines << QStringLiteral("%1 %2").arg(p.name).arg(p.qty);
    return byName(lines);
}

QString listedProducts(const std::optional<QList<QVariantMap>> &products)
{
    QStringList lines;
    for (const QVariantMap &p : products.value_or(QList<QVariantMap>()))
        lines << QStringLiteral("%1 %2").arg(p.value("name").toString(), p.value("qty").toString());
    return byName(lines);
}

} // namespace oneday

class TestOneDayFigures : public QObject
{
    Q_OBJECT

    ShiftClosingRig m_rig;
    QHash<QString, QString> m_figures;

    void readReports()
    {
        LocalReportService reports(m_rig.database().filePath());
        const QDate day = OneDayFixture::kDay;
        const QVariantMap summary = oneday::report(reports.summary(day, day));
        const QVariantMap kpi = summary.value("kpi").toMap();
        for (const char *key :
            { "revenue", "transactions", "avg_per_tx", "total_cash", "total_non_cash", "void_count", "refund_count" })
            m_figures.insert(QStringLiteral("summary ") + key, oneday::money(kpi.value(key)));
        m_figures.insert("summary payments", oneday::rows(summary, "payments", { "method_name", "total" }));
        m_figures.insert(
            "summary top products", oneday::rows(summary, "top_products", { "product_name", "qty", "revenue" }));
        m_figures.insert(
            "daily", oneday::rows(oneday::report(reports.daily(day, day)), "items", { "date", "orders", "revenue" }));
        m_figures.insert("per cashier",
            oneday::rows(oneday::report(reports.perCashier(day, day)), "items",
                { "cashier_name", "tx_count", "total_revenue", "avg_tx" }));
        m_figures.insert("order type",
            oneday::rows(oneday::report(reports.orderType(day, day)), "items", { "order_type", "count", "total" }));
        const QVariantMap payments = oneday::report(reports.payments(day, day));
        m_figures.insert("payments", oneday::rows(payments, "payments", { "method_name", "count", "total" }));
        m_figures.insert("payments total", oneday::money(payments.value("total")));
        m_figures.insert("products",
            oneday::rows(oneday::report(reports.products(day, day)), "products",
                { "product_name", "total_qty", "total_revenue" }));
        const QVariantMap voids = oneday::report(reports.voidRefund(day, day));
        m_figures.insert("void refund rows", oneday::rows(voids, "items", { "order_number", "status", "grand_total" }));
        m_figures.insert("void refund totals",
            QStringList { voids.value("void_count").toString(), oneday::money(voids.value("void_total")),
                voids.value("refund_count").toString(), oneday::money(voids.value("refund_total")) }
                .join(QLatin1Char(' ')));

        // The "Kas Kasir" rows by what their type column reads, beside the header's sums.
        const ReportConfigs configs(reports);
        const QVariantMap cash = oneday::report(reports.cashRegister(day, day));
        QMap<QString, double> byType;
        for (const QVariant &entry : cash.value("entries").toList()) {
            const QVariantMap row = entry.toMap();
            byType[configs.cashRegister().columns[2].value(row)] += row.value("amount").toDouble();
        }
        QStringList typed;
        for (auto it = byType.cbegin(); it != byType.cend(); ++it)
            typed << it.key() + QLatin1Char(' ') + oneday::money(it.value());
        m_figures.insert("cash register rows", typed.join(QStringLiteral(" | ")));
        m_figures.insert("cash register header",
            oneday::money(cash.value("total_in")) + QLatin1Char(' ') + oneday::money(cash.value("total_out")));

        DeviceSalesReport::Till till;
        till.deviceId = ShiftFixture::kDevice;
        till.shiftStart = OneDayFixture::at(8);
        till.openingCash = ShiftFixture::kOpeningCash;
        const Result<DeviceSalesReport::Daily> device = oneday::await(reports.deviceDaily(day, till));
        QVERIFY2(device, qPrintable(device.errorMessage()));
        m_figures.insert("device revenue", oneday::money(device->totalRevenue));
        m_figures.insert("device cash sales", oneday::money(device->cashSales));
        m_figures.insert("device expected cash", oneday::money(device->expectedCash()));
        m_figures.insert("device transactions", QString::number(device->totalTx));
        QStringList top;
        for (const DeviceSalesReport::ProductRow &row : device->topProducts)
            top << QStringLiteral("%1 %2 %3").arg(row.name, oneday::money(row.qty), oneday::money(row.revenue));
        m_figures.insert("device top products", top.join(QStringLiteral(" | ")));
    }

    void readDashboard()
    {
        sql::Database connection;
        QVERIFY(connection.openReadOnly(m_rig.database().filePath()));
        const Result<DashboardFigures> dash
            = DashboardLoader::read(connection, DashboardFiguresRules::bounds(OneDayFixture::at(18)));
        QVERIFY2(dash, qPrintable(dash.errorMessage()));
        m_figures.insert("dashboard total", oneday::money(dash->todayTotal));
        m_figures.insert("dashboard count", QString::number(dash->todayCount));
        m_figures.insert("dashboard cash", oneday::money(dash->cashTotal));
        m_figures.insert("dashboard non-cash", oneday::money(dash->nonCashTotal));
        m_figures.insert("dashboard sunday", oneday::money(dash->weeklySales[6]));
        QStringList labels;
        for (const auto &[label, amount] : dash->paymentBreakdown)
            labels << label + QLatin1Char(' ') + oneday::money(amount);
        m_figures.insert("dashboard payments", labels.join(QStringLiteral(" | ")));
        QStringList top;
        for (const DashboardTopProduct &p : dash->topProducts)
            top << QStringLiteral("%1 %2 %3").arg(p.name).arg(p.qty).arg(oneday::money(p.revenue));
        m_figures.insert("dashboard top products", top.join(QStringLiteral(" | ")));
    }

    void readShift()
    {
        const Result<ClosingFigures> closing = oneday::await(m_rig.closing().loadFigures());
        QVERIFY2(closing, qPrintable(closing.errorMessage()));
        m_figures.insert("closing cash sales", oneday::money(closing->sales.cash));
        m_figures.insert("closing non-cash sales", oneday::money(closing->sales.nonCash()));
        m_figures.insert("closing refunds", oneday::money(closing->refundedTotal));
        m_figures.insert("closing cash in", oneday::money(closing->cashIn));
        m_figures.insert("closing cash out", oneday::money(closing->cashOut));
        m_figures.insert("closing expected cash", oneday::money(closing->expectedCash(ShiftFixture::kOpeningCash)));
        m_figures.insert("closing products sold", oneday::closingProducts(closing->productSales));
        m_figures.insert("closing products refunded", oneday::closingProducts(closing->refundedProducts));
        m_figures.insert("closing transactions", QString::number(closing->totalTransactions));
        m_figures.insert("closing completed", QString::number(closing->completedCount));
        const ClosingReportInput printed = ShiftClosing::reportInput(*closing, {}, std::nullopt,
            ShiftFixture::kOpeningCash, QStringLiteral("Budi"), OneDayFixture::at(8), OneDayFixture::at(18));
        m_figures.insert("closing print cash", oneday::money(printed.cashSales));
        m_figures.insert("closing print count", QString::number(printed.transactionCount));

        CashDrawer::Collaborators with;
        with.session = ShiftSession::over(m_rig.auth());
        with.sales = &m_rig.sales();
        with.cashEntries = &m_rig.cashEntries();
        with.deviceId = []() -> QCoro::Task<QString> { co_return ShiftFixture::kDevice; };
        CashDrawer drawer(std::move(with));
        const QString from = drawer.periodStart();
        const Result<DrawerFigures> summary = oneday::await(drawer.loadSummary(from));
        QVERIFY2(summary, qPrintable(summary.errorMessage()));
        const Result<QList<CashEntry>> entries = oneday::await(drawer.loadEntries(from));
        QVERIFY2(entries, qPrintable(entries.errorMessage()));
        m_figures.insert("drawer estimate",
            oneday::money(DrawerRules::estimate(
                ShiftFixture::kOpeningCash, summary->split.cash, DrawerRules::movements(*entries))));
        m_figures.insert("drawer sales", oneday::money(summary->sales));
        m_figures.insert("drawer count", QString::number(summary->count));
        m_figures.insert("drawer refunds", oneday::money(DrawerRules::refundedTotal(*entries)));

        ShiftHistory history(ShiftHistory::Collaborators { ShiftSession::over(m_rig.auth()), &m_rig.shifts(),
            &m_rig.sales(), &m_rig.cashEntries(), &m_rig.printers() });
        ShiftRecord shift;
        shift.id = QStringLiteral("shift-budi");
        shift.cashierName = QStringLiteral("Budi");
        shift.startTime = IsoTime::toLocalIso(OneDayFixture::at(8));
        shift.endTime = IsoTime::toLocalIso(OneDayFixture::at(18));
        shift.status = QStringLiteral("closed");
        shift.startingCash = ShiftFixture::kOpeningCash;
        const Result<ClosingReportInput> copy = history.reprintInput(shift, {});
        QVERIFY2(copy, qPrintable(copy.errorMessage()));
        m_figures.insert("reprint cash sales", oneday::money(copy->cashSales));
        m_figures.insert("reprint cash out", oneday::money(copy->cashOut));
        m_figures.insert("reprint refunds", oneday::money(copy->refundTotal));
        m_figures.insert(
            "reprint expected cash", oneday::money(copy->openingCash + copy->cashSales + copy->cashIn - copy->cashOut));
        m_figures.insert("reprint products refunded", oneday::listedProducts(copy->refundedProducts));
        m_figures.insert("reprint count", QString::number(copy->transactionCount));
        const ShiftHistoryRules::Breakdown detail = history.breakdown(shift);
        m_figures.insert("detail cash", oneday::money(detail.cash));
        m_figures.insert("detail completed", QString::number(detail.completed));
    }

    // The history page's strip over the day, read as the page reads it.
    void readHistory()
    {
        HistoryLoads loads(HistoryLoads::onWorker(m_rig.database().filePath()));
        const Result<void> loaded = QCoro::waitFor(loads.load());
        QVERIFY2(loaded, qPrintable(loaded.errorMessage()));
        HistoryFilters::Filters filters;
        filters.range = { OneDayFixture::at(0), OneDayFixture::at(0) };
        const QList<int> shown = HistoryFilters::select(loads.sales(), loads.keys(), filters, OneDayFixture::at(18));
        QStringList numbers;
        for (int index : shown)
            numbers << loads.sales().at(index).orderNumber;
        std::sort(numbers.begin(), numbers.end());
        m_figures.insert("history rows", numbers.join(QLatin1Char(' ')));
        const HistoryList::Summary strip = HistoryList::summarize(loads.tallies(), shown);
        m_figures.insert("history count", QString::number(strip.count));
        m_figures.insert("history cash", oneday::money(strip.cash));
        QStringList classes;
        for (const auto &[cls, amount] : strip.classes)
            classes << cls + QLatin1Char(' ') + oneday::money(amount);
        m_figures.insert("history classes", classes.join(QStringLiteral(" | ")));
    }

private Q_SLOTS:
    void initTestCase()
    {
        Clock::setFixed(OneDayFixture::at(18));
        m_rig.open(QStringLiteral("budi"), false);
        OneDayFixture::seed(m_rig.database());
        readReports();
        readDashboard();
        readShift();
        readHistory();
    }
    void cleanupTestCase()
    {
        m_rig.close();
        Clock::reset();
    }

    void figure_data()
    {
        QTest::addColumn<QString>("figure");
        QTest::addColumn<QString>("expected");
        // 20.000 + 30.000 + 20.000 + 15.000 + (25.000 - 10.000)
        QTest::newRow("summary revenue") << "summary revenue"
                                         << "100000";
        // D-01, D-02, D-03 (with its rest D-04 once), D-05
        QTest::newRow("summary transactions") << "summary transactions"
                                              << "4";
        // 100.000 / 4
        QTest::newRow("summary average") << "summary avg_per_tx"
                                         << "25000";
        // D-01 20.000 + D-03 20.000 + D-05 25.000 x 15/25
        QTest::newRow("summary cash") << "summary total_cash"
                                      << "55000";
        // D-02 30.000 + D-04 15.000
        QTest::newRow("summary non-cash") << "summary total_non_cash"
                                          << "45000";
        QTest::newRow("summary voids") << "summary void_count"
                                       << "1";
        // D-05 partly, D-06 wholly
        QTest::newRow("summary refunds") << "summary refund_count"
                                         << "2";
        QTest::newRow("summary payments") << "summary payments"
                                          << "Tunai 55000 | QRIS 45000";
        // Nasi 20.000 (D-01) + 20.000 (D-03); Es Teh 3 (D-03) + 5 - 2 (D-05); Kopi 2 (D-02); no "Sisa"
        QTest::newRow("summary top products") << "summary top products"
                                              << "Nasi Goreng 2 40000 | Es Teh 6 30000 | Kopi Susu 2 30000";
        QTest::newRow("daily") << "daily"
                               << "2025-01-05 4 100000";
        QTest::newRow("per cashier") << "per cashier"
                                     << "Budi 4 100000 25000";
        // dine in: 20.000 + 20.000 + 15.000 (D-03's rest adds money, not a sale); takeaway: 30.000 + 15.000
        QTest::newRow("order type") << "order type"
                                    << "dine_in 2 55000 | takeaway 2 45000";
        // cash: D-01, D-03, D-05 = 20.000 + 20.000 + 15.000; QRIS: D-02, D-04 = 30.000 + 15.000
        QTest::newRow("payments") << "payments"
                                  << "Tunai 3 55000 | QRIS 2 45000";
        QTest::newRow("payments total") << "payments total"
                                        << "100000";
        QTest::newRow("products") << "products"
                                  << "Nasi Goreng 2 40000 | Es Teh 6 30000 | Kopi Susu 2 30000";
        // newest first; a refund row shows what was given back
        QTest::newRow("void refund rows") << "void refund rows"
                                          << "D-07 voided 12000 | R-D-06 refunded 10000 | R-D-05 partial_refund 10000";
        // 1 void of 12.000; 2 refunds of 10.000 + 10.000
        QTest::newRow("void refund totals") << "void refund totals"
                                            << "1 12000 2 20000";
        QTest::newRow("dashboard total") << "dashboard total"
                                         << "100000";
        QTest::newRow("dashboard count") << "dashboard count"
                                         << "4";
        QTest::newRow("dashboard cash") << "dashboard cash"
                                        << "55000";
        QTest::newRow("dashboard non-cash") << "dashboard non-cash"
                                            << "45000";
        // 5 January 2025 is a Sunday
        QTest::newRow("dashboard week") << "dashboard sunday"
                                        << "100000";
        QTest::newRow("dashboard payments") << "dashboard payments"
                                            << "Tunai 55000 | QRIS 45000";
        // by units; revenue is units x price: Es Teh 3 x 5.000 + (5 - 2) x 5.000
        QTest::newRow("dashboard top products") << "dashboard top products"
                                                << "Es Teh 6 30000 | Nasi Goreng 2 40000 | Kopi Susu 2 30000";
        QTest::newRow("device revenue") << "device revenue"
                                        << "100000";
        QTest::newRow("device transactions") << "device transactions"
                                             << "4";
        QTest::newRow("device top products") << "device top products"
                                             << "Es Teh 6 30000 | Nasi Goreng 2 40000 | Kopi Susu 2 30000";
        // As the closing: D-01 20.000 + D-03 20.000 + D-05 25.000 + D-06 10.000
        QTest::newRow("device cash sales") << "device cash sales"
                                           << "75000";
        // 500.000 + 75.000 + 100.000 - 35.000, the drawer the closing expects
        QTest::newRow("device expected cash") << "device expected cash"
                                              << "640000";
        // The closing keeps refunded sales in its takings; their refunds leave the drawer as cash out.
        // D-01 20.000 + D-03 20.000 + D-05 25.000 + D-06 10.000
        QTest::newRow("closing cash sales") << "closing cash sales"
                                            << "75000";
        // D-02 30.000 + D-04 15.000
        QTest::newRow("closing non-cash sales") << "closing non-cash sales"
                                                << "45000";
        // D-05 10.000 + D-06 10.000
        QTest::newRow("closing refunds") << "closing refunds"
                                         << "20000";
        QTest::newRow("closing cash in") << "closing cash in"
                                         << "100000";
        // 15.000 + the refunds' 10.000 + 10.000; the 40.000 of DEV2 is another drawer's
        QTest::newRow("closing cash out") << "closing cash out"
                                          << "35000";
        // 500.000 + 75.000 + 100.000 - 35.000
        QTest::newRow("closing expected cash") << "closing expected cash"
                                               << "640000";
        // Es Teh 3 + 5 sold, 2 given back; no "Sisa" line
        QTest::newRow("closing products sold") << "closing products sold"
                                               << "Es Teh 8 | Kopi Susu 2 | Nasi Goreng 2 | Roti Bakar 1";
        QTest::newRow("closing products refunded") << "closing products refunded"
                                                   << "Es Teh 2 | Roti Bakar 1";
        // The drawer counts the refunded sales as the closing does, their cash leaving once through
        // the refunds' cash out: the closing's 640.000.
        QTest::newRow("drawer estimate") << "drawer estimate"
                                         << "640000";
        // What the sales' payments settled, refunded ones included, as the closing's total sales:
        // cash 75.000 + QRIS 45.000 (D-03 adds the 20.000 it took, not the bill's 35.000)
        QTest::newRow("drawer sales") << "drawer sales"
                                      << "120000";
        // D-01, D-02, D-03 (its rest D-04 is no sale), D-05; D-06 gave back all it took
        QTest::newRow("drawer count") << "drawer count"
                                      << "4";
        // beside the sales, as the closing's report lists them
        QTest::newRow("drawer refunds") << "drawer refunds"
                                        << "20000";
        // Every selected row, the held D-08 and voided D-07 included, a bill once: D-04 pays D-03's rest
        QTest::newRow("closing transactions") << "closing transactions"
                                              << "7";
        QTest::newRow("closing completed") << "closing completed"
                                           << "4";
        // "Tunai" on the report, "Tunai (Bersih)" on the closing screen, the shift row's totalCash and the
        // shift detail's "Tunai Bersih" are one figure: the cash the sales took, change left out.
        QTest::newRow("closing print cash") << "closing print cash"
                                            << "75000";
        QTest::newRow("detail cash") << "detail cash"
                                     << "75000";
        // "Transaksi Selesai" on the report and its copy, "Transaksi Selesai" in the shift detail
        QTest::newRow("closing print count") << "closing print count"
                                             << "4";
        QTest::newRow("reprint count") << "reprint count"
                                       << "4";
        QTest::newRow("detail completed") << "detail completed"
                                          << "4";
        // The history lists every paid row, the part D-03 with the bill's goods among them; the held D-08 not.
        QTest::newRow("history rows") << "history rows"
                                      << "D-01 D-02 D-03 D-04 D-07 R-D-05 R-D-06";
        // Every row shown but D-04, D-03's rest
        QTest::newRow("history count") << "history count"
                                       << "6";
        // What the reports say: D-01 20.000 + D-03 20.000 + D-05 25.000 less 10.000
        QTest::newRow("history cash") << "history cash"
                                      << "55000";
        QTest::newRow("history classes") << "history classes"
                                         << "QRIS 45000";
        // A refund's own record repeats its whole amount beside its cash out: marked, counted in neither,
        // so each type's rows add up to the header (in 100.000; out 15.000 + 40.000 of DEV2 + 10.000 + 10.000).
        QTest::newRow("cash register rows") << "cash register rows"
                                            << "Keluar 75000 | Masuk 100000 | Refund (tidak dihitung) 20000";
        QTest::newRow("cash register header") << "cash register header"
                                              << "100000 75000";
        QTest::newRow("reprint cash sales") << "reprint cash sales"
                                            << "75000";
        // 15.000 + the refunds' 10.000 + 10.000, recorded under the approver Ani
        QTest::newRow("reprint cash out") << "reprint cash out"
                                          << "35000";
        QTest::newRow("reprint refunds") << "reprint refunds"
                                         << "20000";
        // 500.000 + 75.000 + 100.000 - 35.000
        QTest::newRow("reprint expected cash") << "reprint expected cash"
                                               << "640000";
        QTest::newRow("reprint products refunded") << "reprint products refunded"
                                                   << "Es Teh 2 | Roti Bakar 1";
    }
    void figure()
    {
        QFETCH(QString, figure);
        QVERIFY2(m_figures.contains(figure), qPrintable(figure));
        QTEST(m_figures.value(figure), "expected");
    }
};

QIV_TEST_CLASS(TestOneDayFigures)
#include "tst_one_day_figures.moc"
