#include "support/day_figures.h"
#include "support/one_day_fixture.h"
#include "support/pulled_day_fixture.h"
#include "support/shift_closing_rig.h"
#include "support/test_registry.h"
#include "utils/clock.h"

#include <QTest>

// Every figure the owner reads of one small day, against the figure a person
// works out by hand from OneDayFixture. The day kept 100.000: D-01 20.000
// (the 30.000 change never counts), D-02 30.000, the bill D-03 35.000 once
// (20.000 cash by its part, 15.000 QRIS by its rest D-04), D-05 25.000 less
// 10.000 refunded; D-06 gave back all it took, D-07 was voided, D-08 is held.
//
// And of a day that holds another till's rows as the history pull stores
// them (PulledDayFixture). It kept 180.500: T-01 20.000 cash, T-02 30.000
// QRIS BCA, P-01 25.500 EDC BRI and P-02 10.000 Transfer BCA (their payments
// carry no amount, so each settles its sale under its method), P-03 15.000
// cash, P-04 12.000 QRIS BCA, the part P-05 20.000 cash (its bill less its
// rest: the 50.000 tendered never counts beyond it), its rest 15.000 QRIS
// BRI, the part P-07 25.000 cash (tendered less its change), P-08 8.000 EDC
// BRI. Its money is compared as kept, so a fraction shown rounded still
// tells.

class TestOneDayFigures : public QObject
{
    Q_OBJECT

    ShiftClosingRig m_rig;
    QHash<QString, QString> m_figures;
    ShiftClosingRig m_pulledRig;
    QHash<QString, QString> m_pulledFigures;

private Q_SLOTS:
    void initTestCase()
    {
        Clock::setFixed(OneDayFixture::at(18));
        m_rig.open(QStringLiteral("budi"), false);
        OneDayFixture::seed(m_rig.database());
        m_figures = DayFigures::read(
            m_rig, { OneDayFixture::kDay, OneDayFixture::at(8), OneDayFixture::at(18) }, DayFigures::Money::Shown);
        m_pulledRig.open(QStringLiteral("budi"), false);
        PulledDayFixture::seed(m_pulledRig.database());
        m_pulledFigures = DayFigures::read(m_pulledRig,
            { PulledDayFixture::kDay, PulledDayFixture::at(8), PulledDayFixture::at(18) }, DayFigures::Money::Kept);
    }
    void cleanupTestCase()
    {
        m_pulledRig.close();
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
        QTest::newRow("dashboard week") << "dashboard weekday"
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

    void pulledFigure_data()
    {
        QTest::addColumn<QString>("figure");
        QTest::addColumn<QString>("expected");

        // Payments without an amount settle their sale under their method; a part that kept only its
        // tender settles its own share of the bill, or its tender less the change it gave.
        QTest::newRow("summary revenue") << "summary revenue"
                                         << "180500";
        // every row but P-05's rest
        QTest::newRow("summary transactions") << "summary transactions"
                                              << "9";
        // T-01 20.000 + P-03 15.000 + P-05 20.000 + P-07 25.000
        QTest::newRow("summary cash") << "summary total_cash"
                                      << "80000";
        // 30.000 + 25.500 + 10.000 + 12.000 + 15.000 + 8.000
        QTest::newRow("summary non-cash") << "summary total_non_cash"
                                          << "100500";
        QTest::newRow("dashboard total") << "dashboard total"
                                         << "180500";
        QTest::newRow("dashboard cash") << "dashboard cash"
                                        << "80000";
        QTest::newRow("dashboard non-cash") << "dashboard non-cash"
                                            << "100500";
        QTest::newRow("device revenue") << "device revenue"
                                        << "180500";
        QTest::newRow("history cash") << "history cash"
                                      << "80000";
        QTest::newRow("history classes") << "history classes"
                                         << "EDC 33500 | QRIS 57000 | Transfer 10000";

        // One method is one row: a key label reads as the outlet names the method.
        QTest::newRow("summary payments") << "summary payments"
                                          << "EDC BRI 33500 | Tunai 80000 | QRIS BRI 15000 | QRIS BCA 42000 | "
                                             "Transfer BCA 10000";
        QTest::newRow("payments") << "payments"
                                  << "Tunai 4 80000 | QRIS BCA 2 42000 | EDC BRI 2 33500 | QRIS BRI 1 15000 | "
                                     "Transfer BCA 1 10000";
        QTest::newRow("dashboard payments") << "dashboard payments"
                                            << "Tunai 80000 | QRIS BCA 42000 | EDC BRI 33500 | Transfer BCA 10000 | "
                                               "QRIS BRI 15000";
        QTest::newRow("history payment labels")
            << "history payment labels"
            << "EDC BRI | EDC BRI | QRIS BCA | QRIS BCA | QRIS BRI | Transfer BCA | Tunai | Tunai | Tunai | Tunai";

        // The shift of this till: T-01, T-02 and P-08 (a pulled row without a till, under Budi).
        QTest::newRow("closing cash sales") << "closing cash sales"
                                            << "20000";
        QTest::newRow("closing non-cash sales") << "closing non-cash sales"
                                                << "38000";
        QTest::newRow("closing labels") << "closing labels"
                                        << "EDC BRI 8000 | QRIS BCA 30000";
        QTest::newRow("drawer sales") << "drawer sales"
                                      << "58000";
        QTest::newRow("detail non-cash") << "detail non-cash"
                                         << "38000";
        QTest::newRow("reprint labels") << "reprint labels"
                                        << "EDC BRI 8000 | QRIS BCA 30000";

        // 500.000 + 20.000 - 5.714,2857: one whole-rupiah figure for the drawer on every surface.
        QTest::newRow("closing cash out") << "closing cash out"
                                          << "5714.2857";
        QTest::newRow("closing expected cash") << "closing expected cash"
                                               << "514286";
        QTest::newRow("drawer estimate") << "drawer estimate"
                                         << "514286";
        QTest::newRow("drawer low cash") << "drawer low cash at the closing's figure"
                                         << "none";
        QTest::newRow("device expected cash") << "device expected cash"
                                              << "514286";
    }
    void pulledFigure()
    {
        QFETCH(QString, figure);
        QVERIFY2(m_pulledFigures.contains(figure), qPrintable(figure));
        QTEST(m_pulledFigures.value(figure), "expected");
    }
};

QIV_TEST_CLASS(TestOneDayFigures)
#include "tst_one_day_figures.moc"
