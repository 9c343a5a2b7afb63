/*
 * Checks that a till's cash entries are picked by the till that wrote them and by time, even after
 * rows pulled from the cloud replace or join them. Entries are written through CashEntryStore,
 * pulled rows go through HistoryPullStore into the same scratch database, and the lists and raw
 * columns are then compared. The scratch store is opened before a test and closed after it.
 */
#include "store/database/local_database.h"
#include "store/sales/cash_entry_store.h"
#include "store/sales/history_pull_store.h"
#include "support/query_rows.h"
#include "support/scratch_store.h"
#include "support/test_registry.h"

#include <QTest>

class TestCashEntryStore : public QObject
{
    Q_OBJECT

    ScratchStore m_store;

    static CashEntryStore::NewEntry entry(const QString &id, const QString &device, const QString &at)
    {
        CashEntryStore::NewEntry made;
        made.id = id;
        made.type = QStringLiteral("out");
        made.amount = 10000;
        made.notes = QStringLiteral("catatan");
        made.cashierName = QStringLiteral("Budi");
        made.createdAt = at;
        made.deviceId = device;
        return made;
    }

    // Keeps the order the store returned, so comparing ids checks the sorting as well as the
    // selection.
    static QStringList ids(const Result<QList<CashEntryStore::Entry>> &entries)
    {
        QStringList list;
        for (const CashEntryStore::Entry &each : entries.value())
            list << each.id;
        return list;
    }

private Q_SLOTS:
    void init() { m_store.open(QStringLiteral("cash-entries")); }
    void cleanup() { m_store.close(); }

    // A till's drawer holds only what it wrote: entries of another till pulled from the cloud carry no till
    // and never count, and a pulled copy of the till's own entry stays its own.
    void ownEntriesOnly()
    {
        CashEntryStore store(*m_store.db());
        const QString from = QStringLiteral("2025-01-05T08:00:00.000");
        QVERIFY(store.insert(entry(QStringLiteral("A"), QStringLiteral("DEV1"), "2025-01-05T09:00:00.000")).isOk());
        CashEntryStore::NewEntry refund = entry(QStringLiteral("B"), QStringLiteral("DEV1"), "2025-01-05T09:30:00.000");
        // Gives B a sale and refunded items, which the pulled row below does not carry, so a pull
        // that wiped them would show.
        refund.type = QStringLiteral("refund");
        refund.saleId = QStringLiteral("T4");
        refund.refundItems = QStringLiteral(R"([{"productName":"Kopi","quantity":1,"price":10000}])");
        QVERIFY(store.insert(refund).isOk());
        QVERIFY(store.insert(entry(QStringLiteral("C"), QStringLiteral("DEV2"), "2025-01-05T09:40:00.000")).isOk());

        sql::Database &db = *m_store.db()->database();
        // B is already stored and gets replaced, while D is new to this file, which covers both
        // outcomes of a pull.
        for (const QString &id : { QStringLiteral("B"), QStringLiteral("D") }) {
            HistoryPullStore::CashEntryRow pulled { id,
                QString::fromLatin1(id == QLatin1String("B") ? "refund" : "out"), 10000, QStringLiteral("dari cloud"),
                QStringLiteral("Dewi"), QStringLiteral("2025-01-05T09:50:00.000") };
            QVERIFY(db.execScript("UPDATE cash_register_entries SET sync_status = 'synced'"));
            QVERIFY(HistoryPullStore::replaceCashEntry(db, pulled).isOk());
        }

        // C is left out as DEV2's and D for having no till. B sorts after A at 09:00 whether its
        // time is the written 09:30 or the pulled 09:50.
        QCOMPARE(ids(store.since(from, QStringLiteral("DEV1"))), (QStringList { "A", "B" }));
        QCOMPARE(ids(store.newestSince(from, QStringLiteral("DEV1"))), (QStringList { "B", "A" }));
        QCOMPARE(store.since(from, QStringLiteral("DEV1"))->at(1).refundItems,
            std::optional<QString>(R"([{"productName":"Kopi","quantity":1,"price":10000}])"));
        // B took the pulled notes but kept DEV1 and T4; D has null for both.
        QCOMPARE(queryRows(db, "SELECT id, notes, device_id, sale_id FROM cash_register_entries ORDER BY id"),
            (QStringList { "A|catatan|DEV1|<null>", "B|dari cloud|DEV1|T4", "C|catatan|DEV2|<null>",
                "D|dari cloud|<null>|<null>" }));
    }
};

QIV_TEST_CLASS(TestCashEntryStore)
#include "tst_cash_entry_store.moc"
