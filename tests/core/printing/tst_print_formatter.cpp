/*
 * Builds printouts with PrintFormatter and checks the ESC/POS bytes directly, against hand-written
 * golden files, or as text lines recovered by paperLines(). Fixed orders, a stored sale and a
 * closing report supply the amounts from which the expected strings follow. setUpOutlet() has to
 * run before m_formatter is used: init() calls it for the test bodies, and the data functions that
 * build layouts call it themselves. It also fixes the clock, which cleanup() releases. The last
 * test sends a receipt over a socket to a fake printer and compares what arrives with a golden
 * file.
 */
#include "config/preferences.h"
#include "models/order.h"
#include "models/transaction.h"
#include "printing/lan_printer_connection.h"
#include "printing/outlet_info.h"
#include "printing/print_formatter.h"
#include "store/database/local_database.h"
#include "support/fake_lan_printer.h"
#include "support/test_registry.h"
#include "utils/clock.h"

#include <QCoroTask>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <limits>

namespace {

// A moment as the outlet's clock (UTC+7) reads it, so the printed times
// are the same on a machine in any zone.
QDateTime outletTime(const QDate &date, const QTime &time)
{
    // The offset is in seconds: 7 * 3600 = 25200. A time of 09:07 given here is 02:07 UTC.
    return QDateTime(date, time, Qt::OffsetFromUTC, 7 * 3600);
}

// Golden files are written by hand: hex bytes, "quoted text" (Latin-1),
// N*"text" for repeats, and # comments.
QByteArray readGolden(const QString &name)
{
    const QString path = QStringLiteral(QIV_TEST_DATA_DIR "/golden/") + name;
    QFile file(path);
    // The message is returned as if it were the file's content, so the comparison fails and shows
    // the path among the expected text.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("missing golden file ") + path.toUtf8();
    QByteArray out;
    for (const QByteArray &rawLine : file.readAll().split('\n')) {
        const QByteArray line = rawLine;
        int i = 0;
        while (i < line.size()) {
            const char c = line.at(i);
            // Reached only outside quotes, because quoted text is consumed in one go below; a #
            // inside quotes is therefore printed text and not a comment.
            if (c == '#')
                break;
            // Skipping the carriage return makes a file with Windows line ends read the same.
            if (c == ' ' || c == '\t' || c == '\r') {
                ++i;
                continue;
            }
            int repeat = 1;
            // Looks ahead for a repeat count without moving i. Digits count as one only when a *
            // follows directly: 32*"-" gives 32 dashes, while in 1b the scan stops at the b, i
            // stays put and the pair is read as hex.
            int j = i;
            while (j < line.size() && std::isdigit(uchar(line.at(j))))
                ++j;
            if (j < line.size() && line.at(j) == '*' && j > i) {
                repeat = line.mid(i, j - i).toInt();
                i = j + 1;
            }
            if (line.at(i) == '"') {
                // There is no escape for a quote inside the text, and the closing quote must be on
                // the same line.
                const int end = int(line.indexOf('"', i + 1));
                // The file is UTF-8 but the printer gets one byte a character, so an é typed in
                // the file becomes the single byte e9.
                const QByteArray text = QString::fromUtf8(line.mid(i + 1, end - i - 1)).toLatin1();
                out += text.repeated(repeat);
                i = end + 1;
            } else {
                // Two digits make one byte. The repeat count applies to quoted text and is not
                // used here.
                out += QByteArray::fromHex(line.mid(i, 2));
                i += 2;
            }
        }
    }
    return out;
}

// Hex of the first difference and around it, so a failure says where.
QString firstDifference(const QByteArray &actual, const QByteArray &expected)
{
    qsizetype i = 0;
    while (i < actual.size() && i < expected.size() && actual.at(i) == expected.at(i))
        ++i;
    // Equal only if both ended together. When one is a prefix of the other, the difference is
    // reported at the end of the shorter one. Callers take the empty string to mean equal.
    if (i == actual.size() && i == expected.size())
        return {};
    // Starts up to 16 bytes before the difference and shows 40: for a difference at byte 20 that
    // is bytes 4 to 43. Near the start it is held at 0.
    const qsizetype from = std::max<qsizetype>(0, i - 16);
    // The four excerpts go into one arg() call on purpose. Chained calls would search the text
    // already inserted, and a percent sign with a digit in a receipt would be taken for a
    // placeholder.
    return QStringLiteral(
        "at byte %1 (sizes %2/%3)\n actual:   %4\n expected: %5\n actual text:   %6\n expected text: %7")
        .arg(i)
        .arg(actual.size())
        .arg(expected.size())
        .arg(QString::fromLatin1(actual.mid(from, 40).toHex(' ')),
            QString::fromLatin1(expected.mid(from, 40).toHex(' ')), QString::fromLatin1(actual.mid(from, 40)),
            QString::fromLatin1(expected.mid(from, 40)));
}

// One line as it comes out of the printer: its text and whether it was
// printed at double width.
struct PaperLine
{
    // Holds one QChar for each printed byte, so its size is the number of characters on the paper.
    QString text;
    // The state when the line feed arrives, not when the first character was read.
    bool doubleSize = false;
};

// The text lines of a printout, its commands read and dropped.
QList<PaperLine> paperLines(const QByteArray &bytes)
{
    QList<PaperLine> lines;
    // Reads 0 past the end, so a command cut short at the end of the bytes does not read out of
    // range.
    const auto at = [&bytes](qsizetype i) { return i < bytes.size() ? quint8(bytes.at(i)) : 0; };
    // Carried from line to line: a size stays in force until the next size command or a printer
    // reset.
    bool doubleSize = false;
    QString text;
    // Set by the 1c command the layouts put in front of their text. A line feed without it is mere
    // paper feed and yields no line, while 1c followed directly by a line feed yields an empty
    // one.
    bool open = false;
    qsizetype i = 0;
    while (i < bytes.size()) {
        const quint8 c = at(i);
        if (c == 0x1b) {
            const quint8 command = at(i + 1);
            if (command == '@')
                doubleSize = false;
            // Length of the whole command including 1b: two bytes for the reset, four for the
            // position, five for p and three for the others. A command of another length would
            // need its own case here, or its arguments would be read as text.
            const int size = command == '@' ? 2 : command == '$' ? 4 : command == 'p' ? 5 : 3;
            i += size;
        } else if (c == 0x1d) {
            const quint8 command = at(i + 1);
            if (command == '!')
                doubleSize = at(i + 2) != 0;
            // A raster image has an 8-byte header, then width in bytes times height in rows, both
            // stored low byte first. With 30 00 and 0a 00 that is 48 * 10 = 480 bytes, so 488 are
            // skipped. Without this the pixels would be read as text and commands.
            if (command == 'v')
                i += 8 + qsizetype(at(i + 4) | (at(i + 5) << 8)) * (at(i + 6) | (at(i + 7) << 8));
            else
                i += 3;
        } else if (c == 0x1c) {
            i += 2;
            open = true;
        } else if (c == 0x0a) {
            if (open)
                lines.append(PaperLine { text, doubleSize });
            text.clear();
            open = false;
            ++i;
        } else {
            text += QChar::fromLatin1(char(c));
            ++i;
        }
    }
    // Text after the last line feed is not returned, since the printer would not have put it out
    // as a finished line.
    return lines;
}

// The printed lines from the one that starts with `first` to the one that
// starts with `last`, rule lines left out, spaces run together.
QStringList linesBetween(const QByteArray &bytes, const QString &first, const QString &last)
{
    QStringList lines;
    bool inside = false;
    for (const PaperLine &line : paperLines(bytes)) {
        // Once set it stays set. The first and last lines are both included, and if the last is
        // not found the list runs to the end of the printout.
        inside = inside || line.text.startsWith(first);
        if (!inside || line.text.startsWith(QLatin1Char('-')))
            continue;
        // Removes the column padding, so a subtotal line compares as "Subtotal: Rp 56.000" on
        // either paper width.
        lines.append(line.text.simplified());
        if (line.text.startsWith(last))
            break;
    }
    return lines;
}

// The signed whole rupiah at the end of a printed line ("-Rp 5.600", "Rp -960").
qint64 rupiahAtEnd(const QString &line)
{
    // The line must contain "Rp ". The search runs from the end, so an amount earlier in the text
    // is not picked up.
    const qsizetype at = line.lastIndexOf(QStringLiteral("Rp "));
    QString digits = line.mid(at + 3).remove(QLatin1Char('.'));
    // The layouts write a minus in two places: before the currency for deductions and after it for
    // rounding. "-Rp 5.600" gives -5600 and "Rp -960" gives -960.
    const bool negative = (at > 0 && line.at(at - 1) == QLatin1Char('-')) || digits.startsWith(QLatin1Char('-'));
    digits.remove(QLatin1Char('-'));
    return (negative ? -1 : 1) * digits.toLongLong();
}

Product product(const QString &id, const QString &name, double price)
{
    Product p;
    p.id = id;
    p.name = name;
    p.price = price;
    return p;
}

Order ticketOrder()
{
    // The same paid modifier twice, a free one and a note on a single line give the ticket layouts
    // both repeated and unpriced options.
    OrderItem roti(QStringLiteral("l1"), product(QStringLiteral("p2"), QStringLiteral("Roti Bakar"), 20000), 2,
        QStringLiteral("pedas"),
        { SelectedModifier { QStringLiteral("m1"), QStringLiteral("Keju"), 3000 },
            SelectedModifier { QStringLiteral("m1"), QStringLiteral("Keju"), 3000 },
            SelectedModifier { QStringLiteral("m2"), QStringLiteral("Saus"), 0 } });
    // A quantity that is not whole, so the tickets have to print a fraction.
    OrderItem teh(QStringLiteral("l2"), product(QStringLiteral("p3"), QStringLiteral("Es Teh"), 5000), 1.5);
    Order order(QStringLiteral("o1"), QStringLiteral("dine_in"), { roti, teh }, QStringLiteral("A-12"));
    order.createdAt = outletTime(QDate(2025, 3, 5), QTime(9, 7, 31, 250));
    order.cashierName = QStringLiteral("Sari");
    order.tableName = QStringLiteral("T5");
    return order;
}

Order receiptOrder()
{
    // Amounts the tests rely on: 15000 + 15000 + (20000 + 3000 + 3000) = 56000. The 10 % discount
    // takes 5600 and leaves 50400; tax adds 5040 and service 2520, giving a grand total of 57960.
    // Changing a price or rate here changes the expected rows, the change amounts and the golden
    // receipts.
    const Product kopi = product(QStringLiteral("p1"), QStringLiteral("Kopi Susu"), 15000);
    OrderItem roti(QStringLiteral("l3"), product(QStringLiteral("p2"), QStringLiteral("Roti Bakar"), 20000), 1,
        QStringLiteral("pedas"),
        { SelectedModifier { QStringLiteral("m1"), QStringLiteral("Keju"), 3000 },
            SelectedModifier { QStringLiteral("m1"), QStringLiteral("Keju"), 3000 },
            SelectedModifier { QStringLiteral("m2"), QStringLiteral("Saus"), 0 } });
    Order order(QStringLiteral("o2"), QStringLiteral("dine_in"),
        { OrderItem(QStringLiteral("l1"), kopi, 1), OrderItem(QStringLiteral("l2"), kopi, 1), roti },
        QStringLiteral("A-12"));
    order.createdAt = outletTime(QDate(2025, 3, 5), QTime(9, 7, 31, 250));
    order.cashierName = QStringLiteral("Sari");
    order.tableName = QStringLiteral("T5");
    order.discountPercent = 10;
    order.taxEnabled = true;
    // The tax base is the 50400 left after the discount, not the 56000 before it, which is why the
    // tax is 5040 and not 5600.
    order.taxMode = QStringLiteral("after_discount");
    order.taxRate = 0.1;
    order.taxName = QStringLiteral("PB1");
    order.serviceChargeEnabled = true;
    order.serviceChargeRate = 0.05;
    return order;
}

Transaction storedSale()
{
    // The lines add up to 15000 + 20000 + 15000 = 50000. The discount of 10000 and no tax give the
    // total of 40000, which the two payments of 20000 cover.
    TransactionItem kopi(QStringLiteral("p1"), QStringLiteral("Kopi Susu"), 1, 15000, 15000);
    // Extras as bare maps with a name and neither price nor quantity; the same one occurs twice.
    kopi.extras = QList<QVariantMap> { QVariantMap { { "name", "Es batu" } }, QVariantMap { { "name", "Es batu" } } };
    TransactionItem nasi(QStringLiteral("p4"), QStringLiteral("Nasi"), 1, 20000, 20000);
    nasi.packageInstanceId = QStringLiteral("pk1");
    nasi.packageLabel = QStringLiteral("Paket Hemat");
    nasi.packageDiscountShare = 4000;
    // Belongs to the same package instance as the rice, but has no label or discount share of its
    // own.
    TransactionItem teh(QStringLiteral("p3"), QStringLiteral("Teh"), 0.5, 30000, 15000);
    teh.packageInstanceId = QStringLiteral("pk1");
    Transaction tx(QStringLiteral("t1"), QStringLiteral("t1"), QStringLiteral("A-12"), QStringLiteral("takeaway"),
        QStringLiteral("Sari"), { kopi, nasi, teh }, 50000, 0, 40000,
        { Payment(QStringLiteral("qris_qris"), 20000, std::nullopt, QStringLiteral("QRIS")),
            Payment(QStringLiteral("cash"), 20000, std::nullopt, QStringLiteral("Tunai")) });
    tx.customerName = QStringLiteral("Budi");
    tx.discount = 10000;
    tx.status = QStringLiteral("voided");
    tx.createdAt = outletTime(QDate(2025, 3, 5), QTime(9, 7, 31, 250));
    return tx;
}

ClosingReportInput closingInput()
{
    // The drawer should hold 200000 + 350000 + 50000 - 25000 = 575000. The transfer, the tax and
    // the rounding are not part of that sum. With 570000 counted, this report is 5000 short.
    ClosingReportInput in;
    in.cashierName = QStringLiteral("Sari");
    in.openingTime = outletTime(QDate(2025, 3, 5), QTime(8, 0));
    in.closingTime = outletTime(QDate(2025, 3, 5), QTime(22, 10));
    in.openingCash = 200000;
    in.cashSales = 350000;
    in.cashIn = 50000;
    in.cashOut = 25000;
    in.transfer = 120000;
    // One label with money and one with zero, so the report meets both.
    in.amountsByPaymentLabel = { { QStringLiteral("Transfer Bank"), 120000 }, { QStringLiteral("Kartu"), 0 } };
    in.tax = 10000;
    in.rounding = -400;
    in.actualCash = 570000;
    in.showCashOutDetails = true;
    in.cashOutEntries = { QVariantMap { { "notes", "Es batu" }, { "amount", 25000 } } };
    in.transactionCount = 12;
    in.unpaidCount = 1;
    in.showExtras = true;
    // Deliberately uneven data: a fractional quantity, an extra whose quantity is text, and the
    // number 7 where a map is expected.
    in.soldProducts = QList<QVariantMap> { QVariantMap { { "name", "Kopi Susu" }, { "qty", 2.5 },
        { "extras", QVariantList { QVariantMap { { "name", "Keju" }, { "qty", "3" } }, 7 } } } };
    return in;
}

} // namespace

class TestPrintFormatter : public QObject
{
    Q_OBJECT

    using F = PrintFormatter;

    // The outlet is only ever read from memory here; its files stay unopened.
    QTemporaryDir m_dir;
    // Uses m_dir in its initialiser, so m_dir has to stay declared above it and above m_prefs.
    LocalDatabase m_db { m_dir.filePath(QStringLiteral("unused.db")) };
    Preferences m_prefs { m_dir.filePath(QStringLiteral("unused.ini")) };
    std::unique_ptr<OutletInfo> m_outlet;
    std::unique_ptr<PrintFormatter> m_formatter;

    // Layouts are built in the _data functions, which run before init().
    void setUpOutlet()
    {
        // The old formatter was built on the old outlet, so it is dropped before that outlet is
        // replaced.
        m_formatter.reset();
        m_outlet = std::make_unique<OutletInfo>(m_db, m_prefs);
        m_formatter = std::make_unique<PrintFormatter>(*m_outlet);
        m_outlet->namaOutlet = QStringLiteral("Kopi Senja");
        m_outlet->alamat = QStringLiteral("Jl. Mawar 1");
        m_outlet->telepon = QStringLiteral("0812");
        m_outlet->footer = QStringLiteral("Terima kasih");
        // Layouts that print the current time would otherwise differ from the golden files on each
        // run. 22:15 is five minutes after the closing time in closingInput().
        Clock::setFixed(outletTime(QDate(2025, 3, 5), QTime(22, 15, 0)));
    }
private Q_SLOTS:
    void init() { setUpOutlet(); }
    void cleanup()
    {
        m_formatter.reset();
        m_outlet.reset();
        // The fixed clock is global to the process; leaving it set would freeze the time for test
        // classes that run later.
        Clock::reset();
    }

    // The text of one column line, without the command bytes.
    static QString rowText(const QList<QPair<QString, int>> &cols, const QString &paper, bool boldFirst = false)
    {
        // Although it stands among the slots, Qt Test does not run this one as a test, because a
        // test function takes no arguments and returns nothing.
        EscPosGenerator gen;
        // Called for its effect on the generator; the bytes it returns are dropped.
        gen.initialize();
        QList<F::Column> columns;
        for (int i = 0; i < cols.size(); ++i) {
            // The last column is right-aligned like an amount, but a lone column stays
            // left-aligned.
            const bool last = i == cols.size() - 1 && cols.size() > 1;
            columns.append(F::Column { cols[i].first, cols[i].second,
                PosStyle { last ? PosAlign::Right : PosAlign::Left, i == 0 && boldFirst, false } });
        }
        QStringList lines;
        // One row may come out as several printed lines when a part goes on below. They are joined
        // with newlines, so the expected strings show the wrapping.
        for (const PaperLine &line : paperLines(F::row(gen, columns, paper).value()))
            lines.append(line.text);
        return lines.join(QLatin1Char('\n'));
    }

    void row_data()
    {
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("expected");
        // Column widths are twelfths of the line, rounded: on 32 characters 7/5 gives 19 and 13.
        // The name is 32 characters long and the price 9, which cannot share a line, so the name
        // breaks at a word after its 19 characters.
        QTest::newRow("58mm 7/5: a long left part goes on below, never cut")
            << rowText({ { "Nasi Goreng Spesial Pedas Sekali", 7 }, { "Rp 25.000", 5 } }, "58mm")
            << QStringLiteral("Nasi Goreng Spesial    Rp 25.000\nPedas Sekali");
        // Here the left text has 24 characters and the right one 5. Together they are 29, which
        // fits into 32, so nothing wraps although 24 is more than the column's 19.
        QTest::newRow("58mm 7/5: a left part past 19 takes the room the right part leaves")
            << rowText({ { "Transaksi Belum Terbayar", 7 }, { "0 trx", 5 } }, "58mm")
            << QStringLiteral("Transaksi Belum Terbayar   0 trx");
        // The columns are 8, 13 and 11 wide and the total needs 12. It takes one space from the
        // padding of the middle column, so the line remains 32 long.
        QTest::newRow("58mm 3/5/4: a total past its 11 keeps every digit, the columns in place")
            << rowText({ { "10 x", 3 }, { "Rp 100.000", 5 }, { "Rp 1.000.000", 4 } }, "58mm")
            << QStringLiteral("10 x    Rp 100.000  Rp 1.000.000");
        QTest::newRow("58mm 2/5/5: a quantity past its 5 pushes the price on")
            << rowText({ { "10.25x", 2 }, { "Rp 20.000", 5 }, { "Rp 205.000", 5 } }, "58mm")
            << QStringLiteral("10.25x Rp 20.000      Rp 205.000");
        QTest::newRow("last column left-aligned: no trailing spaces")
            << rowText({ { "a", 6 }, { "b", 6 } }, "58mm").replace(QLatin1Char(' '), QString()) << QStringLiteral("ab");
        // Rounding each width on its own gives 5 + 13 + 13 = 31, one short of the paper. The 13
        // digits fill the last column exactly.
        QTest::newRow("2/5/5 on 58mm is 31 wide")
            << QString::number(rowText({ { "x", 2 }, { "y", 5 }, { "1234567890123", 5 } }, "58mm").size()) << "31";
        QTest::newRow("72mm uses 48 characters")
            << QString::number(rowText({ { "x", 6 }, { "y", 6 } }, "72mm").size()) << "48";
    }
    void row()
    {
        QFETCH(QString, actual);
        QFETCH(QString, expected);
        QCOMPARE(actual, expected);
    }

    // A line is as wide as the paper in printed characters, whatever the
    // printer makes of the text: an emoji prints as one "?", an ellipsis as
    // "...", a letter with a combining mark as one letter, a ligature as two.
    void rowFillsThePaper_data()
    {
        QTest::addColumn<QString>("paper");
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("right");
        QTest::addColumn<QByteArray>("leftPrinted");
        // Lies outside the 16-bit range, so it is two QChars in a QString but one printed "?".
        // Padding worked out from QString::size() would leave the line one character short for
        // each cup.
        const QString cup = QString::fromUtf8("\U0001F9CB");
        QTest::newRow("three emoji, short name")
            << "80mm" << QStringLiteral("Kopi %1%1%1").arg(cup) << "Rp 8.000" << QByteArray("Kopi ???");
        QTest::newRow("emoji in a name that goes on below")
            << "58mm" << QStringLiteral("Es %1%1 Teh Tarik Gula Aren Spesial").arg(cup) << "Rp 25.000"
            << QByteArray("Es ?? Teh Tarik Gula ");
        QTest::newRow("emoji in the right column")
            << "58mm"
            << "Es Teh" << QStringLiteral("%1 Rp 8.000").arg(cup) << QByteArray("Es Teh");
        QTest::newRow("ellipsis, short name")
            << "80mm" << QString::fromUtf8("Gula Aren\u2026") << "12.50 kg" << QByteArray("Gula Aren...");
        // The ellipsis grows from one character to three. The printed name is then 38 characters,
        // and with two spaces and the 8 of the weight it fills the 48 exactly.
        QTest::newRow("ellipsis in a name past its column")
            << "80mm" << QString::fromUtf8("Gula Aren\u2026 Cair Kental Manis Pilihan") << "12.50 kg"
            << QByteArray("Gula Aren... Cair Kental Manis Pilihan  ");
        QTest::newRow("ellipsis past the column's end") << "58mm" << QString::fromUtf8("Susu Kental Manis Pu\u2026")
                                                        << "3 kg" << QByteArray("Susu Kental Manis Pu...");
        QTest::newRow("dashes") << "58mm" << QString::fromUtf8("Kopi \u2014 Susu \u2013 Aren") << "Rp 18.000"
                                << QByteArray("Kopi - Susu - Aren");
        // Letter and accent are two characters in the string but come out as one Latin-1 byte,
        // such as e9 for the last letter of the first word.
        QTest::newRow("combining marks") << "80mm" << QString::fromUtf8("Cafe\u0301 Lati\u0300 Sate\u0301")
                                         << "Rp 30.000" << QByteArray("Caf\xe9 Lat\xec Sat\xe9");
        QTest::newRow("letters beyond Latin-1 and a ligature")
            << "58mm" << QString::fromUtf8("\u015Eekerli \uFB01lter") << "Rp 9.000" << QByteArray("Sekerli filter");
    }
    void rowFillsThePaper()
    {
        QFETCH(QString, paper);
        QFETCH(QString, left);
        QFETCH(QString, right);
        QFETCH(QByteArray, leftPrinted);
        EscPosGenerator gen;
        gen.initialize();
        const QByteArray bytes = F::row2(gen, left, right, false, paper).value();
        QVERIFY(bytes.endsWith('\n'));
        // Only the first line is measured, because a long name goes on below without the right
        // column.
        const QByteArray line = paperLines(bytes).constFirst().text.toLatin1();
        QCOMPARE(line.size(), paper == QLatin1String("58mm") ? 32 : 48);
        QVERIFY2(line.startsWith(leftPrinted), line.constData());
        // Compared in encoded form, since the right column may hold an emoji that prints as "?".
        QVERIFY(line.endsWith(EscPosGenerator::encode(right)));
    }

    void rowStyleAndErrors()
    {
        EscPosGenerator gen;
        gen.initialize();
        const QByteArray mixed = F::row(gen,
            { F::Column { "a", 6, PosStyle { PosAlign::Left, true, true } }, F::Column { "b", 6, PosStyle {} } },
            "58mm")
                                     .value();
        // Position, bold on and start of text follow each other directly. A size command for the
        // requested double size would stand between them and break the match.
        QVERIFY(mixed.startsWith(QByteArray::fromHex("1b2400001b45011c2e"))); // bold, never double size
        // Widths are twelfths, so 13 is out of range. The error comes back in the Result instead
        // of a shortened or clamped column.
        const Result<QByteArray> bad = F::row(gen, { F::Column { "a", 13, PosStyle {} } }, "58mm");
        QCOMPARE(bad.errorMessage(), QStringLiteral("Column width must be between 1..12"));
    }

    void smallFormatters()
    {
        // The two formatters differ for fractions: an order quantity drops trailing zeros, a stock
        // quantity has two decimals. Whole numbers print without decimals in both.
        QCOMPARE(F::fmtQty(2.0), QStringLiteral("2"));
        QCOMPARE(F::fmtQty(1.5), QStringLiteral("1.5"));
        QCOMPARE(F::fmtStockQty(3.0), QStringLiteral("3"));
        QCOMPARE(F::fmtStockQty(2.5), QStringLiteral("2.50"));
        // Stock values come in as variants, so text holding a number is accepted, while other text
        // and a null value print as 0.
        QCOMPARE(F::fmtStockQty(QStringLiteral("7")), QStringLiteral("7"));
        QCOMPARE(F::fmtStockQty(QStringLiteral("abc")), QStringLiteral("0"));
        QCOMPARE(F::fmtStockQty(QVariant()), QStringLiteral("0"));
        // Past what a whole qint64 holds a quantity is unreadable, never a wrapped number.
        QCOMPARE(F::fmtQty(1e90), QStringLiteral("0"));
        QCOMPARE(F::fmtQty(-1e90), QStringLiteral("0"));
        QCOMPARE(F::fmtQty(std::numeric_limits<double>::infinity()), QStringLiteral("0"));
        // This is 2 to the power of 53, still far inside the 64-bit range, and it must print with
        // all its digits and no exponent.
        QCOMPARE(F::fmtQty(9007199254740992.0), QStringLiteral("9007199254740992"));
        QCOMPARE(F::fmtStockQty(1e90), QStringLiteral("0"));
        QCOMPARE(F::fmtStockQty(QStringLiteral("1e300")), QStringLiteral("0"));
        // Known order types match in any letter case; a type without a label is printed as it
        // came.
        QCOMPARE(F::orderTypeLabel(QStringLiteral("DINE_IN")), QStringLiteral("Meja"));
        QCOMPARE(F::orderTypeLabel(QStringLiteral("take_away")), QStringLiteral("Takeaway"));
        QCOMPARE(F::orderTypeLabel(QStringLiteral("Lainnya")), QStringLiteral("Lainnya"));
        QCOMPARE(F::kasir(QString()), QStringLiteral("-"));
        QCOMPARE(F::kasir(std::nullopt), QStringLiteral("-"));
        // Printed at the outlet's clock (UTC+7), whatever zone the machine is in.
        QCOMPARE(
            F::fmtDateTime(QDateTime(QDate(2025, 3, 5), QTime(2, 7), Qt::UTC)), QStringLiteral("05/03/2025 09:07"));
        // 23:07 UTC is 06:07 on the following day at UTC+7, so the date moves on as well. The 999
        // milliseconds are cut off and not rounded up to the next second.
        QCOMPARE(F::timestampText(QDateTime(QDate(2025, 3, 4), QTime(23, 7, 31, 999), Qt::UTC)),
            QStringLiteral("2025-03-05 06:07:31"));

        // Equal extras are merged into one entry with a count, in the order they first occur. A
        // missing price counts as 0, and the "x2" suffix is left out for a count of one.
        const auto extras = F::groupExtras(QVariantList { QVariantMap { { "name", "Keju" } },
            QVariantMap { { "name", "Keju" } }, QVariantMap { { "id", 5 }, { "name", "Saus" }, { "price", 2000 } } });
        QCOMPARE(extras.size(), 2);
        QCOMPARE(extras[0].qty, 2);
        QCOMPARE(extras[0].price, 0.0);
        QCOMPARE(F::optionLineText(extras[0]), QStringLiteral("Keju x2"));
        QCOMPARE(F::optionLineText(extras[1]), QStringLiteral("Saus"));
        QVERIFY(F::groupExtras({}).isEmpty());
    }

    void endAndLogo()
    {
        EscPosGenerator gen;
        // With true the receipt ends in feeds and a cut command, 1d5630; with false it only feeds
        // the paper.
        QCOMPARE(F::endReceipt(gen, true), QByteArray::fromHex("1b64020a0a0a0a0a1d5630"));
        QCOMPARE(F::endReceipt(gen, false), QByteArray::fromHex("1b6405"));

        // On 576 dots a 200-dot logo leaves (576 - 200) / 2 = 188 white dots on the left, so black
        // covers columns 188 to 387. The checks look at both sides of both edges.
        QImage logo(200, 10, QImage::Format_Grayscale8);
        logo.fill(0);
        const QImage wide = F::buildCenteredLogo(logo, "80mm");
        QCOMPARE(wide.size(), QSize(576, 10));
        QCOMPARE(qGray(wide.pixel(187, 0)), 255);
        QCOMPARE(qGray(wide.pixel(188, 0)), 0);
        QCOMPARE(qGray(wide.pixel(387, 0)), 0);
        QCOMPARE(qGray(wide.pixel(388, 0)), 255);
        QImage big(1000, 500, QImage::Format_Grayscale8);
        big.fill(0);
        // A logo wider than the paper is shrunk to 384 dots with its proportions kept: 500 * 384 /
        // 1000 = 192 rows.
        QCOMPARE(F::buildCenteredLogo(big, "58mm").size(), QSize(384, 192));
        QVERIFY(F::buildCenteredLogo(QImage(), "58mm").isNull());

        // With a logo the header opens with the centred raster; the outlet
        // name then needs no alignment command of its own.
        m_outlet->logoBitmap = logo;
        EscPosGenerator narrow;
        const QByteArray bill = m_formatter->formatBillReceipt(narrow, receiptOrder(), "besar", false, "58mm").value();
        // After the reset, centring and the start of text comes the raster command. Its width is
        // 30 00, which is 48 bytes or 384 dots, and its height 0a 00, the 10 rows of the logo.
        QVERIFY(bill.startsWith(QByteArray::fromHex("1b40"
                                                    "1b6131"
                                                    "1c2e"
                                                    "1d763000"
                                                    "3000"
                                                    "0a00")));
        // The prefix of 2 + 3 + 2 bytes, the 8-byte raster header and 480 bytes of pixels put the
        // outlet name at byte 495. The 12 bytes there hold position, bold, double size and start
        // of text, with no alignment command among them.
        const qsizetype afterRaster = 2 + 3 + 2 + 8 + 48 * 10;
        QCOMPARE(bill.mid(afterRaster, 12), QByteArray::fromHex("1b2400001b45011d21111c2e"));
    }

    void closingDifference_data()
    {
        QTest::addColumn<double>("actualCash");
        QTest::addColumn<QString>("line");
        // All three rows are measured against the expected 575000: 570000 is 5000 short, 580000 is
        // 5000 over, and an equal count prints the line saying that it matches.
        QTest::newRow("short") << 570000.0 << "Selisih (Kurang)";
        QTest::newRow("over") << 580000.0 << "+Rp 5.000";
        QTest::newRow("exact") << 575000.0 << "Selisih: Sesuai (Rp 0)";
    }
    void closingDifference()
    {
        QFETCH(double, actualCash);
        QFETCH(QString, line);
        ClosingReportInput in = closingInput();
        in.actualCash = actualCash;
        EscPosGenerator gen;
        const QByteArray bytes = m_formatter->formatClosingReport(gen, in, false, "80mm").value();
        QVERIFY(bytes.contains(line.toLatin1()));
        // Without a counted amount the report must print neither the count nor a difference;
        // treating the missing value as 0 would report the whole drawer as short.
        in.actualCash.reset();
        in.isCopy = true;
        const QByteArray blind = m_formatter->formatClosingReport(gen, in, false, "80mm").value();
        QVERIFY(!blind.contains("Kas Akhir (Fisik)"));
        QVERIFY(!blind.contains("Selisih"));
        QVERIFY(blind.indexOf("*** CETAK ULANG (COPY) ***") < blind.indexOf("LAPORAN TUTUP KASIR"));
    }

    // The drawer's expected cash kept a fraction of a rupiah (an older
    // refund's cash entry): a count of the amount printed is even.
    void closingCountOfThePrintedEstimate()
    {
        ClosingReportInput in = closingInput();
        // Expected cash is now 574999.7143, which prints as Rp 575.000. Subtracting that raw value
        // from the counted 575000 would report a surplus of a fraction of a rupiah, so the
        // difference has to be taken from the rounded figure.
        in.cashOut += 0.2857;
        in.actualCash = 575000;
        EscPosGenerator gen;
        const QByteArray bytes = m_formatter->formatClosingReport(gen, in, false, "80mm").value();
        QVERIFY(bytes.contains("Selisih: Sesuai (Rp 0)"));
        QVERIFY(!bytes.contains("Selisih (Lebih)"));
        QVERIFY(bytes.contains("Rp 575.000"));
    }

    void stockReport()
    {
        EscPosGenerator gen;
        // The materials are passed first and the products last, but the products are printed
        // first, as the order of the two headings shows.
        const QByteArray bytes = m_formatter
                                     ->formatStockReport(gen, QStringLiteral("Sari"), false,
                                         { QVariantMap { { "name", "Gula" }, { "stock", 1.25 }, { "unit", "kg" } },
                                             QVariantMap { { "name", "Es" }, { "stock", 1.25 } } },
                                         "58mm", { QVariantMap { { "stock", 3 } } })
                                     .value();
        // The columns are 19 and 13 wide, together 32. An item without a unit prints the bare
        // number, and an item without a name prints "-" in its place.
        QVERIFY(bytes.contains("Gula" + QByteArray(15, ' ') + QByteArray(6, ' ') + "1.25 kg\n"));
        QVERIFY(bytes.contains("Es" + QByteArray(17, ' ') + QByteArray(9, ' ') + "1.25\n"));
        QVERIFY(bytes.contains("-" + QByteArray(18, ' ') + QByteArray(12, ' ') + "3\n"));
        QVERIFY(bytes.indexOf("PRODUK") < bytes.indexOf("BAHAN BAKU"));
        const QByteArray empty
            = m_formatter->formatStockReport(gen, QStringLiteral("Sari"), true, {}, "58mm", {}).value();
        QVERIFY(empty.contains(
            QByteArray(32, '-') + "\n\x1b$\x00\x00\x1b\x61\x31\x1c.Tidak ada data produk/bahan baku berstok.\n"));
    }

    // A character the code page lacks prints as "?" and the rest of the
    // ticket as usual; a typographic apostrophe prints as a plain one.
    void unencodableTextStillPrints()
    {
        Order order = ticketOrder();
        order.items[0].product.name = QString::fromUtf8("Es Kopi \U0001F9CB");
        EscPosGenerator gen;
        QVERIFY(m_formatter->formatKitchenReceipt(gen, order, std::nullopt, "normal", false)
                    .value()
                    .contains("Es Kopi ?\n"));
        QVERIFY(m_formatter->formatKasirReceipt(gen, order, "normal", false, "58mm").value().contains("Es Kopi ?\n"));
        order.items[0].product.name = QString::fromUtf8("Kopi Jum\u2019at");
        QVERIFY(m_formatter->formatKitchenReceipt(gen, order, std::nullopt, "normal", false)
                    .value()
                    .contains("Kopi Jum'at"));
    }

    void receiptBlocks()
    {
        Order order = receiptOrder();
        EscPosGenerator gen(EscPosGenerator::Paper::Mm80);
        KasirPayment points;
        points.pointsBefore = 50;
        points.pointsEarned = 10;
        // The grand total of 57960 less 960 gives the 57000 checked below. The balance of 60
        // points is 50 before plus 10 earned.
        points.roundingAmount = -960;
        const QByteArray withPoints
            = m_formatter->formatKasirReceipt(gen, order, "normal", false, "80mm", points).value();
        QVERIFY(withPoints.contains("--- POIN LOYALITAS ---"));
        QVERIFY(withPoints.contains("60 poin"));
        // No points were redeemed in this payment, so the line for them is left out, and without a
        // payment method there is no payment line either.
        QVERIFY(!withPoints.contains("Poin Digunakan:"));
        QVERIFY(withPoints.contains("Rp -960"));
        QVERIFY(withPoints.contains("Rp 57.000")); // grand total with the rounding
        QVERIFY(!withPoints.contains("Bayar ("));

        // A payment method without a paid amount prints 0.
        KasirPayment noAmount;
        // The method code has no label of its own here and is printed in capitals. No change
        // amount is set, so the change line is absent.
        noAmount.paymentMethod = QStringLiteral("qris_qris");
        const QByteArray qris = m_formatter->formatKasirReceipt(gen, order, "normal", false, "80mm", noAmount).value();
        QVERIFY(qris.contains("Bayar (QRIS_QRIS):"));
        QVERIFY(qris.contains("Rp 0\n"));
        QVERIFY(!qris.contains("Kembali:"));

        // Footer switch on with an empty footer: an empty line on the
        // receipt, nothing on the bill.
        m_outlet->footer.clear();
        const QByteArray receipt = m_formatter->formatKasirReceipt(gen, order, "normal", false, "80mm").value();
        // Start of text followed at once by a line feed, which is how an empty printed line looks
        // in the bytes.
        QVERIFY(receipt.contains(QByteArray::fromHex("1c2e0a")));
        const QByteArray bill = m_formatter->formatBillReceipt(gen, order, "normal", false, "80mm").value();
        QVERIFY(!bill.contains(QByteArray::fromHex("1c2e0a")));

        // No information switch and no table: no block, no second rule.
        for (bool *flag : { &m_outlet->showTxOrderNumber, &m_outlet->showTxDatetime, &m_outlet->showTxCashier,
                 &m_outlet->showTxOrderType })
            *flag = false;
        order.tableName = QString();
        const QByteArray bare = m_formatter->formatKasirReceipt(gen, order, "normal", false, "80mm").value();
        QVERIFY(!bare.contains("TRX"));
        QVERIFY(bare.contains(QByteArray(48, '-') + "\n\x1b$\x00\x00\x1b\x45\x01\x1c.Kopi Susu"));
    }

    // A part payment's receipt says what was paid now and what the bill
    // still owes, right after the payment lines; with nothing owed it is
    // the receipt of a settled bill, byte for byte.
    void partPaymentReceipt()
    {
        // Expected bytes of one two-column line on 80mm paper: 24 characters padded on the right
        // and 24 padded on the left make 48. Bold adds its command before the text.
        const auto row = [](const char *left, const char *right, bool bold) {
            return QByteArray(bold ? "\x1b\x45\x01\x1c." : "\x1c.") + QByteArray(left).leftJustified(24)
                + QByteArray(right).rightJustified(24) + '\n';
        };
        KasirPayment cash;
        cash.paymentMethod = QStringLiteral("cash");
        cash.paidAmount = 50000;
        cash.changeAmount = 20000;
        // The receipts compared here get a generator each, so state left over from one printout
        // cannot cause or hide a difference in the next.
        EscPosGenerator settledGen(EscPosGenerator::Paper::Mm80);
        const QByteArray settled
            = m_formatter->formatKasirReceipt(settledGen, receiptOrder(), "normal", false, "80mm", cash).value();

        KasirPayment part = cash;
        // 50000 handed over less 20000 change is the 30000 paid now, and 30000 + 27960 is the
        // grand total of 57960.
        part.paidNow = 30000;
        part.remaining = 27960;
        EscPosGenerator partGen(EscPosGenerator::Paper::Mm80);
        const QByteArray bytes
            = m_formatter->formatKasirReceipt(partGen, receiptOrder(), "normal", false, "80mm", part).value();
        const QByteArray change = row("Kembali:", "Rp 20.000", false);
        // The length of 4 is given because the position command contains zero bytes, at which a
        // plain C string would end. Joining the lines into one block also proves that nothing is
        // printed between them.
        const QByteArray lines = change + QByteArray("\x1b$\x00\x00", 4) + row("Dibayarkan", "Rp 30.000", false)
            + QByteArray("\x1b$\x00\x00", 4) + row("Sisa Tagihan", "Rp 27.960", true);
        QVERIFY2(bytes.contains(lines), bytes.constData());
        QCOMPARE(bytes.count("Sisa Tagihan"), 1);
        QVERIFY(bytes.indexOf("Sisa Tagihan") < bytes.indexOf("Dicetak oleh: "));
        QVERIFY(!settled.contains("Dibayarkan") && !settled.contains("Sisa Tagihan"));

        // paidNow is still set, so this shows that the amount owed alone decides whether the two
        // extra rows appear.
        part.remaining = 0;
        EscPosGenerator nothingOwedGen(EscPosGenerator::Paper::Mm80);
        QCOMPARE(m_formatter->formatKasirReceipt(nothingOwedGen, receiptOrder(), "normal", false, "80mm", part).value(),
            settled);
    }

    // What the payment took off the order's total (points, a compliment) or
    // added (the fee the customer pays) prints as a row of its own, and the
    // total is what was charged: the rows above it add up to it, for a whole
    // payment and for a part alike. Order: grand total Rp 57.960.
    void settledAtPayment_data()
    {
        QTest::addColumn<double>("points");
        QTest::addColumn<double>("compliment");
        QTest::addColumn<double>("fee");
        QTest::addColumn<double>("rounding");
        QTest::addColumn<double>("remaining");
        QTest::addColumn<QStringList>("rows");
        // These four rows add up to 56000 - 5600 + 5040 + 2520 = 57960, the amount the payment
        // rows start from.
        const QStringList orderRows { QStringLiteral("Subtotal: Rp 56.000"), QStringLiteral("Diskon (10%): -Rp 5.600"),
            QStringLiteral("PB1: Rp 5.040"), QStringLiteral("Service: Rp 2.520") };
        // 57960 - 5000 = 52960, and the rounding of 40 brings it to 53000.
        QTest::newRow("points, cash rounded up to 100") << 5000.0 << 0.0 << 0.0 << 40.0 << 0.0
                                                        << orderRows
                + QStringList { QStringLiteral("Diskon Poin: -Rp 5.000"), QStringLiteral("Pembulatan: Rp 40"),
                      QStringLiteral("GRAND TOTAL Rp 53.000") };
        QTest::newRow("compliment") << 0.0 << 7960.0 << 0.0 << 0.0 << 0.0
                                    << orderRows
                + QStringList { QStringLiteral("Kompliment: -Rp 7.960"), QStringLiteral("GRAND TOTAL Rp 50.000") };
        // One percent of 57960 is 579.6, making 58539.6, and 60.4 rounds it to 58600. The rows
        // print as 580 and 60, which still add up to the total printed.
        QTest::newRow("fee of 1 %, rounded up to 100") << 0.0 << 0.0 << 579.6 << 60.4 << 0.0
                                                       << orderRows
                + QStringList { QStringLiteral("Biaya MDR: Rp 580"), QStringLiteral("Pembulatan: Rp 60"),
                      QStringLiteral("GRAND TOTAL Rp 58.600") };
        // 57960 - 5000 - 2960 = 50000, of which 30000 is paid now and 20000 remains. The total
        // printed is that of the bill and not of the part.
        QTest::newRow("points and compliment on a part payment") << 5000.0 << 2960.0 << 0.0 << 0.0 << 20000.0
                                                                 << orderRows
                + QStringList { QStringLiteral("Diskon Poin: -Rp 5.000"), QStringLiteral("Kompliment: -Rp 2.960"),
                      QStringLiteral("GRAND TOTAL Rp 50.000") };
    }
    void settledAtPayment()
    {
        QFETCH(double, points);
        QFETCH(double, compliment);
        QFETCH(double, fee);
        QFETCH(double, rounding);
        QFETCH(double, remaining);
        QFETCH(QStringList, rows);
        KasirPayment payment;
        payment.paymentMethod = QStringLiteral("cash");
        // More than the largest total in the table, 58600, so the cash covers the bill in each
        // row.
        payment.paidAmount = 60000;
        payment.pointDiscount = points;
        payment.complimentDeduction = compliment;
        payment.mdrFee = fee;
        payment.roundingAmount = rounding;
        if (remaining > 0) {
            payment.paidNow = 30000;
            payment.remaining = remaining;
        }
        EscPosGenerator gen(EscPosGenerator::Paper::Mm80);
        const QByteArray bytes
            = m_formatter->formatKasirReceipt(gen, receiptOrder(), "normal", false, "80mm", payment).value();
        const QStringList printed = linesBetween(bytes, QStringLiteral("Subtotal:"), QStringLiteral("GRAND TOTAL"));
        QCOMPARE(printed, rows);
        qint64 sum = 0;
        // Adds the printed figures and not the inputs, leaving out the last line, which is the
        // total they must match. An amount rounded differently in its row than in the total would
        // fail here.
        for (qsizetype i = 0; i + 1 < printed.size(); ++i)
            sum += rupiahAtEnd(printed.at(i));
        QCOMPARE(sum, rupiahAtEnd(printed.last()));
        QCOMPARE(bytes.count("Sisa Tagihan"), remaining > 0 ? 1 : 0);
    }

    // A copy of a sale paid partly with points shows them apart from the
    // rest of its discount, where the receipt had them: after the tax.
    void reprintShowsThePointsApart_data()
    {
        QTest::addColumn<double>("discount");
        QTest::addColumn<QStringList>("rows");
        // 36000 - 5000 + 3600 = 34600. The whole discount is points, so no other discount row is
        // printed.
        QTest::newRow("points only") << 5000.0
                                     << QStringList { QStringLiteral("Subtotal Rp 36.000"),
                                            QStringLiteral("Pajak Rp 3.600"), QStringLiteral("Diskon Poin -Rp 5.000"),
                                            QStringLiteral("TOTAL Rp 34.600") };
        // Of the 9000 discount 5000 is points. The remaining 4000 is printed before the tax and is
        // about 11 % of 36000; the total is 36000 - 9000 + 3600 = 30600.
        QTest::newRow("points and a compliment")
            << 9000.0
            << QStringList { QStringLiteral("Subtotal Rp 36.000"), QStringLiteral("Kompliment (~11%) -Rp 4.000"),
                   QStringLiteral("Pajak Rp 3.600"), QStringLiteral("Diskon Poin -Rp 5.000"),
                   QStringLiteral("TOTAL Rp 30.600") };
    }
    void reprintShowsThePointsApart()
    {
        QFETCH(double, discount);
        QFETCH(QStringList, rows);
        const double total = 36000 - discount + 3600;
        Transaction tx(QStringLiteral("t2"), QStringLiteral("t2"), QStringLiteral("A-13"), QStringLiteral("member"),
            QStringLiteral("Sari"),
            { TransactionItem(QStringLiteral("p5"), QStringLiteral("Kentang Goreng"), 2, 18000, 36000) }, 36000, 3600,
            total, { Payment(QStringLiteral("cash"), 35000, std::nullopt, QStringLiteral("Tunai")) });
        tx.discount = discount;
        // Part of tx.discount and not an addition to it, so the total computed above does not
        // subtract it again.
        tx.pointDiscountAmount = 5000;
        tx.pointsRedeemed = 50;
        tx.createdAt = outletTime(QDate(2025, 3, 5), QTime(9, 7));
        EscPosGenerator gen(EscPosGenerator::Paper::Mm58);
        const QByteArray bytes = m_formatter->formatTransactionReceipt(gen, tx, false, "58mm", 120).value();
        QCOMPARE(linesBetween(bytes, QStringLiteral("Subtotal"), QStringLiteral("TOTAL")), rows);
    }

    // Table bookkeeping notes in the order's name never reach the guest's
    // receipt as their name; the name beside them does.
    void receiptNameLeavesTableNotesOut()
    {
        EscPosGenerator gen(EscPosGenerator::Paper::Mm80);
        Order order = receiptOrder();
        order.customerName = QStringLiteral("Budi [Pindah dari A1] [Sebagian dipindah ke B2]");
        const QByteArray named = m_formatter->formatKasirReceipt(gen, order, "normal", false, "80mm").value();
        QVERIFY(named.contains("NAMA : Budi\n"));
        QVERIFY(!named.contains("dari A1"));
        // When nothing is left after removing the note, the whole name line goes and not just its
        // value.
        order.customerName = QStringLiteral("[Pisah dari A5]");
        const QByteArray noteOnly = m_formatter->formatKasirReceipt(gen, order, "normal", false, "80mm").value();
        QVERIFY(!noteOnly.contains("NAMA"));
        QVERIFY(!noteOnly.contains("Pisah dari"));

        // A reprint takes the name from the stored sale instead of an order, so the note has to be
        // removed on that path too.
        Transaction tx = storedSale();
        tx.customerName = QStringLiteral("[Digabung dari C3]");
        const QByteArray copy = m_formatter->formatTransactionReceipt(gen, tx, false, "80mm", 0).value();
        QVERIFY(!copy.contains("NAMA"));
    }

    // Every line of every layout stays on its paper, whatever the outlet,
    // the products or the cash notes are called, and nothing is cut off:
    // each word of the long texts is printed whole on some line. A
    // double-size line takes two columns a character.
    void everyLineStaysOnThePaper_data()
    {
        QTest::addColumn<int>("columns");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("words");
        // The long names set below affect only the bytes built in this function. init() makes a
        // new outlet before a row is run.
        setUpOutlet();
        // 34 characters, too long even for a plain line on 58mm paper; at double size just 16 fit
        // there.
        m_outlet->namaOutlet = QStringLiteral("Kedai Kopi Senja Sore Hari Bahagia");
        m_outlet->alamat = QStringLiteral("Jl. Mawar Melati Indah No. 17, Bandung");
        m_outlet->telepon = QStringLiteral("0812-3456-7890 / 022-7654321 (WhatsApp)");
        m_outlet->receiptHeader = QString::fromUtf8("Buka setiap hari pukul 07.00 \u2013 22.00 WIB kecuali hari raya");
        m_outlet->receiptNote = QStringLiteral("Wifi: KopiSenjaGratis, sandinya tanya di kasir ya");
        m_outlet->footer = QStringLiteral("Terima kasih atas kunjungan Anda, sampai jumpa lagi besok!");
        const QString longProduct = QStringLiteral("Biji Kopi Sangrai 250 gram Arabika Gayo Premium");
        const QString longOption = QStringLiteral("Ekstra Shot Espresso Double Ristretto");
        const QString longNote = QStringLiteral("tanpa gula, es batu dipisah, sedotan kertas ya kak");
        const QString longCustomer = QStringLiteral("Bapak Budi Santoso Wijaya Kusuma");
        const QString cashNote = QString::fromUtf8("Pengeluaran Kas \u2013 Refund R-20250305-0007 (Biji Kopi Sangrai)");
        const QString paymentLabel = QStringLiteral("Transfer Bank Rakyat Indonesia Virtual Account");
        const QString stationHeader = QStringLiteral("DAPUR UTAMA LANTAI DUA GEDUNG BARAT");

        Order order = receiptOrder();
        order.items[0].product.name = longProduct;
        order.items[1].product.name = longProduct;
        order.items[2].product.name = longProduct;
        order.items[2].modifiers.append(SelectedModifier { QStringLiteral("m3"), longOption, 12000 });
        // A free option beside the paid one, so that both kinds have to wrap.
        order.items[2].modifiers.append(
            SelectedModifier { QStringLiteral("m4"), longOption + QStringLiteral(" Gratis"), 0 });
        order.items[2].notes = longNote;
        order.items[2].commissionUserName = longCustomer;
        order.customerName = longCustomer;
        order.tableName = QStringLiteral("Teras Belakang Dekat Kolam Ikan Koi");
        order.taxName = QStringLiteral("Pajak Barang dan Jasa Tertentu Daerah");
        KasirPayment payment;
        payment.paymentMethod = QStringLiteral("qris_dinamis_bri");
        payment.paidAmount = 150000;
        payment.pointsBefore = 1234567;
        payment.pointsEarned = 10;
        payment.roundingAmount = -960;

        Transaction sale = storedSale();
        sale.items[0].productName = longProduct;
        sale.items[1].productName = longProduct;
        sale.items[1].packageLabel = QStringLiteral("Paket Hemat Berdua Sore Hari Spesial");
        sale.items[0].notes = longNote;
        sale.items[0].extras = QList<QVariantMap> { QVariantMap { { "name", longOption }, { "price", 12000 } } };
        sale.discountPercent = 15;
        sale.promoName = QStringLiteral("Happy Hour Sore Hari Spesial Ramadhan");
        sale.payments[0].methodLabel = paymentLabel;
        sale.customerName = longCustomer;

        ClosingReportInput closing = closingInput();
        closing.cashierName = longCustomer;
        closing.amountsByPaymentLabel = { { paymentLabel, 120000 } };
        closing.cashOutEntries = { QVariantMap { { "notes", cashNote }, { "amount", 13200 } } };
        // The row for unpaid transactions is expected below even with a count of zero.
        closing.unpaidCount = 0;
        closing.service = 5000;
        closing.soldProducts = QList<QVariantMap> { QVariantMap { { "name", longProduct }, { "qty", 2 },
            { "extras", QVariantList { QVariantMap { { "name", longOption }, { "qty", 1 } } } } } };
        closing.refundedProducts = QList<QVariantMap> { QVariantMap { { "name", longProduct }, { "qty", 1 } } };

        const QList<QVariantMap> stockProducts { QVariantMap { { "name", longProduct }, { "stock", 12 } } };
        // Name and unit are both long here, so the left and the right column have to wrap in the
        // same entry.
        const QList<QVariantMap> stockMaterials { QVariantMap {
            { "name", QStringLiteral("Susu Kental Manis Cap Nona Kaleng Besar") }, { "stock", 2.5 },
            { "unit", QStringLiteral("kaleng besar 370 gram") } } };

        const auto words = [](const QStringList &texts) {
            QStringList out;
            for (const QString &text : texts)
                out += EscPosGenerator::printedText(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            return out;
        };
        // The outlet name is printed in capitals, so it is looked for in capitals.
        const QStringList outletWords = words({ m_outlet->namaOutlet.toUpper(), m_outlet->alamat, m_outlet->telepon,
            m_outlet->receiptHeader, m_outlet->receiptNote, m_outlet->footer });
        const QStringList orderWords = words({ longProduct, longOption, longNote, longCustomer, *order.tableName,
            order.taxName, payment.paymentMethod->toUpper() });

        for (const char *paper : { "58mm", "80mm" }) {
            const QString paperSize = QString::fromLatin1(paper);
            const int columns = paperSize == QLatin1String("58mm") ? 32 : 48;
            // A new generator for each layout, made for the same paper size as the width it is
            // checked against.
            const auto gen = [&paperSize] { return EscPosGenerator::forPaperSize(paperSize); };
            const auto add = [&](const char *layout, const QByteArray &bytes, const QStringList &expected) {
                // The row carries finished bytes, so the test body needs neither the outlet nor
                // the formatter that made them.
                QTest::addRow("%s %s", layout, paper) << columns << bytes << expected;
            };
            for (const char *size : { "normal", "besar" }) {
                const QString fontSize = QString::fromLatin1(size);
                EscPosGenerator receipt = gen();
                add(qPrintable(QStringLiteral("receipt ") + fontSize),
                    m_formatter->formatKasirReceipt(receipt, order, fontSize, false, paperSize, payment).value(),
                    outletWords + orderWords);
                EscPosGenerator bill = gen();
                add(qPrintable(QStringLiteral("bill ") + fontSize),
                    m_formatter->formatBillReceipt(bill, order, fontSize, false, paperSize).value(),
                    outletWords + words({ longProduct, longOption, longNote, longCustomer }));
                EscPosGenerator kitchen = gen();
                // This call passes no paper size, so the width of the ticket can only come from
                // the generator. The bar, checker and label layouts below work the same way.
                add(qPrintable(QStringLiteral("kitchen ") + fontSize),
                    m_formatter->formatKitchenReceipt(kitchen, order, stationHeader, fontSize, false, true).value(),
                    words({ stationHeader, longProduct, longOption, longNote, longCustomer }));
                EscPosGenerator bar = gen();
                // The customer name is not among the words expected on the bar ticket, unlike on
                // the kitchen and checker tickets.
                add(qPrintable(QStringLiteral("bar ") + fontSize),
                    m_formatter->formatBarReceipt(bar, order, stationHeader, fontSize, false).value(),
                    words({ stationHeader, longProduct, longOption, longNote }));
                EscPosGenerator checker = gen();
                add(qPrintable(QStringLiteral("checker ") + fontSize),
                    m_formatter->formatCheckerReceipt(checker, order, fontSize, false, true).value(),
                    words({ longProduct, longOption, longNote, longCustomer }));
                EscPosGenerator label = gen();
                add(qPrintable(QStringLiteral("label ") + fontSize),
                    m_formatter->formatLabelReceipt(label, order, fontSize, false, true).value(),
                    words({ longProduct, longOption, longNote }));
            }
            EscPosGenerator reprint = gen();
            add("reprint", m_formatter->formatTransactionReceipt(reprint, sale, false, paperSize, 1234567).value(),
                outletWords
                    + words({ longProduct, longOption, longNote, longCustomer, paymentLabel, *sale.promoName,
                        *sale.items[1].packageLabel }));
            EscPosGenerator report = gen();
            add("closing report", m_formatter->formatClosingReport(report, closing, false, paperSize).value(),
                words({ m_outlet->namaOutlet.toUpper(), longCustomer, paymentLabel, cashNote, longProduct, longOption,
                    QStringLiteral("Transaksi Belum Terbayar"), QStringLiteral("Biaya Layanan Diterima") }));
            EscPosGenerator stock = gen();
            // Materials are the fourth argument and products the last. The quantity and its unit
            // are expected as separate words, so the unit may go on below.
            add("stock report",
                m_formatter->formatStockReport(stock, longCustomer, false, stockMaterials, paperSize, stockProducts)
                    .value(),
                words({ m_outlet->namaOutlet.toUpper(), longCustomer, longProduct,
                    stockMaterials[0].value("name").toString(), QStringLiteral("2.50 kaleng besar 370 gram") }));
        }
    }
    void everyLineStaysOnThePaper()
    {
        QFETCH(int, columns);
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, words);
        const QList<PaperLine> lines = paperLines(bytes);
        QStringList printed;
        for (const PaperLine &line : lines) {
            // At double size a line of 16 characters already fills 58mm paper.
            const int width = int(line.text.size()) * (line.doubleSize ? 2 : 1);
            QVERIFY2(width <= columns,
                qPrintable(QStringLiteral("%1 columns of %2: \"%3\"").arg(width).arg(columns).arg(line.text)));
            printed.append(line.text);
        }
        for (const QString &word : words) {
            // It is enough that one line contains the word. A word broken across two lines is
            // found in neither and fails.
            const bool whole = std::any_of(
                printed.cbegin(), printed.cend(), [&word](const QString &line) { return line.contains(word); });
            QVERIFY2(whole,
                qPrintable(
                    QStringLiteral("\"%1\" is not printed whole:\n").arg(word) + printed.join(QLatin1Char('\n'))));
        }
    }

    void golden_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("actual");
        setUpOutlet();
        // One generator for each paper width serves several rows in turn, so state that one layout
        // left behind would show up in the golden comparison of the next.
        EscPosGenerator narrow(EscPosGenerator::Paper::Mm58);
        EscPosGenerator wide(EscPosGenerator::Paper::Mm80);
        const Order tickets = ticketOrder();
        const Order receipt = receiptOrder();
        KasirPayment cash;
        cash.paymentMethod = QStringLiteral("cash");
        cash.paidAmount = 60000;
        // 60000 less the grand total of 57960.
        cash.changeAmount = 2040;
        QTest::newRow("kitchen")
            << "kitchen_58.txt"
            << m_formatter->formatKitchenReceipt(narrow, tickets, std::nullopt, "normal", false).value();
        QTest::newRow("kitchen cancel") << "kitchen_cancel_besar.txt"
                                        << m_formatter
                                               ->formatKitchenReceipt(
                                                   narrow, tickets, QStringLiteral("DAPUR 1"), "besar", true, true)
                                               .value();
        QTest::newRow("label") << "label_58.txt"
                               << m_formatter->formatLabelReceipt(narrow, tickets, "normal", false).value();
        QTest::newRow("receipt 80mm")
            << "receipt_80.txt"
            << m_formatter->formatKasirReceipt(wide, receipt, "normal", false, "80mm", cash).value();
        QTest::newRow("closing report")
            << "closing_58.txt" << m_formatter->formatClosingReport(narrow, closingInput(), false, "58mm").value();
        QTest::newRow("reprint")
            << "reprint_58.txt"
            << m_formatter->formatTransactionReceipt(narrow, storedSale(), false, "58mm", 0).value();
        QTest::newRow("bill 58mm") << "bill_58.txt"
                                   << m_formatter->formatBillReceipt(narrow, receipt, "besar", true, "58mm").value();
    }
    void golden()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, actual);
        const QByteArray expected = readGolden(file);
        // Reports the place of the first difference instead of comparing two byte arrays whole,
        // which would be hard to read for a printout of this length.
        const QString difference = firstDifference(actual, expected);
        if (!difference.isEmpty())
            QFAIL(qPrintable(difference));
    }

    // What the layout builds is what the printer receives: no byte is
    // re-encoded, dropped or cut on the way over the LAN.
    void goldenReceiptReachesTheLanPrinterUnchanged()
    {
        setUpOutlet();
        EscPosGenerator wide(EscPosGenerator::Paper::Mm80);
        // Payment, order and paper must stay the same as in the "receipt 80mm" row of
        // golden_data(), because the bytes that arrive are compared with that row's file.
        KasirPayment cash;
        cash.paymentMethod = QStringLiteral("cash");
        cash.paidAmount = 60000;
        cash.changeAmount = 2040;
        const QByteArray bytes
            = m_formatter->formatKasirReceipt(wide, receiptOrder(), "normal", false, "80mm", cash).value();

        FakeLanPrinter printer;
        QVERIFY(printer.start());
        // Talks to the fake printer over the loopback interface, on the port the fake reports
        // after start().
        LanPrinterConnection connection(QStringLiteral("127.0.0.1"), printer.port(), QStringLiteral("Kasir"));
        QVERIFY(QCoro::waitFor(connection.connect()));
        QVERIFY(QCoro::waitFor(connection.printBytes(bytes)));
        QCoro::waitFor(connection.disconnect());
        // The connection may probe the printer with a connection of its own
        // first; the receipt is the one connection that carried bytes.
        auto received = [&printer] {
            for (const QByteArray &job : printer.jobs())
                if (!job.isEmpty())
                    return job;
            return QByteArray();
        };
        // Keeps the event loop running for up to 5 seconds, since the fake printer may take in the
        // bytes after disconnect() has returned.
        QTRY_VERIFY_WITH_TIMEOUT(!received().isEmpty(), 5000);
        const QString difference = firstDifference(received(), readGolden(QStringLiteral("receipt_80.txt")));
        if (!difference.isEmpty())
            QFAIL(qPrintable(difference));
    }
};

// The class is defined in this source file, so its moc file is included after it.
QIV_TEST_CLASS(TestPrintFormatter)
#include "tst_print_formatter.moc"
