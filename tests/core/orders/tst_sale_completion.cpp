#include "models/order_constants.h"
#include "orders/digital_receipt.h"
#include "orders/drawer_cash_check.h"
#include "orders/order_sale_mapping.h"
#include "orders/payment_printing.h"
#include "orders/refund_computation.h"
#include "orders/sale_completion.h"
#include "store/database/local_database.h"
#include "store/sales/transaction_dao.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "support/fake_lan_printer.h"
#include "support/log_capture.h"
#include "support/printed_jobs.h"
#include "support/sale_completion_rig.h"
#include "support/test_registry.h"
#include "utils/clock.h"
#include "utils/json_util.h"

#include <QTest>

using Answer = StandInCloud::Answer;

namespace {

// The drawer cash test writes its timestamps as text for this same day, with a shift starting at
// 08:00. Moving this date or hour means moving those rows too, or they drop out of the counted
// window.
const QDateTime kPayNow(QDate(2026, 12, 14), QTime(12, 0));

// One line of `price`: the amounts of a payment depend on nothing else.
Order pricedOrder(const QString &id, double price)
{
    // One line of quantity 1 makes the bill equal to `price`. The number is "N-" plus the id,
    // which later checks spell out, as in "N-c1" and "N-p1".
    return Order(id, QStringLiteral("lainnya"),
        { OrderItem(id + QStringLiteral("-l"),
            SaleCompletionRig::product(QStringLiteral("nasi"), price, QStringLiteral("Makanan")), 1) },
        QStringLiteral("N-") + id);
}

// The model is taken by value, so selecting cash and typing the tender leaves the caller's own
// model as it was. The tender goes through qint64 because the model takes it as typed text in
// whole rupiah; a fraction would be cut off here.
SaleCompletion::Request cashRequest(PaymentModel payment, double tendered)
{
    payment.selectMethod(QString(PaymentModel::kCash));
    payment.setTenderText(QString::number(qint64(tendered)));
    return SaleCompletion::Request { std::move(payment), QStringLiteral("Sari"), std::nullopt, std::nullopt };
}

// With exceptions off, broken text gives a discarded value instead of a throw. Such a value is not
// an array, so the is_array checks of the callers turn it into an ordinary test failure.
OrderedJson jsonOf(const QString &text)
{
    return OrderedJson::parse(text.toStdString(), nullptr, false);
}

// "key=value" of every member in order, so both the keys and their order show.
QStringList membersOf(const OrderedJson &object)
{
    // dump() keeps quotes around strings and writes a floating-point number with its ".0". The
    // comparison therefore also pins the JSON type: an amount stored as the integer 15000 would
    // not match "amount=15000.0".
    QStringList members;
    for (auto it = object.begin(); it != object.end(); ++it)
        members.append(QString::fromStdString(it.key() + "=" + it.value().dump()));
    return members;
}

} // namespace

// The rig is held by pointer so that init() can build it under the fixed clock and cleanup() can
// destroy it before the clock is released.
class TestSaleCompletion : public QObject
{
    Q_OBJECT

    std::unique_ptr<SaleCompletionRig> m_rig;

    // Runs the payment coroutine to its end, so the database can be read on the next line. The
    // temporary SaleCompletion lives until the full expression ends and so outlasts the wait.
    // Requests to the cloud may still be under way afterwards, which is why the tests wait for
    // those with QTRY_ macros or settle().
    SaleCompletion::Outcome complete(SaleCompletion::Request request)
    {
        return QCoro::waitFor(SaleCompletion(m_rig->collaborators()).complete(std::move(request)));
    }

    // Counts by the order's number, where traceOf counts by its id. The difference between the two
    // shows when two orders share a number.
    int commissionRows(const QString &orderNumber)
    {
        return int(m_rig->number("SELECT count(*) FROM commission_records WHERE order_number = ?", orderNumber));
    }

private Q_SLOTS:
    void init()
    {
        // The clock is fixed before the rig exists, so whatever the rig stamps while it is being
        // built already carries the fixed time. When a check in here fails, Qt Test skips the test
        // function instead of running it on a half-built rig.
        Clock::setFixed(kPayNow);
        m_rig = std::make_unique<SaleCompletionRig>();
        QVERIFY(m_rig->isReady());
    }
    void cleanup()
    {
        // The rig goes first, so anything it still does while closing sees the fixed time and not
        // the real one.
        m_rig.reset();
        Clock::reset();
    }

    // The columns follow the calculation: bill, method, rounding step and part paid now, the two
    // percentages, then the expected results. A step of 0 means no rounding, and rounding goes up
    // to the next multiple: 12,345 with step 100 gives 12,400 and a rounding of 55, while 12,400
    // stays as it is.
    void amounts_data()
    {
        QTest::addColumn<double>("total");
        QTest::addColumn<QString>("method");
        QTest::addColumn<qint64>("step");
        QTest::addColumn<double>("payNow"); // 0: whole payment
        QTest::addColumn<double>("mdr");
        QTest::addColumn<double>("fee");
        QTest::addColumn<double>("charged");
        QTest::addColumn<double>("rounding");
        QTest::addColumn<double>("mdrAmount");
        QTest::addColumn<double>("feeAmount");
        QTest::addColumn<double>("grandTotal");
        QTest::addColumn<double>("remainder");
        QTest::newRow("cash rounded to 100")
            << 12345.0 << "cash" << qint64(100) << 0.0 << 0.0 << 0.0 << 12400.0 << 55.0 << 0.0 << 0.0 << 12400.0 << 0.0;
        QTest::newRow("cash already a multiple")
            << 12400.0 << "cash" << qint64(100) << 0.0 << 0.0 << 0.0 << 12400.0 << 0.0 << 0.0 << 0.0 << 12400.0 << 0.0;
        // The two percentages behave differently. The mdr of 1 % is only worked out, as 250 on
        // 25,000, and does not change what is paid; the fee of 2 % is added, so 500 more is
        // charged and the total becomes 25,500.
        QTest::newRow("non-cash fee 2 % mdr 1 %") << 25000.0 << "qris" << qint64(0) << 0.0 << 1.0 << 2.0 << 25500.0
                                                  << 0.0 << 250.0 << 500.0 << 25500.0 << 0.0;
        QTest::newRow("step 0 no rounding")
            << 12345.0 << "cash" << qint64(0) << 0.0 << 0.0 << 0.0 << 12345.0 << 0.0 << 0.0 << 0.0 << 12345.0 << 0.0;
        // In the part payment rows the remainder is the bill, with its own rounding but without
        // the fee, less the part charged. So 35,000 - 12,400 = 22,600, and 35,350 rounds to
        // 36,000, which less 20,000 leaves 16,000. With qris, 10,000 of 25,000 costs 10,200 with
        // the fee, yet 15,000 stays open and the grand total is 25,200.
        QTest::newRow("part payment keeps the whole total") << 35000.0 << "cash" << qint64(100) << 12400.0 << 0.0 << 0.0
                                                            << 12400.0 << 0.0 << 0.0 << 0.0 << 35000.0 << 22600.0;
        // The part's rounding comes off the rest; the bill has none.
        QTest::newRow("unrounded part is charged rounded") << 35000.0 << "cash" << qint64(100) << 12345.0 << 0.0 << 0.0
                                                           << 12400.0 << 0.0 << 0.0 << 0.0 << 35000.0 << 22600.0;
        // The bill's own rounding is the sale's, whatever the part.
        QTest::newRow("part of a bill that rounds") << 35350.0 << "cash" << qint64(1000) << 20000.0 << 0.0 << 0.0
                                                    << 20000.0 << 650.0 << 0.0 << 0.0 << 36000.0 << 16000.0;
        // The fee is paid on top and settles nothing of the bill.
        QTest::newRow("part by qris with a fee") << 25000.0 << "qris" << qint64(0) << 10000.0 << 1.0 << 2.0 << 10200.0
                                                 << 0.0 << 100.0 << 200.0 << 25200.0 << 15000.0;
    }
    void amounts()
    {
        QFETCH(double, total);
        QFETCH(QString, method);
        QFETCH(qint64, step);
        QFETCH(double, payNow);
        QFETCH(double, mdr);
        QFETCH(double, fee);
        // The step fills both step arguments. For cash the first one is enough: a model built with
        // 100 and 0 rounds the cash sale of 12,345 to 12,400 further down.
        PaymentModel payment(pricedOrder(QStringLiteral("a"), total), step, step);
        payment.selectMethod(method);
        // A payNow of 0 must not reach the model, because the row then means a payment without any
        // split and not a split of nothing.
        if (payNow > 0)
            payment.setSplitPayNowAmount(payNow);
        const SaleCompletion::Amounts amounts = SaleCompletion::amountsFor(payment, mdr, fee);
        QTEST(amounts.charged, "charged");
        QTEST(amounts.rounding, "rounding");
        QTEST(amounts.mdrAmount, "mdrAmount");
        QTEST(amounts.mdrFee, "feeAmount");
        QTEST(amounts.grandTotal, "grandTotal");
        QTEST(amounts.remainder, "remainder");
        // A cash tender is checked against what is charged, never less.
        if (method == QLatin1String("cash"))
            QCOMPARE(payment.cashAmountCharged(), amounts.charged);
    }

    // What the points and a compliment took off, as the receipt and the
    // success view show them: points first, neither more than the bill had
    // left; with the fee and the rounding they come to the sale's total.
    void settledDeductions_data()
    {
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("points");
        QTest::addColumn<double>("compliment");
        QTest::addColumn<double>("fee");
        QTest::addColumn<qint64>("step");
        QTest::addColumn<double>("payNow");
        QTest::addColumn<double>("takenPoints");
        QTest::addColumn<double>("takenCompliment");
        QTest::addColumn<double>("grandTotal");
        // Deductions are capped in order. Points worth 15,000 take only 10,000 from a bill of
        // 10,000. In the next row points take 4,000 of 10,000, so a compliment of 8,000 gets the
        // 6,000 that is left, and the total ends at 0 rather than below it.
        QTest::newRow("points worth more than the bill")
            << 10000.0 << 15000.0 << 0.0 << 0.0 << qint64(100) << 0.0 << 10000.0 << 0.0 << 0.0;
        QTest::newRow("a compliment takes what the points left")
            << 10000.0 << 4000.0 << 8000.0 << 0.0 << qint64(0) << 0.0 << 4000.0 << 6000.0 << 0.0;
        // Rounding comes after the deduction: 12,345 - 2,500 = 9,845, which goes up to 10,000.
        QTest::newRow("a compliment, cash rounded up to 1,000")
            << 12345.0 << 0.0 << 2500.0 << 0.0 << qint64(1000) << 0.0 << 0.0 << 2500.0 << 10000.0;
        // The fee is taken on what the points left: 25,000 - 5,000 = 20,000, and 2 % of that makes
        // 20,400. Taken on the full bill it would be 500 instead of 400.
        QTest::newRow("points and a fee of 2 %")
            << 25000.0 << 5000.0 << 0.0 << 2.0 << qint64(0) << 0.0 << 5000.0 << 0.0 << 20400.0;
        // The total covers the bill after points, 35,000 - 5,000 = 30,000, and not just the 10,000
        // paid now.
        QTest::newRow("points on a part payment")
            << 35000.0 << 5000.0 << 0.0 << 0.0 << qint64(100) << 10000.0 << 5000.0 << 0.0 << 30000.0;
    }
    void settledDeductions()
    {
        QFETCH(double, total);
        QFETCH(double, points);
        QFETCH(double, compliment);
        QFETCH(double, fee);
        QFETCH(qint64, step);
        QFETCH(double, payNow);
        const Order order = pricedOrder(QStringLiteral("d"), total);
        PaymentModel payment(order, step, step);
        // The row with a fee is paid by qris and the others in cash, so the rounding steps in the
        // table act on cash rows.
        payment.selectMethod(fee > 0 ? QString(PaymentModel::kQris) : QString(PaymentModel::kCash));
        // The rule costs 50 points and takes a fixed amount off the bill. The model is given a
        // balance of 100 points, so the customer can afford the rule in every row, and the table
        // varies only what it is worth.
        PaymentModel::RedeemRule rule { QStringLiteral("r"), QStringLiteral("Potongan"),
            QStringLiteral("payment_discount"), 50, QStringLiteral("fixed"), points };
        payment.applyPointData({ rule }, 100, 0);
        if (points > 0)
            payment.selectRedeemRule(rule);
        if (compliment > 0) {
            payment.setComplimentText(PaymentModel::wholeNumberText(compliment));
            payment.authorizeCompliment(QStringLiteral("Andi"));
        }
        if (payNow > 0)
            payment.setSplitPayNowAmount(payNow);
        const SaleCompletion::Amounts amounts = SaleCompletion::amountsFor(payment, 0, fee);
        QTEST(amounts.pointDiscount, "takenPoints");
        QTEST(amounts.compliment, "takenCompliment");
        QTEST(amounts.grandTotal, "grandTotal");
        // Adds the sale up a second time the way the receipt does, from the bill and its single
        // deductions, and expects the same total. For the compliment rounded to 1,000 this is
        // 12,345 - 2,500 + 155 = 10,000. A deduction missing from either side breaks the match.
        KasirPayment printed;
        printed.pointDiscount = amounts.pointDiscount;
        printed.complimentDeduction = amounts.compliment;
        printed.mdrFee = amounts.mdrFee;
        printed.roundingAmount = amounts.rounding;
        QCOMPARE(printed.settledTotal(order.grandTotal()), amounts.grandTotal);
    }

    // The key joins method and sub-method with an underscore. Without a sub-method, transfer and
    // edc fall back to a fixed ending, and a payment with no method at all is keyed as cash.
    void methodKeys_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("sub");
        QTest::addColumn<QString>("key");
        QTest::newRow("cash") << "cash"
                              << ""
                              << "cash";
        QTest::newRow("qris with id") << "qris"
                                      << "qr1"
                                      << "qris_qr1";
        QTest::newRow("transfer without id") << "transfer"
                                             << ""
                                             << "transfer_bank";
        QTest::newRow("edc without id") << "edc"
                                        << ""
                                        << "edc_kartu";
        QTest::newRow("ewallet with id") << "ewallet"
                                         << "gopay"
                                         << "ewallet_gopay";
        QTest::newRow("none") << ""
                              << ""
                              << "cash";
    }
    void methodKeys()
    {
        QFETCH(QString, method);
        QFETCH(QString, sub);
        // Turns the table's empty text into a missing value. Passing the empty string on would
        // test something else: a sub-method that is present but blank.
        const auto given = [](const QString &text) {
            return text.isEmpty() ? std::optional<QString>() : std::optional<QString>(text);
        };
        QTEST(SaleCompletion::methodKey(given(method), given(sub)), "key");
    }

    // The worked cash example, stored and uploaded: the tender is the
    // payment's amount, the change what is left over the amount charged.
    void cashSaleIsStoredAndUploaded()
    {
        // The upload is part of this case, so the sync is started and its answer prepared before
        // the sale is made. The answer reports success for sync_id c1, the same id as the order,
        // and the last check expects that row to be marked synced.
        m_rig->parts().sync.start();
        m_rig->standIn().setAnswer(
            "POST", "/sync/upload", Answer::json(200, R"({"results":[{"sync_id":"c1","status":"success"}]})"));
        Order order = pricedOrder(QStringLiteral("c1"), 12345);
        // The same option is added twice on purpose, at price 0, so the line total stays 12,345
        // while the list of extras shows whether duplicates survive.
        order.items[0].modifiers = { SelectedModifier { QStringLiteral("x1"), QStringLiteral("Keju"), 0 },
            SelectedModifier { QStringLiteral("x1"), QStringLiteral("Keju"), 0 } };
        // The bill of 12,345 rounds to 12,400, and a tender of 15,000 leaves 2,600 of change.
        const SaleCompletion::Outcome outcome = complete(cashRequest(PaymentModel(order, 100, 0), 15000));
        QVERIFY2(outcome.stored, qPrintable(outcome.error));
        QCOMPARE(outcome.completion.finalTotal, 12400.0);
        QCOMPARE(outcome.completion.roundingAmount, 55.0);
        QCOMPARE(outcome.completion.finalChange, 2600.0);
        QCOMPARE(outcome.completion.finalOrderNumber, QStringLiteral("N-c1"));

        QCOMPARE(m_rig->text("SELECT status FROM transactions WHERE id = ?", "c1"), "completed");
        QCOMPARE(m_rig->number("SELECT grandTotal FROM transactions WHERE id = ?", "c1"), 12400.0);
        QCOMPARE(m_rig->number("SELECT roundingAmount FROM transactions WHERE id = ?", "c1"), 55.0);
        QCOMPARE(m_rig->text("SELECT cashierName FROM transactions WHERE id = ?", "c1"), "Sari");
        QCOMPARE(m_rig->text("SELECT paymentMethodType FROM transactions WHERE id = ?", "c1"), "cash");
        // The whole member list is compared and not single values, because the stored text also
        // has to keep its keys and their order.
        const OrderedJson payments = jsonOf(m_rig->text("SELECT payments FROM transactions WHERE id = ?", "c1"));
        QVERIFY(payments.is_array() && payments.size() == 1);
        // The payment's own keys first, then what was settled and the change.
        QCOMPARE(membersOf(payments[0]),
            QStringList({ "method=\"cash\"", "amount=15000.0", "reference=null", "methodLabel=\"Tunai\"",
                "applied_amount=12400.0", "change_amount=2600.0" }));
        // Reading through the DAO as well checks the other direction: the two snake_case keys must
        // come back as typed fields of the payment, not only sit in the text.
        const Result<QList<Transaction>> read = m_rig->parts().sales.getAll(10);
        QVERIFY(read && read.value().size() == 1);
        QCOMPARE(read.value().first().payments.first().appliedAmount, std::optional<double>(12400.0));
        QCOMPARE(read.value().first().payments.first().changeAmount, std::optional<double>(2600.0));
        const OrderedJson items = jsonOf(m_rig->text("SELECT items FROM transactions WHERE id = ?", "c1"));
        QVERIFY(items.is_array() && items.size() == 1);
        // The line keeps its unrounded 12,345. The 55 of rounding belongs to the sale and is
        // stored there, not spread over the lines.
        QCOMPARE(items[0]["total"].get<double>(), 12345.0);
        // An option chosen twice is listed twice.
        QCOMPARE(int(items[0]["extras"].size()), 2);

        // Waiting for the first upload is not enough for the count below. settle() lets further
        // uploads arrive too, so a sale sent twice would be counted as 2 and fail.
        QTRY_VERIFY(!m_rig->standIn().requests("POST", "/sync/upload").isEmpty());
        m_rig->settle();
        const QList<StandInCloud::Request> uploads = m_rig->standIn().requests("POST", "/sync/upload");
        int sentOfSale = 0;
        for (const StandInCloud::Request &sent : uploads) {
            const OrderedJson body = OrderedJson::parse(sent.body.toStdString(), nullptr, false);
            const std::string text = body.dump();
            // The id is searched with its quotes, so longer ids that merely contain c1 do not
            // match. Uploads about other records are skipped and not counted.
            if (text.find("\"c1\"") != std::string::npos) {
                ++sentOfSale;
                QVERIFY2(text.find("12400") != std::string::npos, text.c_str());
                // The uploaded payment is narrower than the stored one: the reference and the
                // method label stay behind, and the four amounts and names keep their order.
                QCOMPARE(membersOf(body["items"][0]["payments"][0]),
                    QStringList(
                        { "method=\"cash\"", "amount=15000.0", "applied_amount=12400.0", "change_amount=2600.0" }));
            }
        }
        QCOMPARE(sentOfSale, 1);
        QCOMPARE(m_rig->text("SELECT sync_status FROM transactions WHERE id = ?", "c1"), "synced");
    }

    void nonCashFeesAndType_data()
    {
        QTest::addColumn<QString>("sub");
        QTest::addColumn<QString>("type");
        QTest::newRow("stored method keeps its type") << "qr_bca"
                                                      << "QRIS";
        // The built-in entry has no stored row: it is still QRIS, not cash.
        QTest::newRow("built-in QRIS entry") << "qris"
                                             << "qris";
    }
    void nonCashFeesAndType()
    {
        QFETCH(QString, sub);
        // The row is inserted for both data rows, but only the sub-method qr_bca refers to it. The
        // built-in entry must therefore find its type without help from the table, even though
        // another QRIS method is stored.
        QVERIFY(m_rig->database().database()->execScript(
            "INSERT INTO payment_methods (id, name, type, mdrPercentage, mdrFeePercentage) "
            "VALUES ('qr_bca', 'QRIS BCA', 'QRIS', 1, 2)"));
        PaymentModel payment(pricedOrder(QStringLiteral("q1"), 25000), 100, 0);
        payment.selectMethod(QString(PaymentModel::kQris));
        payment.selectSubMethod(sub);
        const SaleCompletion::Outcome outcome
            = complete({ payment, QStringLiteral("Sari"), std::nullopt, std::nullopt });
        QVERIFY2(outcome.stored, qPrintable(outcome.error));
        QTEST(m_rig->text("SELECT paymentMethodType FROM transactions WHERE id = ?", "q1"), "type");
        const OrderedJson payments = jsonOf(m_rig->text("SELECT payments FROM transactions WHERE id = ?", "q1"));
        QCOMPARE(payments[0]["method"].get<std::string>(), ("qris_" + sub).toStdString());
        // The stored amount is what the payment settles of the bill, 25,000. The fee of 500
        // appears in mdrFeeAmount and in the final total, not here.
        QCOMPARE(payments[0]["amount"].get<double>(), 25000.0);
        QCOMPARE(outcome.completion.finalChange, 0.0);
        // The percentages come from the stored method, so they can be checked for that one only: 1
        // % of 25,000 is 250, 2 % is 500, and only the 500 is added to reach 25,500.
        if (sub == QLatin1String("qr_bca")) {
            QCOMPARE(m_rig->number("SELECT mdrAmount FROM transactions WHERE id = ?", "q1"), 250.0);
            QCOMPARE(m_rig->number("SELECT mdrFeeAmount FROM transactions WHERE id = ?", "q1"), 500.0);
            QCOMPARE(outcome.completion.finalTotal, 25500.0);
        }
    }

    // Lines held before were deducted by the hold; only the line added
    // after the recall is deducted at payment.
    void heldOrderDeductsOnlyNeverHeldLines()
    {
        // The order holds 2 nasi, and holding it already takes the stock down to 18. That value is
        // checked before the payment so that the later check can tell an untouched stock from one
        // deducted again, which would read 16.
        OrderProvider &orders = m_rig->orders();
        orders.setCurrentOrderForTesting(SaleCompletionRig::order(QStringLiteral("h1"), 2, 0));
        QVERIFY(QCoro::waitFor(orders.holdOrder(QStringLiteral("Sari"))));
        QCOMPARE(m_rig->number("SELECT stock FROM products WHERE id = ?", "nasi"), 18.0);
        orders.recallOrderDirect(orders.holdOrders().first());
        // This is a copy, so the added line reaches the payment without changing the engine's
        // current order.
        Order recalled = *orders.currentOrder();
        OrderItem tea(QStringLiteral("h1-teh"),
            SaleCompletionRig::product(QStringLiteral("teh"), 5000, QStringLiteral("Minuman")), 3);
        // The new line carries the recalled order's current batch, as a line entered after the
        // recall would. The batch is what sets it apart from the lines the hold already deducted.
        tea.batchNumber = recalled.currentBatch;
        recalled.items.append(tea);
        // 2 x 10,000 + 3 x 5,000 = 35,000, paid exactly.
        const SaleCompletion::Outcome outcome = complete(cashRequest(PaymentModel(recalled, 0, 0), 35000));
        QVERIFY2(outcome.stored, qPrintable(outcome.error));
        QCOMPARE(m_rig->number("SELECT stock FROM products WHERE id = ?", "nasi"), 18.0);
        QCOMPARE(m_rig->number("SELECT stock FROM products WHERE id = ?", "teh"), 17.0);
        QCOMPARE(m_rig->text("SELECT status FROM transactions WHERE id = ?", "h1"), "completed");
    }

    // A product promotion is kept on its products' lines, so a refund of
    // another line leaves it there.
    void productPromotionStaysOnItsLines()
    {
        // The order itself carries only the promotion's id, name and amount. Which products it
        // covers is found in this row's productId list, so the row has to exist before the sale is
        // completed.
        sql::Database *db = m_rig->database().database();
        QVERIFY(db->execScript("INSERT INTO promos (id, name, type, value, isActive, createdAt, scope, productId) "
                               "VALUES ('pp', 'Nasi Hemat', 'percent', 50, 1, 'x', 'per_produk', '[\"nasi\"]')"));
        Order order = SaleCompletionRig::order(QStringLiteral("pp1"), 1, 1);
        order.promoId = QStringLiteral("pp");
        order.promoName = QStringLiteral("(Prod) Nasi Hemat");
        // Half of the single nasi at 10,000. With one teh at 5,000 the bill is 15,000 - 5,000 =
        // 10,000, the amount tendered below.
        order.discountAmount = 5000;
        const SaleCompletion::Outcome outcome = complete(cashRequest(PaymentModel(order, 0, 0), 10000));
        QVERIFY2(outcome.stored, qPrintable(outcome.error));
        const Result<std::optional<Transaction>> stored = m_rig->parts().sales.getById(QStringLiteral("pp1"));
        QVERIFY(stored && stored.value());
        const Transaction &sale = *stored.value();
        QCOMPARE(sale.grandTotal, 10000.0);
        // The whole 5,000 sits on the nasi line. The teh has no share at all, which is stored as a
        // missing value and not as 0.
        QCOMPARE(sale.items.at(0).promoDiscountShare, std::optional<double>(5000));
        QCOMPARE(sale.items.at(1).promoDiscountShare, std::optional<double>());
        // The Teh gives back its own 5,000 and the Nasi its 10,000 less the promotion.
        QCOMPARE(RefundComputation::total(sale.items, { 0, 1 }, sale.grandTotal), 5000.0);
        QCOMPARE(RefundComputation::total(sale.items, { 1, 0 }, sale.grandTotal), 5000.0);
    }

    // Paying 12,400 of 35,000 stores the sale under its full total with status "partial" and puts
    // the missing 22,600 into a new held order. That order has a single line whose price is the
    // amount still open.
    void partPaymentMakesTheRemainderOrder()
    {
        PaymentModel payment(pricedOrder(QStringLiteral("p1"), 35000), 100, 0);
        payment.selectMethod(QString(PaymentModel::kCash));
        payment.setSplitPayNowAmount(12400);
        payment.setTenderText(QStringLiteral("12400"));
        const SaleCompletion::Outcome outcome
            = complete({ payment, QStringLiteral("Sari"), std::nullopt, std::nullopt });
        QVERIFY2(outcome.stored, qPrintable(outcome.error));
        QCOMPARE(m_rig->text("SELECT status FROM transactions WHERE id = ?", "p1"), "partial");
        QCOMPARE(m_rig->number("SELECT grandTotal FROM transactions WHERE id = ?", "p1"), 35000.0);
        QCOMPARE(outcome.completion.splitRemaining, 22600.0);
        const QList<Order> &held = m_rig->orders().holdOrders();
        QCOMPARE(held.size(), 1);
        const Order &rest = held.first();
        QCOMPARE(rest.items.size(), 1);
        QCOMPARE(rest.items.first().product.price, 22600.0);
        // The product id is built from the id of the paid order. This is the link between a
        // remainder and its bill, and the helpers below find remainders by it.
        QCOMPARE(rest.items.first().product.id, QStringLiteral("split-sisa-p1"));
        QCOMPARE(rest.items.first().product.name, QStringLiteral("Sisa Pembayaran — N-p1"));
        QCOMPARE(rest.items.first().notes, QStringLiteral("[Sisa dari split nominal N-p1]"));
        // The remainder is cut from a finished total, so tax or service charge on it would be
        // added a second time and the customer would owe more than 22,600.
        QVERIFY(!rest.taxEnabled);
        QVERIFY(!rest.serviceChargeEnabled);
        // The lock call goes out on its own time, so the test waits for it. The last call is the
        // one examined, since it decides the state the cloud is left with.
        QTRY_VERIFY(!m_rig->standIn().requests("POST", "/orders/p1/split-lock").isEmpty());
        const QByteArray lock = m_rig->standIn().requests("POST", "/orders/p1/split-lock").last().body;
        QVERIFY2(lock.contains("false"), lock.constData());
    }

private:
    // What one payment of `order` left behind, for comparing before and after.
    struct PaymentTrace
    {
        QString status;
        int commissions = 0;
        double points = 0;
        double nasiStock = 0;
        double tehStock = 0;
        int remainders = 0;
        double remainderAmount = 0;
        bool operator==(const PaymentTrace &) const = default;
    };
    // Looks at the database alone; what the engine lists in memory is counted by listedRemainders.
    // Points and stock are the current totals and not the share of one order, so a trace has
    // meaning only next to another trace taken just before the payment.
    PaymentTrace traceOf(const QString &orderId)
    {
        PaymentTrace trace;
        trace.status = m_rig->text("SELECT status FROM transactions WHERE id = ?", orderId);
        trace.commissions = int(m_rig->number("SELECT count(*) FROM commission_records WHERE order_id = ?", orderId));
        trace.points = m_rig->number("SELECT points FROM customers WHERE id = ?", "cust_1");
        trace.nasiStock = m_rig->number("SELECT stock FROM products WHERE id = ?", "nasi");
        trace.tehStock = m_rig->number("SELECT stock FROM products WHERE id = ?", "teh");
        const QString restProduct = OrderSaleMapping::remainderProductId(orderId);
        // The remainder gets an id of its own that the test does not know, so it is found by its
        // product. json_each opens the items array of each sale into rows, and the status filter
        // keeps to remainders that are still unpaid.
        trace.remainders = int(
            m_rig->number("SELECT count(*) FROM transactions t, json_each(t.items) line WHERE t.status = 'unpaid' AND "
                          "json_extract(line.value, '$.productId') = ?",
                restProduct));
        // With no matching row this reads as -1, the value paidOnce expects after a whole payment.
        // A second remainder would not show here, only in the count above.
        trace.remainderAmount
            = m_rig->number("SELECT t.grandTotal FROM transactions t, json_each(t.items) line "
                            "WHERE t.status = 'unpaid' AND json_extract(line.value, '$.productId') = ?",
                restProduct);
        return trace;
    }

    // 2 x nasi and 1 x teh (25,000) for customer cust_1 at table t1, with a
    // line and a transaction commission; paid whole, or 12,400 now.
    SaleCompletion::Request stakedRequest(const QString &id, bool part)
    {
        // Touches every kind of record a payment writes, so a step that is lost or repeated shows
        // in the trace. Both 25,000 and 12,400 are multiples of the step 100, so rounding stays
        // out of the expected amounts.
        Order order = SaleCompletionRig::order(id, 2, 1);
        order.customerId = QStringLiteral("cust_1");
        order.customerName = QStringLiteral("Budi");
        order.tableId = QStringLiteral("t1");
        order.tableName = QStringLiteral("A1");
        order.items[0].commissionGroupId = 3;
        order.items[0].commissionUserId = 9;
        order.items[0].commissionUserName = QStringLiteral("Dodi");
        order.items[0].commissionAmount = 500;
        order.txCommissionGroupId = 4;
        order.txCommissionUserId = 8;
        order.txCommissionUserName = QStringLiteral("Eka");
        order.txCommissionValueType = QStringLiteral("fixed");
        order.txCommissionValue = 1000;
        PaymentModel payment(order, 100, 0);
        payment.selectMethod(QString(PaymentModel::kCash));
        if (part)
            payment.setSplitPayNowAmount(12400);
        // The part is tendered exactly. The whole bill of 25,000 is paid with 30,000, which leaves
        // change without affecting anything the trace records.
        payment.setTenderText(part ? QStringLiteral("12400") : QStringLiteral("30000"));
        return SaleCompletion::Request { std::move(payment), QStringLiteral("Sari"), std::nullopt, std::nullopt };
    }
    // Swaps the points lookup for one that answers 5 at once, whatever is sold. The expected
    // balance is then a plain "before + 5". The lambda captures nothing, so its coroutine does not
    // depend on a closure object that may already be gone.
    SaleCompletion::Collaborators earningFive()
    {
        SaleCompletion::Collaborators with = m_rig->collaborators();
        with.earnPoints = [](QList<PaymentLookups::EarnLine>, double, PaymentLookups::EarnScope) -> QCoro::Task<int> {
            co_return 5;
        };
        return with;
    }
    // The trace of that payment made exactly once from `before`.
    static PaymentTrace paidOnce(const PaymentTrace &before, bool part)
    {
        // Starts from `before` because stock and points carry over between rounds on the same
        // database. The two commissions are the one on the nasi line and the one on the
        // transaction; a part payment pays both in full.
        PaymentTrace after = before;
        after.status = part ? QStringLiteral("partial") : QStringLiteral("completed");
        after.commissions = 2;
        after.points = before.points + 5;
        after.nasiStock = before.nasiStock - 2;
        after.tehStock = before.tehStock - 1;
        after.remainders = part ? 1 : 0;
        // 25,000 whole: 12,400 paid now and 12,600 left on the remainder.
        after.remainderAmount = part ? 12600 : -1;
        return after;
    }
    // Held orders in the engine that carry the rest of that order's bill.
    int listedRemainders(const QString &orderId)
    {
        // Reads the engine's list in memory, which a database rollback does not undo. It must
        // therefore be checked separately from the trace.
        int listed = 0;
        for (const Order &held : m_rig->orders().holdOrders()) {
            for (const OrderItem &line : held.items)
                listed += line.product.id == OrderSaleMapping::remainderProductId(orderId) ? 1 : 0;
        }
        return listed;
    }
    // Gives table t1, where the staked orders sit, a row that an update can hit; a trigger on
    // updates fires for matching rows only. It must stay outside the Q_SLOTS sections, since Qt
    // Test would run a void function without parameters there as a test. The QVERIFY leaves this
    // helper only, and the calling test goes on.
    void seedTable()
    {
        QVERIFY(m_rig->database().database()->execScript(
            "INSERT OR IGNORE INTO table_states (table_id, table_name, status) VALUES ('t1', 'A1', 'occupied')"));
    }

private Q_SLOTS:
    // One statement after another fails: the payment is then either there
    // whole, exactly once, or not at all and can be made again, to exactly once.
    void everyFailedStatementLeavesAllOrNothing_data()
    {
        QTest::addColumn<bool>("part");
        QTest::newRow("whole payment") << false;
        QTest::newRow("part payment with its remainder") << true;
    }
    // Moves the point of failure one statement further each round, with a fresh order on the same
    // database. A single stored round does not end the search, because the payment can outlive
    // some failures, such as a refused table claim. Three stored rounds in a row do, and the limit
    // of 200 keeps the loop finite.
    void everyFailedStatementLeavesAllOrNothing()
    {
        QFETCH(bool, part);
        seedTable();
        int failedRuns = 0;
        int cleanRuns = 0;
        for (int failAt = 0; cleanRuns < 3 && failAt < 200; ++failAt) {
            const QString id = QStringLiteral("f%1").arg(failAt);
            // Built once and passed by copy, so the retry below pays the very same request.
            const SaleCompletion::Request request = stakedRequest(id, part);
            const PaymentTrace before = traceOf(id);
            QCOMPARE(before.status, QStringLiteral("<none>"));

            m_rig->database().database()->failStatementAt(failAt);
            SaleCompletion::Outcome outcome = QCoro::waitFor(SaleCompletion(earningFive()).complete(request));
            // Switched off before anything is read. Otherwise the queries of traceOf and the retry
            // would still run against the armed failure.
            m_rig->database().database()->failStatementAt(-1);
            if (outcome.stored) {
                ++cleanRuns;
            } else {
                // A failed round starts the count of stored rounds again, so cleanRuns holds only
                // the rounds since the last failure.
                ++failedRuns;
                cleanRuns = 0;
                QVERIFY(!outcome.error.isEmpty());
                // Both sides must be back where they were: the rows in the database and the held
                // list in memory. A remainder left in the list without its row could be paid
                // although no sale stands behind it.
                QCOMPARE(traceOf(id), before);
                QCOMPARE(listedRemainders(id), 0);
                outcome = QCoro::waitFor(SaleCompletion(earningFive()).complete(request));
            }
            QVERIFY2(outcome.stored, qPrintable(id + QStringLiteral(": ") + outcome.error));
            // Reached by both kinds of round, stored at the first attempt or by the retry, and the
            // same result is expected of both.
            QCOMPARE(traceOf(id), paidOnce(before, part));
            // The commission on the transaction is the row without a product. Its fixed value of
            // 1,000 must arrive unchanged even when only a part of the bill is paid.
            QCOMPARE(
                m_rig->number("SELECT amount FROM commission_records WHERE order_id = ? AND product_id IS NULL", id),
                1000.0);
            // The remainder is listed once, whatever failed before.
            QCOMPARE(listedRemainders(id), part ? 1 : 0);
            // Work this payment left running is finished here, so that it does not run into the
            // failure armed for the next round.
            m_rig->settle();
        }
        // Guards the test itself. If the failures never took effect, every round would be stored
        // and the loop would end after three without having tested anything; if the limit were
        // reached first, cleanRuns would fall short of 3.
        QVERIFY(failedRuns > 5);
        QCOMPARE(cleanRuns, 3);
    }

    // A step refused after the sale and its commissions are written takes
    // them back with it; the retry then pays commissions, points and stock
    // exactly once, and the bill's remainder is made once.
    void refusedStepLeavesNothingAndARetryPaysOnce_data()
    {
        QTest::addColumn<bool>("part");
        QTest::addColumn<QString>("trigger");
        // In SQLite, RAISE(ABORT) undoes only the statement that fired the trigger and leaves the
        // transaction open. The sale and commissions written earlier disappear only if the payment
        // rolls back as a whole, which is what these rows check.
        QTest::newRow("points") << false << "BEFORE UPDATE ON customers BEGIN SELECT RAISE(ABORT, 'disk full'); END";
        QTest::newRow("stock") << false << "BEFORE UPDATE ON products BEGIN SELECT RAISE(ABORT, 'disk full'); END";
        // The condition on "unpaid" lets the paid sale through, as it is stored with "partial",
        // and refuses the insert of its remainder alone.
        QTest::newRow("remainder sale")
            << true
            << "BEFORE INSERT ON transactions WHEN NEW.status = 'unpaid' BEGIN SELECT RAISE(ABORT, 'disk "
               "full'); END";
        QTest::newRow("remainder journal")
            << true << "BEFORE INSERT ON order_items BEGIN SELECT RAISE(ABORT, 'disk full'); END";
    }
    void refusedStepLeavesNothingAndARetryPaysOnce()
    {
        QFETCH(bool, part);
        QFETCH(QString, trigger);
        seedTable();
        const QString id = QStringLiteral("r1");
        const SaleCompletion::Request request = stakedRequest(id, part);
        const PaymentTrace before = traceOf(id);
        // The trigger stays in place for the whole payment, unlike the armed failure, which hits
        // one chosen statement. It has to be dropped by hand before the retry.
        QVERIFY(m_rig->database().database()->execScript(
            QStringLiteral("CREATE TRIGGER refuse_once %1").arg(trigger).toUtf8()));
        const SaleCompletion::Outcome refused = QCoro::waitFor(SaleCompletion(earningFive()).complete(request));
        QVERIFY(!refused.stored);
        QCOMPARE(traceOf(id), before);
        // No remainder may be listed in the engine either, although its order may already have
        // been prepared when the step was refused.
        QVERIFY(m_rig->orders().holdOrders().isEmpty());

        QVERIFY(m_rig->database().database()->execScript("DROP TRIGGER refuse_once"));
        const SaleCompletion::Outcome retried = QCoro::waitFor(SaleCompletion(earningFive()).complete(request));
        QVERIFY2(retried.stored, qPrintable(retried.error));
        QCOMPARE(traceOf(id), paidOnce(before, part));
        if (part) {
            // The bill's total stands: what was paid now and what is left.
            QCOMPARE(12400.0 + traceOf(id).remainderAmount, 25000.0);
            QCOMPARE(m_rig->orders().holdOrders().size(), 1);
            QTRY_VERIFY(!m_rig->standIn().requests("POST", "/orders/r1/split-lock").isEmpty());
        }
    }

    // The table's claim for the remainder cannot be written: the payment and
    // its remainder stand (the claim is logged), and paying again does not
    // make a second remainder.
    void refusedTableClaimKeepsTheOneRemainder()
    {
        // The table needs its row here, or the claim would update nothing and the trigger would
        // never fire.
        seedTable();
        QVERIFY(m_rig->database().database()->execScript(
            "CREATE TRIGGER refuse_claim BEFORE UPDATE ON table_states BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
        const SaleCompletion::Request request = stakedRequest(QStringLiteral("t1p"), true);
        const PaymentTrace before = traceOf(QStringLiteral("t1p"));
        // Must exist before the payment starts, so that the message logged during it is caught.
        LogCapture log;
        const SaleCompletion::Outcome outcome = QCoro::waitFor(SaleCompletion(earningFive()).complete(request));
        QVERIFY2(outcome.stored, qPrintable(outcome.error));
        QVERIFY(log.contains("createSplitOrder error: "));
        // Full equality with an undisturbed part payment: 12,600 on one remainder, two
        // commissions, points and stock moved once. The refused claim costs nothing but the log
        // entry.
        QCOMPARE(traceOf(QStringLiteral("t1p")), paidOnce(before, true));
        QCOMPARE(m_rig->orders().holdOrders().size(), 1);

        // The trigger is still in place, so the claim is refused again. The sale and its remainder
        // already exist, and the counts must stay at one remainder and two commissions.
        const SaleCompletion::Outcome again = QCoro::waitFor(SaleCompletion(earningFive()).complete(request));
        QVERIFY2(again.stored, qPrintable(again.error));
        QCOMPARE(traceOf(QStringLiteral("t1p")).remainders, 1);
        QCOMPARE(traceOf(QStringLiteral("t1p")).commissions, 2);
    }

    // Commission rows are known by the order's id: a second order under the
    // same number gets its own rows.
    void commissionsKeyedByOrderId()
    {
        for (const QString &id : { QStringLiteral("same1"), QStringLiteral("same2") }) {
            SaleCompletion::Request request = stakedRequest(id, false);
            // The order is copied out, changed and wrapped in a new model, which starts without a
            // method or tender; both have to be set again. The table is removed because this case
            // is about two orders with one number and not about a shared table.
            Order order = request.payment.order();
            order.orderNumber = QStringLiteral("N-same");
            order.tableId.reset();
            order.tableName.reset();
            request.payment = PaymentModel(order, 100, 0);
            request.payment.selectMethod(QString(PaymentModel::kCash));
            request.payment.setTenderText(QStringLiteral("30000"));
            const SaleCompletion::Outcome outcome = QCoro::waitFor(SaleCompletion(earningFive()).complete(request));
            QVERIFY2(outcome.stored, qPrintable(outcome.error));
            QCOMPARE(traceOf(id).commissions, 2);
        }
        // Two rows per order id add up to four under the shared number. Were the rows known by
        // number, the second order would have been taken for already paid out and the count would
        // stay at 2.
        QCOMPARE(commissionRows(QStringLiteral("N-same")), 4);
    }

    // The cloud completes the table's joined sub-orders after a whole
    // payment only: after a part payment they stay held here.
    void subOrdersCompletedOnlyByAWholePayment()
    {
        seedTable();
        // The part payment comes first, so a wrong call for it would be sent no later than the
        // right one for the whole payment.
        const SaleCompletion::Outcome part
            = QCoro::waitFor(SaleCompletion(earningFive()).complete(stakedRequest(QStringLiteral("s1"), true)));
        QVERIFY2(part.stored, qPrintable(part.error));
        const SaleCompletion::Outcome whole
            = QCoro::waitFor(SaleCompletion(earningFive()).complete(stakedRequest(QStringLiteral("s2"), false)));
        QVERIFY2(whole.stored, qPrintable(whole.error));
        // The whole payment's call is the marker that the part payment's would have come by now.
        QTRY_COMPARE(m_rig->standIn().requestCount("POST", "/tables/t1/complete-sub-orders"), 1);
        // The wait above ends at the first call. After settling, the calls are counted again, so a
        // late second one is noticed, and the body must name the order paid whole.
        m_rig->settle();
        const QList<StandInCloud::Request> calls = m_rig->standIn().requests("POST", "/tables/t1/complete-sub-orders");
        QCOMPARE(calls.size(), 1);
        QVERIFY2(calls.first().body.contains("s2"), calls.first().body.constData());
    }

    void customerPoints()
    {
        Order order = SaleCompletionRig::order(QStringLiteral("k1"), 1, 0);
        order.customerId = QStringLiteral("cust_1");
        PaymentModel payment(order, 0, 0);
        // The model is told of 300 points while the database holds 100, as when a balance has gone
        // down since it was looked up. The rule costs 150 points, so the model accepts it, and its
        // 1,000 brings the nasi of 10,000 down to the 9,000 tendered.
        payment.applyPointData({ PaymentModel::RedeemRule { QStringLiteral("r"), QStringLiteral("Potongan"),
                                   QStringLiteral("payment_discount"), 150, QStringLiteral("fixed"), 1000 } },
            300, 0);
        payment.selectRedeemRule(payment.redeemRules().first());
        // Redeemed 150 of a stored balance of 100: never below 0, and no
        // points earned leaves spending and visits alone.
        const SaleCompletion::Outcome outcome = complete(cashRequest(payment, 9000));
        QVERIFY2(outcome.stored, qPrintable(outcome.error));
        // 100 - 150 would be -50; the stored balance stops at 0, while the sale still records the
        // full 150 as redeemed.
        QCOMPARE(m_rig->number("SELECT points FROM customers WHERE id = ?", "cust_1"), 0.0);
        QCOMPARE(m_rig->number("SELECT visit_count FROM customers WHERE id = ?", "cust_1"), 0.0);
        QCOMPARE(m_rig->number("SELECT discount FROM transactions WHERE id = ?", "k1"), 1000.0);
        QCOMPARE(m_rig->number("SELECT pointsRedeemed FROM transactions WHERE id = ?", "k1"), 150.0);
    }

    // "Transaksi Baru" completes the paid order by its id: a held order paid
    // from the held list leaves it, and the open order on the selling screen stays.
    void completingByIdLeavesTheOpenOrderAlone()
    {
        OrderProvider &orders = m_rig->orders();
        orders.setCurrentOrderForTesting(SaleCompletionRig::order(QStringLiteral("held"), 1, 0));
        // Holding moves the first order out of the current place, so the next one can be opened
        // there. That gives one held and one open order at the same time.
        QVERIFY(QCoro::waitFor(orders.holdOrder(QStringLiteral("Sari"))));
        orders.setCurrentOrderForTesting(SaleCompletionRig::order(QStringLiteral("open"), 0, 1));
        const SaleCompletion::Outcome outcome
            = complete(cashRequest(PaymentModel(orders.holdOrders().first(), 0, 0), 10000));
        QVERIFY2(outcome.stored, qPrintable(outcome.error));
        // Completing is a call of its own after the payment, and it goes by id. If it took the
        // current order instead, "open" would vanish and "held" would stay listed.
        orders.completeOrder(QStringLiteral("held"));
        QVERIFY(orders.holdOrders().isEmpty());
        QVERIFY(orders.currentOrder());
        QCOMPARE(orders.currentOrder()->id, QStringLiteral("open"));
        QTRY_VERIFY(!m_rig->standIn().requests("POST", "/orders/held/complete").isEmpty());
        // The open order itself is completed when it is the one paid.
        orders.completeOrder(QStringLiteral("open"));
        QVERIFY(!orders.currentOrder());
    }

    void stationLines()
    {
        Order fresh = SaleCompletionRig::order(QStringLiteral("s1"), 1, 1);
        // An order that was never recalled sends all its lines to the stations, whatever their
        // batch.
        QCOMPARE(PaymentPrinting::stationLines(fresh).size(), 2);
        Order recalled = fresh;
        // After a recall only lines of the current batch are due. With the batch at 2 this is the
        // teh alone; once its batch is set back to 1 no line matches and nothing is printed.
        recalled.wasRecalled = true;
        recalled.currentBatch = 2;
        recalled.items[1].batchNumber = 2;
        QCOMPARE(PaymentPrinting::stationLines(recalled).size(), 1);
        QCOMPARE(PaymentPrinting::stationLines(recalled).first().id, QStringLiteral("s1-teh"));
        recalled.items[1].batchNumber = 1;
        QVERIFY(PaymentPrinting::stationLines(recalled).isEmpty());
        // A missing cashier is shown as a dash, so the receipt has no blank field.
        QCOMPARE(PaymentPrinting::receiptOrder(fresh, std::nullopt).cashierName, QStringLiteral("-"));
        QCOMPARE(PaymentPrinting::receiptOrder(fresh, QStringLiteral("Sari")).cashierName, QStringLiteral("Sari"));
        // A bill's first part is numbered as it is stored: its receipt takes that number.
        Order unnumbered = fresh;
        unnumbered.orderNumber.clear();
        QCOMPARE(PaymentPrinting::receiptOrder(unnumbered, std::nullopt, QStringLiteral("261218001")).orderNumber,
            QStringLiteral("261218001"));
        QCOMPARE(PaymentPrinting::receiptOrder(fresh, std::nullopt, QString()).orderNumber, fresh.orderNumber);
    }

    // The receipt ends with the drawer kick after cash; a recalled order's
    // kitchen ticket carries only the current batch; a printer with
    // automatic printing off is used only by a manual print.
    void printsAfterPayment()
    {
        FakeLanPrinter receipt;
        FakeLanPrinter kitchen;
        FakeLanPrinter quiet;
        QVERIFY(receipt.start() && kitchen.start() && quiet.start());
        // The last flag is automatic printing: on for kasir1 and dapur1, off for kasir2. The
        // kitchen printer lists "makanan" in lower case while the product's category is "Makanan",
        // and a ticket is still expected.
        QVERIFY(m_rig->addPrinter(QStringLiteral("kasir1"), QStringLiteral("kasir"), receipt, true));
        QVERIFY(m_rig->addPrinter(QStringLiteral("kasir2"), QStringLiteral("kasir"), quiet, false));
        QVERIFY(m_rig->addPrinter(
            QStringLiteral("dapur1"), QStringLiteral("dapur"), kitchen, true, { QStringLiteral("makanan") }));
        Order order = SaleCompletionRig::order(QStringLiteral("r1"), 1, 1);
        order.wasRecalled = true;
        order.currentBatch = 2;
        // Four more nasi in batch 2 are the only lines the kitchen should get; the first nasi and
        // the teh are of an earlier batch. The quantity 4 is what the ticket is searched for.
        OrderItem more(QStringLiteral("r1-nasi2"),
            SaleCompletionRig::product(QStringLiteral("nasi"), 10000, QStringLiteral("Makanan")), 4);
        more.batchNumber = 2;
        order.items.append(more);
        KasirPayment payment;
        payment.paymentMethod = QStringLiteral("cash");
        payment.paidAmount = 50000;
        payment.changeAmount = 5000;
        // A QPointer becomes null when its object is destroyed, so a print coroutine that waits
        // can notice that the manager is gone.
        QPointer<MultiPrinterManager> printers(&m_rig->parts().printers);
        QCOMPARE(QCoro::waitFor(PaymentPrinting::printReceipts(printers, order, payment, false)),
            PaymentPrinting::ReceiptOutcome::Printed);
        QCoro::waitFor(PaymentPrinting::printStations(printers, order));
        QTRY_COMPARE(printedJobs(receipt).size(), 1);
        // The kick must be the very end of the job, after everything else on the receipt. The
        // length is 5 because the hex escape stops at "p", which is no hex digit, so escape, p, 0,
        // 3 and 0 are one byte each.
        QVERIFY(printedJobs(receipt).first().endsWith(QByteArray("\x1bp030", 5)));
        QTRY_COMPARE(printedJobs(kitchen).size(), 1);
        const QByteArray ticket = printedJobs(kitchen).first();
        QVERIFY(ticket.contains("4"));
        QVERIFY(!ticket.contains("Es Teh"));
        // By now the automatic receipt and the kitchen ticket have arrived, so a job for this
        // printer would have been sent as well. The manual print that follows passes true and
        // reaches it.
        QCOMPARE(printedJobs(quiet).size(), 0);
        QCOMPARE(QCoro::waitFor(PaymentPrinting::printReceipts(printers, order, payment, true)),
            PaymentPrinting::ReceiptOutcome::Printed);
        QTRY_COMPARE(printedJobs(quiet).size(), 1);
    }

    void drawerCash()
    {
        sql::Database &db = *m_rig->database().database();
        // In the window: a cash sale of 3,500 paid with 5,000 (counts 3,500),
        // an approved sale of the same cashier (counts), another cashier's
        // sale and a sale before the shift (neither counts).
        QVERIFY(db.execScript(
            "INSERT INTO transactions (id, orderId, orderNumber, orderType, cashierName, items, payments, subtotal, "
            "tax, grandTotal, status, createdAt) VALUES "
            "('d1', 'd1', 'n', 'lainnya', 'Sari', '[]', '[{\"method\":\"cash\",\"amount\":5000}]', 0, 0, 3500, "
            "'completed', '2026-12-14T10:00:00.000'),"
            "('d2', 'd2', 'n', 'lainnya', 'Sari (ACC: Andi)', '[]', '[{\"method\":\"cash\",\"amount\":1000}]', 0, 0, "
            "1000, 'completed', '2026-12-14T10:30:00.000'),"
            "('d3', 'd3', 'n', 'lainnya', 'Rina', '[]', '[{\"method\":\"cash\",\"amount\":9000}]', 0, 0, 9000, "
            "'completed', '2026-12-14T10:30:00.000'),"
            "('d4', 'd4', 'n', 'lainnya', 'Sari', '[]', '[{\"method\":\"cash\",\"amount\":9000}]', 0, 0, 9000, "
            "'completed', '2026-12-14T07:00:00.000');"
            "INSERT INTO cash_register_entries (id, type, amount, notes, cashierName, createdAt) VALUES "
            "('e1', 'in', 2000, '', 'Rina', '2026-12-14T09:00:00.000'),"
            "('e2', 'out', 2500, '', 'Rina', '2026-12-14T09:30:00.000');"));
        // The window runs from the shift's start to `now`. Sales are limited to the cashier, and a
        // name with an approval added, "Sari (ACC: Andi)", still counts as Sari's. The cash
        // entries are not limited that way: both were made by Rina and both are in the sum.
        DrawerCashCheck::Input input;
        input.threshold = 7500;
        input.cashierName = QStringLiteral("Sari");
        input.shiftStart = QDateTime(QDate(2026, 12, 14), QTime(8, 0));
        input.initialCash = 1500;
        input.now = kPayNow;
        // 1,500 + 2,000 - 2,500 + 3,500 + 1,000 = 5,500.
        const Result<double> estimate = DrawerCashCheck::estimate(m_rig->database(), input);
        QVERIFY(estimate);
        QCOMPARE(estimate.value(), 5500.0);
        const Result<std::optional<DrawerCashCheck::Warning>> warning
            = DrawerCashCheck::check(m_rig->database(), input);
        QVERIFY(warning && warning.value());
        // The shortage is the threshold less the estimate, 7,500 - 5,500 = 2,000, written with a
        // dot between the thousands.
        QCOMPARE(warning.value()->text, QStringLiteral("Saldo kas mendekati minimum. Kurang Rp 2.000"));
        QVERIFY(!warning.value()->empty);
        // A threshold of 0 turns the warning off, however little is in the drawer.
        input.threshold = 0;
        QVERIFY(!DrawerCashCheck::check(m_rig->database(), input).value());
    }

    // The edges decide the text. An estimate equal to the threshold is enough and gives no
    // warning, 0 or less counts as empty and names no amount, and with no threshold even a
    // negative estimate stays silent. An empty text in the table stands for no warning.
    void drawerWarnings_data()
    {
        QTest::addColumn<double>("threshold");
        QTest::addColumn<double>("estimate");
        QTest::addColumn<QString>("text");
        QTest::newRow("short by 1.500") << 7500.0 << 6000.0 << "Saldo kas mendekati minimum. Kurang Rp 1.500";
        QTest::newRow("empty") << 7500.0 << 0.0 << "Kas habis! Segera isi kas.";
        QTest::newRow("below zero") << 7500.0 << -100.0 << "Kas habis! Segera isi kas.";
        QTest::newRow("enough") << 7500.0 << 7500.0 << "";
        QTest::newRow("no threshold") << 0.0 << -5.0 << "";
    }
    void drawerWarnings()
    {
        QFETCH(double, threshold);
        QFETCH(double, estimate);
        const std::optional<DrawerCashCheck::Warning> warning = DrawerCashCheck::warningFor(threshold, estimate);
        QTEST(warning ? warning->text : QString(), "text");
    }

    // The cash kept from a sale is its total less what other methods paid, not the tender, because
    // change goes back out. With 6,000 by card on a total of 10,000 the drawer gains 4,000,
    // although 9,000 was handed over.
    void cashOfSale_data()
    {
        QTest::addColumn<double>("grandTotal");
        QTest::addColumn<QString>("payments");
        QTest::addColumn<double>("cash");
        QTest::newRow("tender above total") << 12400.0 << R"([{"method":"cash","amount":15000}])" << 12400.0;
        QTest::newRow("card first") << 10000.0
                                    << R"([{"method":"edc_1","amount":6000},{"method":"cash","amount":9000}])"
                                    << 4000.0;
        // Text that cannot be read as a list of payments counts as no cash, so one damaged row
        // does not stop the estimate.
        QTest::newRow("not json") << 5000.0 << "{oops" << 0.0;
        QTest::newRow("element not a map") << 5000.0 << R"([1])" << 0.0;
        QTest::newRow("empty text") << 5000.0 << "" << 0.0;
    }
    void cashOfSale()
    {
        QFETCH(double, grandTotal);
        QFETCH(QString, payments);
        QTEST(DrawerCashCheck::cashOfSale(grandTotal, payments), "cash");
    }

    // The steps run in this order: keep the digits, drop one leading 0, then put 62 in front
    // unless it is already there. So "0812-3456 789" becomes 08123456789, then 8123456789, then
    // 628123456789.
    void phoneNumbers_data()
    {
        QTest::addColumn<QString>("entered");
        QTest::addColumn<QString>("number");
        QTest::newRow("leading 0") << "08123456789"
                                   << "628123456789";
        QTest::newRow("no prefix") << "8123456789"
                                   << "628123456789";
        QTest::newRow("already 62") << "628123456789"
                                    << "628123456789";
        QTest::newRow("blanks, plus and dashes") << "+62 812-3456-789"
                                                 << "628123456789";
        QTest::newRow("prefilled with dashes") << "0812-3456 789"
                                               << "628123456789";
        // Nothing is left after removing the letters, so the result is the bare prefix and not an
        // empty text. A caller cannot recognize a missing number by testing for emptiness.
        QTest::newRow("no digits") << "abc"
                                   << "62";
        // Only the first 0 goes: 0081 becomes 081, and the prefix makes it 62081.
        QTest::newRow("only one 0 dropped") << "0081"
                                            << "62081";
    }
    void phoneNumbers()
    {
        QFETCH(QString, entered);
        QTEST(DigitalReceipt::normalizePhone(entered), "number");
    }

    void receiptLinks()
    {
        DigitalReceipt::Settings settings;
        // The trailing slash is deliberate: the link below must have a single slash before "n".
        settings.publicOrigin = QStringLiteral("https://struk.contoh.id/");
        const QString link = DigitalReceipt::receiptLink(settings, QStringLiteral("abc-1"));
        QCOMPARE(link, QStringLiteral("https://struk.contoh.id/n/abc-1"));
        const QString message = DigitalReceipt::chatMessage(QStringLiteral("N-1"), 12400, link);
        QCOMPARE(message,
            QStringLiteral("Halo, berikut adalah bukti pembayaran Anda untuk pesanan N-1 sejumlah Rp 12.400. Terima "
                           "kasih!\n\nStruk digital: https://struk.contoh.id/n/abc-1"));
        // The order of the links is part of the result: the app's own scheme first, then the two
        // web addresses.
        const QList<QUrl> links = DigitalReceipt::chatLinks(settings, QStringLiteral("628123"), message);
        QCOMPARE(links.size(), 3);
        QCOMPARE(links.at(0).scheme(), QStringLiteral("whatsapp"));
        // The encoded form is compared because the message travels inside a query. The comma, the
        // blanks and the line breaks must be escaped, or the text could be cut short or changed on
        // its way to the chat.
        QVERIFY(links.at(0).toEncoded().startsWith("whatsapp://send?phone=628123&text=Halo%2C%20berikut"));
        QCOMPARE(links.at(1).host(), QStringLiteral("wa.me"));
        QCOMPARE(links.at(1).path(), QStringLiteral("/628123"));
        QCOMPARE(links.at(2).host(), QStringLiteral("api.whatsapp.com"));
        QVERIFY(links.at(2).toEncoded().contains("%0A%0AStruk%20digital%3A%20https%3A%2F%2Fstruk"));
        // An address with "&" or "?" cannot add a field of its own.
        const QUrl mail = DigitalReceipt::mailLink(QStringLiteral("a&body=x@contoh.id"), QStringLiteral("Struk #1"),
            DigitalReceipt::mailBody(QStringLiteral("N-1"), 12400, link));
        QCOMPARE(mail.scheme(), QStringLiteral("mailto"));
        // The address used above contains "&body=" itself. Finding "body=" just once shows that
        // those characters were escaped within the address and that the real body is the only such
        // field. The "#" of the subject becomes %23, since a bare one would begin the URL's
        // fragment and cut off the rest.
        const QByteArray encoded = mail.toEncoded();
        QCOMPARE(encoded.count("body="), 1);
        QVERIFY(encoded.contains("subject=Struk%20%231"));
    }

    // These labels are for display and differ from the keys above: a payment without a method is
    // keyed as cash but shown here as a dash. The e-wallet label is the method's name in capitals.
    void successMethodLabels_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("label");
        QTest::newRow("cash") << "cash"
                              << "Tunai";
        QTest::newRow("qris") << "qris"
                              << "QRIS";
        QTest::newRow("transfer") << "transfer"
                                  << "Transfer Bank";
        QTest::newRow("edc") << "edc"
                             << "EDC";
        QTest::newRow("ewallet") << "ewallet"
                                 << "EWALLET";
        QTest::newRow("none") << ""
                              << "-";
    }
    void successMethodLabels()
    {
        // As with the method keys, empty text in the table means that no method was chosen and is
        // passed on as a missing value.
        QFETCH(QString, method);
        QTEST(PaymentModel::successMethodLabel(method.isEmpty() ? std::nullopt : std::optional<QString>(method)),
            "label");
    }
};

// The class with Q_OBJECT is declared in a source file and not in a header, so its moc code is
// included at the end of this same file, where the class is already complete.
QIV_TEST_CLASS(TestSaleCompletion)
#include "tst_sale_completion.moc"
