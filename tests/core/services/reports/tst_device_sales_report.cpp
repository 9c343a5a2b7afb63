/*
 * Tests the sales report of a till, from reading one sale's item and payment texts up to whole
 * days and months loaded from a database. The lower tests build rows by hand, pass them to a
 * reader or a month tally and compare the results as short texts. The upper ones mostly share one
 * scratch database, seeded with March sales before the first test, and query it through the report
 * service. Rows a test inserts stay for the rest of the run, so each such test needs dates that no
 * other test counts. Stored times are local, so the zone is fixed first.
 */
#include "services/reports/device_sale_lines.h"
#include "services/reports/device_sales_report.h"
#include "services/reports/local_report_service.h"
#include "services/shifts/shift_closing.h"
#include "store/database/local_database.h"
#include "support/report_sales_seed.h"
#include "support/scratch_store.h"
#include "support/seed_sql.h"
#include "support/shift_closing_rig.h"
#include "support/shift_fixture.h"
#include "support/test_registry.h"
#include "support/time_zone_scope.h"
#include "utils/clock.h"
#include "utils/iso_time.h"

#include <QTest>

namespace {

// Writes each row as "name|quantity|revenue" with revenue rounded to a whole number. The order of
// the rows is kept, so a comparison checks the ranking as well as the figures.
QStringList deviceProductLines(const QList<DeviceSalesReport::ProductRow> &rows)
{
    QStringList lines;
    for (const auto &row : rows)
        lines << QStringLiteral("%1|%2|%3").arg(row.name).arg(row.qty).arg(row.revenue, 0, 'f', 0);
    return lines;
}

// Puts the result in an optional, which can be constructed empty whatever Result<T> itself allows.
// The task is taken by value and moved into the coroutine, so it stays alive while it is awaited.
template <typename T> QCoro::Task<std::optional<Result<T>>> deviceBoxed(QCoro::Task<Result<T>> task)
{
    co_return co_await std::move(task);
}

// Turns an asynchronous load into a plain call: waitFor runs an event loop until the task is done.
// The optional can be dereferenced unchecked because deviceBoxed fills it whenever it returns.
template <typename T> Result<T> deviceWait(QCoro::Task<Result<T>> task)
{
    return *QCoro::waitFor(deviceBoxed(std::move(task)));
}

// Gives a local time, so the instant it means depends on the time zone in force when it is called.
// Under the zone set in initTestCase, 8:00 is 01:00 UTC.
QDateTime deviceAt(int year, int month, int day, int hour, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

// The goods of one sale whose items are stored as `items`.
QStringList deviceGoodsOf(const QString &items)
{
    // The row only holds a view into these bytes, so they need a name of their own and must
    // outlive the reading and the tally below.
    const QByteArray text = items.toUtf8();
    DeviceReportStore::SaleRow row;
    row.items = std::string_view(text.constData(), size_t(text.size()));
    // The empty argument means that no refunds are known. The sale is therefore tallied with all
    // the lines that could be read.
    DeviceSalesReport::SaleReader reader({});
    DeviceSalesReport::ProductTally tally;
    (void)reader.read(row);
    reader.addGoods(tally);
    return deviceProductLines(tally.rows);
}

// One stored sale of the texts given; a null text is a NULL column.
struct DeviceStoredSale
{
    QByteArray id = "S1";
    QByteArray items;
    QByteArray payments;
    QByteArray status = "completed";
    double grandTotal = 0;

    // The row's texts are views into this object's byte arrays, so the sale must outlive the row
    // and must not be changed while the row is in use.
    DeviceReportStore::SaleRow row() const
    {
        DeviceReportStore::SaleRow row;
        row.id = std::string_view(id.constData(), size_t(id.size()));
        row.status = std::string_view(status.constData(), size_t(status.size()));
        row.grandTotal = grandTotal;
        // Asks for null, not for empty: an empty but non-null text is still handed over as a
        // stored text, while a null one leaves the row's field at its default.
        if (!items.isNull())
            row.items = std::string_view(items.constData(), size_t(items.size()));
        if (!payments.isNull())
            row.payments = std::string_view(payments.constData(), size_t(payments.size()));
        return row;
    }
};

// What a reader makes of a sale: "kept|refunded|amount|rest" and, when it
// kept money, its goods.
QStringList deviceReadOf(DeviceSalesReport::SaleReader &reader, const DeviceStoredSale &sale)
{
    // The row is a temporary, yet its views stay good after this line because they point into the
    // sale the caller holds. The read has to come first, since addGoods takes its lines from the
    // sale read last.
    const DeviceSalesReport::SaleReader::Kept kept = reader.read(sale.row());
    DeviceSalesReport::ProductTally tally;
    if (kept.keptMoney)
        reader.addGoods(tally);
    return QStringList { QStringLiteral("%1|%2|%3|%4")
                             .arg(kept.keptMoney)
                             .arg(kept.refunded)
                             .arg(kept.amount, 0, 'f', 4)
                             .arg(kept.billRemainder) }
    + deviceProductLines(tally.rows);
}

// "id|name|quantity|price" of each line.
QStringList deviceLinesOf(const std::vector<DeviceSaleLines::Line> &lines)
{
    QStringList out;
    for (const DeviceSaleLines::Line &line : lines)
        out << QStringLiteral("%1|%2|%3|%4")
                   .arg(QString::fromUtf8(line.productId.data(), qsizetype(line.productId.size())),
                       QString::fromUtf8(line.productName.data(), qsizetype(line.productName.size())))
                   .arg(line.quantity)
                   .arg(line.price);
    return out;
}

// Prints stored items in the same form as the overload above, so the two readers can be compared.
// An item without an id prints an empty one, which makes an absent id and an empty id equal here.
QStringList deviceLinesOf(const QList<TransactionItem> &items)
{
    QStringList out;
    for (const TransactionItem &item : items)
        out << QStringLiteral("%1|%2|%3|%4")
                   .arg(item.productId.value_or(QString()), item.productName)
                   .arg(item.quantity)
                   .arg(item.price);
    return out;
}

using DeviceShifts = QList<DeviceReportStore::Shift>;

} // namespace

// Lets the list of shifts be a column of test data, for addColumn and QFETCH. The macro
// specialises a Qt template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(DeviceShifts)

class TestDeviceSalesReport : public QObject
{
    Q_OBJECT

    // The outlet's own zone: stored times read as its wall clock.
    std::optional<TimeZoneScope> m_zone;
    ScratchStore m_store;
    // Made only once the store is open, because it is built from the path of the database file.
    std::unique_ptr<LocalReportService> m_reports;

    LocalDatabase &db() { return *m_store.db(); }
    // Loads one day for a till with no device id and no running shift. A failed load is logged and
    // gives an empty report, so the caller's comparisons run without dereferencing a failed
    // result.
    DeviceSalesReport::Daily day(const QDate &date)
    {
        auto result = deviceWait(m_reports->deviceDaily(date, {}));
        if (!result)
            qWarning() << result.errorMessage();
        return result ? *result : DeviceSalesReport::Daily {};
    }
    // Any date within the month will do. The seed's fixed date is passed as today, and it decides
    // over how many days the current month is averaged.
    DeviceSalesReport::Monthly month(const QDate &date)
    {
        auto result = deviceWait(m_reports->deviceMonthly(date, ReportSalesSeed::kNow.date()));
        if (!result)
            qWarning() << result.errorMessage();
        return result ? *result : DeviceSalesReport::Monthly {};
    }

private Q_SLOTS:
    // The order matters: the zone comes first because the seed's local times are written and read
    // in it, then the clock, then the store and its rows, and last the service, which needs the
    // file's path. In "WIB-7" the minus sign means east of Greenwich, so local time is UTC+7.
    void initTestCase()
    {
        m_zone.emplace("WIB-7");
        Clock::setFixed(ReportSalesSeed::kNow);
        m_store.open(QStringLiteral("device-report"));
        ReportSalesSeed::seedMarch(db());
        m_reports = std::make_unique<LocalReportService>(db().filePath());
    }
    void cleanupTestCase()
    {
        // Undoes the setup in reverse, so the service is gone before the database it reads is
        // closed.
        m_reports.reset();
        m_store.close();
        Clock::reset();
        m_zone.reset();
    }

    void linesFallBackAndStopAtAnUnreadableOne_data()
    {
        QTest::addColumn<QString>("items");
        QTest::addColumn<QStringList>("rows");
        // A missing quantity counts as 1 and a missing price as 0, so the two lines of A add up to
        // 1 + 3 = 4 units at no revenue. The line without a name is tallied as Unknown, 2 x 500 =
        // 1000.
        QTest::newRow("missing fields")
            << R"([{"productName":"A"},{"quantity":2,"price":500},{"productName":"A","quantity":3}])"
            << QStringList { "A|4|0", "Unknown|2|1000" };
        QTest::newRow("numeric texts") << R"([{"productName":"B","quantity":"2","price":"1500"}])"
                                       << QStringList { "B|2|3000" };
        // Lines before the unreadable one still count, and those after it do not, even if they are
        // well formed: C stays and D is lost.
        QTest::newRow("bad line ends the sale")
            << R"([{"productName":"C","quantity":1,"price":10},7,{"productName":"D"}])" << QStringList { "C|1|10" };
        // The line with the unreadable quantity is dropped itself, and F after it goes too, so
        // nothing is left.
        QTest::newRow("bad quantity") << R"([{"productName":"E","quantity":"dua"},{"productName":"F"}])"
                                      << QStringList {};
        QTest::newRow("not json") << "[{" << QStringList {};
        QTest::newRow("not a list") << R"({"productName":"G"})" << QStringList {};
    }
    void linesFallBackAndStopAtAnUnreadableOne()
    {
        QFETCH(QString, items);
        QFETCH(QStringList, rows);
        QCOMPARE(deviceGoodsOf(items), rows);
    }

    // The byte reader of the lines reads what the lenient general reading
    // reads, or declines the text.
    void byteReaderOfLinesAgreesWithTheGeneralReader_data()
    {
        QTest::addColumn<QString>("items");
        // True where the byte reader must take the text and give the same lines as the general
        // reader. False where it must decline, and then the refusal is all that is checked.
        QTest::addColumn<bool>("read");
        QTest::newRow("as the till writes") << R"([{"productId":"p1","productName":"Nasi","quantity":2,"price":25000,)"
                                               R"("total":50000,"notes":null,"batchNumber":1}])"
                                            << true;
        QTest::newRow("empty list") << " [ ] " << true;
        // The option has an id, a name, a price and a quantity of its own. None of them may end up
        // in the line, which keeps Kopi at 18000.5.
        QTest::newRow("options skipped")
            << R"([{"productName":"Kopi","extras":[{"id":"x1","name":"Gula","price":0,"quantity":1}],"price":18000.5}])"
            << true;
        QTest::newRow("defaults and nulls") << R"([{"productName":null,"quantity":null,"price":null},{}])" << true;
        // The later value of a repeated key wins, so this is B at 2. The id is given first as text
        // and then as a number, and both readers must make the same of that.
        QTest::newRow("last of a twice-given key")
            << R"([{"productName":"A","price":1,"productName":"B","price":2,"productId":"x","productId":7}])" << true;
        QTest::newRow("number forms") << R"([{"quantity":-0,"price":0.1},{"quantity":-0.5,"price":123456789012345},)"
                                         R"({"quantity":0,"price":-7}])"
                                      << true;
        // Sixteen digits are declined, while the fifteen of the row above are still read.
        QTest::newRow("too many digits") << R"([{"price":1234567890123456}])" << false;
        QTest::newRow("whitespace") << "[\n {\"productName\" : \"C\" ,\t\"quantity\":-1.25 }\r\n]" << true;
        QTest::newRow("rest of a bill") << R"([{"productId":"split-sisa-o1","productName":"Sisa","price":15000}])"
                                        << true;
        // Each of the odd keys begins with, or is the beginning of, a key that counts. A match on
        // part of a key would take 3 for the price or b for the name.
        QTest::newRow("keys that start like counted ones")
            << R"([{"productIdX":"a","pricey":3,"quantityy":1,"productNam":"b","price":2,"productName":"Nasi"}])"
            << true;
        QTest::newRow("keys too near the end for a whole word") << R"([{"price":5}])" << true;
        QTest::newRow("spaces before a colon") << R"([{"productName" :"A","price" :1.5,"quantity"	:2}])" << true;
        QTest::newRow("fractions as the till writes them")
            << R"([{"productName":"Kopi Susu Gula Aren Dingin","quantity":0.5,"price":18000.25,"total":9000.125}])"
            << true;
        QTest::newRow("DEL is a plain byte") << "[{\"productName\":\"Kopi\x7f\",\"price\":5}]" << true;
        // JSON allows no raw byte below 0x20 in a string, so 0x01 is declined where the DEL of the
        // row above is read. It stands near the end of a long name, so checking only the first
        // bytes would miss it.
        QTest::newRow("control byte late in a long name")
            << "[{\"productName\":\"Nasi Goreng Spesial Pedas\x01\",\"price\":5}]" << false;
        // From here on, texts the general reader may still make sense of are declined too. The
        // byte reader has to refuse whatever is not in its plain form, be it an escape, an
        // exponent or a number given as text, and not return a wrong line.
        QTest::newRow("escape") << "[{\"productName\":\"Es \\\"Teh\\\"\",\"price\":5000}]" << false;
        QTest::newRow("not ascii") << "[{\"productName\":\"Caf\u00e9\",\"price\":5000}]" << false;
        QTest::newRow("exponent") << R"([{"productName":"D","price":1e3}])" << false;
        QTest::newRow("numeric text") << R"([{"productName":"E","quantity":"2"}])" << false;
        QTest::newRow("leading zero") << R"([{"productName":"F","price":01}])" << false;
        QTest::newRow("name of another type") << R"([{"productName":5}])" << false;
        QTest::newRow("line of another shape") << R"([{"productName":"G"},7])" << false;
        QTest::newRow("trailing text") << R"([{"productName":"H"}] x)" << false;
        QTest::newRow("unclosed") << R"([{"productName":"I")" << false;
        QTest::newRow("too deep") << R"([{"extras":[[[[[[[[1]]]]]]]]}])" << false;
        QTest::newRow("not a list") << R"({"productName":"J"})" << false;
        QTest::newRow("blank") << "" << false;
    }
    void byteReaderOfLinesAgreesWithTheGeneralReader()
    {
        QFETCH(QString, items);
        QFETCH(bool, read);
        const QByteArray text = items.toUtf8();
        const std::string_view bytes(text.constData(), size_t(text.size()));
        std::vector<DeviceSaleLines::Line> lines;
        // The answer is compared first, and the lines only where the text was taken. After a
        // refusal nothing is said about what the list holds.
        QCOMPARE(DeviceSaleLines::read(bytes, lines), read);
        if (read)
            QCOMPARE(deviceLinesOf(lines), deviceLinesOf(DeviceSalesReport::lenientLines(bytes)));
    }

    // Whatever reader a sale takes, it keeps the same money and goods as the
    // general reader gives.
    void saleReaderAgreesWithTheGeneralReader_data()
    {
        // Byte arrays and not strings, so that a null one reaches the sale as null. The rows below
        // tell a missing payments column from a stored empty list.
        QTest::addColumn<QByteArray>("items");
        QTest::addColumn<QByteArray>("payments");
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<double>("grandTotal");
        // Two Nasi at 25.000 and one Es Teh at 5.000 make 55.000, the grand total that most rows
        // below give.
        const QByteArray lines = R"([{"productId":"p1","productName":"Nasi","quantity":2.0,"price":25000.0,)"
                                 R"("total":50000.0,"notes":null,"batchNumber":1},{"productId":"p2","productName":)"
                                 R"("Es Teh","quantity":1.0,"price":5000.0,"total":5000.0,"notes":null}])";
        QTest::newRow("as the till writes")
            << lines
            << QByteArray(R"([{"method":"cash","amount":60000.0,"reference":null,"methodLabel":"Tunai",)"
                          R"("applied_amount":55000.0,"change_amount":5000.0}])")
            << QByteArray("completed") << 55000.0;
        // Of the 50.000 handed over, 30.000 was applied and 20.000 went back as change, so 25.000
        // of the bill's 55.000 is still open.
        QTest::newRow("first part of a bill, cash with change")
            << lines
            << QByteArray(R"([{"method":"cash","amount":50000.0,"reference":null,"methodLabel":"Tunai",)"
                          R"("applied_amount":30000.0,"change_amount":20000.0}])")
            << QByteArray("partial") << 55000.0;
        // With no applied amount stored, the 100.000 handed over exceeds the total of 55.000, and
        // the part that was change has to be worked out.
        QTest::newRow("change before applied amounts were kept")
            << lines << QByteArray(R"([{"method":"cash","amount":100000}])") << QByteArray("completed") << 55000.0;
        QTest::newRow("part of a bill before applied amounts were kept")
            << lines << QByteArray(R"([{"method":"cash","amount":20000}])") << QByteArray("partial") << 55000.0;
        // The applied amounts add up to 100.000 against a total of 55.000, so after the first
        // tender only 5.000 is left for the second.
        QTest::newRow("second tender capped at the total")
            << lines
            << QByteArray(R"([{"method":"cash","amount":50000,"applied_amount":50000},)"
                          R"({"method":"qris","amount":50000,"applied_amount":50000}])")
            << QByteArray("completed") << 55000.0;
        QTest::newRow("applied amount as text counts as none")
            << lines << QByteArray(R"([{"method":"cash","amount":30000,"applied_amount":"30000"}])")
            << QByteArray("partial_refund") << 55000.0;
        QTest::newRow("no payments stored") << lines << QByteArray() << QByteArray("completed") << 55000.0;
        QTest::newRow("no payments in the list") << lines << QByteArray("[]") << QByteArray("completed") << 55000.0;
        // The amounts are plain 55.000s written with an exponent, a form of number the byte reader
        // of lines declines as well.
        QTest::newRow("payments the byte readers decline")
            << lines << QByteArray(R"([{"method":"cash","amount":5.5e4,"applied_amount":5.5e4}])")
            << QByteArray("completed") << 55000.0;
        QTest::newRow("rest of a bill under the old id key")
            << QByteArray(R"([{"product_id":"split-sisa-o1","productName":"Sisa","quantity":1,"price":15000}])")
            << QByteArray(R"([{"method":"qris","amount":15000,"applied_amount":15000}])") << QByteArray("completed")
            << 15000.0;
        // The null under the newer key stands beside a usable id under the older one, so both
        // readers must agree on which of the two decides.
        QTest::newRow("rest of a bill, id given as null")
            << QByteArray(R"([{"productId":null,"product_id":"split-sisa-o1","productName":"Sisa","price":15000}])")
            << QByteArray() << QByteArray("completed") << 15000.0;
        QTest::newRow("lines without names or units")
            << QByteArray(R"([{"productId":"p9","price":1000},{"productName":"","quantity":0,"price":7}])")
            << QByteArray() << QByteArray("completed") << 1000.0;
        QTest::newRow("no lines stored") << QByteArray() << QByteArray() << QByteArray("completed") << 1000.0;
        QTest::newRow("refunded whole") << lines << QByteArray(R"([{"method":"cash","amount":55000}])")
                                        << QByteArray("refunded") << 55000.0;
        // Statuses are spelled in lower case in the other rows. The two readers must treat this
        // spelling alike, whatever they take it for.
        QTest::newRow("status in capitals")
            << lines << QByteArray(R"([{"method":"cash","amount":20000}])") << QByteArray("PARTIAL") << 55000.0;
    }
    void saleReaderAgreesWithTheGeneralReader()
    {
        QFETCH(QByteArray, items);
        QFETCH(QByteArray, payments);
        QFETCH(QByteArray, status);
        QFETCH(double, grandTotal);
        DeviceStoredSale sale;
        sale.items = items;
        sale.payments = payments;
        sale.status = status;
        sale.grandTotal = grandTotal;
        // A sale read before it, of other texts, must leave nothing behind.
        DeviceStoredSale before;
        // Shares the product p1 with many of the sales above but at a price of 9, so a line,
        // payment or amount left over from it would show in the second result. The extras also
        // hold an escape, which the sales above do not.
        before.id = "S0";
        before.items = R"([{"productId":"p1","productName":"Nasi","quantity":1,"price":9,"extras":"\/"}])";
        before.payments = R"([{"method":"cash","amount":9,"applied_amount":9}])";
        before.grandTotal = 9;
        // Both readers start without refunds and go through the same two sales in the same order.
        // The table needs no expected figures because the general reader's answer is the expected
        // one.
        DeviceSalesReport::SaleReader bytes({});
        DeviceSalesReport::SaleReader general({}, DeviceSalesReport::SaleReader::Readers::General);
        (void)deviceReadOf(bytes, before);
        (void)deviceReadOf(general, before);
        QCOMPARE(deviceReadOf(bytes, sale), deviceReadOf(general, sale));
    }

    // A refund names the line it gave back by its place among the sale's
    // lines: of a Nasi with Keju at 12.000 and a plain Nasi at 10.000, the
    // plain one went back, so the Nasi that stays was sold at 12.000.
    void refundNamesTheLineItGaveBack()
    {
        // The name alone could not tell the two lines apart, as both are Nasi with the id n. The
        // line number counts from 0, so 1 is the second line, the plain one at 10.000.
        SaleTakings::Refunded refund;
        refund.amount = 10000;
        refund.items = { TransactionItem(std::nullopt, QStringLiteral("Nasi"), 1, 10000, 10000) };
        refund.itemLines = { 1 };
        refund.recorded = 1;
        refund.recordedTotal = 10000;
        DeviceStoredSale sale;
        sale.items = R"([{"productId":"n","productName":"Nasi","quantity":1,"price":12000,"total":12000,)"
                     R"("extras":[{"id":"k","name":"Keju","price":2000}]},)"
                     R"({"productId":"n","productName":"Nasi","quantity":1,"price":10000,"total":10000}])";
        sale.payments = R"([{"method":"cash","amount":22000,"applied_amount":22000}])";
        sale.status = "partial_refund";
        sale.grandTotal = 22000;
        for (const auto readers :
            { DeviceSalesReport::SaleReader::Readers::Bytes, DeviceSalesReport::SaleReader::Readers::General }) {
            // Refunds are looked up by sale id, and S1 is the id a DeviceStoredSale has by
            // default. Of 22.000 paid, 10.000 went back, so 12.000 is kept along with one Nasi at
            // 12.000.
            DeviceSalesReport::SaleReader reader({ { QStringLiteral("S1"), refund } }, readers);
            QCOMPARE(deviceReadOf(reader, sale), QStringList({ "1|0|12000.0000|0", "Nasi|1|12000" }));
        }
    }

    // The rest of a bill is money of the bill its first part counted as a
    // sale, whichever key its line's id is stored under.
    void restOfABillUnderTheOldIdKeyIsNoSale()
    {
        DeviceSalesReport::MonthTally tally({});
        // The row holds views of the texts, which are string literals here and so outlive the
        // call.
        const auto add = [&tally](const char *id, const char *status, const char *items, double total) {
            DeviceReportStore::SaleRow row;
            row.id = id;
            row.status = status;
            row.items = std::string_view(items);
            row.createdAt = std::string_view("2026-06-03T09:00:00.000");
            row.grandTotal = total;
            tally.add(row);
        };
        add("B1", "partial", R"([{"productId":"p1","productName":"Nasi","quantity":1,"price":35000}])", 35000);
        // The id names B1, the first part, after its prefix. Its 15.000 joins the 35.000 to make a
        // revenue of 50.000, but the number of sales stays at 1 and Sisa does not appear among the
        // products.
        add("B2", "completed", R"([{"product_id":"split-sisa-B1","productName":"Sisa","price":15000}])", 15000);
        const DeviceSalesReport::Monthly june = tally.finish(QDate(2026, 6, 1), QDate(2026, 7, 1));
        QCOMPARE(june.totalTx, 1);
        QCOMPARE(june.totalRevenue, 50000.0);
        QCOMPARE(deviceProductLines(june.topProducts), QStringList({ "Nasi|1|35000" }));
    }

    // Hours on the outlet's clock (UTC+7), whatever the till is set to: a
    // till on UTC stores 09:15 at the outlet as 02:15.
    void hourOnTheOutletsClock_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("hour");
        QTest::newRow("till on the outlet's clock") << QByteArray("WIB-7") << "2026-03-10T09:15:00.000"
                                                    << "09:00";
        QTest::newRow("space, no fraction") << QByteArray("WIB-7") << "2026-03-10 23:59:59"
                                            << "23:00";
        // Stored 02:15 on a UTC till is 09:15 at the outlet, and the key keeps the hour only,
        // 09:00. The next row does the same late in the day: 16:30 becomes 23:30 and falls under
        // 23:00.
        QTest::newRow("till on UTC") << QByteArray("UTC") << "2026-03-10T02:15:00.000"
                                     << "09:00";
        QTest::newRow("till on UTC, evening") << QByteArray("UTC") << "2026-03-10T16:30:00.000"
                                              << "23:00";
        // A zone written in the text wins over the till's own: 02:00Z is 09:00 at the outlet,
        // although this till already runs on the outlet's clock.
        QTest::newRow("a zone in the text") << QByteArray("WIB-7") << "2026-03-10T02:00:00.000Z"
                                            << "09:00";
        QTest::newRow("unreadable") << QByteArray("UTC") << "kemarin"
                                    << "";
    }
    void hourOnTheOutletsClock()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QString, stored);
        QFETCH(QString, hour);
        // Put in force before the reader of times is made, since a text without a zone is read in
        // the till's local time. Each row gets a fresh reader and so carries nothing over from the
        // zone before.
        TimeZoneScope till(zone);
        IsoTime::ManyReader times;
        QCOMPARE(DeviceSalesReport::hourKey(stored, times).value_or(QString()), hour);
    }

    void rulesOfTheDayAndMonth()
    {
        // Midnight is spelled with a T and three digits of milliseconds, the same form as the
        // creation times stored by this class's hand-written rows.
        QCOMPARE(DeviceSalesReport::boundText(QDate(2026, 12, 13)), QStringLiteral("2026-12-13T00:00:00.000"));
        // The current month averages over the days begun, a past one over all of its days.
        QCOMPARE(DeviceSalesReport::averageDayCount(QDate(2026, 3, 1), QDate(2026, 3, 7)), 7);
        QCOMPARE(DeviceSalesReport::averageDayCount(QDate(2026, 2, 1), QDate(2026, 3, 7)), 28);
    }

    // The opening cash of 10 March: each shift of this till begun that day once.
    void openingCashOfTheDaysShifts_data()
    {
        // An invalid time: no shift is running.
        QTest::addColumn<QDateTime>("running");
        QTest::addColumn<DeviceShifts>("closed");
        QTest::addColumn<double>("opening");
        const QDateTime morning = deviceAt(2026, 3, 10, 8);
        const DeviceShifts none;
        QTest::newRow("no shift") << QDateTime() << none << 0.0;
        QTest::newRow("the running one") << deviceAt(2026, 3, 10, 15) << none << 300000.0;
        // The running shift's 300.000 was put in on 9 March and belongs to that day, so the 10th
        // opens with nothing.
        QTest::newRow("running since yesterday") << deviceAt(2026, 3, 9, 20) << none << 0.0;
        // The closed shift's 100.000 and the running one's 300.000 are two shifts begun on the
        // same day, and both count: 400.000.
        QTest::newRow("closed, then a new one")
            << deviceAt(2026, 3, 10, 15) << DeviceShifts { { IsoTime::toLocalIso(morning.addMSecs(250)), 100000 } }
            << 400000.0;
        // The cloud gives this till's shift back in UTC, without its milliseconds.
        QTest::newRow("closed and pulled back")
            << QDateTime()
            << DeviceShifts { { IsoTime::toLocalIso(morning.addMSecs(250)), 100000 },
                   { IsoTime::toUtcIso(morning), 100000 } }
            << 100000.0;
        // This row starts at the same moment as the running shift and is that shift, so its
        // 300.000 is counted once and not as 600.000.
        QTest::newRow("a row of the running shift's cut-off close")
            << deviceAt(2026, 3, 10, 15) << DeviceShifts { { IsoTime::toLocalIso(deviceAt(2026, 3, 10, 15)), 300000 } }
            << 300000.0;
        // The amounts 1, 2 and 4 give a different sum for each choice of shifts, so 4 proves that
        // only the one begun at midnight of the 10th counts. The day includes its first moment and
        // excludes the next midnight.
        QTest::newRow("begun the day before or after")
            << QDateTime()
            << DeviceShifts { { QStringLiteral("2026-03-09T23:59:59.999"), 1 },
                   { QStringLiteral("2026-03-11T00:00:00.000"), 2 }, { QStringLiteral("2026-03-10T00:00:00.000"), 4 } }
            << 4.0;
    }
    void openingCashOfTheDaysShifts()
    {
        QFETCH(QDateTime, running);
        QFETCH(DeviceShifts, closed);
        QFETCH(double, opening);
        DeviceSalesReport::Till till;
        // Left unset when no shift runs. The opening cash below is set all the same, and the rows
        // without a running shift show that it must not count without a start.
        if (running.isValid())
            till.shiftStart = running;
        till.openingCash = 300000;
        QCOMPARE(DeviceSalesReport::openingCash(QDate(2026, 3, 10), closed, till), opening);
    }

    void labelsStepsAndCharts()
    {
        const QDate today(2026, 3, 15);
        QCOMPARE(DeviceSalesReport::dayLabel(today, today), QStringLiteral("Hari Ini — 15 Mar 2026"));
        QCOMPARE(DeviceSalesReport::dayLabel(today.addDays(-1), today), QStringLiteral("14 Mar 2026"));
        // Stepping forward ends at today, and for months at the month that holds today, so no
        // report of the future can be reached.
        QVERIFY(!DeviceSalesReport::canStepDay(today, today));
        QVERIFY(DeviceSalesReport::canStepDay(today.addDays(-1), today));
        QCOMPARE(DeviceSalesReport::monthLabel(QDate(2026, 1, 1).addMonths(-1)), QStringLiteral("Desember 2025"));
        QCOMPARE(DeviceSalesReport::monthLabel(QDate(2026, 5, 1)), QStringLiteral("Mei 2026"));
        QVERIFY(!DeviceSalesReport::canStepMonth(QDate(2026, 3, 1), today));
        QVERIFY(DeviceSalesReport::canStepMonth(QDate(2026, 2, 1), today));

        // The chart has 16 bars, one for each hour from 08:00 to 23:00. The 5 at 06:00 lies before
        // the first bar and is dropped, so the first bar shows 1 and not 5.
        const QList<double> bars = DeviceSalesReport::hourBars({ { "06:00", 5 }, { "08:00", 1 }, { "23:00", 2 } });
        QCOMPARE(bars.size(), 16);
        QCOMPARE(bars.first(), 1.0);
        QCOMPARE(bars.last(), 2.0);
        QCOMPARE(DeviceSalesReport::hourBars({ { "07:00", 5 } }), QList<double>(16, 0));
        QCOMPARE(DeviceSalesReport::dayPoints({ { 2, 9 } }, 28).size(), 28);
        // Days count from 1 and points from 0, so day 2 stands at index 1.
        QCOMPARE(DeviceSalesReport::dayPoints({ { 2, 9 } }, 28).at(1), 9.0);
        // A chart without sales still gets a top of 1 and so an axis with a height. Otherwise
        // there is headroom above the highest value: 100 gives 120.
        QCOMPARE(DeviceSalesReport::axisTop(0), 1.0);
        QCOMPARE(DeviceSalesReport::axisTop(100), 120.0);
        QCOMPARE(DeviceSalesReport::gridStep(100), 25.0);
    }

    // The 10th has two sales, 146.600 / 2 = 73.300 on average. Cash took 116.600 of that, so
    // 30.000 was paid by other means and is missing from the drawer. In the product list Es Teh
    // and Ayam Bakar tie at 2 units, and the one with the lower revenue comes first, so revenue
    // does not settle a tie.
    void dayOfTheFixture()
    {
        const DeviceSalesReport::Daily tenth = day(QDate(2026, 3, 10));
        QCOMPARE(tenth.totalRevenue, 146600.0);
        QCOMPARE(tenth.totalTx, 2);
        QCOMPARE(tenth.avgPerTx, 73300.0);
        QCOMPARE(tenth.voidCount, 0);
        // The fixture's entries carry no till: another drawer's. Its sales
        // carry none either (written before sales named their till): this
        // drawer took T1's 66.600 and T2's 50.000 in cash.
        QCOMPARE(tenth.cashIn, 0.0);
        QCOMPARE(tenth.cashOut, 0.0);
        QCOMPARE(tenth.cashSales, 116600.0);
        QCOMPARE(tenth.expectedCash(), 116600.0);
        QCOMPARE(tenth.hourly.keys(), QStringList({ "09:00", "12:00" }));
        QCOMPARE(tenth.hourly.value("09:00"), 66600.0);
        // By quantity; the option's price is not the line's.
        QCOMPARE(deviceProductLines(tenth.topProducts),
            QStringList({ "Nasi Goreng|3|75000", "Es Teh|2|10000", "Ayam Bakar|2|60000" }));

        const DeviceSalesReport::Daily eleventh = day(QDate(2026, 3, 11));
        // A voided sale is counted apart and not among the day's sales, which is why both figures
        // are 1.
        QCOMPARE(eleventh.voidCount, 1);
        QCOMPARE(eleventh.totalTx, 1);

        // A refund entry is neither cash in nor out; an empty day is a result, not a failure.
        const DeviceSalesReport::Daily twelfth = day(QDate(2026, 3, 12));
        QCOMPARE(twelfth.cashIn + twelfth.cashOut, 0.0);
        QCOMPARE(twelfth.totalTx, 0);
        // With no sales the average is 0, so nothing is divided by the count of zero.
        QCOMPARE(twelfth.avgPerTx, 0.0);
        QVERIFY(twelfth.hourly.isEmpty());
    }

    void monthOfTheFixture()
    {
        // The 20th has no meaning of its own here, it only picks March. The 10th gives 146.600 of
        // the 181.600 and two of the three sales, which leaves 35.000 and one sale for the rest of
        // the month.
        const DeviceSalesReport::Monthly march = month(QDate(2026, 3, 20));
        QCOMPARE(march.totalRevenue, 181600.0);
        QCOMPARE(march.totalTx, 3);
        QCOMPARE(march.daysInMonth, 31);
        QCOMPARE(march.bestDay->first, 10);
        // March is the current month under the fixed clock, so the average is taken over the 15
        // days begun and not over all 31.
        QCOMPARE(march.avgPerDay, 181600.0 / 15);
        QCOMPARE(deviceProductLines(march.topProducts).value(0), QStringLiteral("Ayam Bakar|3|95000"));

        const DeviceSalesReport::Monthly february = month(QDate(2026, 2, 1));
        // A month without sales has no best day at all, so the value has to be checked before it
        // is dereferenced. Its average is 0.
        QVERIFY(!february.bestDay);
        QCOMPARE(february.daysInMonth, 28);
        QCOMPARE(february.avgPerDay, 0.0);
    }

    // The tests below add rows of their own, away from March.
    // A bill held overnight is takings of the day it was paid, in the day's
    // report and in the month's: a sale created on 30 April and paid on
    // 1 May is May's, one held from 23:50 on 9 May paid on 10 May's.
    void paidTimeDecidesTheDayAndTheMonth()
    {
        ReportSalesSeed::insert(db(),
            ReportSalesSeed::plainSale("L1", "completed", deviceAt(2026, 4, 30, 22), deviceAt(2026, 5, 1, 6), 7000));
        // The void goes the other way round: created on 1 May, with a paid time on 30 April. It is
        // expected among the voids of 1 May, so a voided sale is counted by its creation.
        ReportSalesSeed::insert(
            db(), ReportSalesSeed::plainSale("L2", "voided", deviceAt(2026, 5, 1, 5), deviceAt(2026, 4, 30, 5), 1000));
        ReportSalesSeed::insert(db(),
            ReportSalesSeed::plainSale(
                "L3", "completed", deviceAt(2026, 5, 9, 23, 50), deviceAt(2026, 5, 10, 0, 10), 3000));
        const DeviceSalesReport::Daily first = day(QDate(2026, 5, 1));
        QCOMPARE(first.totalRevenue, 7000.0);
        QCOMPARE(first.voidCount, 1);
        // Before the chart's first hour, yet a sale of the day.
        QCOMPARE(first.hourly.keys(), QStringList({ "06:00" }));
        QCOMPARE(day(QDate(2026, 4, 30)).totalTx, 0);
        QCOMPARE(day(QDate(2026, 5, 10)).totalRevenue, 3000.0);
        QCOMPARE(day(QDate(2026, 5, 9)).totalTx, 0);

        const DeviceSalesReport::Monthly april = month(QDate(2026, 4, 1));
        QCOMPARE(april.totalTx, 0);
        QCOMPARE(april.totalRevenue, 0.0);
        const DeviceSalesReport::Monthly may = month(QDate(2026, 5, 1));
        QCOMPARE(may.totalTx, 2);
        // 7.000 from L1 and 3.000 from L3. The voided L2 adds neither to the revenue nor to the
        // number of sales.
        QCOMPARE(may.totalRevenue, 10000.0);
        QCOMPARE(may.dailyRevenue.keys(), QList<int>({ 1, 10 }));
        QCOMPARE(may.dailyRevenue.value(1), 7000.0);
        QCOMPARE(may.dailyRevenue.value(10), 3000.0);
    }

    void monthBoundsAcrossTheYear()
    {
        // None of the three sales has a paid time, so the time of creation decides. Y1 lies on the
        // first moment of December, Y2 a minute before it and Y3 on the first moment of January.
        // The totals 100, 10 and 1 would show in the sum which neighbour had slipped in.
        ReportSalesSeed::insert(
            db(), ReportSalesSeed::plainSale("Y1", "completed", deviceAt(2025, 12, 1, 0), std::nullopt, 100));
        ReportSalesSeed::insert(
            db(), ReportSalesSeed::plainSale("Y2", "completed", deviceAt(2025, 11, 30, 23, 59), std::nullopt, 10));
        ReportSalesSeed::insert(
            db(), ReportSalesSeed::plainSale("Y3", "completed", deviceAt(2026, 1, 1, 0), std::nullopt, 1));
        const DeviceSalesReport::Monthly december = month(QDate(2026, 1, 1).addMonths(-1));
        QCOMPARE(december.totalRevenue, 100.0);
        // December is past by the fixed clock, so all of its 31 days count, including those
        // without sales.
        QCOMPARE(december.avgPerDay, 100.0 / 31);
    }

    // The 20th and the 3rd both reach 5.000, the 3rd with 2.000 + 3.000. The 3rd is expected to
    // win although it is earlier in the calendar; it is the day whose sales were added after those
    // of the 20th. The 7th, added last with 4.000, must not replace it.
    void laterDayWinsATie()
    {
        DeviceSalesReport::MonthTally tally({});
        const auto add = [&tally](const char *created, double total) {
            // Status, items and payments stay at their defaults, and the row still counts as a
            // sale of its grand total.
            DeviceReportStore::SaleRow row;
            row.createdAt = std::string_view(created);
            row.grandTotal = total;
            tally.add(row);
        };
        add("2026-06-20T09:00:00.000", 5000);
        add("2026-06-03T09:00:00.000", 2000);
        add("2026-06-03T10:00:00.000", 3000);
        add("2026-06-07T09:00:00.000", 4000);
        const DeviceSalesReport::Monthly june = tally.finish(QDate(2026, 6, 1), QDate(2026, 7, 1));
        QCOMPARE(june.bestDay->first, 3);
        QCOMPARE(june.bestDay->second, 5000.0);
        QCOMPARE(june.dailyRevenue.value(7), 4000.0);
    }

    // The drawer lines of a day are the closing's of this till: its opening
    // cash, the cash its sales took (T4 before its refund), its own entries
    // (the refund's cash among the outs). Another till's sale (T7) and entry
    // (E5) stay out. Unlike the shift, the day also holds the 99.000 taken
    // out at 07:30, before the shift began.
    void drawerOfTheDayIsTheClosingsDrawer()
    {
        ShiftClosingRig rig;
        rig.open();
        const Result<ClosingFigures> closing = deviceWait(rig.closing().loadFigures());
        QVERIFY2(closing, qPrintable(closing.errorMessage()));
        // Describes the same drawer as the rig's shift: its device, its start and its opening
        // cash. Without the device the day could not leave out the sale and the entry of the other
        // till.
        DeviceSalesReport::Till till;
        till.deviceId = ShiftFixture::kDevice;
        till.shiftStart = ShiftFixture::shiftStart();
        till.openingCash = ShiftFixture::kOpeningCash;
        // The service is a temporary that lives to the end of this statement. That is long enough
        // because deviceWait returns only when the load is done.
        const Result<DeviceSalesReport::Daily> day = deviceWait(
            LocalReportService(rig.database().filePath()).deviceDaily(ShiftFixture::shiftStart().date(), till));
        QVERIFY2(day, qPrintable(day.errorMessage()));
        QCOMPARE(day->openingCash, ShiftFixture::kOpeningCash);
        QCOMPARE(day->cashSales, closing->sales.cash);
        QCOMPARE(day->cashIn, closing->cashIn);
        // The 99.000 taken out before the shift adds to the day's outs and so lowers the cash
        // expected in the drawer by the same amount, in the next comparison.
        QCOMPARE(day->cashOut, closing->cashOut + 99000);
        QCOMPARE(day->expectedCash(), closing->expectedCash(ShiftFixture::kOpeningCash) - 99000);
        // 500.000 + 200.000 + 50.000 - (20.000 + 40.000 + 99.000)
        QCOMPARE(day->expectedCash(), 591000.0);
    }

    // A till on UTC stores the outlet's 09:30 as 02:30; the chart shows it at 09.
    void hourlyChartOfATillOnUtc()
    {
        // Has to be in force before the sale is written, so that the local 02:30 is a UTC time.
        // The report is loaded under the same zone, as it would be on such a till.
        TimeZoneScope utc("UTC");
        ReportSalesSeed::insert(db(),
            ReportSalesSeed::plainSale(
                "U1", "completed", QDateTime(QDate(2026, 8, 3), QTime(2, 30), Qt::LocalTime), std::nullopt, 5000));
        QCOMPARE(day(QDate(2026, 8, 3)).hourly.keys(), QStringList({ "09:00" }));
    }

    void unreadableTotalFailsTheLoad()
    {
        // Written as plain SQL because plainSale takes the total as a number, and this row needs a
        // text that is no number in its place.
        SeedSql::exec(db(),
            "INSERT INTO transactions (id, orderId, orderNumber, items, payments, grandTotal, status, createdAt) "
            "VALUES ('X1', 'X1', 'X1', '[]', '[]', 'banyak', 'completed', '2026-07-04T10:00:00.000')");
        // One unreadable total fails the whole load of its day and of its month, so no report
        // comes out with the sale silently missing. The last check shows that the failure stays
        // with the dates asked for: 5 July loads although the row is still stored.
        QVERIFY(!deviceWait(m_reports->deviceDaily(QDate(2026, 7, 4), {})));
        QVERIFY(!deviceWait(m_reports->deviceMonthly(QDate(2026, 7, 1), QDate(2026, 7, 4))));
        QVERIFY(deviceWait(m_reports->deviceDaily(QDate(2026, 7, 5), {})));
    }
};

QIV_TEST_CLASS(TestDeviceSalesReport)
#include "tst_device_sales_report.moc"
