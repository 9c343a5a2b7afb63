#include "providers/auth_provider.h"
#include "services/shifts/cash_drawer.h"
#include "services/shifts/cash_entry_rules.h"
#include "services/shifts/shift_closing.h"
#include "store/database/local_database.h"
#include "store/sales/cash_entry_store.h"
#include "store/sql/database.h"
#include "support/cloud_fixture.h"
#include "support/query_rows.h"
#include "support/shift_closing_rig.h"
#include "support/shift_fixture.h"
#include "support/test_registry.h"
#include "utils/clock.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QTest>

namespace {

// QCoro::waitFor needs a default-constructible result; Result<T> is none.
template <typename T> T drawerAwait(QCoro::Task<T> task)
{
    std::optional<T> out;
    // The lambda is called at once and its task handed to waitFor, which returns when that task is
    // finished. Captures by reference therefore stay valid: out and task are locals of this
    // function, and the lambda object itself lives to the end of the statement.
    QCoro::waitFor([&]() -> QCoro::Task<> { out.emplace(co_await std::move(task)); }());
    // Filled by now, since waitFor has returned. Moving the value out avoids a copy.
    return std::move(*out);
}

} // namespace

class TestCashDrawer : public QObject
{
    Q_OBJECT

    ShiftClosingRig m_rig;
    // Built on the rig's preferences and database, so it has to go before the rig is closed.
    std::unique_ptr<CloudFixture> m_cloud;
    // Holds pointers into both the rig and the cloud, so it is the first to be released.
    std::unique_ptr<CashDrawer> m_drawer;
    int m_pushes = 0;

    // Called by each test instead of an init slot. The order matters, because every step takes
    // addresses from the one before it.
    void openTill()
    {
        m_rig.open();
        m_cloud = std::make_unique<CloudFixture>(CloudFixture::over(&m_rig.preferences(), &m_rig.database()));
        m_cloud->signIn(QStringLiteral("token-cash"));
        // The same test object serves all tests and table rows, so the count would otherwise carry
        // over from the previous one.
        m_pushes = 0;
        CashDrawer::Collaborators with;
        with.session = ShiftSession::over(m_rig.auth());
        with.sales = &m_rig.sales();
        with.cashEntries = &m_rig.cashEntries();
        // Reports the fixture's own device id, so the drawer acts as the till the sample rows
        // belong to.
        with.deviceId = []() -> QCoro::Task<QString> { co_return ShiftFixture::kDevice; };
        // Captures the address of the cloud's API, not a share in it; the callback may run just as
        // long as m_cloud exists.
        with.postEntry = [api = &m_cloud->api()](OrderedJson body) { return api->postCashEntry(std::move(body)); };
        // The request is counted and nothing is pushed, so a row left pending can still be
        // inspected as the drawer left it.
        with.requestPush = [this] { ++m_pushes; };
        m_drawer = std::make_unique<CashDrawer>(std::move(with));
    }

    // Gives each entry made by a test as one text line with its columns joined by "|". The sample
    // entries have ids such as E1 without a hyphen, so the LIKE filter leaves them out. The column
    // "id = sync_id" reads 1 when both ids are the same.
    QStringList entryRows()
    {
        return queryRows(*m_rig.database().database(),
            "SELECT type, amount, notes, cashierName, sync_status, id = sync_id, retry_count FROM "
            "cash_register_entries WHERE id LIKE '%-%' ORDER BY createdAt");
    }

private Q_SLOTS:
    void cleanup()
    {
        // Users go before what they use: drawer, cloud, then rig. The clock is released too, as
        // some tests fix it and the next would inherit that time.
        m_drawer.reset();
        m_cloud.reset();
        m_rig.close();
        Clock::reset();
    }

    // The shift of the sample sales: this till's paid and refunded sales and every entry since 08:00.
    void figuresOfTheSampleShift()
    {
        openTill();
        const QString from = m_drawer->periodStart();
        QCOMPARE(from, QStringLiteral("2025-01-05T08:00:00.000"));
        const Result<DrawerFigures> figures = drawerAwait(m_drawer->loadSummary(from));
        QVERIFY2(figures.isOk(), qPrintable(figures.errorMessage()));
        // The refunded T4 took its 40,000 in cash and gave it back through "Refund T4": no sale, but its money
        // counts as the closing counts it.
        QCOMPARE(figures->count, 5);
        // The three payment kinds checked below add up to this: 200,000 + 100,000 + 30,000 =
        // 330,000.
        QCOMPARE(figures->sales, 330000.0);
        QCOMPARE(figures->split.cash, 200000.0);
        QCOMPARE(figures->split.debit, 100000.0);
        QCOMPARE(figures->split.qris, 30000.0);
        QCOMPARE(figures->split.other + figures->split.credit + figures->split.transfer, 0.0);

        const Result<QList<CashEntry>> entries = drawerAwait(m_drawer->loadEntries(from));
        QVERIFY(entries.isOk());
        QStringList ids;
        for (const CashEntry &entry : *entries)
            ids << entry.id;
        // E3 and E4 share their time, so their order between themselves is not fixed.
        QCOMPARE(ids.size(), 4);
        QCOMPARE((QSet<QString> { ids[0], ids[1] }), (QSet<QString> { "E3", "E4" }));
        // The list runs from newest to oldest, so E1 comes last.
        QCOMPARE(ids.mid(2), (QStringList { "E2", "E1" }));
        const DrawerRules::CashMovements sums = DrawerRules::movements(*entries);
        // Opening cash of 500,000 plus 200,000 in cash sales, less a net 10,000 that the entries
        // took out, gives 690,000.
        QCOMPARE(DrawerRules::estimate(ShiftFixture::kOpeningCash, figures->split.cash, sums), 690000.0);
        QCOMPARE(DrawerRules::refundedTotal(*entries), 40000.0);
    }

    // Without a shift the day starts at midnight; a damaged amount fails the summary, not a smaller figure.
    void periodAndDamagedRows()
    {
        openTill();
        m_rig.auth().closeShift();
        // Set to the day of the sample sales; without a shift the period starts at midnight of the
        // clock's day, and any other day would miss them.
        Clock::setFixed(ShiftFixture::at(15, 0));
        QCOMPARE(m_drawer->periodStart(), QStringLiteral("2025-01-05T00:00:00.000"));
        // Moving the start from 08:00 back to midnight brings in no further sale, so the count is
        // still 5.
        QCOMPARE(drawerAwait(m_drawer->loadSummary(m_drawer->periodStart()))->count, 5);
        QVERIFY(m_rig.database().database()->execScript("UPDATE transactions SET grandTotal = 'x' WHERE id = 'T1'"));
        QVERIFY(!drawerAwait(m_drawer->loadSummary(m_drawer->periodStart())).isOk());
        // Minute 99 does not exist, but as text the value still sorts after the midnight start, so
        // the damaged row falls inside the period.
        QVERIFY(m_rig.database().database()->execScript(
            "UPDATE cash_register_entries SET createdAt = '2025-01-05T09:99' WHERE id = 'E2'"));
        QVERIFY(!drawerAwait(m_drawer->loadEntries(m_drawer->periodStart())).isOk());
    }

    void uploads_data()
    {
        // 0 is not an HTTP status; it marks the row in which the connection itself is refused.
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("row");
        QTest::addColumn<int>("pushes");
        // The text follows the columns of entryRows: type, amount, notes, cashier, sync status,
        // whether id equals sync_id, and retry count.
        QTest::newRow("created") << 201 << "in|50000.0|Tambah modal|Budi|synced|1|0" << 0;
        QTest::newRow("ok") << 200 << "in|50000.0|Tambah modal|Budi|synced|1|0" << 0;
        // A refused upload and an unreachable cloud end alike: the entry stays pending with its
        // retry count at 0, and one push is requested.
        QTest::newRow("refused") << 422 << "in|50000.0|Tambah modal|Budi|pending|1|0" << 1;
        QTest::newRow("cloud down") << 0 << "in|50000.0|Tambah modal|Budi|pending|1|0" << 1;
    }
    void uploads()
    {
        QFETCH(int, status);
        QFETCH(QString, row);
        openTill();
        if (status == 0)
            m_cloud->cloud().refuseConnections();
        else
            m_cloud->cloud().setAnswer(
                "POST", QStringLiteral("/cash-register"), StandInCloud::Answer::json(status, "{}"));
        const CashEntryStore::NewEntry entry
            = m_drawer->draft(QStringLiteral("in"), 50000, QStringLiteral("Tambah modal"));
        const Result<CashEntry> saved = drawerAwait(m_drawer->save(entry));
        // Success means that the entry is stored locally. It holds for all four rows, including
        // those whose upload failed.
        QVERIFY(saved.isOk());
        QCOMPARE(saved->amount, 50000.0);
        QCOMPARE(entryRows(), QStringList { row });
        QTEST(m_pushes, "pushes");
        // With the connection refused there is no received request to compare.
        if (status == 0)
            return;
        const QList<StandInCloud::Request> sent = m_cloud->cloud().requests("POST", QStringLiteral("/cash-register"));
        QCOMPARE(sent.size(), 1);
        // Compared as a whole text, so the order of the keys and the form of the amount, 50000.0,
        // are fixed as well. Id and time must be those of the draft.
        const QString body = QStringLiteral("{\"sync_id\":\"%1\",\"type\":\"in\",\"amount\":50000.0,"
                                            "\"notes\":\"Tambah modal\",\"cashier_name\":\"Budi\","
                                            "\"created_at\":\"%2\"}")
                                 .arg(entry.id, entry.createdAt);
        QCOMPARE(QString::fromUtf8(sent.first().body), body);
    }

    // An entry typed on this till is this till's: the drawer lists it and its estimate moves by it, and the
    // closing counts it in its cash in or out.
    void savedEntryCountsInTheDrawerAndTheClosing_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<double>("drawerMoves");
        QTest::addColumn<double>("closingIn");
        QTest::addColumn<double>("closingOut");
        QTest::newRow("in") << "in" << 30000.0 << 30000.0 << 0.0;
        QTest::newRow("out") << "out" << -30000.0 << 0.0 << 30000.0;
    }
    void savedEntryCountsInTheDrawerAndTheClosing()
    {
        QFETCH(QString, type);
        QFETCH(double, drawerMoves);
        QFETCH(double, closingIn);
        QFETCH(double, closingOut);
        openTill();
        // Places the new entry at noon of the sample day, inside the shift that began at 08:00; at
        // the real time it would not belong to that day.
        Clock::setFixed(ShiftFixture::at(12));
        m_cloud->cloud().setAnswer("POST", QStringLiteral("/cash-register"), StandInCloud::Answer::json(201, "{}"));
        const QString from = m_drawer->periodStart();
        // Reads sales and entries anew on each call, so the values before and after the save both
        // come from storage.
        const auto estimate = [&] {
            const Result<DrawerFigures> figures = drawerAwait(m_drawer->loadSummary(from));
            const Result<QList<CashEntry>> entries = drawerAwait(m_drawer->loadEntries(from));
            return DrawerRules::estimate(
                ShiftFixture::kOpeningCash, figures->split.cash, DrawerRules::movements(*entries));
        };
        // Later checks compare differences from this value, which keeps the sample shift's own
        // entries out of the result.
        const double drawerBefore = estimate();
        const Result<ClosingFigures> closingBefore = drawerAwait(m_rig.closing().loadFigures());
        QVERIFY(closingBefore.isOk());

        // The amount is positive for both types; the type gives the direction. An "out" of 30,000
        // lowers the estimate by 30,000 and raises the closing's cashOut by 30,000.
        const CashEntryStore::NewEntry entry = m_drawer->draft(type, 30000, QStringLiteral("Uang receh"));
        QVERIFY(drawerAwait(m_drawer->save(entry)).isOk());

        const Result<QList<CashEntry>> listed = drawerAwait(m_drawer->loadEntries(from));
        QVERIFY(listed.isOk());
        QVERIFY(std::any_of(listed->cbegin(), listed->cend(), [&](const CashEntry &e) { return e.id == entry.id; }));
        QCOMPARE(estimate() - drawerBefore, drawerMoves);
        // The closing is loaded again through its own service, which shows that drawer and closing
        // agree on the same stored row.
        const Result<ClosingFigures> closing = drawerAwait(m_rig.closing().loadFigures());
        QVERIFY(closing.isOk());
        QCOMPARE(closing->cashIn - closingBefore->cashIn, closingIn);
        QCOMPARE(closing->cashOut - closingBefore->cashOut, closingOut);
    }

    // A failed insert stores nothing; saving the same entry again stores it once, however often it is repeated.
    void repeatedSaveStoresOnce()
    {
        openTill();
        // No upload can succeed here, so the row is expected to stay pending throughout.
        m_cloud->cloud().refuseConnections();
        // The draft already carries its id. Reusing this one object is what makes the later saves
        // repeats and not new entries.
        const CashEntryStore::NewEntry entry = m_drawer->draft(QStringLiteral("out"), 20000, QStringLiteral("Es"));
        // A page showing the drawer hears of a stored entry only.
        QSignalSpy changed(m_drawer.get(), &CashDrawer::changed);
        // Makes the next database statement fail, which is the insert that save begins with.
        m_rig.database().database()->failStatementAt(0);
        QVERIFY(!drawerAwait(m_drawer->save(entry)).isOk());
        QCOMPARE(entryRows(), QStringList {});
        QCOMPARE(changed.count(), 0);
        QVERIFY(drawerAwait(m_drawer->save(entry)).isOk());
        QCOMPARE(changed.count(), 1);
        // Fails the insert once more, now with the row already stored. The save reports an error,
        // and the one after it must succeed without adding a second row.
        m_rig.database().database()->failStatementAt(0);
        QVERIFY(!drawerAwait(m_drawer->save(entry)).isOk());
        QVERIFY(drawerAwait(m_drawer->save(entry)).isOk());
        QCOMPARE(entryRows(), QStringList { "out|20000.0|Es|Budi|pending|1|0" });
    }

    // The synced mark fails after an accepted upload: the entry stays pending for the push cycle.
    void failedSyncedMarkLeavesItToThePush()
    {
        openTill();
        m_cloud->cloud().setAnswer("POST", QStringLiteral("/cash-register"), StandInCloud::Answer::json(201, "{}"));
        const CashEntryStore::NewEntry entry = m_drawer->draft(QStringLiteral("in"), 1500, QStringLiteral("Receh"));
        // Stores the entry beforehand, so that save finds its id taken and the insert changes
        // nothing.
        QVERIFY(m_rig.cashEntries().insertManual(entry).isOk());
        m_rig.database().database()->failStatementAt(1); // the insert is ignored, the mark fails
        // A failed mark does not fail the save, because the entry itself is stored.
        QVERIFY(drawerAwait(m_drawer->save(entry)).isOk());
        QCOMPARE(entryRows(), QStringList { "in|1500.0|Receh|Budi|pending|1|0" });
        // The cloud accepted the upload, but locally the row is not marked, so a push is requested
        // just as after a failed upload.
        QCOMPARE(m_pushes, 1);
    }
};

QIV_TEST_CLASS(TestCashDrawer)
#include "tst_cash_drawer.moc"
