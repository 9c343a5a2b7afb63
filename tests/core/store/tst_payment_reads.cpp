#include "store/catalogue/payment_method_store.h"
#include "store/customers/customer_store.h"
#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "store/staff/commission_group_store.h"
#include "support/scratch_store.h"
#include "support/test_registry.h"

#include <QTest>

// The reads the payment page starts with: the outlet's non-cash methods,
// the transaction commission group and a customer's balance.
class TestPaymentReads : public QObject
{
    Q_OBJECT

    ScratchStore m_store;

    void run(const char *sql)
    {
        const Result<void> done = m_store.db()->database()->prepare(sql).exec();
        QVERIFY2(done.isOk(), qPrintable(done.errorMessage()));
    }

private Q_SLOTS:
    void init() { m_store.open(QStringLiteral("pay")); }

    void activeNonCashMethodsInStoredOrder()
    {
        run("INSERT INTO payment_methods (id, name, type, isActive) VALUES "
            "('m3', 'QRIS BCA', 'qris', 1), ('m1', 'Tunai', 'cash', 1), ('m2', 'Mati', 'edc', 0), "
            "('m0', 'BCA', 'Bank Transfer', 1)");
        const Result<QList<PaymentMethodStore::Method>> read = PaymentMethodStore(*m_store.db()).activeNonCash();
        QVERIFY(read.isOk());
        QCOMPARE(read->size(), 2);
        QCOMPARE(read->at(0).id, QStringLiteral("m3"));
        QCOMPARE(read->at(1).type, QStringLiteral("Bank Transfer"));
    }

    void transactionGroup_data()
    {
        QTest::addColumn<QString>("firstEmployees");
        QTest::addColumn<bool>("found");
        QTest::addColumn<bool>("fails");
        QTest::newRow("with employees") << R"([{"id":4,"name":"Sari","role":"cashier"}])" << true << false;
        // The next group is not looked at, even with employees.
        QTest::newRow("first has none") << "[]" << false << false;
        QTest::newRow("null employees") << QString() << false << false;
        QTest::newRow("not a list") << R"({"id":4})" << false << true;
        QTest::newRow("employee without name") << R"([{"id":4}])" << false << true;
    }
    void transactionGroup()
    {
        QFETCH(QString, firstEmployees);
        QFETCH(bool, found);
        QFETCH(bool, fails);
        run("INSERT INTO commission_groups (id, name, type, commission_value_type, commission_value, is_active, "
            "employees) VALUES (1, 'Produk', 'per_product', 'percentage', 5, 1, '[{\"id\":1,\"name\":\"A\"}]'), "
            "(2, 'Mati', 'per_transaction', 'fixed', 9, 0, '[{\"id\":2,\"name\":\"B\"}]'), "
            "(5, 'Lain', 'per_transaction', 'fixed', 1, 1, '[{\"id\":5,\"name\":\"C\"}]')");
        sql::Statement insert = m_store.db()->database()->prepare(
            "INSERT INTO commission_groups (id, name, type, commission_value_type, commission_value, is_active, "
            "employees) VALUES (3, 'Kasir', 'per_transaction', 'fixed', 1500, 1, ?)");
        if (firstEmployees.isNull())
            insert.bindNull(1);
        else
            insert.bind(1, firstEmployees);
        QVERIFY(insert.exec().isOk());

        const Result<std::optional<CommissionGroup>> group
            = CommissionGroupStore(*m_store.db()).findTransactionCommissionGroup();
        QCOMPARE(!group.isOk(), fails);
        if (fails)
            return;
        QCOMPARE(group->has_value(), found);
        if (!found)
            return;
        const CommissionGroup &g = **group;
        QCOMPARE(g.id, 3);
        QCOMPARE(g.name, QStringLiteral("Kasir"));
        QCOMPARE(g.commissionValue, 1500.0);
        QCOMPARE(g.employees.size(), 1);
        QCOMPARE(g.employees.first().name, QStringLiteral("Sari"));
        QVERIFY(g.productIds.isEmpty());
    }

    void customerPoints()
    {
        run("INSERT INTO customers (id, name, points) VALUES ('c1', 'Budi', 120)");
        CustomerStore customers(*m_store.db());
        QCOMPARE(customers.points(QStringLiteral("c1")).valueOr(-1), 120);
        QCOMPARE(customers.points(QStringLiteral("nobody")).valueOr(-1), 0);
    }
};

QIV_TEST_CLASS(TestPaymentReads)
#include "tst_payment_reads.moc"
