#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "store/sql/transaction.h"
#include "support/test_registry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestSqlDatabase : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QString freshPath(const QString &name) { return m_dir.filePath(name); }

    static int64_t countRows(sql::Database &db)
    {
        sql::Statement s = db.prepare("SELECT count(*) FROM sale");
        return s.step() == sql::Step::Row ? s.int64(0) : -1;
    }

    static void createSaleTable(sql::Database &db)
    {
        QVERIFY(db.execScript("CREATE TABLE sale (id TEXT PRIMARY KEY, total REAL NOT NULL, note TEXT, "
                              "items TEXT, paid INTEGER DEFAULT 0);"
                              "CREATE TABLE line (id INTEGER PRIMARY KEY, sale_id TEXT NOT NULL "
                              "REFERENCES sale(id) ON DELETE CASCADE);")
                    .isOk());
    }

private Q_SLOTS:
    void connectionSettings()
    {
        sql::Database db;
        QVERIFY(db.open(freshPath("settings.db")).isOk());
        auto pragma = [&](const char *name) {
            sql::Statement s = db.prepare(QByteArray("PRAGMA ") + name);
            return s.step() == sql::Step::Row ? s.text(0) : QString();
        };
        QCOMPARE(pragma("journal_mode"), QStringLiteral("wal"));
        QCOMPARE(pragma("foreign_keys"), QStringLiteral("1"));
        QCOMPARE(pragma("synchronous"), QStringLiteral("2")); // FULL
        QVERIFY(pragma("busy_timeout").toInt() >= 1000);
    }

    void typedBindingRoundTrip_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("text") << QVariant(QStringLiteral("Es Teh Manis")) << QVariant(QStringLiteral("Es Teh Manis"));
        QTest::newRow("unicode") << QVariant(QStringLiteral("Kopi ☕ Susu")) << QVariant(QStringLiteral("Kopi ☕ Susu"));
        QTest::newRow("empty text stays text") << QVariant(QStringLiteral("")) << QVariant(QStringLiteral(""));
        QTest::newRow("null") << QVariant() << QVariant();
        QTest::newRow("bool") << QVariant(true) << QVariant(qlonglong(1));
        QTest::newRow("int64") << QVariant(qlonglong(1LL << 40)) << QVariant(qlonglong(1LL << 40));
        QTest::newRow("double") << QVariant(15000.5) << QVariant(15000.5);
        QTest::newRow("blob with zero byte")
            << QVariant(QByteArray("\x1b\x40\x00\x01", 4)) << QVariant(QByteArray("\x1b\x40\x00\x01", 4));
        // Its text is a null pointer, like NULL's.
        QTest::newRow("empty blob") << QVariant(QByteArray("")) << QVariant(QByteArray(""));
    }

    void typedBindingRoundTrip()
    {
        QFETCH(QVariant, value);
        QFETCH(QVariant, expected);
        sql::Database db;
        QVERIFY(db.openInMemory().isOk());
        QVERIFY(db.execScript("CREATE TABLE t (v);").isOk());
        QVERIFY(db.prepare("INSERT INTO t (v) VALUES (?)").bindAll(value).exec().isOk());
        sql::Statement s = db.prepare("SELECT v FROM t");
        QCOMPARE(s.step(), sql::Step::Row);
        QCOMPARE(s.value(0), expected);
        QCOMPARE(s.isNull(0), !expected.isValid());
        // Texts and numbers are read without asking the type first.
        QCOMPARE(s.optText(0).has_value(), expected.isValid());
        if (!expected.isValid() || expected.typeId() == QMetaType::LongLong || expected.typeId() == QMetaType::Double)
            QCOMPARE(s.real(0), expected.toDouble());
    }

    void quotesInValuesNeverReachTheSqlText()
    {
        sql::Database db;
        QVERIFY(db.openInMemory().isOk());
        createSaleTable(db);
        const QString hostile = QStringLiteral("x'); DROP TABLE sale; --");
        QVERIFY(db.prepare("INSERT INTO sale (id, total, note) VALUES (?, ?, ?)")
                    .bindAll(QStringLiteral("s1"), 1.0, hostile)
                    .exec()
                    .isOk());
        sql::Statement s = db.prepare("SELECT note FROM sale WHERE id = ?");
        s.bindAll(QStringLiteral("s1"));
        QCOMPARE(s.step(), sql::Step::Row);
        QCOMPARE(s.text(0), hostile);
    }

    void errorsAreReportedWithText()
    {
        sql::Database db;
        QVERIFY(db.openInMemory().isOk());
        createSaleTable(db);

        sql::Statement bad = db.prepare("SELEC nonsense");
        QVERIFY(!bad.isValid());
        QVERIFY(bad.errorText().contains(QStringLiteral("SELEC nonsense")));
        QCOMPARE(bad.step(), sql::Step::Error);

        QVERIFY(db.prepare("INSERT INTO sale (id, total) VALUES (?, ?)").bindAll(QStringLiteral("a"), 1.0).exec());
        auto duplicate
            = db.prepare("INSERT INTO sale (id, total) VALUES (?, ?)").bindAll(QStringLiteral("a"), 2.0).exec();
        QVERIFY(!duplicate.isOk());
        QVERIFY(duplicate.errorMessage().contains(QStringLiteral("UNIQUE")));

        auto orphan = db.prepare("INSERT INTO line (sale_id) VALUES (?)").bindAll(QStringLiteral("missing")).exec();
        QVERIFY2(!orphan.isOk(), "foreign keys must be enforced");
    }

    void cachedStatementsNestSafely()
    {
        sql::Database db;
        QVERIFY(db.openInMemory().isOk());
        createSaleTable(db);
        for (int i = 0; i < 3; ++i)
            QVERIFY(
                db.prepare("INSERT INTO sale (id, total) VALUES (?, ?)").bindAll(QString::number(i), double(i)).exec());

        // The same text used again while the outer statement is mid-read.
        sql::Statement outer = db.prepare("SELECT id FROM sale ORDER BY id");
        QStringList seen;
        while (outer.step() == sql::Step::Row) {
            sql::Statement inner = db.prepare("SELECT id FROM sale ORDER BY id");
            QCOMPARE(inner.step(), sql::Step::Row);
            QCOMPARE(inner.text(0), QStringLiteral("0"));
            seen << outer.text(0);
        }
        QCOMPARE(seen, QStringList({ "0", "1", "2" }));
    }

    void rowMapsAndMissingColumns()
    {
        sql::Database db;
        QVERIFY(db.openInMemory().isOk());
        createSaleTable(db);
        QVERIFY(db.prepare("INSERT INTO sale (id, total, note) VALUES ('s', 2.5, NULL)").exec());
        sql::Statement s = db.prepare("SELECT * FROM sale");
        auto rows = s.fetchAllMaps();
        QVERIFY(rows.isOk());
        QCOMPARE(rows->size(), 1);
        QCOMPARE(rows->first().value("total").toDouble(), 2.5);
        QVERIFY(rows->first().contains("note"));
        QVERIFY(!rows->first().value("note").isValid());

        sql::Statement again = db.prepare("SELECT * FROM sale");
        QCOMPARE(again.step(), sql::Step::Row);
        QCOMPARE(again.columnIndex(u"notAColumn"), -1);
        QVERIFY(again.isNull(again.columnIndex(u"notAColumn")));
        QCOMPARE(again.text(again.columnIndex(u"notAColumn")), QString());
    }

    void transactionRollsBackUnlessCommitted()
    {
        sql::Database db;
        QVERIFY(db.openInMemory().isOk());
        createSaleTable(db);
        {
            sql::Transaction tx(db);
            QVERIFY(tx.isActive());
            QVERIFY(db.prepare("INSERT INTO sale (id, total) VALUES ('a', 1)").exec());
        }
        QCOMPARE(countRows(db), 0);
        {
            sql::Transaction tx(db);
            QVERIFY(db.prepare("INSERT INTO sale (id, total) VALUES ('a', 1)").exec());
            {
                // A helper that opens its own transaction inside ours.
                sql::Transaction inner(db);
                QVERIFY(inner.isActive());
                QVERIFY(db.prepare("INSERT INTO sale (id, total) VALUES ('b', 1)").exec());
            }
            QVERIFY(tx.commit().isOk());
        }
        QCOMPARE(countRows(db), 1);
        QVERIFY(!db.inTransaction());
    }

    // Each statement of a sale-shaped write fails once in turn: nothing may be
    // half-written, and running the write again afterwards must succeed.
    void injectedFaultsLeaveNothingHalfWritten()
    {
        sql::Database db;
        QVERIFY(db.openInMemory().isOk());
        createSaleTable(db);
        auto writeSale = [&db]() -> Result<void> {
            sql::Transaction tx(db);
            if (!tx.isActive())
                return Result<void>::failure(tx.errorText());
            if (auto r = db.prepare("INSERT INTO sale (id, total) VALUES ('s', 10)").exec(); !r)
                return r;
            for (int i = 0; i < 3; ++i)
                if (auto r = db.prepare("INSERT INTO line (sale_id) VALUES ('s')").exec(); !r)
                    return r;
            return tx.commit();
        };
        auto lineCount = [&db] {
            sql::Statement s = db.prepare("SELECT count(*) FROM line");
            return s.step() == sql::Step::Row ? s.int64(0) : -1;
        };

        int failures = 0;
        for (int n = 0;; ++n) {
            db.failStatementAt(n);
            const bool ok = writeSale().isOk();
            db.failStatementAt(-1);
            if (ok)
                break;
            ++failures;
            QCOMPARE(countRows(db), 0);
            QCOMPARE(lineCount(), 0);
            QVERIFY(!db.inTransaction());
        }
        QCOMPARE(failures, 6); // begin, 4 inserts, commit
        QCOMPARE(countRows(db), 1);
        QCOMPARE(lineCount(), 3);
    }

    void notADatabaseIsReportedAndKept()
    {
        const QString path = freshPath("garbage.db");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QByteArray junk(8192, 'x');
        file.write(junk);
        file.close();

        sql::Database db;
        auto opened = db.open(path);
        QVERIFY(!opened.isOk());
        QVERIFY(!db.isOpen());
        QVERIFY(opened.errorMessage().contains(QStringLiteral("rusak")));
        QFile check(path);
        QVERIFY(check.open(QIODevice::ReadOnly));
        QCOMPARE(check.readAll(), junk);
    }

    // A reader of its own sees what the writer committed, cannot write, and
    // never creates a file that is not there.
    void readOnlyConnectionReadsAndRefusesWrites()
    {
        sql::Database writer;
        QVERIFY(writer.open(freshPath("shared.db")).isOk());
        createSaleTable(writer);
        QVERIFY(writer.execScript("INSERT INTO sale (id, total) VALUES ('s1', 1000);").isOk());

        sql::Database reader;
        QVERIFY(reader.openReadOnly(freshPath("shared.db")).isOk());
        QCOMPARE(countRows(reader), 1);
        QVERIFY(!reader.execScript("INSERT INTO sale (id, total) VALUES ('s2', 2000);").isOk());
        QVERIFY(writer.execScript("INSERT INTO sale (id, total) VALUES ('s3', 3000);").isOk());
        QCOMPARE(countRows(reader), 2);

        sql::Database missing;
        QVERIFY(!missing.openReadOnly(freshPath("missing.db")).isOk());
        QVERIFY(!QFile::exists(freshPath("missing.db")));
    }
};

QIV_TEST_CLASS(TestSqlDatabase)
#include "tst_sql_database.moc"
