#include "cloud/api_sync_service.h"
#include "cloud/cloud_loyalty_api.h"
#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "support/cloud_fixture.h"
#include "support/test_registry.h"
#include "utils/clock.h"

#include <QTest>
#include <QUrlQuery>

using Answer = StandInCloud::Answer;

namespace {

// Keys match the column names of point_earn_rules. Minimum and points are QVariants so that a row
// can pass an empty one and check what a missing value defaults to.
QVariantMap perTransaction(QVariant minimum, QVariant points, int multiplies)
{
    return { { "rule_type", "per_transaction" }, { "min_transaction", minimum }, { "points_per_earn", points },
        { "is_multiplicative", multiplies } };
}

QVariantMap perProduct(QVariant productId, QVariant pointsPerItem)
{
    return { { "rule_type", "per_product" }, { "product_id", productId }, { "points_per_item", pointsPerItem } };
}

// Bill lines use camelCase keys while rules use snake_case. The id may be a number or text, and
// the quantity may be empty.
QVariantMap line(QVariant productId, QVariant quantity)
{
    return { { "productId", productId }, { "quantity", quantity } };
}

// A redeem rule's name is optional, so it needs this overload, which the compiler prefers to the
// template. A missing name becomes an empty string, keeping one entry per rule.
QStringList loyaltyNames(const QList<RedeemRuleRecord> &rules)
{
    QStringList found;
    for (const RedeemRuleRecord &rule : rules)
        found.append(rule.name.value_or(QString()));
    return found;
}

// Keeps the order of the rows, so a comparison with the result checks the sorting as well as the
// contents.
template <typename Record> QStringList loyaltyNames(const QList<Record> &rows)
{
    QStringList found;
    for (const Record &row : rows)
        found.append(row.name);
    return found;
}

// QCoro::waitFor needs a default value to return into; a Result has none.
Result<QList<CustomerSaleRecord>> awaitHistory(QCoro::Task<Result<QList<CustomerSaleRecord>>> task)
{
    // The optional starts empty and the coroutine fills it in place. Both out and task are
    // captured by reference, which holds because waitFor blocks this frame until the coroutine has
    // ended.
    std::optional<Result<QList<CustomerSaleRecord>>> out;
    // The lambda is kept in a named variable because its captures live in the closure, not in the
    // coroutine; a temporary could be gone while the coroutine still runs.
    auto run = [&]() -> QCoro::Task<void> { out.emplace(co_await std::move(task)); };
    QCoro::waitFor(run());
    // waitFor has returned, so emplace has run and out holds a value.
    return std::move(*out);
}

// Pins the clock to noon on 2026-03-10 for the life of one test and resets it afterwards, so later
// tests don't inherit the date. The cloud member is built before the constructor body runs, so the
// fixture itself starts on the unpinned clock.
struct LoyaltyRig
{
    CloudFixture cloud;
    LoyaltyRig() { Clock::setFixed(QDateTime(QDate(2026, 3, 10), QTime(12, 0))); }
    ~LoyaltyRig() { Clock::reset(); }
    sql::Database &db() { return *cloud.database().database(); }
    // A failed QVERIFY marks the test as failed but returns only from exec; the calling test
    // carries on.
    void exec(const char *script) { QVERIFY(db().execScript(script).isOk()); }
};

} // namespace

class TestApiSyncLoyalty : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row gives rules, bill lines and an amount, then two results: the points for a whole
    // bill and those for a later part of a bill.
    void earnPoints_data()
    {
        QTest::addColumn<QList<QVariantMap>>("rules");
        QTest::addColumn<QList<QVariantMap>>("lines");
        QTest::addColumn<double>("amount");
        QTest::addColumn<qint64>("points");
        // The rest of a bill paid in part: flat per-transaction rules earn nothing.
        QTest::addColumn<qint64>("laterPartPoints");
        const QList<QVariantMap> none;
        // 120 holds 50 twice, so 2 x 5 = 10. A multiplying rule depends on the amount, so it earns
        // the same in a later part.
        QTest::newRow("multiplier on: 120 over 50")
            << QList { perTransaction(50, 5, 1) } << none << 120.0 << 10LL << 10LL;
        // Without the multiplier, reaching the minimum gives the 5 points once, and nothing in a
        // later part.
        QTest::newRow("multiplier off") << QList { perTransaction(50, 5, 0) } << none << 120.0 << 5LL << 0LL;
        QTest::newRow("below the minimum") << QList { perTransaction(50, 5, 1) } << none << 49.0 << 0LL << 0LL;
        // The 12345 points are cut to 9999 before multiplying: 2 x 9999 = 19998.
        QTest::newRow("points capped per multiple")
            << QList { perTransaction(50, 12345, 1) } << none << 120.0 << 19998LL << 19998LL;
        // A minimum of 0 can't divide the amount, so the rule is treated as flat in spite of its
        // multiplier: 3 points once, none in a later part.
        QTest::newRow("minimum 0 adds once") << QList { perTransaction(0, 3, 1) } << none << 500.0 << 3LL << 0LL;
        // Missing points count as 1, and a missing minimum acts like 0, so this rule is flat too.
        QTest::newRow("missing minimum and points")
            << QList { perTransaction(QVariant(), QVariant(), 1) } << none << 10.0 << 1LL << 0LL;
        // The quantity 1.5 counts as 1, so p1 gives (2 + 1) x 2 = 6; uncut it would be 7. The p2
        // line matches no rule.
        QTest::newRow("per product, quantities cut")
            << QList { perProduct("p1", 2) } << QList { line("p1", 2), line("p1", 1.5), line("p2", 4) } << 0.0 << 6LL
            << 6LL;
        // The number 7 and the text "7" are the same product. Missing points per item count as 1
        // and a missing quantity as 0, giving 3 + 0 = 3.
        QTest::newRow("per product, numeric id as text")
            << QList { perProduct("7", QVariant()) } << QList { line(7, 3), line("7", QVariant()) } << 0.0 << 3LL
            << 3LL;
        QTest::newRow("per product without product")
            << QList { perProduct(QVariant(), 2) } << QList { line("p1", 2) } << 0.0 << 0LL << 0LL;
        QTest::newRow("unknown type adds nothing")
            << QList { QVariantMap { { "rule_type", "birthday" }, { "points_per_earn", 50 } } } << none << 100.0 << 0LL
            << 0LL;
        // 60 reaches the minimum for 5 points and two items add 2, making 7. In a later part the
        // flat 5 drops out and the 2 remain.
        QTest::newRow("rules add up") << QList { perTransaction(50, 5, 0), perProduct("p1", 1) }
                                      << QList { line("p1", 2) } << 60.0 << 7LL << 2LL;
    }
    void earnPoints()
    {
        QFETCH(QList<QVariantMap>, rules);
        QFETCH(QList<QVariantMap>, lines);
        QFETCH(double, amount);
        QFETCH(qint64, points);
        // Leaving out the last argument means a whole bill; passing false means a later part.
        // QTEST compares with the named column of the current row.
        QCOMPARE(CloudLoyaltyApi::earnPoints(rules, lines, amount), points);
        QTEST(CloudLoyaltyApi::earnPoints(rules, lines, amount, false), "laterPartPoints");
    }

    // Dates compare as text against today: a rule that ended yesterday is
    // out, one that starts today is in.
    void onlyRulesInForceCount()
    {
        LoyaltyRig rig;
        // The points differ so that a wrong sum names the rule that slipped in: 105 would mean the
        // one that ended yesterday, 1005 the inactive one and 75 the one starting tomorrow. A NULL
        // date leaves that end open.
        rig.exec("INSERT INTO point_earn_rules (id, name, rule_type, points_per_earn, min_transaction, "
                 "is_active, is_multiplicative, start_date, end_date) VALUES "
                 "(1, 'Lama', 'per_transaction', 100, 0, 1, 0, NULL, '2026-03-09'),"
                 "(2, 'Baru', 'per_transaction', 5, 0, 1, 0, '2026-03-10', NULL),"
                 "(3, 'Mati', 'per_transaction', 1000, 0, 0, 0, NULL, NULL),"
                 "(4, 'Besok', 'per_transaction', 70, 0, 1, 0, '2026-03-11', NULL);"
                 "INSERT INTO point_redeem_rules (id, name, points_required, is_active, start_date, end_date) VALUES "
                 "(1, 'Kopi gratis', 100, 1, '2026-03-10', '2026-03-10'),"
                 "(2, 'Lewat', 100, 1, NULL, '2026-03-09'),"
                 "(3, 'Nonaktif', 100, 0, NULL, NULL);");
        const Result<qint64> earned = rig.cloud.api().calculateEarnPoints({}, 10000.0);
        QVERIFY(earned.isOk());
        QCOMPARE(earned.value(), 5);
        const Result<QList<RedeemRuleRecord>> redeem = rig.cloud.api().getActiveRedeemRules();
        QVERIFY(redeem.isOk());
        // The rule left starts and ends today, so both ends of the range are inclusive.
        QCOMPARE(loyaltyNames(redeem.value()), QStringList { QStringLiteral("Kopi gratis") });
    }

    void groupSearchFindsBothIdForms_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("found");
        // Customers may carry a cloud group's id with or without the srv_ prefix. Either form
        // given to the search must find both kinds of row, sorted by name.
        QTest::newRow("pulled id") << "srv_7"
                                   << "" << QStringList { "Ani", "Budi" };
        QTest::newRow("bare id") << "7"
                                 << "" << QStringList { "Ani", "Budi" };
        QTest::newRow("local group") << "cg_1"
                                     << "" << QStringList { "Cici" };
        QTest::newRow("name, any case") << "srv_7"
                                        << "BUD" << QStringList { "Budi" };
        // The digits match Ani's 08121 as well as Dodo's 0812, so part of a number is enough.
        QTest::newRow("phone digits") << ""
                                      << "0812" << QStringList { "Ani", "Dodo" };
        // The quote has to reach the query as plain data: the search succeeds and finds nobody,
        // where a pasted quote would break the SQL.
        QTest::newRow("quote in the text") << ""
                                           << "o'" << QStringList {};
    }
    void groupSearchFindsBothIdForms()
    {
        QFETCH(QString, group);
        QFETCH(QString, query);
        QFETCH(QStringList, found);
        LoyaltyRig rig;
        // Eko's group srv_77 begins like srv_7 and must stay out of its results. Budi is inserted
        // before Ani, so insertion order can't pass for name order.
        rig.exec("INSERT INTO customers (id, name, phone, group_id) VALUES "
                 "('k1', 'Budi', '0877', '7'), ('k2', 'Ani', '08121', 'srv_7'), ('k3', 'Cici', '0855', 'cg_1'),"
                 "('k4', 'Dodo', '0812', NULL), ('k5', 'Eko', '0899', 'srv_77')");
        // An empty group column becomes nullopt, which searches without a group filter.
        const Result<QList<CustomerRecord>> rows = rig.cloud.api().searchCustomersLocalByGroup(
            query, group.isEmpty() ? std::nullopt : std::optional<QString>(group));
        QVERIFY(rows.isOk());
        QCOMPARE(loyaltyNames(rows.value()), found);
    }

    void searchReturnsTheFirstHundredByName()
    {
        LoyaltyRig rig;
        auto insert = rig.db().prepare("INSERT INTO customers (id, name) VALUES (?, ?)");
        // Five rows more than the limit. The numbers are padded to three digits so that text order
        // equals number order, which makes "Pelanggan 099" the hundredth name.
        for (int i = 0; i < 105; ++i) {
            insert.bindAll(
                QStringLiteral("k%1").arg(i), QStringLiteral("Pelanggan %1").arg(i, 3, 10, QLatin1Char('0')));
            QVERIFY(insert.exec().isOk());
            // Readies the prepared statement for the next round's values.
            insert.reset();
        }
        const Result<QList<CustomerRecord>> rows
            = rig.cloud.api().searchCustomersLocalByGroup(QStringLiteral("pelanggan"));
        QCOMPARE(rows->size(), 100);
        QCOMPARE(rows->last().name, QStringLiteral("Pelanggan 099"));
    }

    void groupsAreMadeListedAndDeletedLocally()
    {
        LoyaltyRig rig;
        const std::optional<CustomerGroupRecord> group = rig.cloud.api().createCustomerGroup(
            QStringLiteral("VIP"), QStringLiteral("#6366F1"), QStringLiteral("Tamu"));
        QVERIFY(group);
        const QString id = group->id;
        // The id is cg_ plus the clock's milliseconds, which can be predicted here only because
        // the rig pins the clock.
        QCOMPARE(id, QStringLiteral("cg_%1").arg(Clock::currentMSecsSinceEpoch()));
        QCOMPARE(*group, (CustomerGroupRecord { id, "VIP", QStringLiteral("#6366F1"), "Tamu" }));
        auto status = rig.db().prepare("SELECT sync_status FROM customer_groups WHERE id = ?");
        status.bindAll(id);
        QCOMPARE(status.step(), sql::Step::Row);
        QCOMPARE(status.text(0), QStringLiteral("pending"));
        // Stands for a group pulled from the cloud, written straight into the table beside the one
        // made locally.
        rig.exec("INSERT INTO customer_groups (id, name) VALUES ('srv_3', 'Agen')");
        auto insert = rig.db().prepare("INSERT INTO customers (id, name, group_id) VALUES (?, ?, ?)");
        auto addCustomer = [&](const QString &customer, const QString &name, const QString &groupId) {
            insert.bindAll(customer, name, groupId);
            QVERIFY(insert.exec().isOk());
            insert.reset();
        };
        addCustomer(QStringLiteral("k1"), QStringLiteral("Ani"), id);
        addCustomer(QStringLiteral("k2"), QStringLiteral("Budi"), QStringLiteral("srv_3"));
        // This group id is the deleted one plus an extra letter, so a delete that matched by
        // prefix would clear it too.
        addCustomer(QStringLiteral("k3"), QStringLiteral("Cici"), id + u'x');
        QCOMPARE(loyaltyNames(rig.cloud.api().getCustomerGroups()), QStringList({ "Agen", "VIP" }));

        // Deleting a group also clears group_id on its customers; the customers themselves stay.
        rig.cloud.api().deleteCustomerGroup(id);
        QCOMPARE(loyaltyNames(rig.cloud.api().getCustomerGroups()), QStringList { "Agen" });
        // Puts the customers into one comparable line. Without ifnull, joining a NULL group would
        // make the whole entry NULL and group_concat would skip it.
        auto read = rig.db().prepare("SELECT group_concat(id || '=' || ifnull(group_id, '-'), ',') FROM "
                                     "(SELECT * FROM customers ORDER BY id)");
        QCOMPARE(read.step(), sql::Step::Row);
        QCOMPARE(read.text(0), QStringLiteral("k1=-,k2=srv_3,k3=") + id + u'x');
        // No push is asked for: groups stay on the till.
        QCOMPARE(rig.cloud.cloud().requests().size(), 0);
    }

    void purchaseHistoryIsMapped()
    {
        LoyaltyRig rig;
        // The answer mixes forms on purpose: a total as text, both spellings of the product name,
        // an item without a quantity and a sale with nothing but a total.
        rig.cloud.cloud().setAnswer("GET", "/transactions",
            Answer::json(200,
                R"({"data":[{"order_number":"A-1","grand_total":"15000.5","created_at":"2026-03-01T10:00:00Z",)"
                R"("items":[{"product_name":"Kopi","quantity":2},{"productName":"Teh"}]},{"grand_total":7}]})"));
        // The id contains &, = and +, which have a meaning of their own in a query string.
        const Result<QList<CustomerSaleRecord>> history = awaitHistory(rig.cloud.api().fetchCustomerTransactions(
            QStringLiteral("srv_9&x=1+2"), QStringLiteral("2026-03-01"), QStringLiteral("2026-03-10")));
        QVERIFY2(history.isOk(), qPrintable(history.errorMessage()));
        QCOMPARE(history->size(), 2);
        QCOMPARE(history->at(0).orderNumber, std::optional<QString>(QStringLiteral("A-1")));
        QCOMPARE(history->at(0).grandTotal, 15000.5);
        // Items are written back as JSON text with the key productName, and a missing quantity
        // becomes 1.
        QCOMPARE(history->at(0).items,
            QStringLiteral(R"([{"productName":"Kopi","quantity":2},{"productName":"Teh","quantity":1}])"));
        QCOMPARE(history->at(0).createdAt, QStringLiteral("2026-03-01T10:00:00Z"));
        // A sale without an order number gets "-", and one without items gets an empty list.
        QCOMPARE(history->at(1).orderNumber, std::optional<QString>(QStringLiteral("-")));
        QCOMPARE(history->at(1).items, QStringLiteral("[]"));

        const auto sent = rig.cloud.cloud().requests("GET", "/transactions");
        QCOMPARE(sent.size(), 1);
        const QUrlQuery query(sent.first().query);
        QCOMPARE(query.queryItemValue("customer_id", QUrl::FullyDecoded), QStringLiteral("srv_9&x=1+2"));
        // Checks the raw text too, since QUrlQuery leaves a bare + alone while many servers read
        // it as a space.
        QVERIFY(sent.first().query.contains(QLatin1String("customer_id=srv_9%26x%3D1%2B2&")));
        QCOMPARE(query.queryItemValue("status"), QStringLiteral("completed"));
        QCOMPARE(query.queryItemValue("per_page"), QStringLiteral("500"));
        QCOMPARE(query.queryItemValue("date_from"), QStringLiteral("2026-03-01"));
        QCOMPARE(query.queryItemValue("date_to"), QStringLiteral("2026-03-10"));
    }

    void purchaseHistoryFailuresReachTheCaller_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("dateFrom");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("requests");
        QTest::newRow("refused") << 500 << "2026-03-01"
                                 << "fetchCustomerTransactions HTTP 500" << 1;
        QTest::newRow("signed out") << 401 << "2026-03-01"
                                    << "fetchCustomerTransactions HTTP 401" << 1;
        // Here the cloud would answer 200, so the error can come only from the date check, and the
        // count of 0 shows that it runs before sending.
        QTest::newRow("date not yyyy-MM-dd") << 200 << "01/03/2026"
                                             << "dates must be yyyy-MM-dd" << 0;
        // Pasted into the address unchecked, this date would add a second status parameter.
        QTest::newRow("date with a query") << 200 << "2026-03-01&status=voided"
                                           << "dates must be yyyy-MM-dd" << 0;
    }
    void purchaseHistoryFailuresReachTheCaller()
    {
        QFETCH(int, status);
        QFETCH(QString, dateFrom);
        QFETCH(QString, error);
        QFETCH(int, requests);
        LoyaltyRig rig;
        // The body is a valid empty history for each status, so a refused request must be
        // recognised by its status code and not reported as "no purchases".
        rig.cloud.cloud().setAnswer("GET", "/transactions", Answer::json(status, R"({"data":[]})"));
        const Result<QList<CustomerSaleRecord>> history = awaitHistory(
            rig.cloud.api().fetchCustomerTransactions(QStringLiteral("k1"), dateFrom, QStringLiteral("2026-03-10")));
        QVERIFY(!history.isOk());
        QVERIFY2(history.errorMessage().contains(error), qPrintable(history.errorMessage()));
        QCOMPARE(rig.cloud.cloud().requestCount("GET", "/transactions"), requests);
    }
};

QIV_TEST_CLASS(TestApiSyncLoyalty)
#include "tst_api_sync_loyalty.moc"
