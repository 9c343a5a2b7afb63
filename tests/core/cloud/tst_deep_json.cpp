#include "cloud/api_sync_service.h"
#include "cloud/cloud_client.h"
#include "models/transaction.h"
#include "store/database/local_database.h"
#include "store/sales/transaction_dao.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "support/cloud_fixture.h"
#include "support/log_capture.h"
#include "support/test_registry.h"
#include "utils/json_util.h"

#include <QCoroTask>
#include <QTest>

#include <algorithm>

namespace {

// The size the outside probes crashed the till with.
constexpr int kCrashDepth = 100000;

QByteArray nestedArrays(int depth, const QByteArray &inner = QByteArray())
{
    return QByteArray(depth, '[') + inner + QByteArray(depth, ']');
}

QByteArray nestedObjects(int depth)
{
    QByteArray text;
    for (int i = 0; i < depth; ++i)
        text += R"({"a":)";
    text += "1";
    text += QByteArray(depth, '}');
    return text;
}

Transaction deepSale(const QString &id)
{
    Transaction tx(id, id, "A-" + id, "dine_in", "Sari", { TransactionItem(QString("p1"), "Nasi", 1, 10000, 10000) },
        10000, 0, 10000, { Payment("cash", 10000) });
    tx.createdAt = QDateTime(QDate(2025, 3, 1), QTime(10, 0));
    return tx;
}

int longestLine(const LogCapture &log)
{
    int longest = 0;
    for (const QString &line : log.lines())
        longest = std::max(longest, int(line.size()));
    return longest;
}

} // namespace

// JSON that arrives from the cloud or sits in a stored row is bounded in
// depth where it is parsed: the readers behind the parse recurse once per
// level, and the till must keep running and keep reading its other rows.
class TestDeepJson : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parseRefusesNestingPast64_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("readable");
        QTest::newRow("64 arrays") << nestedArrays(64) << true;
        QTest::newRow("65 arrays") << nestedArrays(65) << false;
        QTest::newRow("64 objects") << nestedObjects(64) << true;
        QTest::newRow("65 objects") << nestedObjects(65) << false;
        QTest::newRow("mixed past 64") << QByteArray(R"({"a":)") + nestedArrays(64) + "}" << false;
        QTest::newRow("crash depth") << nestedArrays(kCrashDepth) << false;
        QTest::newRow("brackets in a string")
            << QByteArray("[\"") + QByteArray(kCrashDepth, '[') + QByteArray("\\\"{{{\"]") << true;
        QTest::newRow("wide, not deep") << "[" + QByteArray("[1],").repeated(kCrashDepth) + "[1]]" << true;
        QTest::newRow("unclosed crash depth") << QByteArray(kCrashDepth, '[') << false;
    }
    void parseRefusesNestingPast64()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, readable);
        const Result<OrderedJson> parsed = JsonUtil::parse(text);
        QCOMPARE(parsed.isOk(), readable);
        if (!readable && JsonUtil::nestsTooDeep(text))
            QVERIFY(parsed.errorMessage().contains(QLatin1String("64")));
    }

    // A stored sale whose items nest 100,000 deep: its items read as
    // unreadable with a short log line, and the other sale loads whole.
    void storedSaleWithDeepItemsIsSkipped()
    {
        CloudFixture fixture;
        LocalDatabase &local = fixture.database();
        TransactionDao dao(local);
        QVERIFY(dao.insert(deepSale("deep")));
        QVERIFY(dao.insert(deepSale("fine")));
        sql::Statement poison = local.database()->prepare("UPDATE transactions SET items = ? WHERE id = 'deep'");
        poison.bindAll(QString::fromLatin1(nestedArrays(kCrashDepth)));
        QVERIFY(poison.exec());

        LogCapture log;
        const Result<QList<Transaction>> all = dao.getAll(10);
        QVERIFY(all);
        QCOMPARE(all->size(), 2);
        for (const Transaction &tx : *all)
            QCOMPARE(tx.items.size(), tx.id == QLatin1String("deep") ? 0 : 1);
        QCOMPARE(log.count("items parse error for tx deep: JSON bersarang lebih dari 64 tingkat"), 1);
        QVERIFY2(longestLine(log) < 1000, "a log line carries the whole row");
    }

    // The cloud's list of open orders: an order whose items are text nested
    // 100,000 deep is skipped (stored, it would fail every later read), the
    // next order is stored; a whole answer nested that deep is refused.
    void cloudAnswerWithDeepItemsIsSkipped()
    {
        CloudFixture fixture;
        QVERIFY(fixture.isReady());
        fixture.signIn("tok");
        OrderedJson answer = OrderedJson::object();
        answer["active_orders"] = OrderedJson::array();
        answer["active_orders"].push_back(
            { { "id", "deep" }, { "device_id", "other" }, { "items", nestedArrays(kCrashDepth).toStdString() } });
        answer["active_orders"].push_back({ { "id", "fine" }, { "device_id", "other" },
            { "items", OrderedJson::array({ { { "productName", "Kopi" } } }) } });
        fixture.cloud().setAnswer("GET", "/orders/active", StandInCloud::Answer::json(200, JsonUtil::dump(answer)));

        LogCapture log;
        QCOMPARE(QCoro::waitFor(fixture.api().incrementalPullActiveOrders()), 1);
        QCOMPARE(log.count("skipped an order: order deep: items nest deeper than 64 levels"), 1);
        sql::Statement ids = fixture.database().database()->prepare("SELECT id FROM active_orders ORDER BY id");
        QCOMPARE(ids.step(), sql::Step::Row);
        QCOMPARE(ids.text(0), QStringLiteral("fine"));
        QCOMPARE(ids.step(), sql::Step::Done);

        const QByteArray deepBody = R"({"active_orders":[{"id":"worse","items":)" + nestedArrays(kCrashDepth) + "}]}";
        fixture.cloud().setAnswer("GET", "/orders/active", StandInCloud::Answer::json(200, deepBody));
        log.clear();
        QCOMPARE(QCoro::waitFor(fixture.api().incrementalPullActiveOrders()), 0);
        QCOMPARE(log.count("incrementalPullActiveOrders error: JSON bersarang lebih dari 64 tingkat"), 1);
        QVERIFY2(longestLine(log) < 1000, "a log line carries the whole answer");
    }
};

QIV_TEST_CLASS(TestDeepJson)
#include "tst_deep_json.moc"
