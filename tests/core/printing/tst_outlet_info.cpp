/*
 * Runs OutletInfo::reload() against a real database file and preferences file and checks the
 * public fields it leaves behind. init() builds the database, the preferences and then the
 * OutletInfo, which is constructed from the other two; cleanup() takes them down in reverse. A
 * test fills the 'default' row through set(), or first swaps in a smaller table with makeTable(),
 * waits for the reload coroutine and compares. The logo tests replace the downloader or point it
 * at a local server, and LogCapture shows which failures are logged.
 */
#include "config/preferences.h"
#include "printing/outlet_info.h"
#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "support/log_capture.h"
#include "support/png_bytes.h"
#include "support/stand_in_cloud.h"
#include "support/test_registry.h"

#include <QCoroTimer>

#include <QTemporaryDir>
#include <QTest>

class TestOutletInfo : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object, so files in it outlast a single test unless init() or
    // cleanup() removes them.
    QTemporaryDir m_dir;
    std::unique_ptr<LocalDatabase> m_db;
    std::unique_ptr<Preferences> m_prefs;
    // Built from *m_db and *m_prefs, so it has to be replaced or reset before either of them.
    std::unique_ptr<OutletInfo> m_info;

    sql::Database &db() { return *m_db->database(); }

    // Replaces the settings table by one holding only the given columns, as
    // an old or partly written file may have it.
    void makeTable(const QByteArray &columns)
    {
        QVERIFY(db().execScript("DROP TABLE IF EXISTS outlet_settings").isOk());
        QVERIFY(db().execScript("CREATE TABLE outlet_settings (id TEXT PRIMARY KEY, " + columns + ")").isOk());
        // Inserting just the id leaves the other columns NULL, so a test sets only the columns it
        // is about.
        QVERIFY(db().prepare("INSERT INTO outlet_settings (id) VALUES ('default')").exec().isOk());
    }
    void set(const QByteArray &column, const QVariant &value)
    {
        // A placeholder can bind a value but not a column name, so the name is joined into the SQL
        // and only the value is bound. An UPDATE that matches no row still succeeds, so the
        // 'default' row must exist beforehand.
        QVERIFY(db().prepare("UPDATE outlet_settings SET " + column + " = ? WHERE id = 'default'")
                    .bindAll(value)
                    .exec()
                    .isOk());
    }
    static QByteArray png(int width, int height) { return pngBytes(QSize(width, height)); }

private Q_SLOTS:
    void init()
    {
        m_db = std::make_unique<LocalDatabase>(m_dir.filePath(QStringLiteral("qiv_pos.db")));
        // Removed before Preferences opens it, so that a rcpt_showFooter written by an earlier
        // test cannot decide the footer flag in this one.
        QFile::remove(m_dir.filePath(QStringLiteral("prefs.ini")));
        m_prefs = std::make_unique<Preferences>(m_dir.filePath(QStringLiteral("prefs.ini")));
        QVERIFY(m_db->database());
        m_info = std::make_unique<OutletInfo>(*m_db, *m_prefs);
    }
    void cleanup()
    {
        // The user of the database and preferences goes first, and the database is closed before
        // its file is deleted, since some platforms refuse to remove an open file.
        m_info.reset();
        m_prefs.reset();
        m_db.reset();
        QFile::remove(m_dir.filePath(QStringLiteral("qiv_pos.db")));
    }

    // Uses the table LocalDatabase creates itself instead of makeTable(), so it also shows that a
    // new database already has a 'default' row for set() to update.
    void realSchemaRow()
    {
        set("namaOutlet", QStringLiteral("Kopi Senja"));
        set("receiptHeader", QStringLiteral("Selamat datang"));
        set("cashOutLimit", 25000);
        QCoro::waitFor(m_info->reload());
        QCOMPARE(m_info->namaOutlet, QStringLiteral("Kopi Senja"));
        QVERIFY(m_info->showReceiptHeader);
        QCOMPARE(m_info->cashOutLimit, 25000.0);
    }

    void nullAndMissingColumns()
    {
        // showTxCustomer and alamat are left out on purpose; they stand for columns an older file
        // does not have.
        makeTable("namaOutlet TEXT, receiptHeader TEXT, receiptNote TEXT, showReceiptHeader INTEGER, "
                  "showTxTable INTEGER, allowCustomAmount INTEGER, showBillDisclaimer INTEGER");
        set("receiptHeader", QStringLiteral("Halo"));
        set("receiptNote", QStringLiteral("Wifi: kopi123"));
        set("showBillDisclaimer", 2);
        // These start values are the opposite of what a NULL should give, so a field the reload
        // skipped would show. After it, showTxCustomer has gone from false to true and
        // allowCustomAmount from true to false: the two flags have different defaults.
        m_info->namaOutlet = QStringLiteral("Earlier");
        m_info->showTxCustomer = false;
        m_info->allowCustomAmount = true;
        QCoro::waitFor(m_info->reload());
        QCOMPARE(m_info->namaOutlet, QStringLiteral("Earlier")); // NULL keeps the name
        // The flag column is NULL here; the header text "Halo" is present and the flag falls back
        // to on.
        QVERIFY(m_info->showReceiptHeader);
        QVERIFY(m_info->showReceiptNote);
        QVERIFY(m_info->showTxTable);
        QVERIFY(m_info->showTxCustomer); // missing column reads as NULL
        QVERIFY(!m_info->allowCustomAmount);
        QVERIFY(!m_info->showBillDisclaimer); // 2 is not 1
        QCOMPARE(m_info->alamat, QString());

        set("receiptHeader", QString());
        set("showReceiptHeader", 1);
        set("receiptNote", QString());
        QCoro::waitFor(m_info->reload());
        // The column says 1, yet an empty header switches the flag off: there must be text as well
        // as permission. The note has no flag column in this table and follows its text alone.
        QVERIFY(!m_info->showReceiptHeader);
        QVERIFY(!m_info->showReceiptNote);
    }

    void footerRules_data()
    {
        QTest::addColumn<QVariant>("receiptFooter");
        QTest::addColumn<QVariant>("footer");
        QTest::addColumn<QVariant>("showColumn");
        QTest::addColumn<QVariant>("pref");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("shown");
        const QVariant null;
        QTest::newRow("cloud footer wins")
            << QVariant("Cloud") << QVariant("Local") << QVariant(1) << null << "Cloud" << true;
        // An empty receiptFooter differs from a NULL one. The text falls back to "Local", but the
        // flag still comes from the column, whose NULL means shown, and the preference of false is
        // ignored.
        QTest::newRow("empty cloud footer: local text, column flag")
            << QVariant("") << QVariant("Local") << null << QVariant(false) << "Local" << true;
        // With receiptFooter NULL the roles swap: the column's 1 is ignored and the preference's
        // false hides the footer. In the next row the column's 0 is ignored too, and the missing
        // preference means shown.
        QTest::newRow("no cloud footer: preference decides")
            << null << QVariant("Local") << QVariant(1) << QVariant(false) << "Local" << false;
        QTest::newRow("no cloud footer, no preference")
            << null << QVariant("Local") << QVariant(0) << null << "Local" << true;
    }
    void footerRules()
    {
        QFETCH(QVariant, receiptFooter);
        QFETCH(QVariant, footer);
        QFETCH(QVariant, showColumn);
        QFETCH(QVariant, pref);
        makeTable("receiptFooter TEXT, footer TEXT, showReceiptFooter INTEGER");
        set("receiptFooter", receiptFooter);
        set("footer", footer);
        set("showReceiptFooter", showColumn);
        // Written only when the row has a value; otherwise the key stays absent, which is the case
        // the rows with a null preference are about.
        if (!pref.isNull())
            m_prefs->setBool(QStringLiteral("rcpt_showFooter"), pref.toBool());
        QCoro::waitFor(m_info->reload());
        QTEST(m_info->footer, "text");
        QTEST(m_info->showReceiptFooter, "shown");
    }

    void logo()
    {
        makeTable("logoPath TEXT, showReceiptLogo INTEGER");
        const QString file = m_dir.filePath(QStringLiteral("logo.png"));
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(png(400, 100));
        }
        set("logoPath", file);
        QCoro::waitFor(m_info->reload());
        // The logo is scaled to a width of 200 with its proportions kept: 400x100 becomes 200x50.
        QCOMPARE(m_info->logoBitmap.size(), QSize(200, 50));
        QCOMPARE(m_info->logoBitmap.format(), QImage::Format_Grayscale8);

        // Bytes that are no image keep the logo we have.
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("not an image");
        }
        QCoro::waitFor(m_info->reload());
        QVERIFY(!m_info->logoBitmap.isNull());

        set("showReceiptLogo", 0);
        // Switching the logo off clears the bitmap, so the next size check can only pass if the
        // download supplied a new one.
        QCoro::waitFor(m_info->reload());
        QVERIFY(m_info->logoBitmap.isNull());

        set("showReceiptLogo", 1);
        set("logoPath", QStringLiteral("https://cdn.example.invalid/logo.png"));
        // An https path goes through the downloader, replaced here by a coroutine that returns PNG
        // bytes and an empty error without touching the network.
        m_info->setLogoDownloaderForTesting([](QString) -> QCoro::Task<OutletInfo::Download> {
            co_return OutletInfo::Download { png(400, 100), {} };
        });
        QCoro::waitFor(m_info->reload());
        QCOMPARE(m_info->logoBitmap.size(), QSize(200, 50));

        // Neither bytes nor an error text: the answer arrived but held no logo. Unlike the
        // unreadable local file above, this drops the logo from the previous step.
        m_info->setLogoDownloaderForTesting(
            [](QString) -> QCoro::Task<OutletInfo::Download> { co_return OutletInfo::Download {}; });
        LogCapture log;
        QCoro::waitFor(m_info->reload());
        QVERIFY(m_info->logoBitmap.isNull()); // a 404 gives no logo and no log line
        QVERIFY(log.lines().isEmpty());

        // The same missing bytes, now with an error text, which is what makes the reload write a
        // log line.
        m_info->setLogoDownloaderForTesting([](QString) -> QCoro::Task<OutletInfo::Download> {
            co_return OutletInfo::Download { std::nullopt, QStringLiteral("Host not found") };
        });
        QCoro::waitFor(m_info->reload());
        QVERIFY(log.contains(QStringLiteral("[OutletInfo] error loading logo image: Host not found")));
    }

    // A logo server that never answers must not hold start-up.
    void logoDownloadIsBounded()
    {
        StandInCloud cloud;
        QVERIFY(cloud.start());
        cloud.setAnswer("GET", QStringLiteral("/logo.png"), StandInCloud::Answer::never());
        makeTable("namaOutlet TEXT, logoPath TEXT, showReceiptLogo INTEGER");
        set("namaOutlet", QStringLiteral("Kopi Senja"));
        set("logoPath", cloud.url(QStringLiteral("/logo.png")));
        // Shortens the wait for the real downloader, which is not replaced in this test, so the
        // silent server costs little time.
        m_info->setLogoDownloadBoundForTesting(200);
        LogCapture log;
        QCoro::waitFor(m_info->reload());
        m_info->setLogoDownloadBoundForTesting(0);
        // The text fields of the row are filled in although the logo download ran out of time.
        QCOMPARE(m_info->namaOutlet, QStringLiteral("Kopi Senja"));
        QVERIFY(m_info->logoBitmap.isNull());
        QVERIFY(log.contains(QStringLiteral("error loading logo image: waktu habis")));
    }

    // The newest reload wins even when an earlier one's download ends last.
    void overlappingReloadsKeepTheNewestLogo()
    {
        makeTable("logoPath TEXT, showReceiptLogo INTEGER");
        // The size tells the two downloads apart: the slow one's 400x100 would end as 200x50, the
        // fast one's 100x100 ends as 200x200.
        m_info->setLogoDownloaderForTesting([](QString url) -> QCoro::Task<OutletInfo::Download> {
            const bool slow = url.contains(QLatin1String("slow"));
            if (slow)
                co_await QCoro::sleepFor(std::chrono::milliseconds(150));
            co_return OutletInfo::Download { slow ? png(400, 100) : png(100, 100), {} };
        });
        set("logoPath", QStringLiteral("https://slow.example.invalid/logo.png"));
        // A QCoro task starts running when it is called, so this reload is under way before the
        // row is changed to the fast address. Awaiting it here would remove the overlap.
        auto first = m_info->reload();
        set("logoPath", QStringLiteral("https://fast.example.invalid/logo.png"));
        QCoro::waitFor(m_info->reload());
        QCOMPARE(m_info->logoBitmap.size(), QSize(200, 200));
        // Lets the older reload finish after the newer one; its late result must not replace the
        // bitmap.
        QCoro::waitFor(std::move(first));
        QCOMPARE(m_info->logoBitmap.size(), QSize(200, 200));
    }

    void wrongKindStopsTheReload()
    {
        makeTable("namaOutlet TEXT, alamat TEXT, telepon TEXT, showTxTable INTEGER");
        set("namaOutlet", QStringLiteral("Baru"));
        set("alamat", QStringLiteral("Jl. Mawar 1"));
        set("telepon", QByteArray("\x01\x02", 2)); // a blob where text belongs
        set("showTxTable", 0);
        LogCapture log;
        QCoro::waitFor(m_info->reload());
        QCOMPARE(m_info->namaOutlet, QStringLiteral("Baru"));
        QCOMPARE(m_info->alamat, QStringLiteral("Jl. Mawar 1"));
        QVERIFY(m_info->showTxTable); // after the bad column: unchanged
        QVERIFY(log.contains(QStringLiteral("[OutletInfo] error reloading: ")));
    }

    void noDefaultRowChangesOnlyTheFooterFlag()
    {
        QVERIFY(db().prepare("DELETE FROM outlet_settings").exec().isOk());
        // With no row to read, the footer flag is still taken from the preference, while the name
        // set below keeps its value.
        m_prefs->setBool(QStringLiteral("rcpt_showFooter"), false);
        m_info->namaOutlet = QStringLiteral("Tetap");
        QCoro::waitFor(m_info->reload());
        QCOMPARE(m_info->namaOutlet, QStringLiteral("Tetap"));
        QVERIFY(!m_info->showReceiptFooter);
    }

    // Two tills in one process: each reads its own file and preferences only.
    void secondTillKeepsItsOwnSettings()
    {
        set("namaOutlet", QStringLiteral("Kopi Senja"));
        LocalDatabase otherDb(m_dir.filePath(QStringLiteral("other.db")));
        Preferences otherPrefs(m_dir.filePath(QStringLiteral("other.ini")));
        QVERIFY(otherDb.database());
        QVERIFY(
            otherDb.database()
                ->prepare("INSERT OR REPLACE INTO outlet_settings (id, namaOutlet) VALUES ('default', 'Warung Pagi')")
                .exec()
                .isOk());
        otherPrefs.setBool(QStringLiteral("rcpt_showFooter"), false);
        OutletInfo other(otherDb, otherPrefs);
        QCoro::waitFor(m_info->reload());
        // Both reloads finish before the first comparison, so a value shared between the two
        // objects would show as the second till's data in the first.
        QCoro::waitFor(other.reload());
        QCOMPARE(m_info->namaOutlet, QStringLiteral("Kopi Senja"));
        QVERIFY(m_info->showReceiptFooter);
        QCOMPARE(other.namaOutlet, QStringLiteral("Warung Pagi"));
        QVERIFY(!other.showReceiptFooter);
    }

    void cashierTotals()
    {
        // With the switch off, only manager and owner among the roles tried here may see the
        // totals; admin and a missing role may not. With it on, a cashier may too.
        m_info->showCashierTotals = false;
        QVERIFY(m_info->canViewCashierTotals(QStringLiteral("manager")));
        QVERIFY(m_info->canViewCashierTotals(QStringLiteral("owner")));
        QVERIFY(!m_info->canViewCashierTotals(QStringLiteral("admin")));
        QVERIFY(!m_info->canViewCashierTotals(std::nullopt));
        m_info->showCashierTotals = true;
        QVERIFY(m_info->canViewCashierTotals(QStringLiteral("cashier")));
    }
};

// A Q_OBJECT class defined in a source file needs its moc file included after the class, as done
// below.
QIV_TEST_CLASS(TestOutletInfo)
#include "tst_outlet_info.moc"
