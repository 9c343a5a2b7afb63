/*
 * Checks the sales record models against fixed numbers: commissions, billing sessions, role
 * labels, tables and the sample data. A function ending in _data fills a table, and Qt Test runs
 * the function named without that suffix once for each row. Time comes from Clock, pinned to kNow
 * before each run and reset after it, so ages and amounts can be compared exactly. A failed
 * QVERIFY or QCOMPARE leaves the test function at once, which is why isOk() is checked before a
 * result is read.
 */
#include "config/preferences.h"
#include "models/billing_session.h"
#include "models/billing_unit.h"
#include "models/commission_group.h"
#include "models/mock_data.h"
#include "models/restaurant_table.h"
#include "models/user.h"
#include "support/test_registry.h"
#include "utils/clock.h"

#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace {

const QDateTime kNow(QDate(2025, 3, 1), QTime(12, 0));

// Pastes products into the JSON text unquoted, so it must itself be a valid JSON array, such as
// []. The group pays 5 percent unless an entry for the product overrides the type, the value or
// both.
CommissionGroup percentGroup(const char *products)
{
    return CommissionGroup::fromJson(OrderedJson::parse(std::string(R"({"id":1,"name":"Barista","type":"per_product",)"
                                                                    R"("commission_value_type":"percentage",)"
                                                                    R"("commission_value":5,"product_ids":)")
                                         + products + "}"))
        .value();
}

} // namespace

class TestSalesRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before every data row, not once per function, so a row that moves the clock can't
    // affect the next.
    void init() { Clock::setFixed(kNow); }
    void cleanup() { Clock::reset(); }

    // An override replaces type and value separately, and the part it lacks comes from the group.
    // On a base of 40000, the group's 5 percent gives 2000 and an override value of 10 gives 4000.
    // Numbers carry a .0 because Qt Test wants each cell to have exactly its column's type.
    void commission_data()
    {
        QTest::addColumn<QString>("products");
        QTest::addColumn<double>("base");
        QTest::addColumn<double>("commission");
        QTest::newRow("no override") << "[]" << 40000.0 << 2000.0;
        QTest::newRow("fixed override") << R"([{"id":"p1","override_value_type":"fixed","override_value":3000}])"
                                        << 99999.0 << 3000.0;
        QTest::newRow("value only keeps percentage") << R"([{"id":"p1","override_value":10}])" << 40000.0 << 4000.0;
        // The group's 5 is now the amount itself and no longer a percentage, hence 5.0 and not
        // 2000.
        QTest::newRow("type only keeps value") << R"([{"id":"p1","override_value_type":"fixed"}])" << 40000.0 << 5.0;
        QTest::newRow("other product") << R"([{"id":"p2","override_value":10}])" << 40000.0 << 2000.0;
        // Duplicate ids aren't added up: 1 percent of 1000 is 10, where the second entry would
        // have given 90.
        QTest::newRow("first entry wins")
            << R"([{"id":"p1","override_value":1},{"id":"p1","override_value":9}])" << 1000.0 << 10.0;
    }
    void commission()
    {
        QFETCH(QString, products);
        QFETCH(double, base);
        QFETCH(double, commission);
        QCOMPARE(percentGroup(products.toStdString().c_str()).calculateCommission("p1", base), commission);
    }

    // Separates input that is rejected from input that is merely read as inactive, like the text
    // "1". One bad employee or product entry fails the whole group. Where ok is false, the active
    // column is ignored.
    void commissionJson_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("active");
        const QString base
            = R"("name":"A","type":"per_transaction","commission_value_type":"fixed","commission_value":1)";
        QTest::newRow("active true") << R"({"id":1,)" + base + R"(,"is_active":true})" << true << true;
        QTest::newRow("active 1") << R"({"id":1,)" + base + R"(,"is_active":1})" << true << true;
        QTest::newRow("active text 1") << R"({"id":1,)" + base + R"(,"is_active":"1"})" << true << false;
        QTest::newRow("id as text") << R"({"id":"1",)" + base + "}" << false << false;
        QTest::newRow("value as text") << R"({"id":1,"name":"A","type":"t","commission_value_type":"f",)"
                                          R"("commission_value":"1"})"
                                       << false << false;
        QTest::newRow("employee id text")
            << R"({"id":1,)" + base + R"(,"employees":[{"id":"2","name":"B"}]})" << false << false;
        QTest::newRow("product entry not object") << R"({"id":1,)" + base + R"(,"product_ids":[3]})" << false << false;
    }
    void commissionJson()
    {
        QFETCH(QString, json);
        QFETCH(bool, ok);
        QFETCH(bool, active);
        const auto group = CommissionGroup::fromJson(OrderedJson::parse(json.toStdString()));
        QCOMPARE(group.isOk(), ok);
        if (ok)
            QCOMPARE(group->isActive, active);
    }

    // Compares the dumped text, so key order and number format count too. It differs from the
    // input where reading normalises: is_active 1 becomes true, product id 42 becomes a string, a
    // missing override becomes two nulls and a missing role an empty string.
    void commissionRoundTrip()
    {
        const auto group = CommissionGroup::fromJson(OrderedJson::parse(
            R"({"id":3,"name":"Kasir","type":"per_transaction","commission_value_type":"percentage",)"
            R"("commission_value":2.5,"is_active":1,"is_mandatory":false,"product_ids":[{"id":42}],)"
            R"("employees":[{"id":7,"name":"Sari"}]})"));
        QVERIFY(group.isOk());
        QCOMPARE(group->productIds[0].id, QString("42"));
        QCOMPARE(group->employees[0].role, QString(""));
        QCOMPARE(QString::fromStdString(group->toJson().dump()),
            QString(R"({"id":3,"name":"Kasir","type":"per_transaction","commission_value_type":"percentage",)"
                    R"("commission_value":2.5,"is_active":true,"is_mandatory":false,"product_ids":[{"id":"42",)"
                    R"("override_value_type":null,"override_value":null}],"employees":[{"id":7,"name":"Sari",)"
                    R"("role":""}]})"));
    }

    // The rate of 60000 an hour is 1000 a minute. The bebas mode charges each started minute, so
    // 61 s costs 2000 and 60 s costs 1000. The paket mode charges the booked duration instead of
    // the time used, and without a duration it costs nothing and counts as expired.
    void billingAmounts_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("elapsedMs");
        QTest::addColumn<QVariant>("duration");
        QTest::addColumn<double>("amount");
        QTest::addColumn<int>("remaining");
        QTest::addColumn<bool>("expired");
        QTest::newRow("bebas 61 s") << "bebas" << 61000 << QVariant() << 2000.0 << 0 << false;
        QTest::newRow("bebas 60 s") << "bebas" << 60000 << QVariant() << 1000.0 << 0 << false;
        QTest::newRow("bebas 0 s") << "bebas" << 0 << QVariant() << 0.0 << 0 << false;
        // The 0.1 s left is rounded up to 1 s, so the remainder doesn't reach 0 before the session
        // has expired.
        QTest::newRow("paket 3599.9 s") << "paket" << 3599900 << QVariant(3600) << 60000.0 << 1 << false;
        QTest::newRow("paket 3600 s") << "paket" << 3600000 << QVariant(3600) << 60000.0 << 0 << true;
        QTest::newRow("paket without duration") << "paket" << 10 << QVariant() << 0.0 << 0 << true;
    }
    void billingAmounts()
    {
        QFETCH(QString, mode);
        QFETCH(int, elapsedMs);
        QFETCH(QVariant, duration);
        QFETCH(double, amount);
        QFETCH(int, remaining);
        QFETCH(bool, expired);
        QVariantMap row { { "id", "s1" }, { "unitId", "u1" }, { "productId", "p1" }, { "hourlyRate", 60000 },
            { "mode", mode }, { "startedAt", "2025-03-01T11:00:00.000" }, { "durationSeconds", duration } };
        // Replaces the time set by init(). This must be the same 11:00 as startedAt in the row, or
        // the elapsed time is no longer elapsedMs.
        Clock::setFixed(QDateTime(QDate(2025, 3, 1), QTime(11, 0)).addMSecs(elapsedMs));
        const auto session = BillingSession::fromMap(row);
        QVERIFY(session.isOk());
        QCOMPARE(session->estimatedAmount(), amount);
        QCOMPARE(session->remainingDuration(), std::chrono::seconds(remaining));
        QCOMPARE(session->isExpired(), expired);
        QCOMPARE(session->estimatedEndAt().has_value(), mode == "paket" && duration.isValid());
    }

    // At the pinned 12:00 an open session from 10:00 would be two hours old; endedAt holds it at
    // 30 minutes. The booked duration is separate from that, and 5400.7 is cut to 5400, not
    // rounded up.
    void endedSessionStopsTheClock()
    {
        auto session = BillingSession::fromMap(
            { { "id", "s" }, { "unitId", "u" }, { "productId", "p" }, { "startedAt", "2025-03-01T10:00:00.000" },
                { "endedAt", "2025-03-01T10:30:00.000" }, { "durationSeconds", 5400.7 } });
        QVERIFY(session.isOk());
        QCOMPARE(session->elapsedDuration(), std::chrono::milliseconds(30min));
        QCOMPARE(session->durationSeconds, std::optional<qint64>(5400));
        // A duration no qint64 holds is unreadable rather than converted.
        for (const double huge : { 3.6e22, -3.6e22 }) {
            const auto wild = BillingSession::fromMap({ { "id", "s" }, { "unitId", "u" }, { "productId", "p" },
                { "startedAt", "2025-03-01T10:00:00.000" }, { "durationSeconds", huge } });
            // The session still loads and loses just its duration. The limit of qint64 is near
            // 9.2e18, far below 3.6e22.
            QVERIFY(wild.isOk());
            QVERIFY(!wild->durationSeconds.has_value());
        }
        // Neither mode nor status was in the map, so these two are defaults.
        QCOMPARE(session->mode, QString("bebas"));
        QCOMPARE(session->status, QString("running"));
        QCOMPARE(BillingSession::fromMap(session->toMap()).value(), session.value());
        // Unlike a bad duration, an unreadable start time fails the whole session.
        QVERIFY(
            !BillingSession::fromMap({ { "id", "s" }, { "unitId", "u" }, { "productId", "p" }, { "startedAt", "x" } }));
        QCOMPARE(BillingUnit::fromMap({ { "id", 5 } }).name, QString(""));
    }

    // Matching is case-sensitive, and a role without a label is shown as it is: cashier becomes
    // Kasir, but Cashier stays. "Owner" gets the same label as "owner" yet doesn't count as owner
    // or manager.
    void roleLabel_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("ownerOrManager");
        QTest::newRow("owner") << "owner"
                               << "Owner" << true;
        QTest::newRow("manager") << "manager"
                                 << "Manager" << true;
        QTest::newRow("cashier") << "cashier"
                                 << "Kasir" << false;
        QTest::newRow("kitchen") << "kitchen"
                                 << "Dapur" << false;
        QTest::newRow("staff unchanged") << "staff"
                                         << "staff" << false;
        QTest::newRow("capital Cashier") << "Cashier"
                                         << "Cashier" << false;
        QTest::newRow("kasir") << "kasir"
                               << "kasir" << false;
        QTest::newRow("Owner capital") << "Owner"
                                       << "Owner" << false;
    }
    void roleLabel()
    {
        QFETCH(QString, role);
        QFETCH(QString, label);
        QFETCH(bool, ownerOrManager);
        User user;
        user.role = role;
        QCOMPARE(user.roleLabel(), label);
        QCOMPARE(user.isOwnerOrManager(), ownerOrManager);
    }

    void tableCopyAndJson()
    {
        RestaurantTable table;
        table.id = "t1";
        table.name = "M2";
        table.zone = "Indoor";
        table.status = "occupied";
        table.activeOrderId = "o1";
        table.guestCount = 3;
        table.occupiedSince = kNow.addSecs(-90 * 60);
        table.isActive = false;
        QCOMPARE(table.occupiedDuration(), std::optional<std::chrono::milliseconds>(90min));

        // An empty optional passed for a field clears it, while a field left out keeps its value,
        // as guestCount does in moved below.
        const auto freed = table.copyWith("available",
            { .activeOrderId = std::optional<QString> {},
                .guestCount = std::optional<int> {},
                .occupiedSince = std::optional<QDateTime> {} });
        QVERIFY(freed.isAvailable() && !freed.activeOrderId && !freed.guestCount && !freed.occupiedSince);
        QVERIFY(!freed.occupiedDuration());
        // The copy doesn't take over the false set on table; it has isActive true.
        QVERIFY(freed.isActive);
        const auto moved = table.copyWith("occupied", { .activeOrderId = QString("o2") });
        QCOMPARE(moved.activeOrderId, std::optional<QString>("o2"));
        QCOMPARE(moved.guestCount, std::optional<int>(3));
        QCOMPARE(moved.occupiedSince, table.occupiedSince);

        // Fields without a value are written as null, not left out. The capacity of 4 was never
        // set here, so it is the default.
        QCOMPARE(QString::fromStdString(freed.toJson().dump()),
            QString(R"({"id":"t1","name":"M2","zone":"Indoor","capacity":4,"status":"available",)"
                    R"("active_order_id":null,"occupied_since":null,"guest_count":null,"zone_id":null,)"
                    R"("layout_data":null,"shape":null,"pos_x":null,"pos_y":null,"width":null,"height":null,)"
                    R"("is_active":true,"created_at":null,"updated_at":null})"));
    }

    void sampleData()
    {
        // Declared before prefs so that it is destroyed after it; the directory is deleted
        // together with the ini file when the test ends.
        QTemporaryDir dir;
        Preferences prefs(dir.filePath("p.ini"));
        prefs.setString(QString(MockData::kSamplePinKey), "4321");
        const MockData sample(prefs);
        QCOMPARE(sample.samplePin(), QString("4321"));

        const QList<User> &users = sample.users();
        QCOMPARE(users.size(), 4);
        QCOMPARE(users[0].name, QString("Admin QIV"));
        QCOMPARE(users[0].role, QString("owner"));
        QVERIFY(users[1].posCanViewReports && !users[2].posCanViewReports);
        QVERIFY(users[0].pin == users[3].pin && users[0].pin->size() == 4);

        // Sample transactions are dated from the clock at each call, so the two lists differ. The
        // first was built before the clock moved, and so the loop can still compare it with kNow.
        const auto first = MockData::transactions();
        Clock::advance(60000);
        const auto second = MockData::transactions();
        QCOMPARE(first.size(), 5);
        QVERIFY(first[0].createdAt != second[0].createdAt);
        for (int i = 0; i < 5; ++i) {
            const Transaction &tx = first[i];
            // One hour apart with the newest first: 11:00 at index 0 down to 07:00 at index 4.
            QCOMPARE(tx.createdAt, kNow.addSecs(-(i + 1) * 3600));
            // Tax and any service charge share one base, the subtotal after discount. A subtotal
            // of 100000 with a discount of 10000 would give 9900 tax, 4500 service charge and a
            // grand total of 104400.
            QCOMPARE(tx.tax, (tx.subtotal - tx.discount) * 0.11);
            if (tx.serviceCharge != 0)
                QCOMPARE(tx.serviceCharge, (tx.subtotal - tx.discount) * 0.05);
            double lines = 0;
            for (const auto &item : tx.items)
                lines += item.total;
            QCOMPARE(lines, tx.subtotal);
            QCOMPARE(tx.grandTotal, tx.subtotal - tx.discount + tx.tax + tx.serviceCharge);
        }
        QCOMPARE(first[3].payments[0].methodLabel, QString("Kartu Debit/Kredit"));
        QCOMPARE(first[4].status, QString("voided"));
        QCOMPARE(*first[4].voidApprovedBy, users[1].name);
    }
};

QIV_TEST_CLASS(TestSalesRecords)
#include "tst_sales_records.moc"
