/*
 * Runs item_added and item_voided events from a peer through P2PEventProcessor against a temporary
 * database and checks what they leave in the order journal, the stock and the log. Every database
 * test starts from a freshly seeded till: order O1 at revision 1 with line L1 (3 pieces), and
 * product P1 with a stock of 10. A test writes a payload as text, the fixture wraps it in an event
 * and applies it, and SQL queries read back the result. Three outcomes are told apart: applied
 * (the revision goes up by one), nothing to do (no change, no log line) and refused (no change,
 * but the failure is logged).
 */
#include "p2p/p2p_event_processor.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "support/extras_seed.h"
#include "support/log_capture.h"
#include "support/peer_till.h"
#include "support/test_registry.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// JSON written with single quotes, which become double quotes.
OrderedJson processorJson(const char *text)
{
    // The replacement hits each single quote in the text, so a payload value cannot itself contain
    // an apostrophe.
    return OrderedJson::parse(QByteArray(text).replace('\'', '"').toStdString());
}

// Id and sequence number are the same for each event built here. Tests that apply several events
// in a row still expect each to take effect, so they rely on the processor not dropping a repeated
// id. The device id differs from the "aaa" the till is built with, which makes the event a peer's.
P2PEvent processorEvent(const QString &type, const OrderedJson &payload)
{
    P2PEvent event;
    event.id = QStringLiteral("ev-1");
    event.deviceId = QStringLiteral("ccc");
    event.localSeq = 1;
    event.eventType = type;
    event.payload = payload;
    event.createdAt = QDateTime::currentDateTime();
    return event;
}

// Builds an item_added payload for O1 with count lines of P1. The ids run n0, n1, n2 and so on, so
// no two lines clash and only their number can get the event refused. The comma goes in front of
// each item but the first, as i is 0 there.
QString manyItems(int count)
{
    QString items;
    for (int i = 0; i < count; ++i)
        items += QStringLiteral("%1{'itemId':'n%2','productId':'P1'}").arg(i ? QStringLiteral(",") : QString()).arg(i);
    return QStringLiteral("{'orderId':'O1','items':[%1]}").arg(items);
}

} // namespace

// Holds one till per test run. The directory is declared before the till, so on destruction the
// till goes first and its database file is still in place while it closes.
class TestP2PEventProcessor : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<PeerTill> m_till;

    // A failed query yields an empty list, the same as a query without matches, so callers check
    // the size before they rely on the rows.
    QList<QVariantMap> rows(const QByteArray &sqlText)
    {
        return m_till->database.database()->prepare(sqlText).fetchAllMaps().valueOr({});
    }
    // Gives -1 when the product row is missing or the query fails, a value no test expects, so
    // such a failure shows up in the comparison.
    double stockOfP1()
    {
        sql::Statement statement = m_till->database.database()->prepare("SELECT stock FROM products WHERE id = 'P1'");
        return statement.step() == sql::Step::Row ? statement.real(0) : -1;
    }
    // Returns nothing, as success and refusal can only be seen in the revision, the tables and the
    // log. The UTF-8 temporary lives until the end of the full expression, so its pointer stays
    // valid while the JSON is parsed.
    void apply(const QString &type, const QString &payload)
    {
        m_till->processor.apply(processorEvent(type, processorJson(payload.toUtf8().constData())));
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row. The static
    // counter gives each run its own file (processor1.db, processor2.db, ...), so no rows,
    // revisions or stock carry over from the run before.
    void init()
    {
        static int tills = 0;
        m_till = std::make_unique<PeerTill>(QStringLiteral("aaa"), QStringLiteral("127.0.0.2"), PeerTill::Ports {},
            m_dir.filePath(QStringLiteral("processor%1.db").arg(++tills)));
        m_till->seedHeldOrder();
    }
    void cleanup() { m_till.reset(); }

    void itemAddedWritesANewRevisionAtThePayloadPrice()
    {
        LogCapture log;
        // Three items, of which two count: the second has only a product id and takes defaults for
        // the rest, and the third has no product id and is dropped without failing the event. That
        // is why two rows and "2 item" in the log are expected below.
        apply(QStringLiteral("item_added"),
            QStringLiteral("{'orderId':'O1','cashierName':'Sari','items':[{'itemId':'n1','productId':'P1',"
                           "'productName':'Es Teh','price':12000.0,'quantity':2.0,'notes':null,'modifiers':"
                           "[{'id':'x1','name':'Gula','price':0.0}],'batchNumber':2,'batchCashierName':'Sari'},"
                           "{'productId':'P1'},{'itemId':'skipped'}]}"));
        QCOMPARE(m_till->revisionOf(QStringLiteral("O1")), 2);
        // Both lines arrive in one event, so they share one revision and one log entry.
        const QList<QVariantMap> logs = rows("SELECT type FROM order_revision_logs WHERE revisionNumber = 2");
        QCOMPARE(logs.size(), 1);
        QCOMPARE(logs.first().value("type").toString(), QStringLiteral("add"));
        const QList<QVariantMap> added
            = rows("SELECT id, kategori, price, qty, batchNumber, batchCashierName FROM order_items "
                   "WHERE revisionNumber = 2 ORDER BY id");
        // In byte order uppercase sorts before lowercase, so P1 comes before n1.
        QCOMPARE(added.size(), 2);
        // The line without an id is filed under its product's id, with quantity and batch 1.
        QCOMPARE(added.at(0).value("id").toString(), QStringLiteral("P1"));
        QCOMPARE(added.at(0).value("qty").toDouble(), 1.0);
        // The payload gives this line no price, so the catalogue's 10000 applies, while n1 below
        // keeps the 12000 it was sent with.
        QCOMPARE(added.at(0).value("price").toDouble(), 10000.0);
        QCOMPARE(added.at(0).value("batchNumber").toInt(), 1);
        QCOMPARE(added.at(1).value("id").toString(), QStringLiteral("n1"));
        QCOMPARE(added.at(1).value("price").toDouble(), 12000.0);
        QCOMPARE(added.at(1).value("qty").toDouble(), 2.0);
        QCOMPARE(added.at(1).value("batchNumber").toInt(), 2);
        QCOMPARE(added.at(1).value("batchCashierName").toString(), QStringLiteral("Sari"));
        // The payload names no category, so it has to come from the till's own data.
        for (const QVariantMap &row : added)
            QCOMPARE(row.value("kategori").toString(), QStringLiteral("Minuman"));
        QVERIFY(log.contains(QStringLiteral("[P2PEventProcessor] item_added diterapkan ke order O1 (2 item).")));
    }

    void itemVoidedCancelsAndGivesStockBack()
    {
        apply(QStringLiteral("item_voided"),
            QStringLiteral("{'orderId':'O1','itemId':'L1','cancelledQty':1.0,'reason':'Dibatalkan','extraIds':[]}"));
        // Cancelling adds a separate row that points to L1 through parentItemId, under a new
        // revision. One piece goes back to stock: 10 + 1 = 11.
        QCOMPARE(m_till->revisionOf(QStringLiteral("O1")), 2);
        const QList<QVariantMap> cancelled
            = rows("SELECT qty, parentItemId FROM order_items WHERE status = 'cancelled'");
        QCOMPARE(cancelled.size(), 1);
        QCOMPARE(cancelled.first().value("parentItemId").toString(), QStringLiteral("L1"));
        QCOMPARE(stockOfP1(), 11.0);
        // Two more cancel the rest of the line; a further one finds nothing left.
        apply(QStringLiteral("item_voided"), QStringLiteral("{'orderId':'O1','itemId':'L1','cancelledQty':2.0}"));
        QCOMPARE(m_till->revisionOf(QStringLiteral("O1")), 3);
        apply(QStringLiteral("item_voided"), QStringLiteral("{'orderId':'O1','itemId':'L1','cancelledQty':0.5}"));
        // All 3 pieces are cancelled by now (1 + 2), so the 0.5 makes no new revision and the
        // stock stays at 11 + 2 = 13.
        QCOMPARE(m_till->revisionOf(QStringLiteral("O1")), 3);
        QCOMPARE(stockOfP1(), 13.0);
    }

    // A void gives stock back only for what this till took: the lines it
    // journalled itself, not those a peer sent (the peer's till took theirs),
    // and a line's options only as the line carried them, each as often as
    // the line chose it (a void naming it more often is refused whole).
    void voidGivesBackOnlyWhatThisTillTook_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("extraIds");
        QTest::addColumn<int>("revision");
        QTest::addColumn<double>("productStock");
        QTest::addColumn<double>("materialStock");
        // The setup ends at revision 3, so 4 means the void was applied and 3 that it was refused.
        // Here 2 pieces come back (10 + 2 = 12), and with them the option's material, 10 for each
        // piece (1000 + 2 * 10 = 1020).
        QTest::newRow("own line") << "L2"
                                  << "'e-1'" << 4 << 12.0 << 1020.0;
        QTest::newRow("own line, without its option") << "L2"
                                                      << "" << 4 << 12.0 << 1000.0;
        QTest::newRow("own line, its option named twice") << "L2"
                                                          << "'e-1','e-1'" << 3 << 10.0 << 1000.0;
        // The void itself is applied, as revision 4 shows, but neither product nor material stock
        // moves.
        QTest::newRow("peer's line") << "n1"
                                     << "'e-1'" << 4 << 10.0 << 1000.0;
    }
    void voidGivesBackOnlyWhatThisTillTook()
    {
        QFETCH(QString, line);
        QFETCH(QString, extraIds);
        QFETCH(int, revision);
        QFETCH(double, productStock);
        QFETCH(double, materialStock);
        // Sets up option e-1 with a recipe that uses 10 of rm1, which starts at 1000, so that
        // giving back an option shows in the material stock.
        ExtrasSeed extras(m_till->database);
        extras.group(QStringLiteral("g1"), QStringLiteral("Topping"), QStringLiteral("multiple"), false);
        extras.option(
            QStringLiteral("e-1"), QStringLiteral("g1"), QStringLiteral("Boba"), 3000, QStringLiteral("recipe"));
        extras.rawMaterial(QStringLiteral("rm1"), 1000);
        extras.optionRecipe(QStringLiteral("e-1"), QStringLiteral("rm1"), 10);
        Product product;
        product.id = QStringLiteral("P1");
        product.name = QStringLiteral("Es Teh");
        product.categoryName = QStringLiteral("Minuman");
        product.price = 10000;
        // Its stock taken by this till's own hold (not repeated here).
        const OrderItem own(QStringLiteral("L2"), product, 2, std::nullopt,
            { SelectedModifier { QStringLiteral("e-1"), QStringLiteral("Boba"), 3000 } });
        // Written straight through the journal, not through an event, which is what makes L2 this
        // till's own line. This is revision 2.
        QVERIFY(m_till->journal.addItemsToOrder(QStringLiteral("O1"), { own }, QStringLiteral("Rina")));
        // Same product, quantity and option as L2, so the rows for own and peer's lines differ
        // only in where the line came from. This is revision 3.
        apply(QStringLiteral("item_added"),
            QStringLiteral("{'orderId':'O1','items':[{'itemId':'n1','productId':'P1','quantity':2,"
                           "'modifiers':[{'id':'e-1','name':'Boba','price':3000}]}]}"));
        QCOMPARE(m_till->revisionOf(QStringLiteral("O1")), 3);
        // Neither way of adding has touched the stock, so any change after the void comes from the
        // void alone.
        QCOMPARE(stockOfP1(), 10.0);

        apply(QStringLiteral("item_voided"),
            QStringLiteral("{'orderId':'O1','itemId':'%1','cancelledQty':2,'extraIds':[%2]}").arg(line, extraIds));
        QCOMPARE(m_till->revisionOf(QStringLiteral("O1")), revision);
        QCOMPARE(stockOfP1(), productStock);
        QCOMPARE(
            rows("SELECT stock FROM raw_materials WHERE id = 'rm1'").first().value("stock").toDouble(), materialStock);
    }

    // Nothing to apply: no change and no line at all.
    void emptyEventsChangeNothing_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("payload");
        QTest::newRow("no order id") << "item_added"
                                     << "{'items':[{'productId':'P1'}]}";
        QTest::newRow("empty items") << "item_added"
                                     << "{'orderId':'O1','items':[]}";
        // Both elements lack a product id and are dropped, which leaves the same nothing as an
        // empty list.
        QTest::newRow("no product ids") << "item_added"
                                        << "{'orderId':'O1','items':[{'itemId':'a'},{}]}";
        // A missing cancelledQty counts as nothing to cancel, unlike a negative one, which is
        // refused.
        QTest::newRow("void without quantity") << "item_voided"
                                               << "{'orderId':'O1','itemId':'L1'}";
    }
    void emptyEventsChangeNothing()
    {
        QFETCH(QString, type);
        QFETCH(QString, payload);
        LogCapture log;
        apply(type, payload);
        QCOMPARE(m_till->revisionOf(QStringLiteral("O1")), 1);
        // Counts the processor's own tag, so even a success or skip message would fail the test.
        QCOMPARE(log.count(QStringLiteral("[P2PEventProcessor]")), 0);
    }

    // Refused whole: logged as a failed event and the journal stays as it was.
    void refusedEventsLeaveTheJournal_data()
    {
        // The reason column is a piece of text the log must contain, which shows that the event
        // failed on the intended check and not on some other one.
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("payload");
        QTest::addColumn<QString>("reason");
        QTest::newRow("unknown order") << "item_added"
                                       << "{'orderId':'O9','items':[{'productId':'P1'}]}"
                                       << "Order tidak ditemukan";
        QTest::newRow("line id already held") << "item_added"
                                              << "{'orderId':'O1','items':[{'itemId':'L1','productId':'P1'}]}"
                                              << "";
        QTest::newRow("negative quantity") << "item_added"
                                           << "{'orderId':'O1','items':[{'productId':'P1','quantity':-1}]}"
                                           << "jumlah harus lebih dari 0";
        QTest::newRow("negative price") << "item_added"
                                        << "{'orderId':'O1','items':[{'productId':'P1','price':-5}]}"
                                        << "harga di luar batas";
        // 1e308 still fits in a double, so it parses as a normal number and has to be caught by
        // the range check.
        QTest::newRow("price beyond the cart") << "item_added"
                                               << "{'orderId':'O1','items':[{'productId':'P1','price':1e308}]}"
                                               << "harga di luar batas";
        QTest::newRow("quantity beyond the cart") << "item_added"
                                                  << "{'orderId':'O1','items':[{'productId':'P1','quantity':1e300}]}"
                                                  << "paling banyak 999";
        // The first whole quantity above the limit of 999.
        QTest::newRow("1000 of a line") << "item_added"
                                        << "{'orderId':'O1','items':[{'productId':'P1','quantity':1000}]}"
                                        << "paling banyak 999";
        // The line itself has no price, so only the option's price can be out of range.
        QTest::newRow("option price beyond the cart")
            << "item_added"
            << "{'orderId':'O1','items':[{'productId':'P1','modifiers':[{'id':'x','price':1e16}]}]}"
            << "harga modifier di luar batas";
        // A product name in the payload is not enough: the product must exist in this till's own
        // catalogue.
        QTest::newRow("product this till lacks")
            << "item_added"
            << "{'orderId':'O1','items':[{'itemId':'n1','productId':'P9','productName':'Kopi'}]}"
            << "Produk P9 tidak ada di katalog device ini";
        // Fifty ids are just within the limit, so the count check lets them pass and the refusal
        // must come from L1 not having the option. The row with 51 ids further down covers the
        // count itself.
        QTest::newRow("option the line never had")
            << "item_voided"
            << QStringLiteral("{'orderId':'O1','itemId':'L1','cancelledQty':1,'extraIds':[%1]}")
                   .arg(QStringList(50, QStringLiteral("'e-1'")).join(u','))
            << "extraIds e-1 bukan opsi item L1";
        QTest::newRow("price as text") << "item_added"
                                       << "{'orderId':'O1','items':[{'productId':'P1','price':'12000'}]}"
                                       << "\"price\" bukan angka";
        // The valid first item is not kept: one bad element refuses the whole event.
        QTest::newRow("element not an object") << "item_added"
                                               << "{'orderId':'O1','items':[{'productId':'P1'},3]}"
                                               << "bukan objek";
        QTest::newRow("201 items") << "item_added" << manyItems(201) << "lebih dari 200 item";
        QTest::newRow("51 modifiers") << "item_added"
                                      << QStringLiteral(
                                             "{'orderId':'O1','items':[{'productId':'P1','modifiers':[%1]}]}")
                                             .arg(QStringList(51, QStringLiteral("{'id':'x'}")).join(u','))
                                      << "lebih dari 50 modifier";
        // L1 has 3 pieces, so 3.5 is more than can be cancelled.
        QTest::newRow("void more than remains") << "item_voided"
                                                << "{'orderId':'O1','itemId':'L1','cancelledQty':3.5}"
                                                << "melebihi sisa";
        QTest::newRow("void negative") << "item_voided"
                                       << "{'orderId':'O1','itemId':'L1','cancelledQty':-1}"
                                       << "harus lebih dari 0";
        // L1 exists but belongs to O1, so finding the line by its id is not enough; its order must
        // match as well.
        QTest::newRow("void of another order's line") << "item_voided"
                                                      << "{'orderId':'O2','itemId':'L1','cancelledQty':1}"
                                                      << "bukan milik order O2";
        QTest::newRow("void of an unknown line") << "item_voided"
                                                 << "{'orderId':'O1','itemId':'L9','cancelledQty':1}"
                                                 << "Item tidak ditemukan";
        QTest::newRow("reason not text") << "item_voided"
                                         << "{'orderId':'O1','itemId':'L1','cancelledQty':1,'reason':5}"
                                         << "\"reason\" bukan teks";
        QTest::newRow("51 extra ids") << "item_voided"
                                      << QStringLiteral(
                                             "{'orderId':'O1','itemId':'L1','cancelledQty':1,'extraIds':[%1]}")
                                             .arg(QStringList(51, QStringLiteral("'x'")).join(u','))
                                      << "lebih dari 50 extraIds";
    }
    void refusedEventsLeaveTheJournal()
    {
        QFETCH(QString, type);
        QFETCH(QString, payload);
        QFETCH(QString, reason);
        LogCapture log;
        apply(type, payload);
        QCOMPARE(m_till->revisionOf(QStringLiteral("O1")), 1);
        // Only the seeded L1 may be there. A second row would mean that part of an addition or a
        // cancellation was written before the refusal.
        QCOMPARE(rows("SELECT id FROM order_items").size(), 1);
        QCOMPARE(stockOfP1(), 10.0);
        QVERIFY(log.contains(QStringLiteral("[P2PEventProcessor] Gagal terapkan event ev-1 (") + type + "): "));
        // On failure this prints the captured log, so the reason actually given can be read next
        // to the expected one.
        QVERIFY2(log.contains(reason), qPrintable(log.lines().join(u'\n')));
        QVERIFY(log.contains(QStringLiteral("[P2PEventProcessor] Payload event ev-1: ")));
    }

    void otherTypesAreSkipped()
    {
        LogCapture log;
        // The type is empty, so the expected message has two spaces in a row where the type would
        // stand.
        apply(QString(), QStringLiteral("{}"));
        QVERIFY(
            log.contains(QStringLiteral("[P2PEventProcessor] Tipe event belum didukung:  (dilewati, bukan error).")));
        QCOMPARE(m_till->revisionOf(QStringLiteral("O1")), 1);
    }

    // Compares the dumped text and not parsed values, because key order and the form of the number
    // would be lost otherwise: 2.0 must not become 2. The arguments come in a different order from
    // the keys, so the output order is set by the builder.
    void voidedPayloadKeepsKeyOrderAndNumberForm()
    {
        const OrderedJson payload = P2PEventProcessor::buildItemVoidedPayload(
            { QStringLiteral("x1") }, QStringLiteral("L1"), QStringLiteral("O1"), QStringLiteral("Ubah Qty"), 2.0);
        QCOMPARE(JsonUtil::dumpString(payload),
            QStringLiteral(
                R"({"orderId":"O1","itemId":"L1","cancelledQty":2.0,"reason":"Ubah Qty","extraIds":["x1"]})"));
    }
};

// The .moc include below must stay: Q_OBJECT is used in a .cpp file, so the generated meta-object
// code has to be compiled in here, and Qt Test finds the private slots through it.
QIV_TEST_CLASS(TestP2PEventProcessor)
#include "tst_p2p_event_processor.moc"
