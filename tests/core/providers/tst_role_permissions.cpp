/*
 * Checks how RolePermissions::can() answers from built-in defaults and from rows of the
 * role_permissions table. init() gives each test function, and each data row, a new database file
 * and a RolePermissions already loaded from its empty table. Tests that need stored rows insert
 * them through db() and then call reload(), because can() answers from what the last successful
 * reload read.
 */
#include "providers/role_permissions.h"
#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "support/test_registry.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// Rows in the order of Permissions::All.
using Flags = QList<bool>;

} // namespace

class TestRolePermissions : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Numbers the database files, since m_dir lives as long as the test object: r1.db, r2.db and
    // so on, one per run of init().
    int m_files = 0;
    std::unique_ptr<LocalDatabase> m_local;
    std::unique_ptr<RolePermissions> m_permissions;

    sql::Database &db() { return *m_local->database(); }

private Q_SLOTS:
    void init()
    {
        m_local = std::make_unique<LocalDatabase>(m_dir.filePath(QString("r%1.db").arg(++m_files)));
        // db() dereferences this pointer, so a database that did not open has to end the test
        // here.
        QVERIFY(m_local->database());
        m_permissions = std::make_unique<RolePermissions>(*m_local);
        m_permissions->reload(); // empty table: the defaults alone decide
    }
    void cleanup()
    {
        // Built on *m_local, so it has to go first.
        m_permissions.reset();
        m_local.reset();
    }

    void defaults_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<Flags>("flags");
        QTest::newRow("admin") << "admin" << Flags { true, true, true, true, true, true, true };
        QTest::newRow("manager") << "manager" << Flags { true, true, true, true, true, true, true };
        QTest::newRow("cashier") << "cashier" << Flags { false, false, true, true, true, false, false };
        QTest::newRow("staff") << "staff" << Flags { false, false, true, true, true, false, true };
        QTest::newRow("waiter") << "waiter" << Flags { false, false, false, true, false, false, false };
        QTest::newRow("kitchen") << "kitchen" << Flags { false, false, false, false, false, false, false };
        // Role names are case-sensitive: Cashier matches no known role and gets nothing, while
        // cashier has three permissions.
        QTest::newRow("Cashier capital") << "Cashier" << Flags { false, false, false, false, false, false, false };
        QTest::newRow("owner") << "owner" << Flags { true, true, true, true, true, true, true };
    }
    void defaults()
    {
        QFETCH(QString, role);
        QFETCH(Flags, flags);
        // Position i in a row belongs to Permissions::All[i], so a permission added to All needs a
        // flag in every row, or flags[i] runs past the end.
        for (size_t i = 0; i < Permissions::All.size(); ++i)
            QCOMPARE(m_permissions->can(role, Permissions::All[i]), flags[qsizetype(i)]);
    }

    void ownerNullAndUnknownNames()
    {
        QVERIFY(!m_permissions->can(std::nullopt, Permissions::PosCanVoid));
        // The owner is allowed even a name that is no permission; admin, with all seven flags
        // true, is refused it.
        QVERIFY(m_permissions->can(QString("owner"), QString("notAPermission")));
        QVERIFY(!m_permissions->can(QString("admin"), QString("notAPermission")));
    }

    void storedRowsReplaceWholeDefaultRow()
    {
        QVERIFY(
            db().execScript("INSERT INTO role_permissions (role, posCanVoid) VALUES ('cashier', 1);"
                            "INSERT INTO role_permissions (role, posCanRefund, posCanDiscount) VALUES ('waiter', 2, 1);"
                            "INSERT INTO role_permissions (role) VALUES ('owner');"
                            "INSERT INTO role_permissions (role, posCanVoid) VALUES ('kitchen', 1);"));
        m_permissions->reload();
        QVERIFY(m_permissions->can(QString("cashier"), Permissions::PosCanVoid));
        // The cashier row sets only posCanVoid; the rest is denied, not filled in from the
        // defaults.
        QVERIFY(!m_permissions->can(QString("cashier"), Permissions::PosCanDiscount));
        QVERIFY(!m_permissions->can(QString("waiter"), Permissions::PosCanRefund)); // 2 is not 1
        QVERIFY(m_permissions->can(QString("waiter"), Permissions::PosCanDiscount));
        QVERIFY(m_permissions->can(QString("kitchen"), Permissions::PosCanVoid));
        // The stored owner row sets no permission, yet it takes nothing away from the owner.
        QVERIFY(m_permissions->can(QString("owner"), Permissions::CanManageStock));
        QVERIFY(m_permissions->can(QString("staff"), Permissions::CanManageStock)); // no row: defaults
    }

    // Two tills in one process: each answers from its own file's rows.
    void secondTillKeepsItsOwnRows()
    {
        QVERIFY(db().execScript("INSERT INTO role_permissions (role, posCanVoid) VALUES ('cashier', 1)"));
        LocalDatabase other(m_dir.filePath(QString("other%1.db").arg(m_files)));
        QVERIFY(other.database());
        RolePermissions otherPermissions(other);
        m_permissions->reload();
        // Reloaded last, from a table without rows: if the two shared a cache, this call would
        // wipe the cashier row that the next check looks for.
        otherPermissions.reload();
        QVERIFY(m_permissions->can(QString("cashier"), Permissions::PosCanVoid));
        QVERIFY(!otherPermissions.can(QString("cashier"), Permissions::PosCanVoid)); // defaults
    }

    void failedReloadKeepsPreviousCache()
    {
        QVERIFY(db().execScript("INSERT INTO role_permissions (role, posCanVoid) VALUES ('cashier', 1)"));
        m_permissions->reload();
        // Without the table the next reload() has nothing to read. PosCanVoid is off in the
        // cashier defaults, so a true answer afterwards can only come from the row read earlier.
        QVERIFY(db().execScript("DROP TABLE role_permissions"));
        m_permissions->reload();
        QVERIFY(m_permissions->can(QString("cashier"), Permissions::PosCanVoid));
        m_permissions->reload(nullptr);
        QVERIFY(m_permissions->can(QString("cashier"), Permissions::PosCanVoid));
    }
};

QIV_TEST_CLASS(TestRolePermissions)
#include "tst_role_permissions.moc"
