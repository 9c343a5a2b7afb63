/*
 * Checks what the transaction history makes of a list of sales: the summary strip, the shift
 * groups with split payments folded together, and the texts of each row. summarize turns sales
 * into a count, a cash sum and sums for the other payment classes, weighing status, refunds and
 * how each payment was made. group returns positions into the list it was given, so later calls
 * need that same list. The helpers build sales and payments from short texts so that a data row
 * stays readable.
 */
#include "services/transactions/history_list.h"
#include "support/test_registry.h"
#include "utils/currency_formatter.h"
#include "utils/date_formatter.h"
#include "utils/iso_time.h"

#include <QTest>

#include <tuple>

namespace {

// The order id and the number are separate because parts of a split bill share the id and differ
// in the number, such as A-12-S1 and A-12-S2. Payments start empty and are added by the tests that
// need them.
Transaction listSale(const QString &orderId, const QString &number, double total, const std::optional<QString> &shift,
    const QString &status = "completed")
{
    Transaction sale(
        number, orderId, number, QStringLiteral("dine_in"), QStringLiteral("Sari"), {}, total, 0, total, {});
    sale.status = status;
    sale.shiftId = shift;
    return sale;
}

// "edc_3:0" is a payment of no amount, as older tills stored some.
Payment listPayment(const QString &text)
{
    const QString method = text.section(QLatin1Char(':'), 0, 0);
    // A bare key such as "cash" gets 1,000; "cash:0" gets 0. The applied amount is not set here,
    // unlike in listPaid.
    const double amount = text.contains(QLatin1Char(':')) ? text.section(QLatin1Char(':'), 1).toDouble() : 1000;
    return Payment(method, amount, std::nullopt, QStringLiteral("x"));
}

// "cash:50000/20000" is a payment of "cash" tendered 50,000 that settled 20,000.
Payment listPaid(const QString &text)
{
    const QString method = text.section(QLatin1Char(':'), 0, 0);
    const QString amounts = text.section(QLatin1Char(':'), 1);
    // The part before the slash is the tender and the part after it is what settled the bill, so
    // "cash:50000/20000" leaves 30,000 as change.
    Payment payment(method, amounts.section(QLatin1Char('/'), 0, 0).toDouble(), std::nullopt, method);
    payment.appliedAmount = amounts.section(QLatin1Char('/'), 1, 1).toDouble();
    return payment;
}

} // namespace

class TestHistoryList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Which class a completed sale's total lands in.
    void classes_data()
    {
        QTest::addColumn<QStringList>("methods"); // payment keys, first first
        QTest::addColumn<QString>("type"); // paymentMethodType; "<none>" for none
        QTest::addColumn<QString>("cls");
        // The payment's key is asked before the sale's payment type, so cash wins although the
        // type says qris.
        QTest::newRow("cash first beats qris type") << QStringList { "cash" } << "qris"
                                                    << "Tunai";
        QTest::newRow("qris_7") << QStringList { "qris_7" } << "<none>"
                                << "QRIS";
        // An empty type is present but says nothing; the key alone gives the class.
        QTest::newRow("edc_3") << QStringList { "edc_3" } << ""
                               << "EDC";
        QTest::newRow("transfer_bank") << QStringList { "transfer_bank" } << "<none>"
                                       << "Transfer";
        // E-wallets have no class of their own in the summary, though a row's payment label does
        // name them.
        QTest::newRow("ewallet_2") << QStringList { "ewallet_2" } << "<none>"
                                   << "Lainnya";
        QTest::newRow("nothing at all") << QStringList {} << "<none>"
                                        << "Lainnya";
        // With no payments to look at, the type decides.
        QTest::newRow("no payments, type cash") << QStringList {} << "cash"
                                                << "Tunai";
        // The key mentions both kinds, and the QR part is the one that counts.
        QTest::newRow("qr and transfer") << QStringList { "transfer_qr" } << "<none>"
                                         << "QRIS";
        // Payments of no amount still say how the sale was paid.
        QTest::newRow("cash of no amount, qris type") << QStringList { "cash:0" } << "qris"
                                                      << "Tunai";
        QTest::newRow("edc of no amount") << QStringList { "edc_3:0" } << "<none>"
                                          << "EDC";
        // Both amounts are 0, so the first payment names the class and the cash behind it does
        // not.
        QTest::newRow("transfer of no amount, empty type") << QStringList { "transfer_bank:0", "cash:0" } << ""
                                                           << "Transfer";
    }
    void classes()
    {
        QFETCH(QStringList, methods);
        QFETCH(QString, type);
        QFETCH(QString, cls);
        // The payments hold 1,000 or 0 and do not add up to this total. The whole 1,240,000 must
        // still land in one class.
        Transaction sale = listSale("o1", "A-1", 1240000, std::nullopt);
        for (const QString &method : methods)
            sale.payments << listPayment(method);
        if (type != QLatin1String("<none>"))
            sale.paymentMethodType = type;
        const HistoryList::Summary summary = HistoryList::summarize({ sale });
        // Cash has a field of its own and is not listed among the classes, so a cash sale must
        // leave that list empty.
        if (cls == QLatin1String("Tunai")) {
            QCOMPARE(summary.cash, 1240000.0);
            QVERIFY(summary.classes.isEmpty());
        } else {
            QCOMPARE(summary.cash, 0.0);
            QCOMPARE(summary.classes, (QList<std::pair<QString, double>> { { cls, 1240000.0 } }));
        }
    }

    // What one sale adds to the strip: what it kept, by each payment's class,
    // and whether it is a sale of its own.
    void keptMoney_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<double>("total");
        QTest::addColumn<QStringList>("payments");
        QTest::addColumn<double>("refunded");
        QTest::addColumn<double>("refundedCash"); // what its drawer entry gave back in cash
        QTest::addColumn<bool>("paysRest"); // its one line carries a bill's rest
        QTest::addColumn<QString>("expected"); // "count cash class=amount ..."
        // The customer gave 50,000 for a bill of 20,000; only the settled 20,000 is kept.
        QTest::newRow("change never counts")
            << "completed" << 20000.0 << QStringList { "cash:50000/20000" } << 0.0 << 0.0 << false << "1 20000";
        // The part holds the whole bill's total; it took 30,000.
        QTest::newRow("part of a bill: what it took")
            << "partial" << 73700.0 << QStringList { "cash:30000/30000" } << 0.0 << 0.0 << false << "1 30000";
        // The second half of the bill above: 73,700 - 30,000 = 43,700. Its money counts, but the
        // count stays 0 because the first part already stands for the sale.
        QTest::newRow("rest of a bill: money, not a sale")
            << "completed" << 43700.0 << QStringList { "qris_1:43700/43700" } << 0.0 << 0.0 << true << "0 0 QRIS=43700";
        // 213,000 - 24,000 = 189,000.
        QTest::newRow("partly refunded: what is left")
            << "partial_refund" << 213000.0 << QStringList { "cash:213000/213000" } << 24000.0 << 24000.0 << false
            << "1 189000";
        // A fully refunded sale keeps its place in the count while its money drops to 0.
        QTest::newRow("refunded: nothing")
            << "refunded" << 10000.0 << QStringList { "cash:10000/10000" } << 10000.0 << 10000.0 << false << "1 0";
        // No refund is recorded here, so the status alone takes the money out.
        QTest::newRow("voided: nothing") << "voided" << 12000.0 << QStringList { "cash:12000/12000" } << 0.0 << 0.0
                                         << false << "1 0";
        QTest::newRow("each payment by its own class")
            << "completed" << 80000.0 << QStringList { "cash:50000/50000", "qris_3:30000/30000" } << 0.0 << 0.0 << false
            << "1 50000 QRIS=30000";
        // Cash paid 60,000 of 80,000 and gives back 40,000 x 60 / 80 = 30,000, the card 10,000.
        // That leaves 30,000 and 10,000. The drawer's 30,000 agrees with the proportional share.
        QTest::newRow("refund taken from the payments in proportion")
            << "partial_refund" << 80000.0 << QStringList { "cash:60000/60000", "edc_1:20000/20000" } << 40000.0
            << 30000.0 << false << "1 30000 EDC=10000";
        // 13,200 x 20,000 / 46,200 = 5,714.29 would be the cash share; the
        // drawer's entry says it gave 6,000, so QRIS gave the other 7,200.
        QTest::newRow("the cash its drawer entry gave back, the rest from the others")
            << "partial_refund" << 46200.0 << QStringList { "cash:20000/20000", "qris_1:26200/26200" } << 13200.0
            << 6000.0 << false << "1 14000 QRIS=19000";
    }
    void keptMoney()
    {
        QFETCH(QString, status);
        QFETCH(double, total);
        QFETCH(QStringList, payments);
        QFETCH(double, refunded);
        QFETCH(double, refundedCash);
        QFETCH(bool, paysRest);
        QFETCH(QString, expected);
        Transaction sale = listSale("o1", "A-1", total, std::nullopt, status);
        for (const QString &payment : payments)
            sale.payments << listPaid(payment);
        sale.refundedAmount = refunded;
        sale.refundedCash = refundedCash;
        // A sale that pays a bill's rest is recognised by its single line. The id and the name
        // change together here, so these rows do not show which of the two is looked at.
        sale.items << TransactionItem(paysRest ? QStringLiteral("split-sisa-o0") : QStringLiteral("kopi"),
            paysRest ? QStringLiteral("Sisa Pembayaran — A-0") : QStringLiteral("Kopi"), 1, total, total);
        const HistoryList::Summary summary = HistoryList::summarize({ sale });
        // Puts the summary into one text: the count, the cash, then class=amount for each other
        // class, rounded to whole rupiah. A class with nothing in it does not appear, as the "1 0"
        // rows show.
        QStringList got { QString::number(summary.count), QString::number(summary.cash, 'f', 0) };
        for (const auto &[cls, amount] : summary.classes)
            got << cls + QLatin1Char('=') + QString::number(amount, 'f', 0);
        QCOMPARE(got.join(QLatin1Char(' ')), expected);
    }

    // All five sales are counted, but the voided b and the refunded e add no money. QRIS gets
    // 10,000 from a and 2,000 from d, EDC 2,400 from c, and b's cash leaves the cash sum at 0.
    void summaryCountsEveryStatusButSumsCompleted()
    {
        Transaction a = listSale("a", "A", 10000, std::nullopt);
        a.payments << listPayment("qris_1");
        Transaction b = listSale("b", "B", 5000, std::nullopt, "voided");
        b.payments << listPayment("cash");
        Transaction c = listSale("c", "C", 2400, std::nullopt);
        c.payments << listPayment("edc_1");
        Transaction d = listSale("d", "D", 2000, std::nullopt);
        d.payments << listPayment("qris_2");
        Transaction e = listSale("e", "E", 950, std::nullopt, "refunded");
        const HistoryList::Summary summary = HistoryList::summarize({ a, b, c, d, e });
        QCOMPARE(summary.count, 5);
        QCOMPARE(summary.cash, 0.0);
        QCOMPARE(summary.classes, (QList<std::pair<QString, double>> { { "QRIS", 12000.0 }, { "EDC", 2400.0 } }));
        // Compact amounts keep one decimal: 1,240,000 is 1.24 million and shows as 1.2jt.
        QCOMPARE(CurrencyFormatter::formatCompact(1240000), QStringLiteral("Rp 1.2jt"));
        QCOMPARE(HistoryList::summarize({}).count, 0);
    }

    // Shifts newest first, the unknown one last; the parts of a split payment
    // fold per shift, in order of each order's newest part.
    void grouping()
    {
        const QString early = QStringLiteral("2025-03-12T08:00:00.000");
        const QString late = QStringLiteral("2025-03-12T16:00:00.000");
        QList<Transaction> sales;
        // Order o1 appears three times, twice in the late shift (positions 0 and 3) and once in
        // the early one (position 4), with other orders in between, so folding cannot rely on
        // neighbours.
        sales << listSale("o1", "A-12-S2", 20000, late);
        sales << listSale("o2", "A-13", 5000, std::nullopt);
        sales << listSale("o3", "A-14", 7000, late);
        sales << listSale("o1", "A-12-S1", 30000, late);
        sales << listSale("o1", "A-12-S0", 1000, early);
        sales << listSale("o4", "A-15", 3000, early);
        // Only the first sale of the late shift gets this cashier; the others keep Sari. The group
        // title must therefore take its name from the shift's first sale.
        sales[0].cashierName = QStringLiteral("Dewi");

        const QList<HistoryList::ShiftGroup> groups = HistoryList::group(sales);
        // Late, early and unknown. The sale without a shift is second in the list, yet its group
        // comes last.
        QCOMPARE(groups.size(), 3);
        QCOMPARE(groups[0].key, late);
        QCOMPARE(groups[0].title,
            QStringLiteral("Shift | ") + DateFormatter::formatOutletTime(IsoTime::parse(late))
                + QStringLiteral(" | Kasir: Dewi"));
        QCOMPARE(groups[1].key, early);
        QCOMPARE(groups[2].title, QStringLiteral("Shift Tidak Diketahui"));

        // Three sales of the late shift make two rows, since o1's two parts fold into one and o3
        // stands alone.
        QCOMPARE(groups[0].orders.size(), 2);
        // Parts are positions in sales, not copies, so splitTotal below has to be given the same
        // unchanged list.
        QCOMPARE(groups[0].orders[0].parts, (QList<int> { 0, 3 }));
        QVERIFY(groups[0].orders[0].isSplit());
        // 20,000 + 30,000. The 1,000 part belongs to the early shift and is not added.
        QCOMPARE(HistoryList::splitTotal(sales, groups[0].orders[0]), 50000.0);
        // Drops the part's "-S2" ending so the folded row shows the bill's number.
        QCOMPARE(HistoryList::splitOrderNumber(sales[0].orderNumber), QStringLiteral("A-12"));
        QCOMPARE(HistoryList::splitCountText(2), QStringLiteral("Split Payment (2x)"));
        // The same order in another shift is a plain row there.
        QCOMPARE(groups[1].orders[0].parts, QList<int> { 4 });
        QVERIFY(!groups[1].orders[0].isSplit());
        // A shift key that is not a time is shown as it stands.
        QCOMPARE(HistoryList::shiftTitle(QStringLiteral("pagi"), QStringLiteral("Sari")),
            QStringLiteral("Shift | pagi | Kasir: Sari"));
    }

    void rowTexts()
    {
        Transaction sale = listSale("o", "A-1", 1000, std::nullopt);
        sale.items << TransactionItem(QStringLiteral("p"), QStringLiteral("Kopi"), 1, 1000, 1000);
        QCOMPARE(HistoryList::itemInfo(sale), QStringLiteral("1 item"));
        // A table name that is set but empty is not the same as none: the "Meja" part appears with
        // nothing after it, while the row above leaves it out.
        sale.tableName = QString();
        QCOMPARE(HistoryList::itemInfo(sale), QStringLiteral("1 item · Meja "));
        // No payment has been added to this sale yet, hence the dash.
        QCOMPARE(HistoryList::paymentLabel(sale), QStringLiteral("-"));
        // Keys the till made up never show: a stored label, else the key's kind.
        const QList<std::tuple<QString, QString, QString>> labels { { "cash", "x", "Tunai" }, { "debit", "x", "Debit" },
            { "qris", "x", "QRIS" }, { "transfer", "x", "Transfer" }, { "ewallet", "x", "E-Wallet" },
            { "qris_pm_7", "QRIS BCA", "QRIS BCA" }, { "qris_pm_7", "qris_pm_7", "QRIS" }, { "edc_3", "", "EDC" },
            { "", "x", "-" } };
        // Plain keys such as "cash" ignore the stored "x". For "qris_pm_7" the stored "QRIS BCA"
        // is used, but a stored text equal to the key, or an empty one as for "edc_3", falls back
        // to the kind. An empty key gives a dash even with a stored label.
        for (const auto &[key, stored, label] : labels) {
            sale.payments = { Payment(key, 1000, std::nullopt, stored) };
            QCOMPARE(HistoryList::paymentLabel(sale), label);
        }
        // Both spellings, "dine_in" and "dine-in", give the same text. A type without a text of
        // its own, such as "promo", is shown with a capital first letter, and an empty one becomes
        // a dash.
        const QList<std::pair<QString, QString>> types { { "dine_in", "Meja" }, { "takeaway", "Bungkus" },
            { "online", "Ojek Online" }, { "member", "Pelanggan" }, { "lainnya", "Lainnya" },
            { "free_table", "Free Table" }, { "reservation", "Reservasi" }, { "dine-in", "Meja" }, { "promo", "Promo" },
            { "", "-" } };
        for (const auto &[type, label] : types)
            QCOMPARE(HistoryList::orderTypeText(type), label);
        // An empty cashier name is replaced by the general word, so the row never shows a blank.
        QCOMPARE(HistoryList::cashierText(""), QStringLiteral("Kasir"));
    }
};

QIV_TEST_CLASS(TestHistoryList)
#include "tst_history_list.moc"
