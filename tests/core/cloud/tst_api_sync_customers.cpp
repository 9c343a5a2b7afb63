/*
 * Checks how customer groups and customers are pulled into the local tables, and how customers
 * created or edited on the till are stored and offered for upload. A pull test sets the answer for
 * a GET path, runs the sync and compares whole rows as text, with columns joined by "|" and SQL
 * nulls shown as <null>. Pulls return the number of records taken, and 0 on failure. Local edits
 * mark the row pending and ask for a push through a hook that leads to the rig's own sync engine.
 */
#include "cloud/api_sync_service.h"
#include "cloud/cloud_client.h"
#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "support/cloud_fixture.h"
#include "support/log_capture.h"
#include "support/query_rows.h"
#include "support/test_registry.h"
#include "sync/sync_manager_service.h"
#include "utils/clock.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <memory>

using Answer = StandInCloud::Answer;
using namespace std::chrono_literals;

namespace {

// Member order matters: the engine works on the fixture's database, stores and client, so it is
// declared after the fixture and destroyed before it.
struct CustomerRig
{
    // Local edits ask this rig's engine for a push, as the app wires it.
    CloudFixture cloud { pushOnRequest() };
    LocalDatabase *local = nullptr;
    std::unique_ptr<SyncManagerService> engine;

    // Called while the fixture member is being initialised, before the engine exists. The lambda
    // therefore captures only this and looks the engine up when a push is asked for, which must
    // not happen until the constructor has finished.
    CloudFixture::Options pushOnRequest()
    {
        CloudFixture::Options options;
        options.hooks.requestPush = [this] {
            engine->notifyLocalChange();
            engine->triggerPushNow();
        };
        return options;
    }

    CustomerRig()
    {
        local = &cloud.database();
        // Limits how long a request can hold up a test, and with it the wait for the push in the
        // destructor.
        cloud.client().setTimeoutCap(2000ms);
        engine = std::make_unique<SyncManagerService>(*local, cloud.stores().sync(), cloud.api());
    }
    ~CustomerRig()
    {
        // The push asked for by a local edit must end before its database goes.
        QTRY_VERIFY(!engine->isPushing());
        // A test that pins the clock may return early from a failed check; resetting here releases
        // the clock in that case too.
        Clock::reset();
    }

    sql::Database &db() { return *local->database(); }
    // A failed QVERIFY returns from this helper only. The test is marked as failed but carries on
    // with its next line.
    void exec(const QByteArray &script) { QVERIFY(db().execScript(script).isOk()); }
    QStringList rows(const QByteArray &query) { return queryRows(db(), query); }
    void answer(const QString &path, int status, const QByteArray &body)
    {
        cloud.cloud().setAnswer("GET", path, Answer::json(status, body));
    }
};

} // namespace

class TestApiSyncCustomers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void customerGroupsWrittenWithServerPrefix()
    {
        CustomerRig rig;
        // One group made on the till and one pulled earlier, so that the answer below meets both
        // an existing row and, with id 13, a missing one.
        rig.exec("INSERT INTO customer_groups (id, name, sync_status) VALUES ('cg_1', 'Lokal', 'pending'),"
                 "('srv_12', 'Lama', 'synced')");
        rig.answer("/customer-groups", 200,
            R"({"groups":[{"id":12,"name":"VIP","color":"#FF0000","description":"Tamu",)"
            R"("updated_at":"2026-05-01T10:00:00"},{"id":"13"}]})");
        QCOMPARE(QCoro::waitFor(rig.cloud.api().syncCustomerGroups()), 2);
        // Server id 12 maps to srv_12 and overwrites the old name. The answer has no created_at,
        // so both time columns take its updated_at.
        QCOMPARE(rig.rows("SELECT id, name, color, description, sync_status, created_at, updated_at "
                          "FROM customer_groups WHERE id = 'srv_12'"),
            QStringList({ "srv_12|VIP|#FF0000|Tamu|synced|2026-05-01T10:00:00|2026-05-01T10:00:00" }));
        // Group 13 came with nothing but its id, given as text. Name and description become empty
        // strings, not nulls, and the colour falls back to #6366F1.
        QCOMPARE(rig.rows("SELECT name, color, description, sync_status FROM customer_groups WHERE id = 'srv_13'"),
            QStringList({ "|#6366F1||synced" }));
        // The clock is not pinned here, so the times filled in cannot be compared with a value,
        // only checked for being present and equal.
        QCOMPARE(rig.rows("SELECT count(*) FROM customer_groups WHERE id = 'srv_13' AND created_at IS NOT NULL "
                          "AND created_at = updated_at"),
            QStringList({ "1" }));
        // Groups made on this till are never touched by the pull.
        QCOMPARE(rig.rows("SELECT name, sync_status FROM customer_groups WHERE id = 'cg_1'"),
            QStringList({ "Lokal|pending" }));
    }

    // The caller gets 0 both for an empty list and for a failure. The 500 row carries a usable
    // group to show that the body of a failed answer is not taken.
    void customerGroupsFailuresGiveZero_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("http error") << 500 << QByteArray(R"({"groups":[{"id":1}]})");
        QTest::newRow("empty list") << 200 << QByteArray(R"({"groups":[]})");
        QTest::newRow("key absent") << 200 << QByteArray("{}");
        QTest::newRow("not json") << 200 << QByteArray("<html>");
        QTest::newRow("group without id") << 200 << QByteArray(R"({"groups":[{"name":"X"}]})");
    }

    void customerGroupsFailuresGiveZero()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        CustomerRig rig;
        rig.answer("/customer-groups", status, body);
        QCOMPARE(QCoro::waitFor(rig.cloud.api().syncCustomerGroups()), 0);
        QCOMPARE(rig.rows("SELECT count(*) FROM customer_groups"), QStringList({ "0" }));
    }

    void customersMergeWithPendingLocalRows()
    {
        CustomerRig rig;
        // One row with unsent local edits and one already synced, because the merge treats them
        // differently.
        rig.exec("INSERT INTO customers (id, name, phone, birth_date, address, notes, sync_status, points) VALUES "
                 "('cust_1', 'Lama', '0811', '1990-02-03', 'Jl. Lokal', 'catatan', 'pending', 3),"
                 "('cust_2', 'Dua', NULL, '1980-01-01', NULL, NULL, 'synced', 0)");
        // The first and third records find their local rows by sync_id. The second has none, so
        // its id 45 serves as local id and sync_id. The odd types are deliberate: points "15"
        // becomes 15 but "2.5" becomes 0, visit_count 3.7 is cut to 3, a numeric phone turns into
        // text, and group 12 into srv_12.
        rig.answer("/customers", 200,
            R"({"customers":[)"
            R"({"id":44,"sync_id":"cust_1","name":"Ani","phone":"0812","email":"a@x.id","group_id":12,)"
            R"("points":"15","total_spent":"1200.5","visit_count":3.7,"updated_at":"2026-05-01T10:00:00"},)"
            R"({"id":"45","name":"Budi","phone":812345,"address":"Jl. Server","points":"2.5"},)"
            R"({"id":46,"sync_id":"cust_2","birth_date":"1981-01-01","notes":null}]})");
        QCOMPARE(QCoro::waitFor(rig.cloud.api().syncCustomers()), 3);
        // Without a time argument the request has no query string at all.
        QCOMPARE(rig.cloud.cloud().requests("GET", "/customers").first().query, QString());
        // Pending does not shield a field that the server sends: cust_1 goes from Lama to Ani and
        // from 3 points to 15. The synced cust_2 follows the server entirely, so its name, absent
        // from the answer, ends up empty.
        QCOMPARE(rig.rows("SELECT id, server_id, sync_id, name, phone, email, birth_date, address, notes, group_id, "
                          "points, total_spent, visit_count, sync_status, updated_at FROM customers ORDER BY id"),
            QStringList({ "45|45|45|Budi|812345|<null>|<null>|Jl. Server|<null>|<null>|0|0.0|0|synced|<null>",
                // Pending locally: stays pending and keeps what the server did not send.
                "cust_1|44|cust_1|Ani|0812|a@x.id|1990-02-03|Jl. Lokal|catatan|srv_12|15|1200.5|3|"
                "pending|2026-05-01T10:00:00",
                "cust_2|46|cust_2||<null>|<null>|1981-01-01|<null>|<null>|<null>|0|0.0|0|synced|<null>" }));
    }

    void customersUpdatedAfterIsOneEncodedParameter()
    {
        CustomerRig rig;
        rig.answer("/customers", 200, R"({"customers":[]})");
        // Has a space, a plus sign and an ampersand. Left unencoded, the ampersand would split off
        // page=9 as a second parameter.
        const QString time = QStringLiteral("2026-05-01 10:00:00+07:00&page=9");
        QCOMPARE(QCoro::waitFor(rig.cloud.api().syncCustomers(time)), 0);
        const QUrlQuery query(rig.cloud.cloud().requests("GET", "/customers").first().query);
        // The complete list is compared, so an extra parameter fails as well as a damaged value.
        QCOMPARE(query.queryItems(QUrl::FullyDecoded),
            (QList<QPair<QString, QString>> { { QStringLiteral("updated_after"), time } }));
    }

    void customersFailureWritesNothing_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("http error") << 401 << QByteArray(R"({"customers":[{"id":1}]})");
        QTest::newRow("not json") << 200 << QByteArray("<html>");
        QTest::newRow("customers not a list") << 200 << QByteArray(R"({"customers":{"id":1}})");
        // The first record is valid, yet it must not be stored either: a pull is taken whole or
        // not at all. A null sync_id does not stand in for the missing id.
        QTest::newRow("later record without id")
            << 200 << QByteArray(R"({"customers":[{"id":1,"name":"A"},{"name":"B","sync_id":null}]})");
    }

    void customersFailureWritesNothing()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        CustomerRig rig;
        rig.answer("/customers", status, body);
        LogCapture log;
        QCOMPARE(QCoro::waitFor(rig.cloud.api().syncCustomers()), 0);
        QCOMPARE(rig.rows("SELECT count(*) FROM customers"), QStringList({ "0" }));
        QVERIFY(log.contains(QStringLiteral("[API] syncCustomers error: ")));
    }

    void createAndUpdateCustomer()
    {
        CustomerRig rig;
        // Pinned before the customer is created, because both the id and the timestamps are taken
        // from the clock.
        Clock::setFixed(QDateTime(QDate(2026, 5, 1), QTime(9, 30, 0)));
        QSignalSpy localChanges(rig.engine.get(), &SyncManagerService::onSyncComplete);
        const std::optional<CustomerRecord> created = QCoro::waitFor(
            rig.cloud.api().createCustomer(QStringLiteral("Citra"), {}, QStringLiteral("c@x.id"), {}, {}));
        QVERIFY(created.has_value());
        // The id is "cust_" plus the current milliseconds, which can be worked out here only
        // because the clock stands still.
        const QString id = QStringLiteral("cust_%1").arg(Clock::currentMSecsSinceEpoch());
        QCOMPARE(created->id, id);
        QCOMPARE(created->name, QStringLiteral("Citra"));
        QCOMPARE(created->email, QStringLiteral("c@x.id"));
        QVERIFY(localChanges.count() >= 1);
        // The new row is pending and uses its own id as sync_id. The phone left out is stored as
        // empty text, the birth date and address as null.
        QCOMPARE(rig.rows("SELECT id, name, phone, email, birth_date, address, points, total_spent, visit_count, "
                          "notes, sync_status, sync_id, created_at, updated_at FROM customers"),
            QStringList({ id + "|Citra||c@x.id|<null>|<null>|0|0.0|0||pending|" + id
                + "|2026-05-01T09:30:00.000|2026-05-01T09:30:00.000" }));

        // Puts the row into the state of an already synced customer with points and a group, to
        // see which of these values the edit leaves alone.
        rig.exec("UPDATE customers SET sync_status = 'synced', points = 40, group_id = 'srv_3', "
                 "email = 'lama@x.id'");
        Clock::advance(60000);
        QCoro::waitFor(rig.cloud.api().updateCustomer(id, QStringLiteral("Citra D"), QStringLiteral("0813"), {},
            QStringLiteral("1999-09-09"), {}, QStringLiteral("VIP")));
        // The edit sets the row back to pending and moves updated_at by the 60000 ms to 09:31,
        // while created_at stays at 09:30.
        QCOMPARE(rig.rows("SELECT name, phone, email, birth_date, address, notes, points, group_id, sync_status, "
                          "created_at, updated_at FROM customers"),
            QStringList({ "Citra D|0813||1999-09-09|<null>|VIP|40|srv_3|pending|2026-05-01T09:30:00.000|"
                          "2026-05-01T09:31:00.000" }));

        // An id that matches nothing changes nothing, and still asks for a push.
        const int before = localChanges.count();
        QCoro::waitFor(rig.cloud.api().updateCustomer(QStringLiteral("cust_none"), QStringLiteral("X")));
        QCOMPARE(rig.rows("SELECT count(*) FROM customers WHERE name = 'X'"), QStringList({ "0" }));
        QVERIFY(localChanges.count() > before);
    }
};

QIV_TEST_CLASS(TestApiSyncCustomers)
#include "tst_api_sync_customers.moc"
