/*
 * Checks the receipt generator byte by byte against hex written out by hand, with no printer
 * involved. The static calls (feed, cut, drawer kick, encode) depend on their arguments alone,
 * while text, rule and image run on a generator object that remembers the style last sent. So the
 * order of calls on one object matters: initialize() sets that memory back, and a line's bytes
 * depend on the lines before it. The slots ending in _data fill a table, and Qt Test runs the slot
 * of the same name once per row.
 */
#include "printing/escpos_generator.h"
#include "support/test_registry.h"

#include <QImage>
#include <QTest>

class TestEscPosGenerator : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fixedCommands_data()
    {
        QTest::addColumn<QByteArray>("actual");
        QTest::addColumn<QByteArray>("expected");
        // The line count travels in a single byte, so 0 and 255 are the ends of the range. A count
        // outside it gives an empty array instead of wrapping, where 256 would turn into 00 and -1
        // into ff.
        QTest::newRow("feed 0") << EscPosGenerator::feed(0) << QByteArray::fromHex("1b6400");
        QTest::newRow("feed 255") << EscPosGenerator::feed(255) << QByteArray::fromHex("1b64ff");
        QTest::newRow("feed 256 is nothing") << EscPosGenerator::feed(256) << QByteArray();
        QTest::newRow("feed -1 is nothing") << EscPosGenerator::feed(-1) << QByteArray();
        // Five line feeds (0a) come ahead of the cut command, so the last printed line has moved
        // on before the paper is cut.
        QTest::newRow("cut") << EscPosGenerator::cut() << QByteArray::fromHex("0a0a0a0a0a1d5630");
        QTest::newRow("drawer kick") << EscPosGenerator::cashDrawerKick() << QByteArray::fromHex("1b70303330");
    }
    void fixedCommands()
    {
        QFETCH(QByteArray, actual);
        QFETCH(QByteArray, expected);
        // Compared as spaced hex, so a failure shows readable byte pairs instead of control
        // characters.
        QCOMPARE(actual.toHex(' '), expected.toHex(' '));
    }

    // Style commands go out only when they change, in the order alignment,
    // bold, size; position and Kanji-off go out on every line.
    void styleMemory()
    {
        EscPosGenerator gen(EscPosGenerator::Paper::Mm58);
        QByteArray out = gen.initialize();
        // Left is already the state after initialize(), so A sends only bold on. B turns bold off,
        // C changes alignment, bold and size together, and D differs from C in alignment alone, so
        // only 1b6132 goes out.
        out += gen.text(QStringLiteral("A"), PosStyle { PosAlign::Left, true, false }).value();
        out += gen.text(QStringLiteral("B"), PosStyle {}).value();
        out += gen.text(QStringLiteral("C"), PosStyle { PosAlign::Center, true, true }).value();
        out += gen.text(QStringLiteral("D"), PosStyle { PosAlign::Right, true, true }).value();
        // The second initialize() must clear the remembered style as well as send 1b40. D left
        // right, bold and large behind, yet E, which asks for none of them, carries no style
        // command.
        out += gen.initialize();
        out += gen.text(QStringLiteral("E"), PosStyle { PosAlign::Left, false, false }).value();
        // fromHex skips the spaces, so they can set the commands apart.
        const QByteArray expected = QByteArray::fromHex("1b40"
                                                        "1b240000 1b4501 1c2e 41 0a"
                                                        "1b240000 1b4500 1c2e 42 0a"
                                                        "1b240000 1b6131 1b4501 1d2111 1c2e 43 0a"
                                                        "1b240000 1b6132 1c2e 44 0a"
                                                        "1b40"
                                                        "1b240000 1c2e 45 0a");
        QCOMPARE(out.toHex(' '), expected.toHex(' '));
    }

    void ruleWidth_data()
    {
        QTest::addColumn<QString>("paperSize");
        QTest::addColumn<int>("dashes");
        QTest::newRow("58mm") << "58mm" << 32;
        QTest::newRow("80mm") << "80mm" << 48;
        QTest::newRow("72mm counts as narrow for the rule") << "72mm" << 32;
    }
    void ruleWidth()
    {
        QFETCH(QString, paperSize);
        QFETCH(int, dashes);
        EscPosGenerator gen = EscPosGenerator::forPaperSize(paperSize);
        // A fresh generator has no style to change, so the line is six bytes of position and
        // Kanji-off, the dashes and a line feed: 6 + 48 + 1 = 55 bytes at 80mm.
        QCOMPARE(gen.rule(), QByteArray::fromHex("1b2400001c2e") + QByteArray(dashes, '-') + '\n');
    }

    // Nothing a text holds stops a print: what Latin-1 lacks prints in its
    // plain form, or as "?" when it has none.
    void encode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("ascii") << "Nasi Goreng" << QByteArray("Nasi Goreng");
        QTest::newRow("latin-1 kept") << QString::fromUtf8("Caf\u00e9 \u00b0 \u00ab")
                                      << QByteArray("Caf\xe9 \xb0 \xab");
        // Being in Latin-1 does not mean being kept: the accent b4 and the closing guillemet bb
        // exist there, yet come out as plain quotes.
        QTest::newRow("typographic quotes") << QString::fromUtf8("Jum\u2019at \u00b4a\u00b4 \u00bbx\u00bb \u2022 y")
                                            << QByteArray("Jum'at 'a' \"x\" . y");
        QTest::newRow("curly quotes") << QString::fromUtf8("\u2018a\u2019 \u201cb\u201d \u201ec\u201f")
                                      << QByteArray("'a' \"b\" \"c\"");
        QTest::newRow("dashes") << QString::fromUtf8("Sisa \u2014 A\u20111 \u2013 x \u2212 y \u2010 z")
                                << QByteArray("Sisa - A-1 - x - y - z");
        QTest::newRow("ellipsis") << QString::fromUtf8("Refund \u2026") << QByteArray("Refund ...");
        // The expected literal is split after \xf3 because a hex escape takes in the hex digits
        // that follow it, and the "d" would be one. The crossed l has no Unicode decomposition, so
        // stripping marks alone would not give "l".
        QTest::newRow("marked letters beyond latin-1")
            << QString::fromUtf8("\u0100ren \u0151 \u0117 \u015e \u0142\u00f3d\u017a")
            << QByteArray("Aren o e S l\xf3"
                          "dz");
        // The e and its mark compose to e9, which Latin-1 has. No composed x exists, so there the
        // mark is dropped without leaving a "?".
        QTest::newRow("combining mark joins its letter")
            << QString::fromUtf8("Cafe\u0301 x\u0301") << QByteArray("Caf\xe9 x");
        // One character may become several here, so the encoded length can exceed the text's.
        QTest::newRow("compatibility forms")
            << QString::fromUtf8("\ufb01le \u2116 5 \uff21 \u2122 a\u2003b") << QByteArray("file No 5 A TM a b");
        QTest::newRow("emoji") << QString::fromUtf8("Es Teh \U0001F964") << QByteArray("Es Teh ?");
        // The selector and the joiner leave nothing behind, and a surrogate pair counts as one
        // "?", hence two for the joined pair of emoji.
        QTest::newRow("emoji with selector and joiner")
            << QString::fromUtf8("\u2615\ufe0f \U0001F468\u200d\U0001F373") << QByteArray("? ??");
        QTest::newRow("cjk") << QString::fromUtf8("\u725b\u8089") << QByteArray("??");
        // The half pair gives one "?" and must not swallow the x after it.
        QTest::newRow("lone surrogate") << QString(QChar(0xD83D)) + QStringLiteral("x") << QByteArray("?x");
        // Escape, 1d and 7f turn into "?", so the characters after them print as plain text. The
        // tab becomes a space.
        QTest::newRow("control characters are not commands")
            << QStringLiteral("a\x1b@b\x1dV0\tc\x7f") << QByteArray("a?@b?V0 c?");
    }
    void encode()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(EscPosGenerator::encode(text), bytes);
    }

    void raster()
    {
        // 16 x 2: row 0 black on the first 9 pixels, row 1 a mid-gray split
        // at 127/128 to pin the threshold.
        QImage image(16, 2, QImage::Format_RGB32);
        // A new QImage has undefined pixels, so it is filled before single ones are set.
        image.fill(Qt::white);
        for (int x = 0; x < 9; ++x)
            image.setPixel(x, 0, qRgb(0, 0, 0));
        image.setPixel(0, 1, qRgb(127, 127, 127));
        image.setPixel(1, 1, qRgb(128, 128, 128));
        EscPosGenerator gen;
        // The returned bytes are dropped; the call only puts the generator in its starting state.
        gen.initialize();
        // After centering and Kanji-off come the raster command, the row width in bytes (16 / 8 =
        // 2) and the row count (2), both low byte first. Nine black pixels pack from the high bit
        // down to ff 80. In row 1 only the 127 gray counts as black, which gives 80 00.
        QCOMPARE(gen.image(image).toHex(' '),
            QByteArray::fromHex("1b61311c2e"
                                "1d763000"
                                "0200"
                                "0200"
                                "ff80"
                                "8000")
                .toHex(' '));
    }
};

// Q_OBJECT in a .cpp file needs its .moc included at the end, or the meta-object code is missing
// at link time.
QIV_TEST_CLASS(TestEscPosGenerator)
#include "tst_escpos_generator.moc"
