/*
 * Pins down how transactions, items and payments are built, written as JSON text and read back.
 * The writer is compared character by character, while the reader is fed incomplete, oddly typed
 * and broken text to show which faults get a default and which cost the whole column. Payment
 * labels are followed along their path: derived from the method key on construction, derived again
 * or kept when stored payments are decoded, then replaced by the outlet's own names. Tests on log
 * output create a LogCapture before decoding, since the messages are written during that call.
 */
#include "models/payment.h"
#include "models/payment_method_names.h"
#include "models/transaction.h"
#include "models/transaction_json.h"
#include "support/log_capture.h"
#include "support/test_registry.h"
#include "utils/clock.h"

#include <QTest>

class TestTransactionModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // There is no init() here: a test that needs a fixed time sets it itself, and this keeps that
    // time from carrying over into the next one.
    void cleanup() { Clock::reset(); }

    // A key listed as a whole has its own label, so transfer gives Transfer Bank. Otherwise the
    // part before the underscore decides, so transfer_12 gives plain Transfer. A kind with no
    // label of its own is put in capitals.
    void paymentLabel_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("label");
        QTest::newRow("cash") << "cash"
                              << "Tunai";
        QTest::newRow("card") << "card"
                              << "Kartu Debit/Kredit";
        QTest::newRow("transfer") << "transfer"
                                  << "Transfer Bank";
        QTest::newRow("qris") << "qris"
                              << "QRIS";
        QTest::newRow("ewallet") << "ewallet"
                                 << "E-Wallet";
        QTest::newRow("compliment") << "compliment"
                                    << "Compliment";
        QTest::newRow("transfer with id") << "transfer_12"
                                          << "Transfer";
        QTest::newRow("transfer without id") << "transfer_bank"
                                             << "Transfer";
        QTest::newRow("qris capitals") << "QRIS_7"
                                       << "QRIS";
        QTest::newRow("edc") << "edc_kartu"
                             << "EDC";
        QTest::newRow("ewallet with id") << "ewallet_3"
                                         << "E-Wallet";
        QTest::newRow("unlisted kind") << "gopay_4"
                                       << "GOPAY";
        // The first underscore ends the kind; the rest, x_9, has no effect on the label.
        QTest::newRow("two separators") << "ovo_x_9"
                                        << "OVO";
        // Listed keys are matched with their case, and without an underscore there is no kind to
        // split off, so the text comes back unchanged.
        QTest::newRow("capital Cash") << "Cash"
                                      << "Cash";
        QTest::newRow("empty") << ""
                               << "";
    }
    void paymentLabel()
    {
        QFETCH(QString, method);
        QFETCH(QString, label);
        QCOMPARE(Payment(method, 1000).methodLabel, label);
    }

    // A payment as the history pull keeps it, read with the outlet's names.
    void namedLabel_data()
    {
        // The part of the key after the kind is the id to look up, and it may be text:
        // qris_pm-qris looks for pm-qris, edc_5 for 5. The name found replaces a label that is
        // absent, blank or just the key.
        QTest::addColumn<QString>("payment");
        QTest::addColumn<QString>("label");
        QTest::newRow("cash by its key") << R"({"method":"cash","methodLabel":"cash"})"
                                         << "Tunai";
        QTest::newRow("key with a text id") << R"({"method":"qris_pm-qris","methodLabel":"qris_pm-qris"})"
                                            << "QRIS BCA";
        QTest::newRow("raw key") << R"({"method":"edc_5","methodLabel":"edc_5"})"
                                 << "EDC BRI";
        QTest::newRow("no label") << R"({"method":"edc_5"})"
                                  << "EDC BRI";
        // With no name for id 3, the label is the one derived from the kind.
        QTest::newRow("an id the outlet has not") << R"({"method":"qris_3","methodLabel":"qris_3"})"
                                                  << "QRIS";
        QTest::newRow("a name stands") << R"({"method":"qris_pm-qris","methodLabel":"QRIS Lama"})"
                                       << "QRIS Lama";
        QTest::newRow("a blank label") << R"({"method":"edc_5","methodLabel":" "})"
                                       << "EDC BRI";
        // The label stays the raw key here, whereas a payment built from edc_kartu without a label
        // gets EDC.
        QTest::newRow("a key the outlet has no name for") << R"({"method":"edc_kartu","methodLabel":"edc_kartu"})"
                                                          << "edc_kartu";
    }
    void namedLabel()
    {
        QFETCH(QString, payment);
        // None of the rows has an amount, and the reader accepts that. The last argument is the
        // transaction id, which appears in its error messages.
        const QList<Payment> read = TransactionJson::decodePayments(QLatin1Char('[') + payment + QLatin1Char(']'), "t");
        QCOMPARE(read.size(), 1);
        // A copy is needed because read is const and name() changes the payment in place.
        Payment named = read.first();
        const PaymentMethodNames names({ { QStringLiteral("pm-qris"), QStringLiteral("QRIS BCA") },
            { QStringLiteral("5"), QStringLiteral("EDC BRI") } });
        names.name(named);
        QTEST(named.methodLabel, "label");
    }

    // The third argument is the reference and the fourth the label. Without the label, qris_3
    // would be shown as QRIS.
    void givenLabelIsKept()
    {
        QCOMPARE(Payment("qris_3", 10, std::nullopt, QString("QRIS Kasir 2")).methodLabel, QString("QRIS Kasir 2"));
    }

    // The clock must be pinned before tx is built, because createdAt is taken from it when no time
    // is passed. The 250 ms show that the time isn't cut to whole seconds.
    void transactionDefaults()
    {
        const QDateTime now(QDate(2025, 3, 1), QTime(9, 5, 7, 250));
        Clock::setFixed(now);
        Transaction tx("t1", "o1", "A-1", "dine_in", "Sari", {}, 0, 0, 0, {});
        QCOMPARE(tx.status, QString("completed"));
        QCOMPARE(tx.createdAt, now);
        QVERIFY(!tx.isCollaborative);
        QCOMPARE(tx.discount, 0.0);
    }

    // Covers optional fields that are unset, filled and set but empty. An empty list or string is
    // left out just like an unset field, so the two can't be told apart after reading. A missing
    // productId or notes is written as null instead.
    void writerExactBytes()
    {
        TransactionItem plain(std::nullopt, "Es Teh", 2, 8000, 16000);
        // The writer copies the total and doesn't work it out again: 1.5 times 25000 would be
        // 37500, yet 28500 must come out.
        TransactionItem rich(QString("p_1"), "Nasi Goreng", 1.5, 25000, 28500);
        rich.notes = "pedas";
        // The price goes in as an int and comes out as 2000.0, like the other amounts.
        rich.extras = QList<QVariantMap> { { { "id", "e1" }, { "name", "Telur" }, { "price", 2000 } } };
        rich.commissionEmployee = "Budi";
        rich.commissionGroupId = 4;
        rich.commissionGroupName = "Barista";
        rich.commissionUserId = 12;
        rich.commissionValueType = "percentage";
        rich.commissionValue = 5;
        rich.commissionAmount = 1425;
        rich.batchNumber = 2;
        rich.batchCashierName = "Sari";
        rich.batchCreatedAt = QDateTime(QDate(2025, 3, 1), QTime(9, 5, 7, 250));
        rich.packageLabel = "Paket A";
        rich.packageInstanceId = "pk1";
        rich.packageDiscountShare = 6000;
        TransactionItem emptyOptional(QString("p_2"), "Kopi", 1, 15000, 15000);
        emptyOptional.extras = QList<QVariantMap> {};
        emptyOptional.commissionEmployee = "";
        emptyOptional.batchCashierName = "";

        // Amounts and quantities keep a .0 when whole, while ids and the batch number are written
        // as integers. Reordering the fields in the writer makes this comparison fail.
        QCOMPARE(TransactionJson::encodeItems({ plain, rich, emptyOptional }),
            QString(R"([{"productId":null,"productName":"Es Teh","quantity":2.0,"price":8000.0,"total":16000.0,)"
                    R"("notes":null},)"
                    R"({"productId":"p_1","productName":"Nasi Goreng","quantity":1.5,"price":25000.0,)"
                    R"("total":28500.0,"notes":"pedas","extras":[{"id":"e1","name":"Telur","price":2000.0}],)"
                    R"("commissionEmployee":"Budi","commissionGroupId":4,"commissionGroupName":"Barista",)"
                    R"("commissionUserId":12,"commissionValueType":"percentage","commissionValue":5.0,)"
                    R"("commissionAmount":1425.0,"batchNumber":2,"batchCashierName":"Sari",)"
                    R"("batchCreatedAt":"2025-03-01T09:05:07.250","packageLabel":"Paket A",)"
                    R"("packageInstanceId":"pk1","packageDiscountShare":6000.0},)"
                    R"({"productId":"p_2","productName":"Kopi","quantity":1.0,"price":15000.0,"total":15000.0,)"
                    R"("notes":null}])"));
        // The label is stored beside the key; neither payment was given one, so both are derived.
        // A missing reference is written as null.
        QCOMPARE(TransactionJson::encodePayments({ Payment("cash", 50000), Payment("qris_3", 12500.5, QString("R9")) }),
            QString(R"([{"method":"cash","amount":50000.0,"reference":null,"methodLabel":"Tunai"},)"
                    R"({"method":"qris_3","amount":12500.5,"reference":"R9","methodLabel":"QRIS"}])"));
    }

    // The fields are compared one at a time because an item doesn't come back identical:
    // commissionValue was never set, yet it returns as 0.
    void writtenItemsReadBack()
    {
        TransactionItem item(QString("p_1"), "Nasi", 2, 10000, 20000);
        item.batchNumber = 3;
        item.packageInstanceId = "pk";
        item.packageDiscountShare = 1000;
        item.extras = QList<QVariantMap> { { { "id", "e1" }, { "name", "Keju" }, { "price", 3000.0 } } };
        const auto read = TransactionJson::decodeItems(TransactionJson::encodeItems({ item }), "t1");
        QCOMPARE(read.size(), 1);
        QCOMPARE(read[0].batchNumber, std::optional<int>(3));
        QCOMPARE(read[0].packageDiscountShare, std::optional<double>(1000));
        QCOMPARE(read[0].extras->at(0).value("name").toString(), QString("Keju"));
        // The reader always yields the two commission numbers.
        QCOMPARE(read[0].commissionValue, std::optional<double>(0));
    }

    // QDateTime keeps milliseconds only; a stored batch time with
    // microseconds must survive the items being read and written again.
    void batchTimeKeepsItsMicroseconds_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("written");
        QTest::newRow("microseconds") << "2025-03-01T09:05:07.250013"
                                      << "2025-03-01T09:05:07.250013";
        // Microseconds of zero add nothing, so the text shrinks to the usual three digits.
        QTest::newRow("zero microseconds") << "2025-03-01T09:05:07.250000"
                                           << "2025-03-01T09:05:07.250";
    }
    void batchTimeKeepsItsMicroseconds()
    {
        QFETCH(QString, stored);
        QFETCH(QString, written);
        const QString items = QString(R"([{"productName":"Teh","quantity":1,"price":5000,"total":5000,)"
                                      R"("batchCreatedAt":"%1"}])")
                                  .arg(stored);
        const QString again = TransactionJson::encodeItems(TransactionJson::decodeItems(items, "t1"));
        // The closing quote belongs to the searched text; without it, .250 would also be found
        // inside .250000.
        QVERIFY2(again.contains(QString(R"("batchCreatedAt":"%1")").arg(written)), qPrintable(again));
    }

    // Faults inside an item are handled field by field: snake_case keys are accepted as
    // alternatives, numbers may arrive as text, and an unreadable value becomes a default or stays
    // unset without failing the item.
    void tolerantItemReader()
    {
        LogCapture log;
        const auto items = TransactionJson::decodeItems(
            QString(R"([{"product_name":"Sate","unit_price":"12500","product_id":7},)"
                    R"({"productName":"Teh","price":"abc","quantity":"2","total":"x","batchNumber":2.0,)"
                    R"("commissionGroupId":"5","extras":[1,{"id":"e"}],"package_discount_share":"500",)"
                    R"("batchCreatedAt":"rusak"}])"),
            "t1");
        QCOMPARE(items.size(), 2);
        QCOMPARE(items[0].productName, QString("Sate"));
        QCOMPARE(items[0].price, 12500.0);
        // A missing quantity counts as 1, while an unreadable price or total below becomes 0.
        QCOMPARE(items[0].quantity, 1.0);
        QCOMPARE(items[0].productId, std::optional<QString>("7"));
        QVERIFY(!items[0].packageDiscountShare);
        QCOMPARE(items[1].price, 0.0);
        QCOMPARE(items[1].quantity, 2.0);
        QCOMPARE(items[1].total, 0.0);
        // The number 2.0 isn't taken as an integer, so the batch number stays unset, although the
        // text "5" is accepted as a group id.
        QVERIFY(!items[1].batchNumber);
        QCOMPARE(items[1].commissionGroupId, std::optional<qint64>(5));
        QCOMPARE(items[1].extras->size(), 2);
        // The entry 1 isn't an object; an empty map takes its place, so the second extra keeps its
        // index.
        QVERIFY(items[1].extras->at(0).isEmpty());
        QCOMPARE(items[1].packageDiscountShare, std::optional<double>(500));
        QVERIFY(!items[1].batchCreatedAt);
        QVERIFY(log.contains(R"([TransactionDao] price=0 for item "Teh", raw price value: abc (String))"));
    }

    // Faults at this level cost the whole column: the 3 in the list also drops the valid item
    // beside it. The two columns are decoded separately, so broken items leave a good payment
    // readable and the other way round. Payments are stricter than items: an amount given as text
    // is refused, while an item's price may be text.
    void undecodableColumns_data()
    {
        QTest::addColumn<QString>("items");
        QTest::addColumn<QString>("payments");
        QTest::addColumn<int>("itemCount");
        QTest::addColumn<int>("paymentCount");
        QTest::newRow("items not json") << "[{"
                                        << R"([{"method":"cash","amount":5.0}])" << 0 << 1;
        QTest::newRow("items not array") << R"({"a":1})"
                                         << "" << 0 << 0;
        QTest::newRow("item not object") << R"([{"productName":"A"},3])"
                                         << "[]" << 0 << 0;
        QTest::newRow("payment amount text") << R"([{"productName":"A"}])"
                                             << R"([{"amount":"5"}])" << 1 << 0;
        QTest::newRow("payment method number") << ""
                                               << R"([{"method":3}])" << 0 << 0;
    }
    void undecodableColumns()
    {
        QFETCH(QString, items);
        QFETCH(QString, payments);
        QFETCH(int, itemCount);
        QFETCH(int, paymentCount);
        LogCapture log;
        QCOMPARE(TransactionJson::decodeItems(items, "tx9").size(), itemCount);
        QCOMPARE(TransactionJson::decodePayments(payments, "tx9").size(), paymentCount);
        // An empty column means no items and isn't an error, so a message is expected only where
        // there was text. The raw text must be logged too, since decoding returns nothing of it.
        if (itemCount == 0 && !items.isEmpty()) {
            QVERIFY(log.contains("[TransactionDao._fromRow] items parse error for tx tx9: "));
            QVERIFY(log.contains("[TransactionDao._fromRow] raw items string: " + items));
        }
        // The text [] is a valid list without payments, so no error is expected for it. The check
        // on items needs no such exception, as no row passes [] there.
        if (paymentCount == 0 && !payments.isEmpty() && payments != "[]")
            QVERIFY(log.contains("[TransactionDao._fromRow] payments parse error for tx tx9: "));
    }

    // A label that merely repeats the key qris_3 is derived again and becomes QRIS, while one with
    // capitals or a space is kept as a name. Without a method the payment counts as cash and is
    // labelled to match.
    void paymentReader_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("label");
        QTest::newRow("raw key as label re-derived") << R"({"method":"qris_3","amount":1,"methodLabel":"qris_3"})"
                                                     << "qris_3"
                                                     << "QRIS";
        QTest::newRow("label with capitals kept") << R"({"method":"qris_3","amount":1,"methodLabel":"QRIS BCA"})"
                                                  << "qris_3"
                                                  << "QRIS BCA";
        // This label is all lowercase, so the space is what sets it apart from the key edc_2.
        QTest::newRow("label with space kept") << R"({"method":"edc_2","amount":1,"methodLabel":"edc 2"})"
                                               << "edc_2"
                                               << "edc 2";
        QTest::newRow("missing method is cash") << R"({"amount":1})"
                                                << "cash"
                                                << "Tunai";
    }
    void paymentReader()
    {
        QFETCH(QString, json);
        QFETCH(QString, method);
        QFETCH(QString, label);
        // The reader expects an array, so the single object is wrapped in brackets.
        const auto payments = TransactionJson::decodePayments("[" + json + "]", "t");
        QCOMPARE(payments.size(), 1);
        QCOMPARE(payments[0].method, method);
        QCOMPARE(payments[0].methodLabel, label);
    }
};

// The .moc include has to follow the class, because Q_OBJECT is used in a .cpp file and the
// meta-object code needs the full definition.
QIV_TEST_CLASS(TestTransactionModel)
#include "tst_transaction_model.moc"
