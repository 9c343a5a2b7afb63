/*
 * Checks how a product finds its commission group, which group each employee is offered, and how
 * an addition to the order is recognised and taken back. The first two tests seed commission
 * groups into a scratch database and read them through the store, so JSON parsing is covered along
 * with the rules. The last two work on plain in-memory orders: one finds the line that changed
 * between two snapshots, the other turns such a finding into a removal or a lower quantity. The
 * database is opened before every test function and closed after it, so seeded groups do not carry
 * over.
 */
#include "services/pos/commission_rules.h"
#include "store/database/local_database.h"
#include "store/staff/commission_group_store.h"
#include "support/extras_seed.h"
#include "support/log_capture.h"
#include "support/scratch_store.h"
#include "support/test_registry.h"

#include <QTest>

namespace {

// Builds an order from pairs of line id and quantity. The product id is the part of the line id
// before the first dash, so "a-1" and "a-2" are two lines of the same product "a".
Order commissionOrder(const QList<std::pair<QString, double>> &lines)
{
    QList<OrderItem> items;
    for (const auto &line : lines) {
        Product product;
        product.id = line.first.section('-', 0, 0);
        items.append(OrderItem(line.first, product, line.second));
    }
    return Order(QStringLiteral("o1"), QStringLiteral("lainnya"), items, QStringLiteral("A-1"));
}

} // namespace

class TestCommissionRules : public QObject
{
    Q_OBJECT

    ScratchStore m_store;

private Q_SLOTS:
    void init() { m_store.open(QStringLiteral("commission")); }
    void cleanup() { m_store.close(); }

    void lookupFindsTheFirstUsableGroup()
    {
        ExtrasSeed seed(*m_store.db());
        const QString ana = R"([{"id": 1, "name": "Ana", "role": "barista"}])";
        // Groups 1 to 3 also list "kopi" but must be passed over: this one is seeded with a
        // closing false, group 2 is per transaction and group 3 has no employees. The lookup
        // therefore lands on group 4.
        seed.commissionGroup(1, "Mati", "percentage", 50, false, R"([{"id": "kopi"}])", ana, "per_product", false);
        seed.commissionGroup(2, "Transaksi", "fixed", 50, false, R"([{"id": "kopi"}])", ana, "per_transaction");
        seed.commissionGroup(3, "Tanpa Orang", "fixed", 50, true, R"([{"id": "kopi"}])", "[]");
        // The entry has a null id and can be matched by its sync_id alone. It also carries its own
        // fixed value, which differs from the group's percentage.
        seed.commissionGroup(4, "Sinkron", "percentage", 10, true,
            R"([{"id": null, "sync_id": "kopi", "override_value_type": "fixed", "override_value": 700}])", ana);
        // The id is a JSON number here, yet the lookup below asks for the text "12" and must still
        // match.
        seed.commissionGroup(5, "Angka", "fixed", 100, false, R"([{"id": 12}])", ana);
        CommissionGroupStore store(*m_store.db());

        const auto kopi = store.findCommissionGroupForProduct("kopi");
        QVERIFY(kopi.isOk());
        QVERIFY(kopi.value().has_value());
        QCOMPARE(kopi.value()->id, 4);
        QVERIFY(CommissionRules::isMandatory(*kopi.value()));
        // The product's own entry still applies when known by its sync_id.
        QCOMPARE(kopi.value()->effectiveValueType("kopi"), QString("fixed"));
        // The entry's fixed 700 wins over the group's 10 percent, which would have given 1500 on
        // 15000.
        QCOMPARE(kopi.value()->calculateCommission("kopi", 15000), 700.0);
        QCOMPARE(store.findCommissionGroupForProduct("12").value()->id, 5);
        // A product without a group is a successful lookup with an empty value, not an error.
        QVERIFY(!store.findCommissionGroupForProduct("teh").value().has_value());

        // Unreadable product JSON makes the whole lookup fail, even though group 4 would still
        // match. In the next test a group with a bad employee list is logged and left out instead.
        seed.commissionGroup(0, "Rusak", "fixed", 1, false, "{not json", ana);
        QVERIFY(!store.findCommissionGroupForProduct("kopi").isOk());
    }

    void employeesGoToTheBestPayingGroup()
    {
        ExtrasSeed seed(*m_store.db());
        seed.commissionGroup(1, "Dasar", "fixed", 500, false, R"([{"id": "kopi"}])",
            R"([{"id": 1, "name": "Ana"}, {"id": 2, "name": "Budi"}, {"id": 3, "name": "Citra"}])");
        // The bare 7 in the employee list is not an object and yields no offer, while Budi and
        // Dewi beside it are kept.
        seed.commissionGroup(2, "Tinggi", "percentage", 900, false, R"([{"id": "kopi"}])",
            R"([{"id": 2, "name": "Budi"}, {"id": 4, "name": "Dewi"}, 7])");
        // Pays Ana the same 500 as group 1. On a tie the earlier group keeps her, so she is
        // expected under group 1.
        seed.commissionGroup(3, "Sama", "fixed", 500, false, R"([{"id": "kopi"}])", R"([{"id": 1, "name": "Ana"}])");
        seed.commissionGroup(4, "Rusak", "fixed", 9999, false, R"([{"id": "kopi"}])", R"([{"id": "x", "name": 1}])");
        seed.commissionGroup(5, "Lain", "fixed", 9999, false, R"([{"id": "teh"}])", R"([{"id": 1, "name": "Ana"}])");

        LogCapture log;
        const auto groups = CommissionGroupStore(*m_store.db()).perProductGroupsFor("kopi");
        QVERIFY(groups.isOk());
        // Groups 1, 2 and 3 remain: group 4 has an employee entry that cannot be parsed, and group
        // 5 covers another product.
        QCOMPARE(groups->size(), 3);
        QVERIFY(log.contains("[Commission] parse error for group 4: "));
        const QList<CommissionRules::Offer> offers = CommissionRules::offers(groups.value());
        QCOMPARE(offers.size(), 4);
        // Pairs of employee id and group id. Budi is in groups 1 and 2 and goes to group 2, 900
        // against 500. Each employee appears once, and the order is checked too.
        const QList<std::pair<qint64, qint64>> expected { { 1, 1 }, { 2, 2 }, { 3, 1 }, { 4, 2 } };
        for (int i = 0; i < offers.size(); ++i) {
            QCOMPARE(offers.at(i).employee.id, expected.at(i).first);
            QCOMPARE(offers.at(i).group.id, expected.at(i).second);
        }
    }

    void theLineAnAdditionTouched()
    {
        const Order before = commissionOrder({ { "a-1", 1 }, { "b-1", 0.5 } });
        // Raised: the line and by how much.
        auto raised = CommissionRules::additionOf(before, commissionOrder({ { "a-1", 1 }, { "b-1", 3.5 } }), "b");
        QVERIFY(raised);
        QCOMPARE(raised->lineId, QString("b-1"));
        QVERIFY(!raised->appended);
        // 3.5 now less 0.5 before gives 3, the amount a rollback has to take off again.
        QCOMPARE(raised->added, 3.0);
        auto appended
            = CommissionRules::additionOf(before, commissionOrder({ { "a-1", 1 }, { "b-1", 0.5 }, { "a-2", 2 } }), "a");
        QVERIFY(appended && appended->appended);
        QCOMPARE(appended->lineId, QString("a-2"));
        // Refused (nothing changed) and without a snapshot (the last line).
        QVERIFY(!CommissionRules::additionOf(before, before, "a"));
        // With no earlier order there is nothing to compare, so the last line is taken even though
        // it belongs to product "b" and "a" was asked for.
        QCOMPARE(CommissionRules::additionOf(std::nullopt, before, "a")->lineId, QString("b-1"));
        QVERIFY(!CommissionRules::additionOf(before, std::nullopt, "a"));
    }

    void aRefusedPickTakesTheAdditionBack_data()
    {
        QTest::addColumn<QString>("lineId");
        QTest::addColumn<bool>("appended");
        QTest::addColumn<double>("added");
        QTest::addColumn<bool>("expected");
        QTest::addColumn<bool>("removeLine");
        QTest::addColumn<double>("quantity");
        QTest::newRow("appended line goes") << "a-2" << true << 1.0 << true << true << 0.0;
        // The engine may already have dropped it; the removal is asked all the same.
        QTest::newRow("appended line already gone") << "c-1" << true << 1.0 << true << true << 0.0;
        // The line stands at 3.5 in the order below, and taking back the 3 that were added leaves
        // 0.5.
        QTest::newRow("raised line returns") << "b-1" << false << 3.0 << true << false << 0.5;
        QTest::newRow("raised by a fraction") << "a-2" << false << 0.25 << true << false << 1.75;
        // A raised line needs its current quantity to work out the new one, so a missing line
        // gives no rollback. An appended line needs only its id.
        QTest::newRow("raised line no longer there") << "c-1" << false << 1.0 << false << false << 0.0;
    }
    void aRefusedPickTakesTheAdditionBack()
    {
        QFETCH(QString, lineId);
        QFETCH(bool, appended);
        QFETCH(double, added);
        QFETCH(bool, expected);
        QFETCH(bool, removeLine);
        QFETCH(double, quantity);
        const Order now = commissionOrder({ { "a-1", 1 }, { "b-1", 3.5 }, { "a-2", 2 } });
        const std::optional<CommissionRules::RollBack> rollBack
            = CommissionRules::rollBackOf(CommissionRules::Addition { lineId, appended, added }, now);
        QCOMPARE(rollBack.has_value(), expected);
        // Without a rollback there is nothing to dereference in the checks below.
        if (!rollBack)
            return;
        QCOMPARE(rollBack->lineId, lineId);
        QCOMPARE(rollBack->removeLine, removeLine);
        QCOMPARE(rollBack->quantity, quantity);
    }
};

QIV_TEST_CLASS(TestCommissionRules)
#include "tst_commission_rules.moc"
