/*
 * Checks how the cloud sync carries employees, commission groups and point rules from server
 * answers into the local database. Tests of a sync build a fresh rig, seed old rows, register a
 * canned answer for one path, run the sync to its end with QCoro::waitFor, then read the tables
 * back as text rows joined by "|". One half covers good answers and how fields are mapped; the
 * other feeds broken answers and expects the seeded rows to survive. Log text is captured as well,
 * so a capture has to exist before the sync it observes. Two further tests call the value
 * conversions and the row reconciliation directly.
 */
#include "cloud/api_sync_service.h"
#include "cloud/cloud_client.h"
#include "cloud/cloud_value.h"
#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "support/cloud_fixture.h"
#include "support/log_capture.h"
#include "support/png_bytes.h"
#include "support/query_rows.h"
#include "support/test_registry.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using Answer = StandInCloud::Answer;
using namespace std::chrono_literals;

namespace {

struct StaffRig
{
    CloudFixture cloud;
    QTemporaryDir dir;
    // Points at the database held by cloud and is not owned here; it is valid for as long as the
    // rig lives.
    LocalDatabase *local = nullptr;

    StaffRig()
    {
        local = &cloud.database();
        // Caps the client's timeout at two seconds, so that a request left without an answer does
        // not stall the run for long.
        cloud.client().setTimeoutCap(2000ms);
    }

    sql::Database &db() { return *local->database(); }
    // Has to return void, because QVERIFY leaves the enclosing function with a plain return when
    // the script fails.
    void exec(const QByteArray &script) { QVERIFY(db().execScript(script).isOk()); }
    QStringList rows(const QByteArray &query) { return queryRows(db(), query); }
    // Registers the answer for GET on this path only. Calling it again for the same path replaces
    // the earlier answer, which lets one test sync twice with different bodies.
    void answer(const QString &path, int status, const QByteArray &body)
    {
        cloud.cloud().setAnswer("GET", path, Answer::json(status, body));
    }
};

// Three cases in one seed: "5" is missing from the server lists used below, "7" is known to the
// server and has no pin yet, and "0b1c-44aa" has an id that is not a plain number, which marks it
// as made on this device.
const QByteArray kSeedUsers = "INSERT INTO users (id, name, role, pin) VALUES ('5', 'Lama', 'cashier', '1111'),"
                              "('7', 'Tujuh', 'cashier', NULL), ('0b1c-44aa', 'Lokal', 'cashier', '2222')";

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills a table first,
// and the slot of the same name then runs once for each row of it.
class TestApiSyncStaff : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row holds one small record and what the five conversions make of its "v" field. The
    // text column separates a missing or null value, which gives a null QVariant, from a zero,
    // which gives "0".
    void conversions_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<qint64>("atLeastOne");
        QTest::addColumn<qint64>("lenientInteger");
        QTest::addColumn<double>("lenientNumber");
        QTest::addColumn<int>("flag");
        QTest::addColumn<QVariant>("text");
        QTest::newRow("absent") << QByteArray("{}") << 1LL << 0LL << 0.0 << 0 << QVariant();
        QTest::newRow("null") << QByteArray(R"({"v":null})") << 1LL << 0LL << 0.0 << 0 << QVariant();
        QTest::newRow("zero") << QByteArray(R"({"v":0})") << 1LL << 0LL << 0.0 << 0 << QVariant("0");
        QTest::newRow("negative") << QByteArray(R"({"v":-3})") << 1LL << -3LL << -3.0 << 0 << QVariant("-3");
        QTest::newRow("one") << QByteArray(R"({"v":1})") << 1LL << 1LL << 1.0 << 1 << QVariant("1");
        // A fractional number is cut, not rounded: 2.7 becomes 2 in both integer conversions. The
        // flag is 0 because only 1 and true raise it among these rows.
        QTest::newRow("float") << QByteArray(R"({"v":2.7})") << 2LL << 2LL << 2.7 << 0 << QVariant("2.7");
        QTest::newRow("small float") << QByteArray(R"({"v":0.5})") << 1LL << 0LL << 0.5 << 0 << QVariant("0.5");
        QTest::newRow("integer text") << QByteArray(R"({"v":"12"})") << 12LL << 12LL << 12.0 << 0 << QVariant("12");
        // Text is stricter than a number: "2.5" does not parse as an integer, so lenientInteger
        // falls back to 0 and atLeastOne to 1, while lenientNumber still reads 2.5.
        QTest::newRow("decimal text") << QByteArray(R"({"v":"2.5"})") << 1LL << 0LL << 2.5 << 0 << QVariant("2.5");
        QTest::newRow("word") << QByteArray(R"({"v":"abc"})") << 1LL << 0LL << 0.0 << 0 << QVariant("abc");
        QTest::newRow("true") << QByteArray(R"({"v":true})") << 1LL << 0LL << 0.0 << 1 << QVariant("true");
        QTest::newRow("list") << QByteArray(R"({"v":[1]})") << 1LL << 0LL << 0.0 << 0 << QVariant("[1]");
    }

    // QTEST compares against the column named by its second argument in the current row, so these
    // names must match those declared in conversions_data.
    void conversions()
    {
        QFETCH(QByteArray, record);
        const OrderedJson json = JsonUtil::parse(record).value();
        QTEST(CloudValue::atLeastOne(json, "v"), "atLeastOne");
        QTEST(CloudValue::lenientInteger(json, "v"), "lenientInteger");
        QTEST(CloudValue::lenientNumber(json, "v"), "lenientNumber");
        QTEST(CloudValue::flag(json, "v"), "flag");
        QTEST(CloudValue::text(json, "v"), "text");
    }

    void employeesReconcileAndMap()
    {
        StaffRig rig;
        rig.exec(kSeedUsers);
        rig.cloud.cloud().setAnswer("GET", "/img/ani.png", Answer::json(200, pngBytes(QSize(2, 2), Qt::blue)));
        const QString photo = rig.cloud.cloud().url(QStringLiteral("/img/ani.png"));
        rig.answer("/employees", 200,
            QStringLiteral(R"({"employees":[{"id":7,"name":"Ani","email":"ani@x.id","role":"manager",)"
                           R"("pin":"4321","photo_url":"%1"},{"id":"9","name":"Budi","photo_url":""},)"
                           R"({"id":10,"pin":777}]})")
                .arg(photo)
                .toUtf8());
        LogCapture log;
        // Ids arrive as numbers and as text (7, "9", 10) and are all stored as text, which also
        // explains the order of the expected rows: "10" sorts before "7". Employee 10 has no name,
        // email or role, so it gets two empty strings and "cashier"; its numeric pin 777 becomes
        // text. A missing photo_url is stored as NULL, but the empty one of "9" stays an empty
        // string.
        QVERIFY(QCoro::waitFor(rig.cloud.api().syncEmployees()));

        // "5" left the outlet; the employee made on this device stays.
        QCOMPARE(rig.rows("SELECT id, name, email, phone, role, pin, nip, photoUrl FROM users ORDER BY id"),
            QStringList(
                { "0b1c-44aa|Lokal|<null>|<null>|cashier|2222|<null>|<null>", "10|||<null>|cashier|777|<null>|<null>",
                    QStringLiteral("7|Ani|ani@x.id|<null>|manager|4321|<null>|%1").arg(photo),
                    "9|Budi||<null>|cashier|<null>|<null>|" }));
        const QStringList photoPath = rig.rows("SELECT photoPath FROM users WHERE id = '7'");
        QVERIFY(QFileInfo(photoPath.value(0)).isFile());
        QVERIFY(photoPath.value(0).endsWith(QStringLiteral("ani.png")));
        // Neither an empty nor a missing photo address may produce a local path.
        QCOMPARE(rig.rows("SELECT photoPath FROM users WHERE id IN ('9', '10')"), QStringList({ "<null>", "<null>" }));
        QVERIFY(log.contains(QStringLiteral("[API] syncEmployees OK: 3 karyawan (karyawan lokal aman)")));
        // Pins are written to the table but must not reach the log.
        for (const char *pin : { "4321", "777" })
            QVERIFY2(!log.contains(QLatin1String(pin)), pin);
    }

    // Answers that must leave the employees as they are.
    void employeesKeptOnBadAnswer_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("logged");
        const QByteArray longBody = QByteArray(250, 'x');
        // An empty list counts as success yet removes nobody, so an answer without employees
        // cannot wipe the staff. A missing key and a body that is not an object are treated the
        // same way.
        QTest::newRow("empty list") << 200 << QByteArray(R"({"employees":[]})") << true
                                    << "[API] syncEmployees: no employees returned";
        QTest::newRow("key absent") << 200 << QByteArray(R"({"data":[{"id":1}]})") << true
                                    << "[API] syncEmployees: no employees returned";
        QTest::newRow("body not an object")
            << 200 << QByteArray("<html>proxy</html>") << true << "[API] syncEmployees: no employees returned";
        QTest::newRow("list is not a list") << 200 << QByteArray(R"({"employees":"none"})") << false
                                            << "[API] syncEmployees error: \"employees\" is not a list";
        // The first record is valid, but the second has no id, and that rejects the whole answer:
        // "5" must still be there afterwards.
        QTest::newRow("record without id") << 200 << QByteArray(R"({"employees":[{"id":7},{"name":"X"}]})") << false
                                           << "[API] syncEmployees error: employee without an id";
        // The body has 250 characters and the log line may carry 200 of them. The test slot also
        // checks that a run of 201 is absent, since finding 200 alone would not prove the cut.
        QTest::newRow("server error cut to 200")
            << 500 << longBody << false << "[API] syncEmployees error: HTTP 500 — " + QString(200, 'x');
    }

    void employeesKeptOnBadAnswer()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, result);
        QFETCH(QString, logged);
        StaffRig rig;
        rig.exec(kSeedUsers);
        rig.answer("/employees", status, body);
        LogCapture log;
        QCOMPARE(QCoro::waitFor(rig.cloud.api().syncEmployees()), result);
        QCOMPARE(rig.rows("SELECT id FROM users ORDER BY id"), QStringList({ "0b1c-44aa", "5", "7" }));
        QVERIFY2(log.contains(logged), qPrintable(log.lines().join('\n')));
        if (status == 500)
            QVERIFY(!log.contains(QString(201, 'x')));
    }

    void employeesUnreachableOrFailedWriteKeepsRows()
    {
        StaffRig rig;
        rig.exec(kSeedUsers);
        rig.answer("/employees", 200, R"({"employees":[{"id":7,"name":"A"},{"id":8,"name":"B"}]})");
        // A write refused half-way undoes the removal of "5" too.
        rig.db().failStatementAt(4);
        QVERIFY(!QCoro::waitFor(rig.cloud.api().syncEmployees()));
        // Switches the forced failure off before the rows are read, because the check queries go
        // through the same database.
        rig.db().failStatementAt(-1);
        QCOMPARE(rig.rows("SELECT id, name FROM users ORDER BY id"),
            QStringList({ "0b1c-44aa|Lokal", "5|Lama", "7|Tujuh" }));

        rig.cloud.cloud().refuseConnections();
        // Created after the first failed sync, so the error line found below can only come from
        // the refused connection.
        LogCapture log;
        QVERIFY(!QCoro::waitFor(rig.cloud.api().syncEmployees()));
        QVERIFY(log.contains(QStringLiteral("[API] syncEmployees error: ")));
        QCOMPARE(rig.rows("SELECT count(*) FROM users"), QStringList({ "3" }));
    }

    // The group table is replaced as a whole: row 99 disappears once a signed-in sync succeeds.
    void commissionGroupsReplaceTable()
    {
        StaffRig rig;
        rig.exec("INSERT INTO commission_groups (id, name, type, commission_value_type) VALUES (99, 'Lama', 'x', 'y')");
        rig.answer("/commissions/groups", 200,
            R"({"data":[{"id":3,"name":"Barista","type":"product","commission_value_type":"percent",)"
            R"("commission_value":"12.5","is_mandatory":true,"product_ids":[1,"p2"],)"
            R"("employees":[{"user_id":5,"name":"Ani"}]},)"
            R"({"id":"4","name":"Kasir","type":"transaction","commission_value_type":"fixed",)"
            R"("commission_value":"abc","is_mandatory":1}]})");

        // No token: no request, table untouched.
        QVERIFY(!QCoro::waitFor(rig.cloud.api().syncCommissionGroups()));
        QCOMPARE(rig.cloud.cloud().requestCount("GET", "/commissions/groups"), 0);
        QCOMPARE(rig.rows("SELECT id FROM commission_groups"), QStringList({ "99" }));

        rig.cloud.signIn(QStringLiteral("tok"));
        LogCapture log;
        QVERIFY(QCoro::waitFor(rig.cloud.api().syncCommissionGroups()));
        // A missing is_active is stored as 1 here, and both true and 1 give is_mandatory 1. The
        // value "12.5" is read from text, while "abc" falls back to 0.0. Lists are kept as JSON
        // text with their element types, as in [1,"p2"], and a missing list becomes [].
        QCOMPARE(rig.rows("SELECT id, name, type, commission_value_type, commission_value, is_active, is_mandatory, "
                          "product_ids, employees FROM commission_groups ORDER BY id"),
            QStringList({ R"(3|Barista|product|percent|12.5|1|1|[1,"p2"]|[{"user_id":5,"name":"Ani"}])",
                "4|Kasir|transaction|fixed|0.0|1|1|[]|[]" }));
        QCOMPARE(rig.rows("SELECT count(*) FROM commission_groups WHERE updated_at IS NULL"), QStringList({ "0" }));
        QVERIFY(log.contains(QStringLiteral("[API] syncCommissionGroups: 2 groups saved")));

        // Unlike the employee sync, an empty list is taken at its word here and clears the table.
        rig.answer("/commissions/groups", 200, R"({"data":[]})");
        QVERIFY(QCoro::waitFor(rig.cloud.api().syncCommissionGroups()));
        QCOMPARE(rig.rows("SELECT count(*) FROM commission_groups"), QStringList({ "0" }));
    }

    void commissionGroupsKeptOnBadAnswer_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("logged");
        // All rows must make the sync return false, including a body that is not JSON, which the
        // employee sync accepts as "no employees". In the last row the record lacks a name and a
        // commission_value_type, and the refused insert must also bring row 99 back.
        QTest::newRow("http error") << 503 << QByteArray("{}") << "[API] syncCommissionGroups failed: 503";
        QTest::newRow("not json") << 200 << QByteArray("<html>") << "[API] syncCommissionGroups error: ";
        QTest::newRow("not an object") << 200 << QByteArray("[]") << "[API] syncCommissionGroups error: ";
        QTest::newRow("data not a list") << 200 << QByteArray(R"({"data":{}})") << "[API] syncCommissionGroups error: ";
        QTest::newRow("row refused") << 200 << QByteArray(R"({"data":[{"id":1,"type":"x"}]})")
                                     << "[API] syncCommissionGroups error: ";
    }

    void commissionGroupsKeptOnBadAnswer()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, logged);
        StaffRig rig;
        rig.cloud.signIn(QStringLiteral("tok"));
        rig.exec("INSERT INTO commission_groups (id, name, type, commission_value_type) VALUES (99, 'Lama', 'x', 'y')");
        rig.answer("/commissions/groups", status, body);
        LogCapture log;
        QVERIFY(!QCoro::waitFor(rig.cloud.api().syncCommissionGroups()));
        QCOMPARE(rig.rows("SELECT id FROM commission_groups"), QStringList({ "99" }));
        QVERIFY2(log.contains(logged), qPrintable(log.lines().join('\n')));
    }

    // Earn and redeem rules come in one answer and replace two tables together. The sync's outcome
    // is judged from the tables and the log line, not from a returned value.
    void pointRulesReplaceBothTables()
    {
        StaffRig rig;
        rig.exec("INSERT INTO point_earn_rules (id, name) VALUES (50, 'lama');"
                 "INSERT INTO point_redeem_rules (id, name) VALUES (60, 'lama')");
        rig.answer("/v2/point-rules", 200,
            R"({"earn_rules":[)"
            R"({"id":1,"name":"Belanja","amount_per_point":"1000","points_per_earn":0,)"
            R"("min_transaction":"50000","points_per_item":"2","is_active":true,"is_multiplicative":1,)"
            R"("start_date":"2026-01-01","end_date":null},)"
            R"({"id":2,"rule_type":"per_product","product_sync_id":"prd-9","product_id":9,"points_per_earn":"abc"},)"
            R"({"id":3,"rule_type":"per_product","product_id":11,"points_per_earn":4}],)"
            R"("redeem_rules":[)"
            R"({"id":1,"redeem_type":"free_product","product_ids":[5,7],"cashier_choice":true,"max_free_qty":-2},)"
            R"({"id":2,"name":"Diskon","product_id":8,"product_ids":[],"discount_value":"5000",)"
            R"("discount_type":"percent","points_required":"100","max_free_qty":3}]})");
        LogCapture log;
        QCoro::waitFor(rig.cloud.api().syncPointRules());
        // points_per_earn has a floor of 1, so 0 and "abc" both become 1 while 4 stays. Rule 2
        // carries both product ids and product_sync_id wins, giving "prd-9"; rule 3 has only
        // product_id and stores "11". A missing is_active is 0 here, not 1 as for commission
        // groups, and a missing rule_type becomes per_transaction.
        QCOMPARE(rig.rows("SELECT id, name, rule_type, product_id, amount_per_point, points_per_earn, "
                          "min_transaction, points_per_item, is_active, is_multiplicative, start_date, end_date "
                          "FROM point_earn_rules ORDER BY id"),
            QStringList({ "1|Belanja|per_transaction|<null>|1000.0|1|50000.0|2|1|1|2026-01-01|<null>",
                "2||per_product|prd-9|0.0|1|0.0|0|0|0|<null>|<null>",
                "3||per_product|11|0.0|4|0.0|0|0|0|<null>|<null>" }));
        // Product ids are turned into text, so [5,7] is stored as ["5","7"], and an empty list is
        // stored as NULL. max_free_qty has a floor of 1, which lifts -2 to 1, whereas a missing
        // points_required stays 0.
        QCOMPARE(
            rig.rows("SELECT id, name, redeem_type, product_id, product_ids, cashier_choice, max_free_qty, "
                     "discount_value, discount_type, points_required, is_active FROM point_redeem_rules ORDER BY id"),
            QStringList({ R"(1||free_product|<null>|["5","7"]|1|1|0.0|fixed|0|0)",
                "2|Diskon|payment_discount|8|<null>|0|3|5000.0|percent|100|0" }));
        QVERIFY(log.contains(QStringLiteral("[API] syncPointRules v2: 3 earn, 2 redeem")));
    }

    void pointRulesKeptOnBadAnswer_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("http error") << 500 << QByteArray(R"({"earn_rules":[]})");
        QTest::newRow("not json") << 200 << QByteArray("<html>");
        QTest::newRow("not an object") << 200 << QByteArray("[]");
        QTest::newRow("rules not a list") << 200 << QByteArray(R"({"earn_rules":[],"redeem_rules":7})");
        // The second record repeats id 1, so the replacement fails after it has begun and the old
        // rows must return.
        QTest::newRow("duplicate id") << 200 << QByteArray(R"({"earn_rules":[{"id":1},{"id":1}],"redeem_rules":[]})");
        // The empty earn list alone would clear its table. Rule 50 surviving a refused redeem row
        // shows that both tables change together or not at all.
        QTest::newRow("redeem refused") << 200 << QByteArray(R"({"earn_rules":[],"redeem_rules":[{"id":"x"}]})");
    }

    void pointRulesKeptOnBadAnswer()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        StaffRig rig;
        rig.exec("INSERT INTO point_earn_rules (id, name) VALUES (50, 'lama');"
                 "INSERT INTO point_redeem_rules (id, name) VALUES (60, 'lama')");
        rig.answer("/v2/point-rules", status, body);
        QCoro::waitFor(rig.cloud.api().syncPointRules());
        QCOMPARE(rig.rows("SELECT id FROM point_earn_rules"), QStringList({ "50" }));
        QCOMPARE(rig.rows("SELECT id FROM point_redeem_rules"), QStringList({ "60" }));
    }

    void reconcileFloorTables()
    {
        StaffRig rig;
        rig.exec("INSERT INTO restaurant_tables (id, name) VALUES ('1', 'A'), ('2', 'B'), ('x-y', 'C')");
        // Only "2" is on the server list, so "1" and "x-y" go and the count is 2. With false as
        // the last argument an id that is not a number gets no protection, unlike the local
        // employee in the staff sync.
        const Result<int> removed = ApiSyncService::reconcileByServerIds(rig.db(), "restaurant_tables", { "2" }, false);
        QVERIFY(removed.isOk());
        QCOMPARE(removed.value(), 2);
        QCOMPARE(rig.rows("SELECT id FROM restaurant_tables"), QStringList({ "2" }));
        // An empty server list deletes every table.
        QCOMPARE(ApiSyncService::reconcileByServerIds(rig.db(), "restaurant_tables", {}, false).valueOr(-1), 1);
        // The table name is checked too: "products" is refused with an error even though the id
        // list is valid. Above, valueOr(-1) keeps such an error from passing as a count.
        QVERIFY(!ApiSyncService::reconcileByServerIds(rig.db(), "products", {}, false).isOk());
    }
};

// The moc output is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
QIV_TEST_CLASS(TestApiSyncStaff)
#include "tst_api_sync_staff.moc"
