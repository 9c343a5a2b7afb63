/*
 * Checks how one sale's total is divided among payment methods and labels under five sets of
 * rules, four of which fill a Shares and one of which names the sale as a whole. Each table row
 * names the rule set and gives the sale's total, method type, payments JSON and refund flag.
 * variants() builds a Sale from these, calls the function the row names and compares the outcome
 * as text. Several payment lists are shared between rule sets, so the rows show where the rules
 * differ on equal input.
 */
#include "services/shifts/payment_split.h"
#include "support/test_registry.h"
#include "utils/json_util.h"

#include <QTest>

namespace {

// The sums that are not 0, in a fixed order, then the labels: one string per
// outcome keeps the table readable.
QString splitText(const PaymentSplit::Shares &s)
{
    QStringList parts;
    // Amounts print without decimals, so the rows use whole numbers; a fraction would be rounded
    // out of sight.
    const std::pair<const char *, double> fields[] = { { "cash", s.cash }, { "debit", s.debit }, { "credit", s.credit },
        { "transfer", s.transfer }, { "qris", s.qris }, { "other", s.other } };
    for (const auto &[name, amount] : fields) {
        if (amount != 0)
            parts << QStringLiteral("%1=%2").arg(QLatin1String(name), QString::number(amount, 'f', 0));
    }
    QStringList labels;
    // Labels are listed even at 0, unlike the sums, and in the order byLabel holds them. The
    // dashboard rows rely on that being payment order: QRIS comes first for twoFifties, Tunai
    // first for the applied amounts.
    for (const auto &[label, amount] : s.byLabel)
        labels << QStringLiteral("%1=%2").arg(label, QString::number(amount, 'f', 0));
    if (!labels.isEmpty())
        parts << QLatin1Char('[') + labels.join(QStringLiteral("; ")) + QLatin1Char(']');
    // The dash means that no sum and no label was recorded, which is a valid outcome for some
    // rows.
    return parts.isEmpty() ? QStringLiteral("-") : parts.join(QLatin1Char(' '));
}

// A null variant becomes an absent value, while QVariant("") stays a present, empty text. The
// table uses both, since a sale may carry either and the payment's key should decide in both
// cases.
std::optional<QString> splitOptional(const QVariant &value)
{
    return value.isNull() ? std::nullopt : std::optional<QString>(value.toString());
}

// Absent payments and a text such as "[]" must stay apart here, because the dashboard and detail
// rules treat an empty list differently from other input.
std::optional<QByteArray> splitBytes(const QVariant &value)
{
    return value.isNull() ? std::nullopt : std::optional<QByteArray>(value.toString().toUtf8());
}

// The history list reads the first payment's key of the decoded sale.
std::optional<QString> splitFirstMethod(const std::optional<QByteArray> &payments)
{
    if (!payments)
        return std::nullopt;
    const Result<OrderedJson> list = JsonUtil::parse(*payments);
    // The emptiness check has to come before the element access. A text that is no list, an empty
    // list and a first element that is no object all give no method.
    if (!list || !list->is_array() || list->empty() || !(*list)[0].is_object())
        return std::nullopt;
    // An object without a method gives an empty string, not an absent value.
    return QString::fromStdString((*list)[0].value("method", std::string()));
}

const QVariant kNull = QVariant();

} // namespace

// One table and one test function serve all the rule sets; the prefix of a row's name repeats its
// variant, so a failure shows which rules broke.
class TestPaymentSplit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void variants_data()
    {
        // The variant is matched by its exact text in variants(). The expected column holds the
        // form splitText writes, except for history rows, where it is the returned name itself and
        // the total plays no part.
        QTest::addColumn<QString>("variant");
        QTest::addColumn<double>("total");
        QTest::addColumn<QVariant>("methodType");
        QTest::addColumn<QVariant>("payments");
        QTest::addColumn<bool>("refunded");
        QTest::addColumn<QString>("expected");

        const QVariant none = kNull;
        // 100000 is what was tendered. Against a total of 75000 the other 25000 is change, and the
        // rows expect 75000.
        const QVariant cash100 = QStringLiteral(R"([{"method":"cash","amount":100000,"methodLabel":"Tunai"}])");
        // The spaces around the second label are deliberate: the closing row expects it trimmed.
        const QVariant split80 = QStringLiteral(R"([{"method":"cash","amount":50000,"methodLabel":"Tunai"},)"
                                                R"({"method":"qris_3","amount":30000,"methodLabel":" QRIS BCA "}])");
        // Cash stands last so that the cap falls on it. With a total of 80000, qris takes 50000
        // and 30000 of the cash is left to count.
        const QVariant twoFifties = QStringLiteral(R"([{"method":"qris_1","amount":50000,"methodLabel":"QRIS"},)"
                                                   R"({"method":"cash","amount":50000,"methodLabel":"Tunai"}])");

        // Closing: capped, any case of cash, lower-cased override, labels, whole total as cash when unsure.
        QTest::newRow("closing: change is not counted")
            << "closing" << 75000.0 << none << cash100 << false << "cash=75000";
        // An empty type does not override the keys. The cash payment's label Tunai is not listed,
        // as closing records labels for the other methods only.
        QTest::newRow("closing: cash and labelled qris")
            << "closing" << 80000.0 << QVariant("") << split80 << false << "cash=50000 qris=30000 [QRIS BCA=30000]";
        // The type decides the sum, but the label still comes from the payment, so debit and QRIS
        // both show 100000.
        QTest::newRow("closing: the sale's type beats the key")
            << "closing" << 100000.0 << QVariant("Debit")
            << QVariant(R"([{"method":"qris_3","amount":100000,"methodLabel":"QRIS"}])") << false
            << "debit=100000 [QRIS=100000]";
        QTest::newRow("closing: second payment gets the rest")
            << "closing" << 80000.0 << none << twoFifties << false << "cash=30000 qris=50000 [QRIS=50000]";
        QTest::newRow("closing: cash in capitals")
            << "closing" << 20000.0 << none << QVariant(R"([{"method":"CASH","amount":20000}])") << false
            << "cash=20000";
        // A payment without a method counts as cash, and a label of spaces alone is recorded as
        // none.
        QTest::newRow("closing: blank label and absent method")
            << "closing" << 30000.0 << none
            << QVariant(R"([{"amount":10000},{"method":"edc_2","amount":20000,"methodLabel":"  "}])") << false
            << "cash=10000 other=20000";
        QTest::newRow("closing: empty list") << "closing" << 40000.0 << none << QVariant("[]") << false << "cash=40000";
        QTest::newRow("closing: no list") << "closing" << 40000.0 << none << none << false << "cash=40000";
        QTest::newRow("closing: not JSON")
            << "closing" << 40000.0 << none << QVariant("{oops") << false << "cash=40000";
        // The 10000 already readable as qris is dropped too: one element that is no object sends
        // the whole 40000 to cash.
        QTest::newRow("closing: an element of the wrong shape")
            << "closing" << 40000.0 << none << QVariant(R"([{"method":"qris_1","amount":10000},5])") << false
            << "cash=40000";

        // Drawer: cash only when written exactly, override lower-cased, bad field adds the whole total.
        QTest::newRow("drawer: CASH in capitals is not cash")
            << "drawer" << 20000.0 << none << QVariant(R"([{"method":"CASH","amount":20000}])") << false
            << "other=20000";
        // The type replaces the key of the transfer payment only; the payment keyed cash stays
        // cash.
        QTest::newRow("drawer: type QRIS beats a transfer key")
            << "drawer" << 50000.0 << QVariant("QRIS")
            << QVariant(R"([{"method":"cash","amount":20000},{"method":"transfer_1","amount":30000}])") << false
            << "cash=20000 qris=30000";
        QTest::newRow("drawer: edc type is other")
            << "drawer" << 30000.0 << QVariant("edc") << QVariant(R"([{"method":"edc_2","amount":30000}])") << false
            << "other=30000";
        QTest::newRow("drawer: change is not counted")
            << "drawer" << 75000.0 << none << cash100 << false << "cash=75000";
        QTest::newRow("drawer: empty list") << "drawer" << 40000.0 << none << QVariant("[]") << false << "cash=40000";
        // An element that is no object voids the list, including the qris payment before it. A bad
        // field inside an object, as in the next row, keeps the earlier payments.
        QTest::newRow("drawer: an element that is no object")
            << "drawer" << 40000.0 << none << QVariant(R"([{"method":"qris_1","amount":10000},1])") << false
            << "cash=40000";
        // The first payment settles 20000 and the unreadable one sends the remaining 30000 to
        // cash, which makes 50000.
        QTest::newRow("drawer: a text amount adds the total after what came before")
            << "drawer" << 50000.0 << none
            << QVariant(R"([{"method":"cash","amount":20000},{"method":"qris_1","amount":"30000"}])") << false
            << "cash=50000";

        // Shift detail: override as stored, empty list nowhere, unreadable cash unless refunded.
        QTest::newRow("detail: QRIS in capitals is other")
            << "detail" << 80000.0 << QVariant("QRIS") << QVariant(R"([{"method":"qris_1","amount":80000}])") << false
            << "other=80000";
        QTest::newRow("detail: qris then cash")
            << "detail" << 80000.0 << none << twoFifties << false << "cash=30000 qris=50000 [QRIS=50000]";
        QTest::newRow("detail: an edc key is other")
            << "detail" << 100000.0 << QVariant("") << QVariant(R"([{"method":"edc_2","amount":100000}])") << false
            << "other=100000";
        // Closing and drawer count the same empty list as 40000 cash.
        QTest::newRow("detail: empty list counts nowhere")
            << "detail" << 40000.0 << none << QVariant("[]") << false << "-";
        QTest::newRow("detail: unreadable counts as cash")
            << "detail" << 40000.0 << none << QVariant("x") << false << "cash=40000";
        // The refund flag matters for the unreadable list: the row above, equal but for the flag,
        // gives 40000 cash.
        QTest::newRow("detail: unreadable refund counts nothing")
            << "detail" << 40000.0 << none << QVariant("x") << true << "-";
        // 30000 is settled before the bad method, and the remaining 50000 joins it as cash.
        QTest::newRow("detail: a bad element keeps what came before")
            << "detail" << 80000.0 << none << QVariant(R"([{"method":"cash","amount":30000},{"method":5}])") << false
            << "cash=80000";
        QTest::newRow("detail: a refunded sale still splits")
            << "detail" << 75000.0 << none << cash100 << true << "cash=75000";

        // History list: the sale as a whole.
        QTest::newRow("history: cash key") << "history" << 0.0 << none << cash100 << false << "Tunai";
        QTest::newRow("history: type cash beats a qris key")
            << "history" << 0.0 << QVariant("cash") << QVariant(R"([{"method":"qris_1"}])") << false << "Tunai";
        // The key holds both qr and debit, so this row fixes which of the two is tested first.
        QTest::newRow("history: qr before debit")
            << "history" << 0.0 << none << QVariant(R"([{"method":"qr_debit"}])") << false << "QRIS";
        QTest::newRow("history: edc key")
            << "history" << 0.0 << none << QVariant(R"([{"method":"edc_2"}])") << false << "EDC";
        // The type is recognised whatever its case and goes before the edc key.
        QTest::newRow("history: type in capitals")
            << "history" << 0.0 << QVariant("KREDIT") << QVariant(R"([{"method":"edc_2"}])") << false << "Kredit";
        QTest::newRow("history: nothing to go by") << "history" << 0.0 << none << QVariant("[]") << false << "Lainnya";

        // Dashboard: cash or not, every payment labelled, cut but never skipped.
        QTest::newRow("dashboard: change is not counted")
            << "dashboard" << 50000.0 << none << cash100 << false << "cash=50000 [Tunai=50000]";
        // The dashboard knows only cash and other, so qris lands in other. Unlike closing, it
        // lists the cash label as well.
        QTest::newRow("dashboard: later payments are cut to the rest")
            << "dashboard" << 80000.0 << none << twoFifties << false
            << "cash=30000 other=50000 [QRIS=50000; Tunai=30000]";
        // The fallback label is in capitals here, but reads Tunai in the row without a payments
        // value. The two are separate labels.
        QTest::newRow("dashboard: no method and no label")
            << "dashboard" << 10000.0 << none << QVariant(R"([{"amount":10000}])") << false
            << "cash=10000 [TUNAI=10000]";
        // Only the exact key counts as cash, and without a label the key in capitals stands in for
        // it.
        QTest::newRow("dashboard: a method holding cash is not cash")
            << "dashboard" << 10000.0 << none << QVariant(R"([{"method":"cash_1","amount":10000}])") << false
            << "other=10000 [CASH_1=10000]";
        QTest::newRow("dashboard: no payments value")
            << "dashboard" << 10000.0 << none << none << false << "cash=10000 [Tunai=10000]";
        // An empty list records nothing, while an absent one counts the total as cash under a
        // label.
        QTest::newRow("dashboard: empty list") << "dashboard" << 10000.0 << none << QVariant("[]") << false << "-";
        QTest::newRow("dashboard: a zero sale keeps its label")
            << "dashboard" << 0.0 << none << QVariant(R"([{"method":"qris_1","amount":0,"methodLabel":"QRIS"}])")
            << false << "[QRIS=0]";
        // The first payment gives 10000 to cash and to Tunai. The bad label stops the reading, and
        // the remaining 10000 goes to cash without a label, so the label total stays below the
        // cash sum.
        QTest::newRow("dashboard: a bad label ends the sale as cash")
            << "dashboard" << 20000.0 << none
            << QVariant(R"([{"method":"cash","amount":10000,"methodLabel":"Tunai"},)"
                        R"({"method":"qris_1","amount":5000,"methodLabel":7}])")
            << false << "cash=20000 [Tunai=10000]";

        // What remains unsettled after the readable payments, never the whole total again.
        const QVariant qrisThenBad = QStringLiteral(
            R"([{"method":"qris_1","amount":30000,"methodLabel":"QRIS"},{"method":"cash","amount":[]}])");
        // qris settles 30000 of the 80000, and the unreadable cash payment sends the other 50000
        // to cash. Adding the whole total would give 80000 cash beside the qris.
        QTest::newRow("drawer: unreadable after qris")
            << "drawer" << 80000.0 << none << qrisThenBad << false << "cash=50000 qris=30000";
        QTest::newRow("detail: unreadable after qris")
            << "detail" << 80000.0 << none << qrisThenBad << false << "cash=50000 qris=30000 [QRIS=30000]";
        // The 50000 remainder gets no label, so only QRIS is listed.
        QTest::newRow("dashboard: unreadable after qris")
            << "dashboard" << 80000.0 << none << qrisThenBad << false << "cash=50000 other=30000 [QRIS=30000]";

        // A kept applied amount is what the payment settled, whatever was tendered.
        const QVariant applied
            = QStringLiteral(R"([{"method":"cash","amount":50000,"applied_amount":20000,"methodLabel":"Tunai"},)"
                             R"({"method":"qris_1","amount":15000,"applied_amount":15000,"methodLabel":"QRIS"}])");
        // Going by the tendered 50000, cash would be cut to the total of 35000 and leave nothing
        // for qris. The applied 20000 leaves the 15000 that qris settled.
        QTest::newRow("closing: applied amounts")
            << "closing" << 35000.0 << none << applied << false << "cash=20000 qris=15000 [QRIS=15000]";
        QTest::newRow("drawer: applied amounts")
            << "drawer" << 35000.0 << none << applied << false << "cash=20000 qris=15000";
        QTest::newRow("detail: applied amounts")
            << "detail" << 35000.0 << none << applied << false << "cash=20000 qris=15000 [QRIS=15000]";
        QTest::newRow("dashboard: applied amounts")
            << "dashboard" << 35000.0 << none << applied << false << "cash=20000 other=15000 [Tunai=20000; QRIS=15000]";
    }

    void variants()
    {
        QFETCH(QString, variant);
        QFETCH(double, total);
        QFETCH(QVariant, methodType);
        QFETCH(QVariant, payments);
        QFETCH(bool, refunded);
        QFETCH(QString, expected);

        PaymentSplit::Sale sale;
        sale.grandTotal = total;
        sale.paymentMethodType = splitOptional(methodType);
        sale.payments = splitBytes(payments);
        sale.refunded = refunded;
        // History yields a name and no sums, so it is compared here and the row ends before a
        // Shares is needed. It goes by the type and the first payment's key alone.
        if (variant == QLatin1String("history")) {
            QCOMPARE(PaymentSplit::historyListClass(sale.paymentMethodType, splitFirstMethod(sale.payments)), expected);
            return;
        }
        // A new Shares for each row keeps amounts from carrying over; a row that expects a dash
        // depends on it starting empty.
        PaymentSplit::Shares shares;
        // The last branch takes every name not matched before it, so a new rule set needs its own
        // branch or its rows would run the dashboard rules.
        if (variant == QLatin1String("closing"))
            PaymentSplit::closing(sale, shares);
        else if (variant == QLatin1String("drawer"))
            PaymentSplit::drawer(sale, shares);
        else if (variant == QLatin1String("detail"))
            PaymentSplit::shiftDetail(sale, shares);
        else
            PaymentSplit::dashboard(sale, shares);
        QCOMPARE(splitText(shares), expected);
    }
};

QIV_TEST_CLASS(TestPaymentSplit)
#include "tst_payment_split.moc"
