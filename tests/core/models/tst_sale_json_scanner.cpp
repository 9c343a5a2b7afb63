/*
 * Holds the fast scanner of sale texts to the general JSON reader: what it accepts must equal what
 * TransactionJson decodes, and what it cannot take it must decline with an empty optional. Two
 * helpers make the comparison. Table rows feed them chosen texts and say whether the scan should
 * succeed, while the damage tests cut and alter rich texts at every position. A TextMemo may be
 * carried from one read to the next, and these tests check that it never changes a result.
 */
#include "models/sale_json_scanner.h"
#include "models/transaction_json.h"
#include "support/test_registry.h"

#include <QTest>

#include <string>
#include <vector>

namespace {

// What the general reader gives is the reference: the scanner must give the
// same or decline.
// With `primed`, the text is also read through a memo that has read other
// texts before, as a read of many sales does.
void compareItemsWithGeneralReader(
    const QByteArray &text, bool *scanned = nullptr, SaleJsonScanner::TextMemo *primed = nullptr)
{
    // Read without a memo first; the reads with one are measured against this result.
    const auto fast = SaleJsonScanner::items(std::string_view(text.constData(), size_t(text.size())));
    // Set before the checks, because a failing QCOMPARE or QVERIFY2 returns from this helper at
    // once.
    if (scanned)
        *scanned = fast.has_value();
    if (primed) {
        const auto viaMemo = SaleJsonScanner::items(std::string_view(text.constData(), size_t(text.size())), primed);
        // A memo must not change whether a text is accepted. This check also makes it sound to
        // dereference viaMemo below whenever fast has a value.
        QCOMPARE(viaMemo.has_value(), fast.has_value());
        if (fast)
            QVERIFY2(*viaMemo == *fast, text.constData());
    }
    // Declining is a valid answer here. A scanner that declines too much is caught by the callers
    // that compare the reported flag with their table.
    if (!fast)
        return;
    const QList<TransactionItem> general = TransactionJson::decodeItems(QString::fromUtf8(text), "t");
    QVERIFY2(*fast == general, text.constData());
    // Compared as written text too, since equal values need not be written alike: 0.0 and -0.0
    // compare equal as doubles.
    QCOMPARE(TransactionJson::encodeItems(*fast), TransactionJson::encodeItems(general));
    // Texts shared through a memo of an earlier read read the same.
    SaleJsonScanner::TextMemo memo;
    // The first round starts with an empty memo; the second meets the texts that the first one
    // kept.
    for (int round = 0; round < 2; ++round) {
        const auto shared = SaleJsonScanner::items(std::string_view(text.constData(), size_t(text.size())), &memo);
        QVERIFY(shared.has_value());
        QVERIFY2(*shared == general, text.constData());
    }
}

// The amounts alone (tenders) read exactly where the payments do, as the
// payments' amounts.
void comparePaymentsWithGeneralReader(const QByteArray &text, bool *scanned = nullptr)
{
    const std::string_view bytes(text.constData(), size_t(text.size()));
    const auto fast = SaleJsonScanner::payments(bytes);
    if (scanned)
        *scanned = fast.has_value();
    // The vector starts with an unrelated entry, so a call that appends instead of replacing fails
    // the size check below.
    std::vector<SaleJsonScanner::Tender> tenders { { 1, 1 } };
    QVERIFY2(SaleJsonScanner::tenders(bytes, tenders) == fast.has_value(), text.constData());
    if (!fast)
        return;
    const QList<Payment> general = TransactionJson::decodePayments(QString::fromUtf8(text), "t");
    QVERIFY2(*fast == general, text.constData());
    QCOMPARE(TransactionJson::encodePayments(*fast), TransactionJson::encodePayments(general));
    // The sizes must agree before the loop, which indexes tenders by the positions of the general
    // list.
    QCOMPARE(qsizetype(tenders.size()), general.size());
    for (qsizetype i = 0; i < general.size(); ++i) {
        QVERIFY2(tenders[size_t(i)].amount == general[i].amount, text.constData());
        QVERIFY2(tenders[size_t(i)].applied == general[i].appliedAmount, text.constData());
    }
}

// Gathers forms beyond the plain one: escapes in a name, an exponent, a character outside ASCII, a
// batch time ending in Z, an option with only an id, snake-case keys and an unknown key.
const QByteArray kRichItems
    = "[{\"productId\":\"p1\",\"productName\":\"Es Teh "
      "\\\"Manis\\\"\\n\",\"quantity\":2.0,\"price\":5000.0,\"total\":11000.0,"
      "\"notes\":null,\"extras\":[{\"id\":\"o1\",\"name\":\"Gula\",\"price\":500.0,\"qty\":1,\"pilih\":true},{\"id\":"
      "\"o2\"}],"
      "\"commissionEmployee\":\"Dewi\",\"commissionGroupId\":3,\"commissionGroupName\":\"Barista\","
      "\"commissionUserId\":12,"
      "\"commissionValueType\":\"percentage\",\"commissionValue\":2.5,\"commissionAmount\":275.0,\"batchNumber\":2,"
      "\"batchCashierName\":\"Sari\",\"batchCreatedAt\":\"2025-03-01T09:05:07.250013\",\"packageLabel\":\"Paket "
      "Hemat\","
      "\"packageInstanceId\":\"pk1\",\"packageDiscountShare\":-1500.5},"
      "{\"product_id\":\"p2\",\"product_name\":\"Kopi Susu ☕\",\"unit_price\":1.5e4,\"total\":0,\"batchCreatedAt\":"
      "\"2025-03-01T02:05:07.000Z\",\"package_label\":\"x\",\"package_discount_share\":0,\"unknown\":7}]";

// Every key a line can carry, in the plain form and key order the till
// writes, then the older spellings and a key the reader does not know.
const QByteArray kPlainRichItems
    = "[{\"productId\":\"p1\",\"productName\":\"Es Teh Manis\",\"quantity\":2.0,\"price\":0,\"total\":11000.0,"
      "\"notes\":null,\"extras\":[{\"id\":\"o1\",\"name\":\"Gula\",\"price\":500.0,\"pilih\":true}],"
      "\"commissionEmployee\":\"Dewi\",\"commissionGroupId\":3,\"commissionGroupName\":\"Barista\","
      "\"commissionUserId\":12,\"commissionValueType\":\"percentage\",\"commissionValue\":2.5,"
      "\"commissionAmount\":275.0,\"batchNumber\":2,\"batchCashierName\":\"Sari\","
      "\"batchCreatedAt\":\"2025-03-01T09:05:07.250013\",\"packageLabel\":\"Paket Hemat\","
      "\"packageInstanceId\":\"pk1\",\"packageDiscountShare\":-1500.5,\"promoDiscountShare\":-0.0},"
      "{\"product_id\":\"p2\",\"product_name\":\"Kopi\",\"unit_price\":-0,\"total\":0,\"package_label\":\"x\","
      "\"package_instance_id\":null,\"package_discount_share\":0,\"unknown\":7,\"batchNumber\":-3},"
      "{\"productName\":\"Roti\",\"price\":0.0,\"extras\":[{\"id\":\"o1\",\"name\":\"Gula\",\"price\":500.0,"
      "\"pilih\":true}],\"commissionGroupIdx\":1,\"batchNumber\":1}]";

// Has labels that repeat a method key, one that differs from such a key only by an escaped line
// break, a payment without a method, one without an amount, and an amount of -0.0.
const QByteArray kRichPayments
    = "[{\"method\":\"qris_3\",\"amount\":15000.0,\"reference\":\"R-1\",\"methodLabel\":\"qris_3\"},"
      "{\"amount\":5000,\"methodLabel\":\"Tunai Kasir\"},{\"method\":\"card\",\"amount\":-0.0,"
      "\"reference\":null,\"methodLabel\":\"qris_3\\n\"},{\"method\":\"transfer\",\"extra\":1}]";

} // namespace

class TestSaleJsonScanner : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A memo hands back each text it is asked for, whether it kept it
    // before, keeps it now while its table grows, or is full and keeps no
    // more; texts of one length and of one start stay apart.
    void memoGivesEveryTextBack()
    {
        SaleJsonScanner::TextMemo memo;
        std::vector<std::string> texts;
        // Alternates long and short texts. Neighbours of a kind, such as p_1000 and p_1002, agree
        // in length and start and differ only in the last digit, so a lookup by those traits alone
        // would mix them up.
        for (int i = 0; i < 5000; ++i)
            texts.push_back((i % 2 ? "Nasi Goreng Spesial " : "p_") + std::to_string(i));
        // The two bytes are one UTF-8 character. QString::fromStdString decodes UTF-8, so the memo
        // has to do the same.
        texts.push_back("Es Teh \xC3\xA9");
        texts.push_back("");
        // The second round asks for each text again, now that the memo has had the chance to keep
        // it.
        for (int round = 0; round < 2; ++round) {
            for (const std::string &text : texts) {
                const QString read = memo.text(text);
                QCOMPARE(read, QString::fromStdString(text));
            }
        }
    }

    void itemsAsTheGeneralReaderReadsThem_data()
    {
        QTest::addColumn<QByteArray>("text");
        // Says whether the scanner has to take the text. Without this column a scanner that
        // declined everything would pass.
        QTest::addColumn<bool>("scanned");
        QTest::newRow("as the till writes them")
            << QByteArray("[{\"productId\":\"p_0\",\"productName\":\"Nasi Goreng\",\"quantity\":2.0,\"price\":25000.0,"
                          "\"total\":50000.0,\"notes\":\"pedas\",\"batchNumber\":1}]")
            << true;
        QTest::newRow("empty text") << QByteArray() << true;
        QTest::newRow("empty list") << QByteArray(" [ ] ") << true;
        QTest::newRow("null keys fall back to the snake-case key")
            << QByteArray("[{\"productName\":null,\"product_name\":\"A\",\"price\":null,\"unit_price\":3}]") << true;
        // The repeated values also change in kind, notes from text to null and extras from a list
        // to text, so nothing of the earlier value may linger.
        QTest::newRow("the last of repeated keys counts")
            << QByteArray("[{\"notes\":\"a\",\"notes\":null,\"price\":1,\"price\":2,\"extras\":[{}],\"extras\":\"x\"}]")
            << true;
        QTest::newRow("escaped key") << QByteArray("[{\"product\\u004eame\":\"A\"}]") << false;
        QTest::newRow("price as text") << QByteArray("[{\"productName\":\"A\",\"price\":\"12500\"}]") << false;
        // A held order's lines carry price 0 until payment prices them.
        QTest::newRow("held lines priced 0") << QByteArray(
            "[{\"productId\":\"p1\",\"productName\":\"A\",\"quantity\":2,\"price\":0,\"total\":0},"
            "{\"productName\":\"B\",\"price\":0.0,\"total\":0.0},{\"productName\":\"C\",\"price\":-0.0},"
            "{\"productName\":\"D\",\"price\":null,\"unit_price\":0e5},{\"productName\":\"E\",\"price\":1}]")
                                             << true;
        QTest::newRow("amounts with decimals, zero and not") << QByteArray(
            "[{\"productName\":\"A\",\"quantity\":3.000,\"price\":12500.00,\"total\":0.10,"
            "\"commissionValue\":2.50,\"commissionAmount\":-0.000,\"packageDiscountShare\":-1500.05,"
            "\"promoDiscountShare\":999999999999.9}]") << true;
        // 2.0 is a whole number in value, but a batch number written with a decimal point is
        // declined.
        QTest::newRow("batch as a float") << QByteArray("[{\"batchNumber\":2.0}]") << false;
        QTest::newRow("name as a number") << QByteArray("[{\"productName\":12}]") << false;
        // One bad element declines the whole text; the good line before it is not returned alone.
        QTest::newRow("element not an object") << QByteArray("[{\"productName\":\"A\"},3]") << false;
        QTest::newRow("not json") << QByteArray("[{") << false;
        QTest::newRow("trailing text") << QByteArray("[{\"productName\":\"A\"}] x") << false;
        QTest::newRow("leading zero") << QByteArray("[{\"price\":01}]") << false;
        // This is 2 to the power of 64, one more than an unsigned 64-bit integer can hold.
        QTest::newRow("integer beyond 64 bits") << QByteArray("[{\"price\":18446744073709551616}]") << false;
        // The byte C3 announces a two-byte character, but 28 is a plain "(" and cannot continue
        // it.
        QTest::newRow("invalid utf-8") << QByteArray("[{\"productName\":\"\xC3\x28\"}]") << false;
        // C0 AF would be a two-byte spelling of "/", which UTF-8 forbids because one byte is
        // enough.
        QTest::newRow("overlong utf-8") << QByteArray("[{\"productName\":\"\xC0\xAF\"}]") << false;
        // C++ turns \t into a real tab byte here, and JSON allows a tab inside a string only in
        // escaped form.
        QTest::newRow("raw control character") << QByteArray("[{\"notes\":\"a\tb\"}]") << false;
        QTest::newRow("rich") << kRichItems << true;
        QTest::newRow("every key in the till's own form") << kPlainRichItems << true;
        QTest::newRow("a plain line between lines past the plain form")
            << QByteArray("[{\"productName\":\"Kopi \\\"A\\\"\",\"price\":1e3},{\"productId\":\"p\",\"productName\":"
                          "\"B\",\"quantity\":1,\"price\":0,\"batchNumber\":2},{\"productName\":\"Teh \xE2\x98\x95\"}]")
            << true;
        // The id contains a "]", so looking for the first one would end the list inside a string.
        // The second list is followed by a blank, which must not get in the way of reusing it.
        QTest::newRow("lines sharing an options list")
            << QByteArray("[{\"productName\":\"A\",\"price\":1,\"extras\":[{\"id\":\"x]\",\"n\":1}]},"
                          "{\"productName\":\"B\",\"price\":1,\"extras\":[{\"id\":\"x]\",\"n\":1}] },"
                          "{\"productName\":\"C\",\"price\":1,\"extras\":[{\"id\":\"x]\",\"n\":1}],\"notes\":\"b\"}]")
            << true;
        // The list met last is reused only where the text repeats it whole.
        QTest::newRow("an options list, then a longer one that starts alike")
            << QByteArray("[{\"productName\":\"A\",\"price\":1,\"extras\":[{\"id\":\"a\"}]},"
                          "{\"productName\":\"B\",\"price\":1,\"extras\":[{\"id\":\"a\"},{\"id\":\"b\"}]},"
                          "{\"productName\":\"C\",\"price\":1,\"extras\":[{\"id\":\"a\"}]}]")
            << true;
        // The second list begins with the whole text of the first. After reusing it the scanner
        // still has to check what follows, and the x there makes the text invalid.
        QTest::newRow("an options list repeated with text glued on")
            << QByteArray("[{\"productName\":\"A\",\"price\":1,\"extras\":[{\"id\":\"a\"}]},"
                          "{\"productName\":\"B\",\"price\":1,\"extras\":[{\"id\":\"a\"}]x}]")
            << false;
        // Valid JSON, yet declined: even under a key it does not know, the scanner takes no nested
        // value.
        QTest::newRow("nested value under an unknown key") << QByteArray("[{\"meta\":[1,{\"a\":2}]}]") << false;
    }
    void itemsAsTheGeneralReaderReadsThem()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, scanned);
        bool taken = false;
        compareItemsWithGeneralReader(text, &taken);
        // A failed check inside the helper returns only from the helper, so this line still runs
        // and reports the flag.
        QCOMPARE(taken, scanned);
    }

    // Every cut and every changed byte of a rich text either reads as the
    // general reader reads it or is declined.
    void damagedItemTextsNeverReadDifferently_data()
    {
        QTest::addColumn<QByteArray>("base");
        QTest::newRow("lines past the plain form") << kRichItems;
        QTest::newRow("lines in the till's own form") << kPlainRichItems;
    }
    void damagedItemTextsNeverReadDifferently()
    {
        QFETCH(QByteArray, base);
        // Mostly characters that carry structure in JSON or in its numbers, so that one changed
        // byte can open or close a string, a list or a number.
        const char replacements[] = { '"', ',', '}', ']', '[', '{', ':', '0', '.', 'e', '-', 'n', '\\', ' ' };
        // A memo that read the whole text first must not lend a damaged one
        // what it kept.
        SaleJsonScanner::TextMemo memo;
        // Also proves that the undamaged text is accepted; otherwise the memo might hold next to
        // nothing and the reads below would show little.
        QVERIFY(SaleJsonScanner::items(std::string_view(base.constData(), size_t(base.size())), &memo).has_value());
        for (qsizetype at = 0; at < base.size(); ++at) {
            // The cuts run from the empty text up to the text without its last byte.
            compareItemsWithGeneralReader(base.left(at), nullptr, &memo);
            QByteArray removed = base;
            // remove edits in place, so each position needs its own copy of the base.
            compareItemsWithGeneralReader(removed.remove(at, 1), nullptr, &memo);
            for (char c : replacements) {
                QByteArray changed = base;
                changed[at] = c;
                compareItemsWithGeneralReader(changed, nullptr, &memo);
                // A failure leaves only the helper, not this loop. Without the early return one
                // fault could be reported again for thousands of further variants.
                if (QTest::currentTestFailed())
                    return;
            }
        }
    }

    void paymentsAsTheGeneralReaderReadsThem_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("scanned");
        QTest::newRow("as the till writes them")
            << QByteArray("[{\"method\":\"cash\",\"amount\":277500.0,\"reference\":null,\"methodLabel\":\"Tunai\"}]")
            << true;
        QTest::newRow("raw keys as labels, missing method") << kRichPayments << true;
        // The label shares the start of the method key but has nothing after the underscore, so
        // comparing the start alone would take it for the key.
        QTest::newRow("label not a raw key")
            << QByteArray("[{\"method\":\"qris_3\",\"methodLabel\":\"qris_\"}]") << true;
        // The same value is written as 50000.0 and as 50000, so both spellings of a number are
        // read.
        QTest::newRow("settled amount and change")
            << QByteArray("[{\"method\":\"cash\",\"amount\":100000.0,\"reference\":null,\"methodLabel\":\"Tunai\","
                          "\"applied_amount\":50000.0,\"change_amount\":50000}]")
            << true;
        // Not numbers: not known, and the payment still reads.
        QTest::newRow("settled amount and change not numbers")
            << QByteArray("[{\"method\":\"cash\",\"amount\":5,\"applied_amount\":\"5\",\"change_amount\":true}]")
            << true;
        // A later null must also wipe the earlier number, and a later number must replace an
        // earlier text. The tenders are held to the same result as the payments.
        QTest::newRow("the last of a key given twice")
            << QByteArray("[{\"amount\":1,\"applied_amount\":1,\"amount\":null,\"applied_amount\":null},"
                          "{\"amount\":2.5,\"applied_amount\":\"2\",\"applied_amount\":2.25,\"amount\":-3}]")
            << true;
        QTest::newRow("spaces, no payments") << QByteArray(" [ ] ") << true;
        QTest::newRow("spaces, an empty payment") << QByteArray("[ {\n} , {\"amount\" : 7 } ]") << true;
        // Seventeen digits and an exponent must still give the very same double as the general
        // reader.
        QTest::newRow("digits beyond the plain form")
            << QByteArray("[{\"amount\":1234567890123456.5,\"applied_amount\":1e3}]") << true;
        // Unlike applied_amount, which may be text and is then just not known, an amount written
        // as text declines the whole list.
        QTest::newRow("amount as text") << QByteArray("[{\"method\":\"cash\",\"amount\":\"5\"}]") << false;
        QTest::newRow("method as a number") << QByteArray("[{\"method\":1}]") << false;
        QTest::newRow("nested value") << QByteArray("[{\"method\":\"cash\",\"meta\":{}}]") << false;
    }
    void paymentsAsTheGeneralReaderReadsThem()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, scanned);
        bool taken = false;
        comparePaymentsWithGeneralReader(text, &taken);
        QCOMPARE(taken, scanned);
    }

    void damagedPaymentTextsNeverReadDifferently()
    {
        const QByteArray base = kRichPayments;
        // The underscore is among these because method keys such as qris_3 contain it, and a
        // changed byte can make or break the match between key and label.
        const char replacements[] = { '"', ',', '}', ']', '{', ':', '0', '_', 'n', '\\', ' ' };
        for (qsizetype at = 0; at < base.size(); ++at) {
            // No memo is involved here; each damaged text is read by both payments and tenders,
            // which must agree on accepting it.
            comparePaymentsWithGeneralReader(base.left(at));
            for (char c : replacements) {
                QByteArray changed = base;
                changed[at] = c;
                comparePaymentsWithGeneralReader(changed);
                if (QTest::currentTestFailed())
                    return;
            }
        }
    }
};

QIV_TEST_CLASS(TestSaleJsonScanner)
#include "tst_sale_json_scanner.moc"
