/*
 * Pins how receipt text is broken into lines for a fixed character width. wrap() handles one text,
 * pair() puts a label at the left and a figure at the right, and columns() lays out cells of other
 * shapes. Widths count printed characters, not QString units, and the lines come back in their
 * printed form. Expected values are whole lines, so padding and trailing spaces count too.
 */
#include "printing/line_fitter.h"
#include "support/test_registry.h"

#include <QTest>

class TestLineFitter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void wrap_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<QStringList>("lines");
        // Trailing spaces survive only because the text fits; where a line is broken, the spaces
        // at the break are dropped.
        QTest::newRow("fits: unchanged, spaces and all")
            << QStringLiteral("Terima kasih  ") << 32 << QStringList { QStringLiteral("Terima kasih  ") };
        QTest::newRow("empty: one empty line") << QString() << 32 << QStringList { QString() };
        // The text up to "17," takes 30 columns, and "Bandung" would bring the line to 38.
        QTest::newRow("address of 38 on 32: broken at the last space that fits")
            << QStringLiteral("Jl. Mawar Melati Indah No. 17, Bandung") << 32
            << QStringList { QStringLiteral("Jl. Mawar Melati Indah No. 17,"), QStringLiteral("Bandung") };
        // The space in column five is where the break falls, so it starts no line and leaves no
        // empty one.
        QTest::newRow("exactly the width, then a space")
            << QStringLiteral("abcd efgh") << 4 << QStringList { QStringLiteral("abcd"), QStringLiteral("efgh") };
        // "IJ" stays alone because "IJ kopi" would need 7 of 4 columns.
        QTest::newRow("a word longer than a line is broken at the width")
            << QStringLiteral("ABCDEFGHIJ kopi") << 4
            << QStringList { QStringLiteral("ABCD"), QStringLiteral("EFGH"), QStringLiteral("IJ"),
                   QStringLiteral("kopi") };
        // The break falls at the space first, although "-Rp 1.250" would fill the 9 columns
        // exactly. The figure then has 13 characters; the last separator within 9 ends "1.250.",
        // and the remaining 7 fit.
        QTest::newRow("a figure longer than a line breaks after its last group separator that fits")
            << QStringLiteral("-Rp 1.250.000.000") << 9
            << QStringList { QStringLiteral("-Rp"), QStringLiteral("1.250."), QStringLiteral("000.000") };
        // Eight columns reach "12.345,6"; going back to the comma keeps the 6 and 7 together.
        QTest::newRow("a comma between digits is a place to break too")
            << QStringLiteral("12.345,67kg") << 8 << QStringList { QStringLiteral("12.345,"), QStringLiteral("67kg") };
        // With no digits around the dot, the text is cut at column 8, and the dot opens the next
        // line.
        QTest::newRow("a dot between letters is no place to break") << QStringLiteral(
            "Jl.Mawar.Melati") << 8 << QStringList { QStringLiteral("Jl.Mawar"), QStringLiteral(".Melati") };
        // The indent is repeated on the lines below and counts toward the width: two of the 16
        // columns are gone, leaving 14 for text.
        QTest::newRow("an indented note stays indented")
            << QStringLiteral("  * tanpa gula tanpa es batu ekstra") << 16
            << QStringList { QStringLiteral("  * tanpa gula"), QStringLiteral("  tanpa es batu"),
                   QStringLiteral("  ekstra") };
        // The pair \r\n is one break, not two, while \n\n keeps the empty line between.
        QTest::newRow("typed line breaks start lines")
            << QStringLiteral("Terima kasih\r\nSampai jumpa\n\nlagi") << 32
            << QStringList { QStringLiteral("Terima kasih"), QStringLiteral("Sampai jumpa"), QString(),
                   QStringLiteral("lagi") };
        // Widths are the printer's: an ellipsis prints as three characters,
        // an en dash as one (three bytes of UTF-8), an emoji as one "?".
        QTest::newRow("ellipsis counts three")
            << QString::fromUtf8("Es Teh\u2026") << 7 << QStringList { QStringLiteral("Es"), QStringLiteral("Teh...") };
        // The text fills the 24 columns exactly and needs no break, yet the dash comes back as
        // "-": text that fits is put in its printed form as well.
        QTest::newRow("en dash counts one") << QString::fromUtf8("Pengeluaran Kas \u2013 Refund") << 24
                                            << QStringList { QStringLiteral("Pengeluaran Kas - Refund") };
        QTest::newRow("emoji counts one") << QString::fromUtf8("Es Kopi \U0001F9CB\U0001F9CB Gula") << 10
                                          << QStringList { QStringLiteral("Es Kopi ??"), QStringLiteral("Gula") };
    }
    void wrap()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(QStringList, lines);
        QCOMPARE(LineFitter::wrap(text, width), lines);
    }

    void pair_data()
    {
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("right");
        QTest::addColumn<int>("width");
        QTest::addColumn<QStringList>("lines");
        // Builds the expected line by padding the label until the figure ends at the right edge.
        // It measures in bytes, so it must be given plain ASCII.
        const auto line = [](const char *left, const char *right, int width) {
            return QString::fromLatin1(left).leftJustified(width - int(qstrlen(right))) + QString::fromLatin1(right);
        };
        QTest::newRow("both fit") << QStringLiteral("Subtotal:") << QStringLiteral("Rp 30.000") << 32
                                  << QStringList { line("Subtotal:", "Rp 30.000", 32) };
        // 24 for the label and 5 for the figure leave a gap of three.
        QTest::newRow("a label past the old split takes the room the figure leaves")
            << QStringLiteral("Transaksi Belum Terbayar") << QStringLiteral("0 trx") << 32
            << QStringList { line("Transaksi Belum Terbayar", "0 trx", 32) };
        // 26 + 1 + 2 = 29: one space is enough of a gap to share the line.
        QTest::newRow("a label and figure one space apart")
            << QStringLiteral("Biji Kopi Sangrai 250 gram") << QStringLiteral("x1") << 29
            << QStringList { QStringLiteral("Biji Kopi Sangrai 250 gram x1") };
        // The figure and a space leave 22 columns. The label up to the dash takes 19, and "Refund"
        // would make it 26, so it moves below.
        QTest::newRow("a long note goes on below, the amount on the first line")
            << QString::fromUtf8("- Pengeluaran Kas \u2013 Refund R-20250305-0007") << QStringLiteral("Rp 13.200") << 32
            << QStringList { line("- Pengeluaran Kas -", "Rp 13.200", 32), QStringLiteral("Refund R-20250305-0007") };
        // "  + Ekstra Shot Espresso" needs 24 of the 22 columns left; the rest goes below with the
        // two spaces of indent but without the plus.
        QTest::newRow("an option's name goes on under its indent")
            << QStringLiteral("  + Ekstra Shot Espresso Double") << QStringLiteral("Rp 12.000") << 32
            << QStringList { line("  + Ekstra Shot", "Rp 12.000", 32), QStringLiteral("  Espresso Double") };
        QTest::newRow("no figure: the label alone, without trailing spaces")
            << QStringLiteral("Catatan pesanan yang panjang ") << QString() << 16
            << QStringList { QStringLiteral("Catatan pesanan"), QStringLiteral("yang panjang") };
        // The figure is 29 wide and leaves 3 of 32 columns, less than the 8 that make a quarter.
        // The label, which does not fit there, gets a full line and the figure is set right below
        // it.
        QTest::newRow("a figure that leaves under a quarter: a line of its own")
            << QStringLiteral("Gula Aren Cair Kental") << QStringLiteral("1.25 kilogram per botol besar") << 32
            << QStringList { QStringLiteral("Gula Aren Cair Kental"),
                   QStringLiteral("1.25 kilogram per botol besar").rightJustified(32) };
        // Broken inside its digits, "1.000.000.000.00" and "0" read as two amounts.
        QTest::newRow("a figure wider than the paper breaks after a group separator")
            << QString() << QStringLiteral("Rp 1.000.000.000.000 dan seterusnya") << 16
            << QStringList { QStringLiteral("Rp").rightJustified(16),
                   QStringLiteral("1.000.000.000.").rightJustified(16), QStringLiteral("000 dan").rightJustified(16),
                   QStringLiteral("seterusnya").rightJustified(16) };
        // The quarter only matters when the label has to be broken: 2 + 1 + 29 = 32 still shares
        // one line.
        QTest::newRow("a figure that leaves under a quarter, a label that fits the rest")
            << QStringLiteral("Es") << QStringLiteral("1.25 kilogram per botol besar") << 32
            << QStringList { line("Es", "1.25 kilogram per botol besar", 32) };
    }
    void pair()
    {
        QFETCH(QString, left);
        QFETCH(QString, right);
        QFETCH(int, width);
        QFETCH(QStringList, lines);
        QCOMPARE(LineFitter::pair(left, right, width), lines);
    }

    // A line of another shape than labels and a figure still keeps every
    // character: each text goes on below within its own column.
    void columnsOfAnotherShape()
    {
        const QList<LineFitter::Cell> cells { { QStringLiteral("Es Teh Manis Dingin"), 6, PosAlign::Center },
            { QStringLiteral("Rp 5.000"), 6, PosAlign::Right } };
        // Equal spans of 6 split the 16 columns into 8 and 8. "Es Teh" is centered with one space
        // on either side; "Manis" has three to spare, with one going before it, and the spaces at
        // the line's end are dropped. The outer parentheses keep the commas in the braces from
        // splitting the macro's arguments.
        QCOMPARE(LineFitter::columns(cells, 16),
            (QStringList { QStringLiteral(" Es Teh Rp 5.000"), QStringLiteral(" Manis"), QStringLiteral(" Dingin") }));
        const QList<LineFitter::Cell> fitting { { QStringLiteral("Es"), 6, PosAlign::Center },
            { QStringLiteral("Rp 5"), 6, PosAlign::Left } };
        // Here the centering leaves three spaces on each side of "Es", and the second cell starts
        // at column 8, counted from zero.
        QCOMPARE(LineFitter::columns(fitting, 16), QStringList { QStringLiteral("   Es   Rp 5") });
    }
};

QIV_TEST_CLASS(TestLineFitter)
#include "tst_line_fitter.moc"
