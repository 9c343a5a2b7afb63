/*
 * Runs the outlet settings download end to end: a test sets the JSON that GET /outlet/settings
 * returns, lets the sync write it to a real database file, and reads the tables back with SQL.
 * DownloadTill holds the cloud, the database and the objects that read the settings, which a hook
 * reloads after a download. seedOldConfiguration and snapshot work as a pair: one writes a known
 * old state, the other folds the same five tables into one line of text, so old, new and mixed
 * states can be told apart. Answers and faults must be set before download() is called.
 */
#include "cloud/api_sync_service.h"
#include "cloud/cloud_client.h"
#include "printing/outlet_info.h"
#include "providers/role_permissions.h"
#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "support/cloud_fixture.h"
#include "support/database_stores.h"
#include "support/log_capture.h"
#include "support/png_bytes.h"
#include "support/test_registry.h"

#include <QFileInfo>
#include <QTest>

using namespace std::chrono_literals;
using Answer = StandInCloud::Answer;

namespace {

// outlet is written last, so it wins over an "outlet" key in extra. A null in extra stays in the
// answer as a present key, which is not the same as leaving the key out.
QByteArray answerWith(const OrderedJson &outlet, const OrderedJson &extra = OrderedJson::object())
{
    OrderedJson answer = extra;
    answer["outlet"] = outlet;
    return JsonUtil::dump(answer);
}

// The cloud, a signed-in client and the till's database, fresh per test.
struct DownloadTill
{
    // Order matters: members are destroyed in reverse, so the fixture, whose client, preferences
    // and file the others use, goes last, and the database goes just before it.
    CloudFixture fixture;
    std::unique_ptr<LocalDatabase> local;
    std::unique_ptr<DatabaseStores> stores;
    std::unique_ptr<OutletInfo> outlet;
    std::unique_ptr<RolePermissions> permissions;
    std::unique_ptr<ApiSyncService> api;

    DownloadTill()
    {
        open();
        fixture.client().setTimeoutCap(2000ms);
        fixture.signIn("tok-1");
    }
    // The client over this till's file, reloading what reads the settings as the app does.
    void open()
    {
        // On a reopen the new object is built on the same file before the assignment destroys the
        // old one. Whatever refers to the old one must be gone by then, so reopen() resets it
        // first.
        local = std::make_unique<LocalDatabase>(fixture.path("qiv_pos.db"));
        stores = std::make_unique<DatabaseStores>(*local);
        // The callback returns an empty Download, so this holder fetches nothing over the network.
        outlet = std::make_unique<OutletInfo>(*local, fixture.preferences(),
            [](QString) -> QCoro::Task<OutletInfo::Download> { co_return OutletInfo::Download {}; });
        permissions = std::make_unique<RolePermissions>(*local);
        ApiSyncService::Hooks hooks;
        // outlet and permissions are looked up when the hook runs, so it reaches the current ones.
        // The lambda is a coroutine that reads its captured this again after the co_await, so the
        // lambda object must stay alive until the reload has ended.
        hooks.reloadReaders = [this]() -> QCoro::Task<void> {
            co_await outlet->reload();
            permissions->reload();
        };
        api = std::make_unique<ApiSyncService>(
            fixture.client(), *local, stores->cloud(), fixture.tableGuard(), std::move(hooks));
    }
    // api goes first, as it was built on stores and its hook reaches outlet and permissions. local
    // and fixture are left to the member destructors, which run after this body.
    ~DownloadTill()
    {
        api.reset();
        stores.reset();
        outlet.reset();
        permissions.reset();
    }

    // The file is opened again the way a till restarts on it.
    void reopen()
    {
        // Same order as in the destructor. The fixture stays, and with it the file, the sign-in
        // and the answers set so far.
        api.reset();
        stores.reset();
        outlet.reset();
        permissions.reset();
        open();
    }
    sql::Database &db() { return *local->database(); }
    void exec(const QByteArray &text)
    {
        // The text may hold several statements, which seedOldConfiguration relies on. A failure
        // ends this helper and marks the test as failed, but the caller goes on.
        const Result<void> done = db().execScript(text);
        QVERIFY2(done.isOk(), qPrintable(done.errorMessage()));
    }
    // Gives the first column of the first row. Without a row the result is an invalid QVariant,
    // which also counts as null, so a caller checking for NULL cannot tell the two apart.
    QVariant cell(const QByteArray &query)
    {
        sql::Statement statement = db().prepare(query);
        const QVariant value = statement.step() == sql::Step::Row ? statement.value(0) : QVariant();
        statement.reset();
        return value;
    }
    QStringList column(const QByteArray &query)
    {
        sql::Statement statement = db().prepare(query);
        QStringList values;
        // NULL is spelled out so that it cannot be taken for empty text; an empty list means the
        // query gave no row.
        while (statement.step() == sql::Step::Row)
            values.append(statement.isNull(0) ? QStringLiteral("<null>") : statement.text(0));
        statement.reset();
        return values;
    }
    void answer(const QByteArray &body, int status = 200)
    {
        // The answer stays in force for repeated downloads until another one is set.
        fixture.cloud().setAnswer("GET", "/outlet/settings", Answer::json(status, body));
    }
    // Runs the event loop until the sync has ended, so the tables can be read straight after it.
    bool download() { return QCoro::waitFor(api->syncOutletSettings()); }

    // A configuration the till had before the download.
    void seedOldConfiguration()
    {
        // The deletes make this repeatable on one till, as the database failure test needs. The
        // outlet name is set by an UPDATE, so the row 'default' must already exist. Only t2 is
        // claimed, which lets a test see whether its claim goes together with its table.
        exec("DELETE FROM payment_methods; DELETE FROM restaurant_tables; DELETE FROM table_states;"
             "UPDATE outlet_settings SET namaOutlet = 'Lama' WHERE id = 'default';"
             "INSERT INTO payment_methods (id, name, type) VALUES ('pm-old', 'QRIS Lama', 'qris');"
             "INSERT INTO restaurant_tables (id, name) VALUES ('t1', 'Meja 1'), ('t2', 'Meja 2');"
             "INSERT INTO table_states (table_id, status) VALUES ('t2', 'occupied');"
             "DELETE FROM role_permissions;"
             "INSERT INTO role_permissions (role, posCanVoid) VALUES ('cashier', 1);");
    }
    // Each list is sorted, so the order of rows in a table makes no difference. A role is followed
    // by its void and refund digits: cashier with void 1 and refund 0 reads cashier10. The time
    // stamp is left out, so repeating the same download gives the same text.
    QString snapshot()
    {
        return QStringList { cell("SELECT namaOutlet FROM outlet_settings WHERE id = 'default'").toString(),
            column("SELECT id || ':' || name FROM payment_methods ORDER BY id").join(','),
            column("SELECT id FROM restaurant_tables ORDER BY id").join(','),
            column("SELECT table_id FROM table_states ORDER BY table_id").join(','),
            column("SELECT role || posCanVoid || posCanRefund FROM role_permissions ORDER BY role").join(',') }
            .join(" | ");
    }
};

// Mixes regular entries with odd ones: numbers sent as text, numeric ids, layout_data as an object
// and as text. The payment method without an id and the role with an empty name are dropped, which
// leaves two of each. t2 from the old configuration is not listed, so it has to go.
const QByteArray kFullAnswer = R"({
    "outlet": {"id": 12, "name": "Kopi Senja", "address": "Jl. Mawar 1", "closing_hour": "4"},
    "payment_methods": [
        {"id": 3, "name": "QRIS BCA", "type": "qris", "is_active": true, "mdr_percentage": "0.7"},
        {"name": "tanpa id"},
        {"id": "cash", "is_active": 0}
    ],
    "tables": [
        {"id": "t1", "name": "Meja 1", "capacity": "6", "zone": "VIP", "pos_x": 10, "pos_y": null,
         "layout_data": {"rot": 90}, "shape": "round"},
        {"id": 3, "name": "Meja 3", "area": "Teras", "zone_id": 5, "layout_data": "bulat"}
    ],
    "role_permissions": [
        {"role": "cashier", "pos_can_void": 1, "pos_can_refund": true},
        {"role": "", "pos_can_void": true},
        {"role": "manager", "pos_can_void": true, "can_manage_stock": true}
    ]
})";

// What snapshot() gives right after seedOldConfiguration(): outlet name, payment methods, tables,
// claimed tables, roles. A change to either of them must be made here too.
const char *const kOldSnapshot = "Lama | pm-old:QRIS Lama | t1,t2 | t2 | cashier10";

} // namespace

class TestOutletSettingsDownload : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row sends a few outlet fields and names one column with the value it must end up with.
    // A null QVariant means the column must be NULL.
    void settingsRowColumns_data()
    {
        QTest::addColumn<QByteArray>("outletFields");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("tax name missing") << QByteArray("{}") << "taxName" << QVariant("Pajak");
        QTest::newRow("tax name blank") << QByteArray(R"({"tax_name": "   "})") << "taxName" << QVariant("Pajak");
        // The fallback is only for a name that is missing or all blanks; any other text is stored
        // as sent, outer blanks included.
        QTest::newRow("tax name kept with blanks")
            << QByteArray(R"({"tax_name": " PB1 "})") << "taxName" << QVariant(" PB1 ");
        QTest::newRow("tax mode missing") << QByteArray("{}") << "taxMode" << QVariant("before_discount");
        QTest::newRow("tax order types list") << QByteArray(R"({"tax_order_types": ["dine_in", "takeaway"]})")
                                              << "taxOrderTypes" << QVariant("dine_in,takeaway");
        QTest::newRow("tax order types text")
            << QByteArray(R"({"tax_order_types": "dine_in"})") << "taxOrderTypes" << QVariant("dine_in");
        // Unlike the tax name and tax mode, this field has no fallback, so NULL is stored.
        QTest::newRow("tax order types null") << QByteArray("{}") << "taxOrderTypes" << QVariant();
        // The flags do not share one default. A receipt flag is off when absent and the text "1"
        // does not turn it on, only a real 1 does here; the cashier line is on when absent.
        QTest::newRow("receipt header absent is off") << QByteArray("{}") << "showReceiptHeader" << QVariant(0);
        QTest::newRow("receipt logo as text 1 is off")
            << QByteArray(R"({"show_receipt_logo": "1"})") << "showReceiptLogo" << QVariant(0);
        QTest::newRow("receipt note number 1 is on")
            << QByteArray(R"({"show_receipt_note": 1})") << "showReceiptNote" << QVariant(1);
        QTest::newRow("cashier line absent is on") << QByteArray("{}") << "showTxCashier" << QVariant(1);
        QTest::newRow("table line 0 is off") << QByteArray(R"({"show_tx_table": 0})") << "showTxTable" << QVariant(0);
        QTest::newRow("outlet name false is off")
            << QByteArray(R"({"show_outlet_name": false})") << "showOutletNameSrv" << QVariant(0);
        QTest::newRow("void approval true")
            << QByteArray(R"({"void_approval_enabled": true})") << "voidApprovalEnabled" << QVariant(1);
        // Numbers sent as text are read as numbers, while a numeric id goes the other way and
        // becomes text.
        QTest::newRow("closing hour as text") << QByteArray(R"({"closing_hour": "4"})") << "closingHour" << QVariant(4);
        QTest::newRow("tax percentage as text")
            << QByteArray(R"({"tax_percentage": "11.5"})") << "taxPercentage" << QVariant(11.5);
        QTest::newRow("numeric id as text") << QByteArray(R"({"id": 12})") << "outletId" << QVariant("12");
        QTest::newRow("peer sync mode missing") << QByteArray("{}") << "p2pSyncMode" << QVariant("off");
        QTest::newRow("receipt footer kept")
            << QByteArray(R"({"receipt_footer": "Terima kasih"})") << "receiptFooter" << QVariant("Terima kasih");
        QTest::newRow("no logo") << QByteArray("{}") << "logoPath" << QVariant();
    }

    void settingsRowColumns()
    {
        QFETCH(QByteArray, outletFields);
        QFETCH(QString, column);
        QFETCH(QVariant, expected);
        DownloadTill till;
        OrderedJson outlet = OrderedJson::parse(outletFields.toStdString());
        // An outlet object without any field fails the download, as failedDownloadKeepsOldRows
        // shows, so the cases that send {} need a name to get through.
        outlet["name"] = "Kopi Senja";
        till.answer(answerWith(outlet));
        QVERIFY(till.download());
        // A column name cannot be bound as a parameter, so it is joined into the query; it comes
        // from the data rows above.
        const QVariant stored = till.cell("SELECT " + column.toLatin1() + " FROM outlet_settings WHERE id = 'default'");
        // NULL needs its own check: as text it would be empty and look the same as a stored empty
        // string.
        if (expected.isNull())
            QVERIFY2(stored.isNull(), qPrintable(stored.toString()));
        else
            QCOMPARE(stored.toString(), expected.toString());
        QCOMPARE(till.outlet->namaOutlet, QStringLiteral("Kopi Senja")); // the holder was reloaded
    }

    void replacesPaymentMethodsTablesAndRoles()
    {
        DownloadTill till;
        till.seedOldConfiguration();
        LogCapture log;
        till.answer(kFullAnswer);
        QVERIFY2(till.download(), qPrintable(log.lines().join('\n')));

        // Of three methods sent, the one without an id is missing. "cash" came without name and
        // type: the name is stored as empty text and the type as cash. A NULL in either would have
        // made the whole joined text NULL.
        QCOMPARE(till.column("SELECT id || '/' || name || '/' || type || '/' || isActive || '/' || mdrPercentage "
                             "FROM payment_methods ORDER BY id"),
            QStringList({ "3/QRIS BCA/qris/1/0.7", "cash//cash/0/0.0" }));
        // ifnull is needed because one NULL would turn the whole line into NULL. Table 3 sent only
        // an area and t1 only a zone, and each value fills both columns. A missing capacity
        // becomes 0, and layout_data is kept as JSON text, which is why "bulat" has its quotes.
        QCOMPARE(till.column("SELECT id || '/' || capacity || '/' || ifnull(area, '-') || '/' || ifnull(zone, '-') "
                             "|| '/' || ifnull(zone_id, '-') || '/' || ifnull(layout_data, '-') || '/' || "
                             "ifnull(pos_x, '-') || '/' || ifnull(pos_y, '-') || '/' || status || isActive "
                             "FROM restaurant_tables ORDER BY id"),
            QStringList(
                { R"(3/0/Teras/Teras/5/"bulat"/-/-/available1)", R"(t1/6/VIP/VIP/-/{"rot":90}/10/-/available1)" }));
        // t2 left the floor plan, and its claim state with it.
        QVERIFY(till.column("SELECT table_id FROM table_states").isEmpty());
        // Only the JSON boolean true grants; an entry without a role is skipped.
        QCOMPARE(till.column("SELECT role || posCanVoid || posCanRefund || canManageStock FROM role_permissions "
                             "ORDER BY role"),
            QStringList({ "cashier010", "manager101" }));
        // Asked through the reader and not with SQL, so the new rights must have reached it as
        // well as the table.
        QVERIFY(till.permissions->can(QStringLiteral("cashier"), Permissions::PosCanRefund));
        QVERIFY(!till.permissions->can(QStringLiteral("cashier"), Permissions::PosCanVoid));
        // The counts are of entries stored, not sent: three payment methods and three roles came
        // in.
        QVERIFY(log.contains("[API] syncOutletSettings OK | 2 payment, 2 meja, 2 role_permissions"));
        QCOMPARE(till.outlet->closingHour, 4);

        // A second run changes nothing but the time stamp.
        const QString before = till.snapshot();
        QVERIFY(till.download());
        QCOMPARE(till.snapshot(), before);
    }

    void emptyTableListDeletesAllTablesButNoStates()
    {
        DownloadTill till;
        till.seedOldConfiguration();
        // tables is present but null here, while the other two lists are left out altogether. In
        // both forms the rows go, but t2 keeps its claim, whereas a filled list that lacks t2
        // removes it, as in the test above.
        till.answer(answerWith({ { "name", "Kopi" } }, { { "tables", nullptr } }));
        QVERIFY(till.download());
        QVERIFY(till.column("SELECT id FROM restaurant_tables").isEmpty());
        QCOMPARE(till.column("SELECT table_id FROM table_states"), QStringList({ "t2" }));
        // Missing lists count as empty: payment methods and roles are replaced by nothing.
        QVERIFY(till.column("SELECT id FROM payment_methods").isEmpty());
        QVERIFY(till.column("SELECT role FROM role_permissions").isEmpty());
    }

    void failedDownloadKeepsOldRows_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("logLine");
        // A valid outlet, so that the bad table entry next to it is the only reason for the
        // failure.
        const QByteArray outlet = R"("outlet": {"name": "Baru"})";
        QTest::newRow("server error")
            << 500 << QByteArray(R"({"message": "rusak"})")
            << R"([API] syncOutletSettings error: Exception: HTTP 500 — {"message": "rusak"})";
        QTest::newRow("empty outlet") << 200 << QByteArray(R"({"outlet": {}, "tables": []})")
                                      << "[API] syncOutletSettings error: Exception: Response tidak memuat data outlet";
        QTest::newRow("no outlet") << 200 << QByteArray(R"({"tables": []})")
                                   << "[API] syncOutletSettings error: Exception: Response tidak memuat data outlet";
        // Only the start of the line is given, so the test does not depend on the wording of the
        // parser's message; the same goes for the lost connection below.
        QTest::newRow("not JSON") << 200 << QByteArray("<html>") << "[API] syncOutletSettings error: ";
        QTest::newRow("tables not a list") << 200 << "{" + outlet + R"(, "tables": {"id": 1}})"
                                           << "[API] syncOutletSettings error: tables is not a list";
        QTest::newRow("fractional position")
            << 200 << "{" + outlet + R"(, "tables": [{"id": "t9", "pos_x": 1.5}]})"
            << "[API] syncOutletSettings error: table pos_x is neither an integer nor null";
        QTest::newRow("tax name a number") << 200 << QByteArray(R"({"outlet": {"name": "Baru", "tax_name": 5}})")
                                           << "[API] syncOutletSettings error: tax_name is neither text nor null";
        QTest::newRow("order types an object")
            << 200 << QByteArray(R"({"outlet": {"name": "Baru", "tax_order_types": {}}})")
            << "[API] syncOutletSettings error: tax_order_types is neither a list, text nor null";
        // Status 0 is no HTTP status: the test reads it as a refused connection and ignores the
        // body.
        QTest::newRow("no connection") << 0 << QByteArray() << "[API] syncOutletSettings error: ";
    }

    void failedDownloadKeepsOldRows()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, logLine);
        DownloadTill till;
        till.seedOldConfiguration();
        LogCapture log;
        if (status == 0)
            till.fixture.cloud().refuseConnections();
        else
            till.answer(body, status);
        QVERIFY(!till.download());
        // Several bodies carry the valid outlet name "Baru". Had it been written before the faulty
        // field was found, the snapshot would no longer begin with "Lama".
        QCOMPARE(till.snapshot(), QString::fromLatin1(kOldSnapshot));
        QVERIFY2(log.contains(logLine), qPrintable(log.lines().join('\n')));
    }

    // A database failure at any statement leaves either the old configuration
    // or the new one, never a mixture and never an emptied list; only the
    // permissions may keep their old rows on their own, as their step is
    // allowed to fail without stopping the download.
    void databaseFailureAtAnyStatementNeverHalfWrites()
    {
        DownloadTill till;
        till.answer(kFullAnswer);
        const QString newSnapshot = "Kopi Senja | 3:QRIS BCA,cash: | 3,t1 |  | cashier01,manager10";
        // The state when only the permissions step failed: all else is new, but the cashier still
        // has void and not refund.
        const QString newWithOldRoles = "Kopi Senja | 3:QRIS BCA,cash: | 3,t1 |  | cashier10";
        // Far more statements than one download runs, so the last runs see no fault.
        constexpr int kRuns = 60;
        int failedRuns = 0;
        bool lastOk = false;
        for (int n = 0; n < kRuns; ++n) {
            // The old state is seeded before the fault is set, and the snapshot is taken after -1
            // has switched it off, so the fault can only strike inside the download.
            till.seedOldConfiguration();
            till.db().failStatementAt(n);
            lastOk = till.download();
            till.db().failStatementAt(-1);
            const QString now = till.snapshot();
            if (lastOk)
                QVERIFY2(now == newSnapshot || now == newWithOldRoles, qPrintable(QString::number(n) + ": " + now));
            else
                QVERIFY2(now == QLatin1String(kOldSnapshot), qPrintable(QString::number(n) + ": " + now));
            failedRuns += lastOk ? 0 : 1;
        }
        // The last run must pass without a fault. If the download ever grows to kRuns statements
        // or more, this check is the sign to raise that number.
        QVERIFY(lastOk);
        QVERIFY2(failedRuns >= 10, qPrintable(QString::number(failedRuns))); // the faults reached the writes
        // Stricter than the loop: with no fault in the last run, the roles must be the new ones
        // too.
        QCOMPARE(till.snapshot(), newSnapshot);
    }

    void logoIsDownloadedOnceAndClearedWhenRemoved()
    {
        DownloadTill till;
        LogCapture log;
        // The pattern covers logo-1.png but not none.png, which is used further down as the logo
        // that cannot be fetched.
        till.fixture.cloud().setAnswer("GET", "/img/logo-*.png", Answer::json(200, pngBytes(QSize(4, 4), Qt::blue)));
        const QString address = till.fixture.cloud().url("/img/logo-1.png");
        till.answer(answerWith({ { "name", "Kopi" }, { "logo_url", address.toStdString() } }));
        QVERIFY(till.download());
        const QString path = till.cell("SELECT logoPath FROM outlet_settings WHERE id = 'default'").toString();
        QVERIFY2(QFileInfo(path).isFile(), qPrintable(path));
        QVERIFY(path.endsWith("logo-1.png"));
        QCOMPARE(till.fixture.cloud().requestCount("GET", "/img/logo-1.png"), 1);

        QVERIFY(till.download());
        // Still one request: the second download finds the file that the first one saved and keeps
        // using it.
        QCOMPARE(till.fixture.cloud().requestCount("GET", "/img/logo-1.png"), 1);
        QVERIFY(log.contains("[API] Logo outlet sudah ada di lokal: " + path));

        // A server that cannot deliver the new logo leaves its address as the path.
        const QString missing = till.fixture.cloud().url("/img/none.png");
        till.answer(answerWith({ { "name", "Kopi" }, { "logo_url", missing.toStdString() } }));
        QVERIFY(till.download());
        QCOMPARE(till.cell("SELECT logoPath FROM outlet_settings WHERE id = 'default'").toString(), missing);

        // A null address clears the column, so neither the old file's path nor the failed address
        // is left behind.
        till.answer(answerWith({ { "name", "Kopi" }, { "logo_url", nullptr } }));
        QVERIFY(till.download());
        QVERIFY(till.cell("SELECT logoPath FROM outlet_settings WHERE id = 'default'").isNull());
        // Removes the file that the first download saved. If a later run found it in the same
        // place, the logo would not be fetched and the count of one would not hold.
        QFile::remove(path);
    }

    void addsMissingColumnsToAnOldTable()
    {
        DownloadTill till;
        // Dropping the column gives the file the shape of an older table, and reopening makes the
        // till start on it. The column must be back by the time the download stores wifi_name, or
        // there is nowhere to put the value.
        till.exec("ALTER TABLE outlet_settings DROP COLUMN wifiName;");
        till.reopen();
        till.answer(answerWith({ { "name", "Kopi" }, { "wifi_name", "KopiGuest" }, { "product_sort_enabled", true } }));
        QVERIFY(till.download());
        QCOMPARE(till.cell("SELECT wifiName FROM outlet_settings WHERE id = 'default'").toString(),
            QStringLiteral("KopiGuest"));
        // A JSON true is stored as the integer 1.
        QCOMPARE(till.cell("SELECT productSortEnabled FROM outlet_settings WHERE id = 'default'").toInt(), 1);
    }
};

QIV_TEST_CLASS(TestOutletSettingsDownload)
#include "tst_outlet_settings_download.moc"
