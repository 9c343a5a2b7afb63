/*
 * Checks how LocalDatabase creates, upgrades, refuses, cleans, clears and wipes a SQLite file. The
 * tests work from two sides: LocalDatabase runs the code under test, while a plain sql::Database
 * prepares a file beforehand or inspects it afterwards, in a scope of its own where the next step
 * needs it closed. The free functions turn query results and the live schema into text, so that a
 * comparison prints readable differences. Schema checks read the expected tables from a text file,
 * and upgrade checks take their queries and answers from comments inside the SQL fixtures.
 */
#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "support/disk_wait_counter.h"
#include "support/log_capture.h"
#include "support/test_registry.h"
#include "utils/clock.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Returns the first column of the first row as text. A query that yields no row also ends in the
// "<error: ...>" form, so an empty result cannot be mistaken for an empty string. A null comes
// back as the word NULL, which looks the same as a stored text "NULL".
QString scalar(sql::Database &db, const QByteArray &query)
{
    sql::Statement s = db.prepare(query);
    if (s.step() != sql::Step::Row)
        return QStringLiteral("<error: %1>").arg(s.errorText());
    return s.isNull(0) ? QStringLiteral("NULL") : s.text(0);
}

// Every row of a query as "a,b|c,d", NULL spelled out.
QString rows(sql::Database &db, const QByteArray &query)
{
    sql::Statement s = db.prepare(query);
    // A statement that failed to prepare is caught here, since otherwise a misspelt column could
    // pass for a query without rows. A valid query without rows gives an empty string.
    if (!s.isValid())
        return QStringLiteral("<error: %1>").arg(s.errorText());
    QStringList out;
    // Declared outside the loop because its last value tells a normal end from an error. Without
    // the check after the loop, a query failing halfway would look like a shorter result.
    sql::Step step;
    while ((step = s.step()) == sql::Step::Row) {
        QStringList columns;
        for (int c = 0; c < s.columnCount(); ++c)
            columns << (s.isNull(c) ? QStringLiteral("NULL") : s.text(c));
        out << columns.join(QLatin1Char(','));
    }
    if (step == sql::Step::Error)
        return QStringLiteral("<error: %1>").arg(s.errorText());
    return out.join(QLatin1Char('|'));
}

// One table as the expected-schema file writes it.
QStringList describeTable(sql::Database &db, const QString &table)
{
    // Columns stay in table order, so a column added in another position counts as a difference.
    // From the printers table further down, "port INTEGER DEFAULT 9100" becomes "port INTEGER
    // =9100".
    QStringList columns;
    sql::Statement info = db.prepare("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?)");
    info.bindAll(table);
    while (info.step() == sql::Step::Row) {
        QString line = info.text(0) + QLatin1Char(' ') + info.text(1);
        if (info.integer(2))
            line += QStringLiteral(" nn");
        // SQLite reports a default as the SQL text of the declaration, so a string keeps its
        // quotes: DEFAULT '58mm' is written as ='58mm'. A column without a default reports null
        // and gets no mark.
        if (!info.isNull(3))
            line += QStringLiteral(" =") + info.text(3);
        // The pk value is the column's position in the primary key counted from 1, and 0 outside
        // it. The columns of a composite key therefore get the same mark, and their order within
        // the key is not written.
        if (info.integer(4))
            line += QStringLiteral(" pk");
        columns << line;
    }

    QStringList others;
    sql::Statement sqlText = db.prepare("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?");
    sqlText.bindAll(table);
    if (sqlText.step() == sql::Step::Row && sqlText.text(0).contains(QLatin1String("AUTOINCREMENT")))
        others << QStringLiteral("autoincrement");

    // Includes the delete action, so losing a cascade shows up as a schema difference. A line has
    // the form "fk orderId -> orders.id CASCADE".
    sql::Statement fks = db.prepare("SELECT \"from\", \"table\", \"to\", on_delete FROM pragma_foreign_key_list(?)");
    fks.bindAll(table);
    while (fks.step() == sql::Step::Row)
        others << QStringLiteral("fk %1 -> %2.%3 %4").arg(fks.text(0), fks.text(1), fks.text(2), fks.text(3));

    sql::Statement indexes = db.prepare("SELECT name, origin FROM pragma_index_list(?)");
    indexes.bindAll(table);
    while (indexes.step() == sql::Step::Row) {
        const QString origin = indexes.text(1);
        // The index behind a primary key repeats what the pk mark on the columns already says.
        if (origin == QLatin1String("pk"))
            continue;
        QStringList indexed;
        sql::Statement cols = db.prepare("SELECT name FROM pragma_index_info(?) ORDER BY seqno");
        cols.bindAll(indexes.text(0));
        // SQLite gives a null name for an indexed expression, as there is no column to name. The
        // placeholder keeps its position in the list.
        while (cols.step() == sql::Step::Row)
            indexed << (cols.isNull(0) ? QStringLiteral("<expression>") : cols.text(0));
        const QString list = QLatin1Char('(') + indexed.join(QLatin1String(", ")) + QLatin1Char(')');
        // Origin "u" is a UNIQUE constraint, whose index gets a name generated by SQLite, so just
        // its columns are written. Indexes made by CREATE INDEX keep their name, because a renamed
        // one would be a real difference.
        others << (origin == QLatin1String("u") ? QStringLiteral("unique ") + list
                                                : QStringLiteral("index %1 %2").arg(indexes.text(0), list));
    }
    others.sort();
    return columns + others;
}

// Builds the live counterpart of expectedSchema: table name to lines, in the same layout. A change
// to the line format in describeTable has to be matched in the expected file and in the prefixes
// expectedSchema sorts by.
QMap<QString, QStringList> describeDatabase(sql::Database &db)
{
    QMap<QString, QStringList> tables;
    // Leaves out SQLite's own tables, such as sqlite_sequence, which appears once a table uses
    // AUTOINCREMENT.
    sql::Statement names
        = db.prepare("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'");
    // The names are collected first, so this query has run to its end before the queries of
    // describeTable start on the same connection.
    QStringList found;
    while (names.step() == sql::Step::Row)
        found << names.text(0);
    for (const QString &table : found)
        tables.insert(table, describeTable(db, table));
    return tables;
}

// Reads the expected tables from a text file: "[name]" opens a table, the lines after it describe
// it, and blank lines and lines starting with # are skipped. A file that cannot be opened gives an
// empty map, which the table count in compareWithExpectedSchema then turns into a failure.
QMap<QString, QStringList> expectedSchema()
{
    QMap<QString, QStringList> tables;
    QFile file(QStringLiteral(QIV_TEST_DATA_DIR "/expected_schema.txt"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return tables;
    QString current;
    for (const QString &raw : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            current = line.mid(1, line.size() - 2);
            // Enters the table as soon as its heading is read, so a table without further lines
            // still counts. A second heading with the same name would drop the lines gathered
            // under the first.
            tables.insert(current, {});
        } else {
            // A line ahead of the first heading lands under an empty table name, which then shows
            // up as a surplus key in the comparison.
            tables[current] << line;
        }
    }
    for (QStringList &lines : tables) {
        // Columns keep their order; the rest is compared as a set.
        QStringList columns, others;
        // The start of a line decides its group, as describeTable writes it: "fk ", "index ",
        // "unique " and the lone word "autoincrement" are sorted, and the rest are taken as
        // columns in file order.
        for (const QString &l : lines)
            (l.startsWith(QLatin1String("fk ")) || l.startsWith(QLatin1String("index "))
                        || l.startsWith(QLatin1String("unique ")) || l == QLatin1String("autoincrement")
                    ? others
                    : columns)
                << l;
        others.sort();
        lines = columns + others;
    }
    return tables;
}

// QCOMPARE returns from the function it stands in, so a mismatch ends this helper and marks the
// test as failed, but the calling test carries on with its next statement.
void compareWithExpectedSchema(sql::Database &db)
{
    const QMap<QString, QStringList> expected = expectedSchema();
    // Guards against a missing or truncated expectation file, which would otherwise be reported as
    // a puzzling difference in the tables. A new table in the schema needs this number raised
    // along with the file.
    QCOMPARE(expected.size(), 51);
    const QMap<QString, QStringList> actual = describeDatabase(db);
    // QMap returns its keys sorted, so the two lists line up whatever the order of creation.
    // Comparing names first means a missing or surplus table is reported as such before the
    // details are looked at.
    QCOMPARE(actual.keys(), expected.keys());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        // Joined so that a failure prints the whole table side by side.
        const QString table = it.key();
        QCOMPARE(table + QLatin1String(":\n") + actual.value(table).join(QLatin1Char('\n')),
            table + QLatin1String(":\n") + it.value().join(QLatin1Char('\n')));
    }
}

} // namespace

// Qt Test runs the private slots as tests; a slot ending in _data supplies the rows for the one
// named without it, and cleanup runs after each test or row. Tests share the temporary folder but
// not a file, so they do not depend on the order they run in.
class TestLocalDatabase : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Raised by newPath before use, so the folders are case1, case2 and so on. Rows of a
    // data-driven test get separate folders too.
    int m_counter = 0;

    // Creates the folder but not the file, so a test can let LocalDatabase make the file or put
    // its own content there first. The folder has to exist because QFile and SQLite do not create
    // missing folders themselves.
    QString newPath()
    {
        const QString folder = m_dir.filePath(QStringLiteral("case%1").arg(++m_counter));
        QDir().mkpath(folder);
        return folder + QStringLiteral("/qiv_pos.db");
    }

private Q_SLOTS:
    // Runs even when a check has ended the test early, so a time set with Clock::setFixed cannot
    // leak into the next test.
    void cleanup() { Clock::reset(); }

    void newFileHasTheFullSchemaAtVersion89()
    {
        // The folder does not exist yet: opening creates it.
        const QString path = m_dir.filePath(QStringLiteral("missing/nested/qiv_pos.db"));
        LocalDatabase local(path);
        sql::Database *db = local.database();
        QVERIFY2(db, qPrintable(local.lastError()));
        QVERIFY(QFile::exists(path));
        // The schema version is spelled out in several tests, so raising it means changing them
        // together with the expected schema and the fixtures that describe the result.
        QCOMPARE(scalar(*db, "PRAGMA user_version"), QStringLiteral("89"));
        // SQLite keeps this setting per connection and not in the file, so it has to be switched
        // on at each open. The cascades checked in deletingAParentCascades depend on it.
        QCOMPARE(scalar(*db, "PRAGMA foreign_keys"), QStringLiteral("1"));
        compareWithExpectedSchema(*db);
        // A second call hands back the same connection, so a pointer taken earlier stays usable
        // while the file remains open.
        QCOMPARE(local.database(), db);
    }

    void newFileHoldsTheInitialSettingsRow()
    {
        LocalDatabase local(newPath());
        sql::Database *db = local.database();
        QVERIFY(db);
        // Separates empty text from null: the three empty places after "default" are name, address
        // and phone as empty strings, while logoPath is a real NULL.
        QCOMPARE(rows(*db,
                     "SELECT id, namaOutlet, alamat, telepon, footer, logoPath, tenantId, outletId, "
                     "taxPercentage, serviceCharge, roundingCash, roundingNoncash, showReceiptLogo, "
                     "showCashierTotals, showItemCommission, showBillDisclaimer, voidApprovalEnabled, "
                     "enableClosingCashCount, p2pSyncMode FROM outlet_settings"),
            QStringLiteral(
                "default,,,,Terima kasih atas kunjungan Anda!,NULL,TNT-001,OUT-001,0.0,0.0,0,0,1,1,1,1,0,0,off"));
        // Compares just the day, because the time of creation differs from run to run. The clock
        // is not fixed in this test, so the date is today's.
        QVERIFY(scalar(*db, "SELECT updatedAt FROM outlet_settings")
                    .startsWith(QDate::currentDate().toString(Qt::ISODate)));
    }

    // The second column decides whether the upgraded file is also compared with the complete
    // expected schema. Rows with false rely on the expectations written in their fixture.
    void oldFileIsUpgraded_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<bool>("fullSchema");
        QTest::newRow("version 1") << "v1.sql" << true;
        QTest::newRow("version 4: step 5 and 24 column definitions") << "v4.sql" << false;
        QTest::newRow("version 18: sales markers reconciled") << "v18.sql" << false;
        QTest::newRow("version 24: duplicate products") << "v24.sql" << false;
        QTest::newRow("version 46: orphans, group ids") << "v46.sql" << false;
        QTest::newRow("version 58: customers and notes sent again") << "v58.sql" << false;
        QTest::newRow("version 71") << "v71.sql" << true;
        QTest::newRow("version 80") << "v80.sql" << true;
        QTest::newRow("version 81: pending points of held orders") << "v81_points.sql" << true;
        QTest::newRow("version 82: why a print job failed") << "v82_print_queue.sql" << true;
        QTest::newRow("version 85: the rest lines of stored sales") << "v85_rest_lines.sql" << true;
        QTest::newRow("version 86: old refunds get their sale, own entries the till") << "v86_old_entries.sql" << true;
        QTest::newRow("version 87: sales and entries found by their keys") << "v87_keyed_lookups.sql" << true;
        QTest::newRow("version 88: the rows still to send indexed") << "v88_unsent_rows.sql" << true;
        QTest::newRow("current version: nothing runs") << "v81.sql" << true;
    }

    // Builds an old file from a fixture, opens it through LocalDatabase so that the upgrade runs,
    // then checks the version and the fixture's own expectations. A new fixture needs a row in the
    // data function and at least one expect line.
    void oldFileIsUpgraded()
    {
        QFETCH(QString, fixture);
        QFETCH(bool, fullSchema);

        QFile file(QStringLiteral(QIV_TEST_DATA_DIR "/fixtures/") + fixture);
        QVERIFY2(file.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(fixture));
        const QString script = QString::fromUtf8(file.readAll());
        const QString path = newPath();

        // With this marker the script is applied to a complete current file made by LocalDatabase,
        // so it needs to state just what differs. Without it the script starts from an empty file.
        // The block closes the first connection before the script runs.
        if (script.contains(QLatin1String("-- base: fresh"))) {
            LocalDatabase base(path);
            QVERIFY(base.database());
        }
        {
            sql::Database raw;
            QVERIFY(raw.open(path).isOk());
            auto applied = raw.execScript(script.toUtf8());
            QVERIFY2(applied.isOk(), qPrintable(applied.errorMessage()));
        }

        // The till opening its own file knows its id.
        LocalDatabase local(path, [] { return QStringLiteral("till-here"); });
        sql::Database *db = local.database();
        QVERIFY2(db, qPrintable(local.lastError()));
        QCOMPARE(scalar(*db, "PRAGMA user_version"), QStringLiteral("89"));

        // Splits a line such as "-- expect: SELECT count(*) FROM t => 1" into the query and its
        // answer. The first group is greedy, so the last " => " on the line is the divider, and
        // the multiline option makes ^ and $ match at line ends.
        static const QRegularExpression expectLine(
            QStringLiteral("^-- expect: (.*) => (.*)$"), QRegularExpression::MultilineOption);
        int checks = 0;
        for (auto match = expectLine.globalMatch(script); match.hasNext(); ++checks) {
            const auto m = match.next();
            // The answer has to be written in the format of rows(): commas between columns, bars
            // between rows and NULL for null.
            QCOMPARE(rows(*db, m.captured(1).toUtf8()), m.captured(2));
        }
        // A fixture whose expect lines are missing or misspelt would otherwise pass without having
        // checked its data.
        QVERIFY(checks > 0);
        if (fullSchema)
            compareWithExpectedSchema(*db);
    }

    // Stops an upgrade halfway, checks that the file is as before, removes the obstacle and
    // retries on the same LocalDatabase object. A failed open must therefore not be remembered as
    // final.
    void failedUpgradeRollsBackAndRetries()
    {
        const QString path = newPath();
        {
            sql::Database raw;
            QVERIFY(raw.open(path).isOk());
            // Products without the upload flag: the repair of version 24 cannot run.
            QVERIFY(raw.execScript("CREATE TABLE transactions (id TEXT PRIMARY KEY, createdAt TEXT);"
                                   "CREATE TABLE raw_materials (id TEXT PRIMARY KEY, name TEXT);"
                                   "CREATE TABLE products (id TEXT PRIMARY KEY, name TEXT);"
                                   "INSERT INTO raw_materials VALUES ('rm-1', 'Gula');"
                                   "PRAGMA user_version = 23;")
                        .isOk());
        }
        LocalDatabase local(path);
        QVERIFY(!local.database());
        QVERIFY(!local.lastError().isEmpty());
        {
            sql::Database raw;
            QVERIFY(raw.open(path).isOk());
            QCOMPARE(scalar(raw, "PRAGMA user_version"), QStringLiteral("23"));
            // The missing sync_status column shows the rollback: it is there after the successful
            // retry, so no part of the failed attempt may have left it behind.
            QCOMPARE(rows(raw, "SELECT name FROM pragma_table_info('raw_materials')"), QStringLiteral("id|name"));
            // Supplies the column the repair was missing, which lets the next call to database()
            // go through.
            QVERIFY(raw.execScript("ALTER TABLE products ADD COLUMN synced INTEGER").isOk());
        }
        sql::Database *db = local.database();
        QVERIFY2(db, qPrintable(local.lastError()));
        // An earlier error text has to be cleared by a successful open, or a caller reading it
        // would report a failure that is over.
        QVERIFY(local.lastError().isEmpty());
        QCOMPARE(rows(*db, "SELECT id, sync_status FROM raw_materials"), QStringLiteral("rm-1,synced"));
    }

    // A current file made before the ensure step existed: the printer
    // table of an early release keeps its rows and gains the later columns.
    void ensureStepCompletesACurrentFile()
    {
        const QString path = newPath();
        {
            LocalDatabase base(path);
            QVERIFY(base.database());
        }
        {
            sql::Database raw;
            QVERIFY(raw.open(path).isOk());
            // Takes away tables, columns and indexes but leaves the version alone. No numbered
            // upgrade is due for such a file, so whatever comes back was put there by the ensure
            // step.
            QVERIFY(
                raw.execScript("DROP TABLE printers; DROP INDEX idx_print_queue_due;"
                               "DROP INDEX idx_transactions_created; DROP INDEX idx_transactions_status_created;"
                               "DROP INDEX idx_transactions_paid_or_created; DROP INDEX idx_order_items_order;"
                               "DROP INDEX idx_transactions_cashier_paid_or_created; DROP INDEX idx_shifts_start;"
                               "DROP INDEX idx_cash_entries_created;"
                               "ALTER TABLE outlet_settings DROP COLUMN closingHour;"
                               "ALTER TABLE outlet_settings DROP COLUMN autoPrintStockOnCloseShift;"
                               "CREATE TABLE printers (id TEXT PRIMARY KEY, name TEXT NOT NULL, "
                               "type TEXT NOT NULL, macAddress TEXT, ipAddress TEXT, port INTEGER DEFAULT 9100, "
                               "role TEXT NOT NULL, kategoriProduk TEXT DEFAULT '[\"Semua\"]', "
                               "autoReconnect INTEGER DEFAULT 1, autoPrintOrder INTEGER DEFAULT 0, "
                               "autoPrintPayment INTEGER DEFAULT 0, paperSize TEXT DEFAULT '58mm', "
                               "jumlahCetak INTEGER DEFAULT 1);"
                               "INSERT INTO printers (id, name, type, role) VALUES ('old', 'Lama', 'usb', 'kasir');")
                    .isOk());
            QCOMPARE(scalar(raw, "PRAGMA user_version"), QStringLiteral("89"));
        }
        LocalDatabase local(path);
        sql::Database *db = local.database();
        QVERIFY2(db, qPrintable(local.lastError()));
        // The old row did not set these columns, so the values are the defaults it received when
        // they were added: no cutter, no header and a normal font size.
        QCOMPARE(rows(*db, "SELECT id, hasCutter, customHeader, fontSize FROM printers"),
            QStringLiteral("old,0,NULL,normal"));
        QCOMPARE(
            rows(*db, "SELECT closingHour, autoPrintStockOnCloseShift FROM outlet_settings"), QStringLiteral("0,0"));
        QCOMPARE(
            scalar(*db, "SELECT count(*) FROM sqlite_master WHERE name = 'idx_print_queue_due'"), QStringLiteral("1"));
        QCOMPARE(scalar(*db,
                     "SELECT count(*) FROM sqlite_master WHERE name IN ('idx_transactions_created', "
                     "'idx_transactions_status_created', 'idx_transactions_paid_or_created', "
                     "'idx_transactions_cashier_paid_or_created')"),
            QStringLiteral("4"));
        QCOMPARE(scalar(*db,
                     "SELECT count(*) FROM sqlite_master WHERE name IN ('idx_shifts_start', "
                     "'idx_cash_entries_created')"),
            QStringLiteral("2"));
        QCOMPARE(scalar(*db, "SELECT count(*) FROM sqlite_master WHERE name = 'idx_order_items_order'"),
            QStringLiteral("1"));
    }

    // A failing statement of the ensure step keeps the file closed and
    // says why, and none of the step's other changes stay behind.
    void ensureStepFailureIsReported()
    {
        const QString path = newPath();
        {
            LocalDatabase base(path);
            QVERIFY(base.database());
        }
        {
            // The printers table is dropped as well, to serve as a witness: the ensure step would
            // create it, so finding it absent afterwards proves that the step was undone as a
            // whole.
            sql::Database raw;
            QVERIFY(raw.open(path).isOk());
            // A current file whose queue table lacks a column the queue index needs.
            QVERIFY(raw.execScript("DROP TABLE printers; DROP TABLE print_queue;"
                                   "CREATE TABLE print_queue (id TEXT PRIMARY KEY, status TEXT, createdAt TEXT);")
                        .isOk());
        }
        LogCapture log;
        LocalDatabase local(path);
        QVERIFY(!local.database());
        // The message has to name the missing column, so that the cause can be found from the
        // error text alone.
        QVERIFY2(local.lastError().contains(QLatin1String("retryCount")), qPrintable(local.lastError()));
        QVERIFY(log.contains(QStringLiteral("[DB] Schema ensure step failed")));
        {
            sql::Database raw;
            QVERIFY(raw.open(path).isOk());
            QCOMPARE(scalar(raw, "SELECT count(*) FROM sqlite_master WHERE name = 'printers'"), QStringLiteral("0"));
        }
    }

    // A file a newer release stamped is refused with the reason, and neither
    // its version nor its tables change, however often it is tried.
    void newerFileIsRefusedUntouched()
    {
        QFile fixture(QStringLiteral(QIV_TEST_DATA_DIR "/fixtures/v90.sql"));
        QVERIFY(fixture.open(QIODevice::ReadOnly | QIODevice::Text));
        const QByteArray script = fixture.readAll();
        const QString path = newPath();
        {
            LocalDatabase base(path);
            QVERIFY(base.database());
        }
        {
            // The script runs on a complete current file and stamps it with version 90, one above
            // the version this code writes.
            sql::Database raw;
            QVERIFY(raw.open(path).isOk());
            QVERIFY(raw.execScript(script).isOk());
        }
        LogCapture log;
        LocalDatabase local(path);
        QVERIFY(!local.database());
        QCOMPARE(local.lastError(), LocalDatabase::newerFileText(90));
        QVERIFY2(
            local.lastError().contains(QLatin1String("versi aplikasi yang lebih baru")), qPrintable(local.lastError()));
        // Asks again after the refusal, because a second attempt must not slip past the version
        // check. Clearing for a new outlet has to fail as well, as it would change the tables.
        QVERIFY(!local.database());
        QVERIFY(!local.clearForNewOutlet().isOk());
        QVERIFY(log.contains(QStringLiteral("[DB] ")));

        sql::Database raw;
        QVERIFY(raw.open(path).isOk());
        QCOMPARE(scalar(raw, "PRAGMA user_version"), QStringLiteral("90"));
        QCOMPARE(rows(raw, "SELECT code FROM loyalty_vouchers"), QStringLiteral("HEMAT10"));
        // The ensure step never ran: the column the fixture took away is still gone.
        QCOMPARE(scalar(raw, "SELECT count(*) FROM pragma_table_info('outlet_settings') WHERE name = 'closingHour'"),
            QStringLiteral("0"));
        QCOMPARE(scalar(raw, "SELECT count(*) FROM outlet_settings"), QStringLiteral("1"));
    }

    void corruptFileIsKeptAndReported()
    {
        const QString path = newPath();
        // The text is 25 bytes long, so 200 copies make 5,000 bytes. SQLite would accept an empty
        // file as a new database, so the content has to be there and lack the SQLite header.
        QByteArray junk = "Laporan penjualan harian\n";
        junk = junk.repeated(200);
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(junk);
        }
        LogCapture log;
        LocalDatabase local(path);
        QVERIFY(!local.database());
        QVERIFY(!local.lastError().isEmpty());
        QVERIFY(log.contains(QStringLiteral("[DB] ")));
        QVERIFY(!local.database()); // tried again, still refused
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Compares byte for byte, so a refused file stays available for recovery. The check for a
        // log file beside it makes sure the failed attempts left nothing there either.
        QCOMPARE(file.readAll(), junk);
        QVERIFY(!QFile::exists(path + QStringLiteral("-wal")));
        QVERIFY(!local.clearForNewOutlet().isOk());
        // Cleaning up without an open database must still return a future that finishes, otherwise
        // this wait would hang the test.
        local.cleanupOldData().waitForFinished();
    }

    // Fills parents and children, deletes some parents and checks which children went with them.
    // The inserts without a column list depend on the exact number and order of columns, so a
    // schema change to those tables has to be followed here.
    void deletingAParentCascades()
    {
        LocalDatabase local(newPath());
        sql::Database *db = local.database();
        QVERIFY(db);
        QVERIFY(
            db->execScript(
                  "INSERT INTO orders VALUES ('o-1', '001', 'Meja 1', 'active', 1, '2024-01-01', '2024-01-01');"
                  "INSERT INTO order_items (id, orderId, productId, productName, kategori, qty, price, "
                  "revisionNumber, status) VALUES ('i-1', 'o-1', 'p-1', 'Kopi', 'Minuman', 1, 1, 1, 'active');"
                  "INSERT INTO order_revision_logs VALUES ('r-1', 'o-1', 1, 'create', '2024-01-01');"
                  "INSERT INTO products (id, categoryId, name, price, createdAt) VALUES "
                  "('pk', 'c', 'Paket', 1, 'x'), ('p-1', 'c', 'Kopi', 1, 'x'), ('p-2', 'c', 'Roti', 1, 'x');"
                  "INSERT INTO product_package_items VALUES ('pp-1', 'pk', 'p-1', 1, 0), ('pp-2', 'pk', 'p-2', 1, 1);"
                  "INSERT INTO raw_materials (id, name, unit, createdAt) VALUES ('rm', 'Susu', 'ml', 'x');"
                  "INSERT INTO product_raw_materials VALUES ('prm', 'p-1', 'rm', 10, 'ml');"
                  "INSERT INTO extras (id, name, price, createdAt) VALUES ('x-1', 'Shot', 1, 'x');"
                  "INSERT INTO product_extras VALUES ('pe', 'p-2', 'x-1', 0);"
                  "INSERT INTO extra_raw_materials VALUES ('erm', 'x-1', 'rm', 5, 'ml');"
                  "INSERT INTO billing_sessions (id, unitId, productId, productName, hourlyRate, mode, startedAt) "
                  "VALUES ('s-1', 'u', 'p', 'Sewa', 1, 'paket', 'x');"
                  "INSERT INTO billing_session_extensions VALUES ('e-1', 's-1', 600, 'x', NULL, NULL);")
                .isOk());

        QVERIFY(db->execScript("DELETE FROM orders; DELETE FROM products WHERE id = 'p-1';"
                               "DELETE FROM extras; DELETE FROM billing_sessions;")
                    .isOk());
        QCOMPARE(scalar(*db, "SELECT count(*) FROM order_items"), QStringLiteral("0"));
        QCOMPARE(scalar(*db, "SELECT count(*) FROM order_revision_logs"), QStringLiteral("0"));
        // Product p-1 is a component of pp-1, so deleting it removes that line. The line pp-2
        // stays because both its package and product p-2 still exist.
        QCOMPARE(rows(*db, "SELECT id FROM product_package_items"), QStringLiteral("pp-2"));
        QCOMPARE(scalar(*db, "SELECT count(*) FROM product_raw_materials"), QStringLiteral("0"));
        // Product p-2 is still there, so this row can have gone just through its extra x-1. That
        // tests the second reference of the table.
        QCOMPARE(scalar(*db, "SELECT count(*) FROM product_extras"), QStringLiteral("0"));
        QCOMPARE(scalar(*db, "SELECT count(*) FROM billing_session_extensions"), QStringLiteral("0"));
        // Option recipes name their option without a reference.
        QCOMPARE(scalar(*db, "SELECT count(*) FROM extra_raw_materials"), QStringLiteral("1"));
    }

    void cleanupKeepsWhatIsNotOldAndUploaded_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("syncStatus");
        QTest::addColumn<QString>("paidAt");
        QTest::addColumn<QString>("createdAt");
        QTest::addColumn<bool>("removed");
        // "Now" is 2024-06-30 12:00, so the cut-off is 2024-04-01 12:00.
        const QString before = QStringLiteral("2024-04-01T11:59:59.999");
        // The cut-off lies 90 days before the fixed time, and a row exactly on it is kept. The
        // value before it is one millisecond earlier, so the two pin down whether the comparison
        // is strict.
        const QString at = QStringLiteral("2024-04-01T12:00:00.000");
        const QString recent = QStringLiteral("2024-06-29T12:00:00.000");
        QTest::newRow("paid just before the cut-off") << "completed"
                                                      << "synced" << before << before << true;
        QTest::newRow("paid at the cut-off") << "completed"
                                             << "synced" << at << before << false;
        // The payment time takes precedence over the creation time, so an order created long ago
        // but paid yesterday stays.
        QTest::newRow("recently paid, created long ago") << "completed"
                                                         << "synced" << recent << before << false;
        // An empty payment time is stored as null, and the creation time decides instead.
        QTest::newRow("no payment time, created before") << "refunded"
                                                         << "synced" << QString() << before << true;
        QTest::newRow("no payment time, created at") << "completed"
                                                     << "synced" << QString() << at << false;
        // Held orders stay by their status alone: this one is uploaded and from 2020, so neither
        // its age nor its upload state would keep it.
        QTest::newRow("held order of any age") << "unpaid"
                                               << "synced" << QString() << "2020-01-01T00:00:00.000" << false;
        QTest::newRow("not uploaded") << "completed"
                                      << "pending" << before << before << false;
        QTest::newRow("upload failed") << "completed"
                                       << "failed" << before << before << false;
    }

    void cleanupKeepsWhatIsNotOldAndUploaded()
    {
        QFETCH(QString, status);
        QFETCH(QString, syncStatus);
        QFETCH(QString, paidAt);
        QFETCH(QString, createdAt);
        QFETCH(bool, removed);

        // Fixes the time before the database is used, so that the cut-off does not depend on the
        // day the test runs.
        Clock::setFixed(QDateTime(QDate(2024, 6, 30), QTime(12, 0)));
        LocalDatabase local(newPath());
        sql::Database *db = local.database();
        QVERIFY(db);
        sql::Statement insert = db->prepare("INSERT INTO transactions (id, orderId, status, sync_status, paidAt, "
                                            "createdAt) VALUES ('t', 'o', ?, ?, ?, ?)");
        // An empty QVariant binds a null. An empty string would be a stored value and would not
        // test the fallback to the creation time.
        insert.bindAll(status, syncStatus, paidAt.isEmpty() ? QVariant() : QVariant(paidAt), createdAt);
        QVERIFY(insert.exec().isOk());

        LogCapture log;
        // The cleanup returns a future, so the test has to wait for it before it counts rows or
        // looks for the closing log line.
        local.cleanupOldData().waitForFinished();
        QCOMPARE(scalar(*db, "SELECT count(*) FROM transactions"), removed ? QStringLiteral("0") : QStringLiteral("1"));
        QVERIFY(log.contains(QStringLiteral("[DB] cleanupOldData selesai")));
    }

    void cleanupTrimsTheChangeLogAfter14Days()
    {
        // With this time the limit of 14 days falls on 2024-06-16 12:00. The entry "old" lies a
        // millisecond before it and goes, while "edge" lies exactly on it and stays.
        Clock::setFixed(QDateTime(QDate(2024, 6, 30), QTime(12, 0)));
        LocalDatabase local(newPath());
        sql::Database *db = local.database();
        QVERIFY(db);
        QVERIFY(
            db->execScript("INSERT INTO sync_event_log (sync_id, table_name, record_id, action, source, created_at) "
                           "VALUES ('old', 'products', 'p', 'UPDATE', 'server', '2024-06-16T11:59:59.999'),"
                           "('edge', 'products', 'p', 'UPDATE', 'server', '2024-06-16T12:00:00.000'),"
                           "('new', 'products', 'p', 'UPDATE', 'server', '2024-06-30T11:00:00.000');")
                .isOk());
        local.cleanupOldData().waitForFinished();
        QCOMPARE(rows(*db, "SELECT sync_id FROM sync_event_log ORDER BY id"), QStringLiteral("edge|new"));
        // The connection keeps working after the file was compacted elsewhere.
        QVERIFY(db->execScript("INSERT INTO categories VALUES ('c', 'Kopi', NULL, 'x')").isOk());
    }

    void clearForNewOutletEmptiesOutletTables()
    {
        LocalDatabase local(newPath());
        sql::Database *db = local.database();
        QVERIFY(db);
        QVERIFY(db->execScript(
                      "UPDATE outlet_settings SET namaOutlet = 'Kopi Kita', outletId = 'OUT-7', taxPercentage = 11;"
                      "INSERT INTO products (id, categoryId, name, price, createdAt) VALUES "
                      "('pk', 'c', 'Paket', 1, 'x'), ('p-1', 'c', 'Kopi', 1, 'x');"
                      "INSERT INTO product_package_items VALUES ('pp-1', 'pk', 'p-1', 1, 0);"
                      "INSERT INTO transactions (id, orderId, createdAt, sync_status) VALUES ('t', 'o', 'x', 'synced');"
                      "INSERT INTO users (id, name, role) VALUES ('u', 'Sari', 'cashier');"
                      "INSERT INTO sync_meta (table_name) VALUES ('sync_logs');"
                      "INSERT INTO commission_groups (id, name, type, commission_value_type) "
                      "VALUES (1, 'Barista', 'per_product', 'percentage');"
                      "INSERT INTO role_permissions (role, posCanVoid) VALUES ('manager', 1);"
                      "INSERT INTO billing_units VALUES ('u-1', 'PS 1');")
                    .isOk());

        QVERIFY(local.clearForNewOutlet().isOk());
        // These tables have to be empty afterwards, while the three checked below keep their row.
        // A table added to the clearing needs a row inserted above, or its check would prove
        // nothing.
        for (const char *table : { "products", "product_package_items", "transactions", "users", "sync_meta" })
            QCOMPARE(scalar(*db, QByteArray("SELECT count(*) FROM ") + table), QStringLiteral("0"));
        QCOMPARE(scalar(*db, "SELECT count(*) FROM commission_groups"), QStringLiteral("1"));
        QCOMPARE(scalar(*db, "SELECT count(*) FROM role_permissions"), QStringLiteral("1"));
        QCOMPARE(scalar(*db, "SELECT count(*) FROM billing_units"), QStringLiteral("1"));
        // The row left behind differs from that of a new file: footer and outletId are empty and
        // tenantId is null, where a new file has a thank-you text, OUT-001 and TNT-001.
        QCOMPARE(rows(*db,
                     "SELECT id, namaOutlet, alamat, telepon, footer, outletId, tenantId, taxPercentage "
                     "FROM outlet_settings"),
            QStringLiteral("default,,,,,,NULL,0.0"));

        // Again on the emptied file: still exactly one settings row.
        QVERIFY(local.clearForNewOutlet().isOk());
        QCOMPARE(scalar(*db, "SELECT count(*) FROM outlet_settings"), QStringLiteral("1"));
    }

    // SQLite copies the write-ahead log into the file inside the commit that
    // takes the log past 1000 frames, waiting for the disk twice: a stop of
    // the screen in whatever turn that commit lands. A worker does it; the
    // commit itself still waits for the disk to hold the log.
    void theLogIsCopiedIntoTheFileOffTheUiThread()
    {
        DiskWaitCounter disk;
        {
            LocalDatabase local(newPath());
            sql::Database *db = local.database();
            QVERIFY(db);
            QVERIFY(db->execScript("CREATE TABLE filler (b BLOB)").isOk());
            // Starts counting after the file has been created and the table added, so their disk
            // waits do not blur the result.
            disk.reset();
            // About 1,500 pages of the log in one commit.
            QVERIFY(db->execScript("INSERT INTO filler SELECT randomblob(6000000)").isOk());
            QVERIFY(disk.onThisThread().log > 0);
            // The worker copies at its own pace, so this check polls until the copy shows up or
            // the wait times out.
            QTRY_VERIFY(disk.elsewhere().databaseFile > 0);
            // Has to follow the wait above: asked earlier, a zero could simply mean that nobody
            // had copied the log yet.
            QCOMPARE(disk.onThisThread().databaseFile, 0);
        }
    }

    void wipeDeletesTheFileAndTheNextUseStartsAfresh()
    {
        const QString path = newPath();
        LocalDatabase local(path);
        sql::Database *db = local.database();
        QVERIFY(db);
        QVERIFY(db->execScript("INSERT INTO transactions (id, orderId, createdAt) VALUES ('t', 'o', 'x');"
                               "UPDATE outlet_settings SET namaOutlet = 'Kopi Kita';")
                    .isOk());

        // A second connection keeps the write-ahead log and its index past
        // this one's close, as a crashed till leaves them; SQLite removes
        // them itself only on the last clean close, so the wipe must.
        sql::Database other;
        QVERIFY(other.open(path).isOk());
        // SQLite touches the file on first use and not on open, so this read is what makes the
        // second connection take part in the log.
        QCOMPARE(scalar(other, "SELECT count(*) FROM transactions"), QStringLiteral("1"));
        QVERIFY(QFile::exists(path + QStringLiteral("-wal")));

        // Closes this connection and removes the file together with its log and index. A log left
        // behind would sit beside the next database created under the same name.
        QVERIFY(local.wipeAllData().isOk());
        QVERIFY(!QFile::exists(path));
        QVERIFY(!QFile::exists(path + QStringLiteral("-wal")));
        QVERIFY(!QFile::exists(path + QStringLiteral("-shm")));
        // Closed before the new file opens: its close deletes the log by name.
        other.close();

        // Fetches the pointer again, because the one from before the wipe belongs to a closed
        // connection. The same object creates the new file on this call.
        db = local.database();
        QVERIFY(db);
        QCOMPARE(scalar(*db, "PRAGMA user_version"), QStringLiteral("89"));
        QCOMPARE(scalar(*db, "SELECT count(*) FROM transactions"), QStringLiteral("0"));
        // The changed outlet name is gone and the footer is back to its first text, so the
        // settings row was made anew and not carried over.
        QCOMPARE(rows(*db, "SELECT namaOutlet, footer FROM outlet_settings"),
            QStringLiteral(",Terima kasih atas kunjungan Anda!"));
    }
};

// The class with Q_OBJECT is declared in this source file and not in a header, so the output of
// moc has to be included at the end, after the class is complete.
QIV_TEST_CLASS(TestLocalDatabase)
#include "tst_local_database.moc"
