/*
 * Builds a set of malformed JSON texts from a few well-formed samples and drives each one through
 * the code that reads JSON from the cloud or from stored rows. A text goes three ways: written
 * into database rows and loaded back, handed straight to decoders and, when it parses, to the
 * value conversions and receipt formatters, and served as the whole answer to three cloud pulls.
 * One fixture and one database serve the whole run, so rows pile up from text to text. Most
 * results are thrown away, since surviving the call is the point; row counts, refusal of deep
 * nesting and the hiding of the session token are checked.
 */
#include "cloud/api_sync_service.h"
#include "cloud/cloud_client.h"
#include "cloud/cloud_value.h"
#include "cloud/secret_mask.h"
#include "models/commission_group.h"
#include "models/transaction.h"
#include "models/transaction_json.h"
#include "models/transaction_sequence.h"
#include "orders/promotion_evaluator.h"
#include "printing/escpos_generator.h"
#include "printing/outlet_info.h"
#include "printing/print_formatter.h"
#include "printing/print_queue.h"
#include "printing/printer_config.h"
#include "store/database/local_database.h"
#include "store/outlet/table_state_store.h"
#include "store/sales/transaction_dao.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "support/cloud_fixture.h"
#include "support/log_capture.h"
#include "support/test_registry.h"
#include "utils/json_util.h"

#include <QCoroTask>
#include <QTest>

namespace {

using Answer = StandInCloud::Answer;

// Well-formed samples of what the readers take: a sale's items, its
// payments, a live order, a print payload and answers of the cloud.
const QList<QByteArray> kSamples {
    R"([{"productId":"p1","productName":"Kopi","quantity":2,"price":18000,"total":36000,"notes":null,)"
    R"("extras":[{"id":"e1","name":"Gula","price":0,"x":{"y":[1,2]}}],"batchNumber":2,)"
    R"("batchCreatedAt":"2025-03-01T10:00:00.123456","commissionGroupId":"7"}])",
    R"([{"method":"cash","amount":50000,"reference":null,"methodLabel":"Tunai"}])",
    R"({"id":"o1","order_number":"A-1","device_id":"other","revision_number":3,"status":"unpaid",)"
    R"("items":[{"id":"i1","product":{"id":"p1","name":"Kopi","price":18000},"quantity":1.5}],"grand_total":27000})",
    R"({"id":"o2","orderType":"dine_in","orderNumber":"B-2","items":[{"id":"i1","quantity":1e90,)"
    R"("product":{"id":"p1","name":"Teh","price":5000,"stock":9e300},"modifiers":[{"name":"Es","price":0}]}]})",
    R"({"outlet":{"name":"Kopi Pagi","tax_name":"PB1"},"tables":[{"id":"t1","pos_x":1}],"token":"tok-SECRET"})",
    R"({"employees":[{"id":5,"name":"Sari","pin":"1234","role":"kasir"}],"active_orders":[{"id":"o3"}]})",
    R"({"prefix":"A","last_number":9007199254740993,"date":"2025-03-01"})",
    R"({"id":1,"name":"Komisi","employees":[{"user_id":"x"}],"products":[{"product_id":2,"value":"abc"}]})",
    R"(["p1","p2",3,{"id":4}])",
};

QByteArray depth(int levels)
{
    // Openers first, then as many closers: depth(2) is "[[]]".
    return QByteArray(levels, '[') + QByteArray(levels, ']');
}

// Each sample cut short, with its values turned into the wrong kinds, its
// numbers out of every range, nested past the bound, and its text broken.
QList<QPair<QByteArray, QByteArray>> corpus()
{
    // Yields 95 inputs: nine for each of the nine samples, which makes 81, and 14 fixed ones. The
    // names must differ, because the test uses them as primary keys of the rows it inserts.
    QList<QPair<QByteArray, QByteArray>> inputs;
    auto add = [&inputs](const QByteArray &name, const QByteArray &text) { inputs.append({ name, text }); };
    for (qsizetype i = 0; i < kSamples.size(); ++i) {
        const QByteArray &sample = kSamples.at(i);
        const QByteArray n = "sample " + QByteArray::number(i);
        add(n, sample);
        // The cuts leave one byte, a third, a half, and all but the last closing bracket. The last
        // one ends in a text whose members are complete but whose outer value stays open.
        for (const qsizetype cut : { qsizetype(1), sample.size() / 3, sample.size() / 2, sample.size() - 1 })
            add(n + " cut at " + QByteArray::number(cut), sample.left(cut));
        // Swaps on the raw text: a string becomes an object, a price becomes text, a list starts
        // with null, and a number becomes a list.
        QByteArray wrongTypes = sample;
        wrongTypes.replace(R"("Kopi")", "{}")
            .replace("18000", R"("abc")")
            .replace("[{", "[null,{")
            .replace(":2", ":[]");
        add(n + " wrong types", wrongTypes);
        QByteArray huge = sample;
        huge.replace("18000", "1e308").replace("50000", "-1e308").replace(":2", ":18446744073709551616");
        huge.replace(":3", ":-9223372036854775809").replace(":1", ":4.9e-324");
        add(n + " huge numbers", huge);
        QByteArray brokenText = sample;
        brokenText.replace("Kopi", "K\xff\xfe\xc3(").replace("Sari", "\xed\xa0\x80").replace("A", "\\ud800");
        add(n + " invalid UTF-8", brokenText);
        // depth(70) is 70 openers and 70 closers, so left(70) keeps the openers alone. They go in
        // front of each "[{", which takes the text past the bound of 64.
        QByteArray deep = sample;
        deep.replace("[{", depth(70).left(70) + "[{").append(QByteArray(70, ']'));
        add(n + " too deep", deep);
    }
    add("empty", "");
    add("blank", " \n\t ");
    add("null", "null");
    // Valid as a JSON number, but too large for a double.
    add("bare number", "1e999");
    add("bare string", R"("items")");
    // The length is passed because the text holds a zero byte; without it the array would end
    // after the "a".
    add("nul bytes", QByteArray("[{\"productName\":\"a\0b\"}]", 24));
    add("byte order mark", "\xef\xbb\xbf[]");
    // The pair marks the bound: 64 levels are still within it, 65 are not.
    add("64 deep", depth(64));
    add("65 deep", depth(65));
    add("100000 deep arrays", depth(100000));
    add("100000 deep objects", QByteArray(R"({"a":)").repeated(100000) + "1" + QByteArray(100000, '}'));
    add("unclosed 100000", QByteArray(100000, '{'));
    // Here the brackets sit inside a string, so the document itself nests one level deep and
    // passes the parse. The depth comes up only in a reader that parses the string once more.
    add("items as deep text", R"({"id":"o9","items":")" + depth(100000) + R"("})");
    add("lone closers", "]]]}}}");
    return inputs;
}

} // namespace

// Every reader of JSON from outside or from a stored row, over malformed
// input. Under the sanitizers a crash, an overflow or undefined behaviour
// fails the run; each reader must answer with a value or an error.
class TestOutsideJsonCorpus : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readersSurviveTheCorpus()
    {
        CloudFixture fixture;
        QVERIFY(fixture.isReady());
        // The same token stands in one of the samples, so it can reach a log line both from the
        // session and from an answer.
        fixture.signIn(QStringLiteral("tok-SECRET"));
        LocalDatabase &local = fixture.database();
        sql::Database &db = *local.database();
        TransactionDao sales(local);
        OutletInfo outlet(local, fixture.preferences());
        const PrintFormatter formatter(outlet);
        LogCapture log;
        int stored = 0;

        for (const auto &[name, text] : corpus()) {
            const QString id = QString::fromLatin1(name);
            // fromUtf8 puts U+FFFD in place of invalid bytes, so the readers of stored text get
            // repaired characters. The mask, the parse and the cloud's answer below take the raw
            // bytes.
            const QString asText = QString::fromUtf8(text);

            // Stored rows: a sale whose items and payments hold the text.
            Transaction sale(
                id, id, QStringLiteral("N"), QStringLiteral("dine_in"), QStringLiteral("Sari"), {}, 0, 0, 0, {});
            // The sale goes in with empty lists first and gets the text by SQL afterwards, because
            // the DAO takes items and payments as objects and could not write such text.
            QVERIFY(sales.insert(sale));
            sql::Statement poison = db.prepare("UPDATE transactions SET items = ?, payments = ? WHERE id = ?");
            poison.bindAll(asText, asText, id);
            QVERIFY(poison.exec());
            const auto loaded = sales.getById(id);
            // Two conditions: the query worked, and the row was found. Unreadable items or
            // payments must not make the sale vanish.
            QVERIFY2(loaded && loaded->has_value(), name.constData());
            ++stored;
            (void)TransactionJson::decodeItems(asText, id);
            (void)TransactionJson::decodePayments(asText, id);
            (void)PromotionEvaluator::parseProductIds(asText);
            (void)PrinterConfig::fromMap(
                { { QStringLiteral("id"), id }, { QStringLiteral("kategoriProduk"), asText } });
            sql::Statement table
                = db.prepare("INSERT OR REPLACE INTO restaurant_tables (id, name, layout_data) VALUES (?, ?, ?)");
            table.bindAll(id, id, asText);
            QVERIFY(table.exec());
            // Reads the whole table, so each round also goes over the layouts left by the earlier
            // texts.
            QVERIFY(TableStateStore(local).activeTables());
            const QString masked = SecretMask::masked(text, { QStringLiteral("tok-SECRET") });
            QVERIFY2(!masked.contains(QLatin1String("tok-SECRET")), name.constData());

            // Values the cloud sent, through the conversions of the pulls.
            const Result<OrderedJson> parsed = JsonUtil::parse(text);
            // Holds in one direction only: a text that nests too deep must be refused, but a
            // refused text may have failed for another reason.
            if (JsonUtil::nestsTooDeep(text))
                QVERIFY2(!parsed, name.constData());
            if (parsed) {
                const OrderedJson &value = *parsed;
                // The keys are asked of each parsed value, also when it is a list, a number or
                // null and has no members at all.
                for (const char *key : { "id", "items", "token", "quantity", "last_number", "employees", "outlet" }) {
                    (void)CloudValue::text(value, key);
                    (void)CloudValue::raw(value, key);
                    (void)CloudValue::flag(value, key);
                    (void)CloudValue::lenientInteger(value, key);
                    (void)CloudValue::lenientNumber(value, key);
                    (void)CloudValue::atLeastOne(value, key);
                    (void)CloudValue::list(value, key);
                    (void)JsonUtil::string(value, key);
                    (void)JsonUtil::integer(value, key);
                    (void)JsonUtil::boolean(value, key);
                }
                (void)CloudValue::jsonText(value);
                (void)CloudValue::textOf(value);
                (void)ApiSyncService::toInt(value);
                (void)ApiSyncService::toDouble(value);
                (void)TransactionSequence::fromJson(value);
                (void)CommissionGroup::fromJson(value);
                (void)ApiSyncService::upsertActiveOrderRow(db, value, CloudFixture::kDeviceId);
                // Carries odd quantities, prices and names on into the receipt layout, where they
                // meet arithmetic and text widths.
                const Order order = PrintQueue::orderFromPayload(value);
                EscPosGenerator generator;
                (void)formatter.formatKitchenReceipt(generator, order, std::nullopt, QStringLiteral("normal"), true);
                (void)formatter.formatKasirReceipt(
                    generator, order, QStringLiteral("normal"), true, QStringLiteral("58mm"));
            }

            // Whole answers of the cloud.
            fixture.cloud().setAnswer("GET", "*", Answer::json(200, text));
            (void)QCoro::waitFor(fixture.api().incrementalPullActiveOrders());
            (void)QCoro::waitFor(fixture.api().syncOutletSettings());
            (void)QCoro::waitFor(fixture.api().syncEmployees());
        }
        // The limit lies far above the 95 rows, so a sale that was dropped because of its contents
        // shows as a difference.
        QCOMPARE(sales.getAll(100000).value().size(), stored);
        // What the cloud sent never shows the session token in a log line.
        QStringList leaks;
        for (const QString &line : log.lines()) {
            // Looks at the lines of the cloud code only. The calls above hand texts with the token
            // straight to other readers, and their lines are not judged here.
            const bool fromTheCloud
                = line.startsWith(QLatin1String("[API]")) || line.startsWith(QLatin1String("[Sync]"));
            if (fromTheCloud && line.contains(QLatin1String("SECRET")))
                leaks.append(line);
        }
        // Caps the failure message, since a leaking line may carry a text of 100,000 levels.
        QVERIFY2(leaks.isEmpty(), qPrintable(leaks.join('\n').left(2000)));
    }
};

QIV_TEST_CLASS(TestOutsideJsonCorpus)
#include "tst_outside_json_corpus.moc"
