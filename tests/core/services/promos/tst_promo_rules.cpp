/*
 * Follows a promotion from its form to storage and back, and on to the texts of its card. A Draft
 * holds what was typed; refusal gives the first reason not to save it, and write turns it into the
 * stored values, either as a new row or under the id of an existing one. initial makes a Draft
 * from a stored record, and the round trip must give the same figures. The remaining tests read
 * records only: their product ids, status, card texts and the tab they belong to.
 */
#include "services/promos/promo_rules.h"
#include "support/test_registry.h"

#include <QTest>

namespace {

// Used both to judge whether a promotion has ended and to make the id of a new one, so each can be
// compared with a fixed value.
const QDateTime kPromoRulesNow(QDate(2026, 3, 15), QTime(10, 0));

// The name has spaces around it so that a test can see them trimmed. The type keeps its default,
// under which the value is read as a plain decimal; tests about amounts set "nominal" themselves.
PromoRules::Draft promoRulesDraft(const QString &scope, const QStringList &ids, const QString &value)
{
    PromoRules::Draft draft;
    draft.name = QStringLiteral("  Promo Weekend ");
    draft.scope = scope;
    draft.productIds = ids;
    draft.value = value;
    return draft;
}

} // namespace

class TestPromoRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void refusalsInOrder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("scope");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("refusal");
        const QString noName = QStringLiteral("\u26a0\ufe0f Nama promo wajib diisi!");
        const QString noProduct = QStringLiteral("\u26a0\ufe0f Pilih minimal satu produk!");
        const QString noValue = QStringLiteral("\u26a0\ufe0f Nilai promo harus > 0!");
        // This row breaks all three rules, and the name is reported. The next row mends only the
        // name, so the missing product comes up before the value of 0.
        QTest::newRow("blank name first") << "   "
                                          << "per_produk" << QStringList() << "0" << noName;
        QTest::newRow("no product before value") << "A"
                                                 << "per_produk" << QStringList() << "0" << noProduct;
        // An empty id list is no fault for a whole-order promotion, so the check moves on to the
        // value.
        QTest::newRow("zero") << "A"
                              << "per_transaksi" << QStringList() << "0" << noValue;
        QTest::newRow("negative") << "A"
                                  << "per_transaksi" << QStringList() << "-5" << noValue;
        // Unreadable or empty text gets the same message as a number that is not above 0.
        QTest::newRow("letters") << "A"
                                 << "per_transaksi" << QStringList() << "abc" << noValue;
        QTest::newRow("empty") << "A"
                               << "per_transaksi" << QStringList() << "" << noValue;
        QTest::newRow("comma grouping") << "A"
                                        << "per_transaksi" << QStringList() << "15,000" << noValue;
        // The value has no upper limit here: a percentage above 100 passes.
        QTest::newRow("150 percent accepted") << "A"
                                              << "per_transaksi" << QStringList() << "150" << QString();
        // Spaces around the number do not make it unreadable.
        QTest::newRow("per product ok") << "A"
                                        << "per_produk" << QStringList { "p1" } << " 10 " << QString();
    }
    void refusalsInOrder()
    {
        QFETCH(QString, name);
        QFETCH(QString, scope);
        QFETCH(QStringList, ids);
        QFETCH(QString, value);
        QFETCH(QString, refusal);
        PromoRules::Draft draft = promoRulesDraft(scope, ids, value);
        // Replaces the helper's name, which would otherwise hide the blank-name case.
        draft.name = name;
        QCOMPARE(PromoRules::refusal(draft).value_or(QString()), refusal);
    }

    void writeOfNewAndEditedPromos()
    {
        // Under the default type "15.000" is the decimal 15, while an amount off would read it as
        // fifteen thousand.
        PromoRules::Draft draft = promoRulesDraft(
            QStringLiteral("per_produk"), { QStringLiteral("p1"), QStringLiteral("p2") }, QStringLiteral("15.000"));
        draft.minimum = QStringLiteral("3");
        draft.endDate = PromoRules::endOfDay(QDate(2026, 3, 31));
        draft.startDate = PromoRules::startOfDay(QDate(2026, 3, 1));
        // Passing no existing record is what makes this a new promotion; its id is "promo_"
        // followed by the given time in milliseconds.
        const PromoWrite created = PromoRules::write(std::nullopt, draft, kPromoRulesNow);
        QVERIFY(created.create);
        QCOMPARE(created.id, QStringLiteral("promo_") + QString::number(kPromoRulesNow.toMSecsSinceEpoch()));
        QCOMPARE(created.name, QStringLiteral("Promo Weekend"));
        // The test sets no description, yet the write must not carry a null string.
        QVERIFY(!created.description.isNull());
        // The ids are stored as one JSON array in a single text column, which decodeProductIds
        // takes apart again.
        QCOMPARE(created.productId, std::optional<QString>(QStringLiteral("[\"p1\",\"p2\"]")));
        QCOMPARE(created.value, 15.0);
        QCOMPARE(created.minOrder, 3.0);
        QCOMPARE(created.startDate, std::optional<QString>(QStringLiteral("2026-03-01T00:00:00.000")));
        // The end is the last second of the chosen day, so the promotion still runs during that
        // day.
        QCOMPARE(created.endDate, std::optional<QString>(QStringLiteral("2026-03-31T23:59:59.000")));

        // Switched to per transaction: the ids stay in the form but are not stored.
        draft.scope = QStringLiteral("per_transaksi");
        // A minimum that cannot be read is stored as 0, which means no minimum, and does not stop
        // the write.
        draft.minimum = QStringLiteral("banyak");
        const PromoRecord row = PromoRecord::fromRow({ { QStringLiteral("id"), QStringLiteral("srv_9") } });
        // With an existing record the id comes from that record and the clock is not used for it.
        const PromoWrite edited = PromoRules::write(row, draft, kPromoRulesNow);
        QVERIFY(!edited.create);
        QCOMPARE(edited.id, QStringLiteral("srv_9"));
        QVERIFY(!edited.productId);
        QCOMPARE(edited.minOrder, 0.0);
        // write leaves the draft alone, so switching the scope back in the form finds both
        // products still chosen.
        QCOMPARE(draft.productIds.size(), 2);
    }

    // An amount off and a whole order's minimum are rupiah; a percentage and
    // a product promotion's minimum quantity are plain decimals.
    void amountsAreRupiah_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("scope");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("minimum");
        QTest::addColumn<double>("storedValue");
        QTest::addColumn<double>("storedMinimum");
        // Both texts use the dot for thousands: the value because the type is nominal, the minimum
        // because the scope is the whole order.
        QTest::newRow("amount off") << "nominal"
                                    << "per_transaksi"
                                    << "5.000"
                                    << "25.000" << 5000.0 << 25000.0;
        QTest::newRow("amount off with currency") << "nominal"
                                                  << "per_transaksi"
                                                  << "Rp 2.500"
                                                  << "Rp 100.000" << 2500.0 << 100000.0;
        // The two fields are read by different rules in one draft: "12.5" is a decimal percentage,
        // while "1.500.000" is an amount of money.
        QTest::newRow("percent of a large order") << "percent"
                                                  << "per_transaksi"
                                                  << "12.5"
                                                  << "1.500.000" << 12.5 << 1500000.0;
        // The type decides how the value is read and the scope decides the minimum, so "2.500" is
        // 2500 while "1.5" stays one and a half units.
        QTest::newRow("product amount, quantity minimum") << "nominal"
                                                          << "per_produk"
                                                          << "2.500"
                                                          << "1.5" << 2500.0 << 1.5;
    }
    void amountsAreRupiah()
    {
        QFETCH(QString, type);
        QFETCH(QString, scope);
        QFETCH(QString, value);
        QFETCH(QString, minimum);
        QFETCH(double, storedValue);
        QFETCH(double, storedMinimum);
        // A product id is given in each row so that the per_produk one passes refusal; the others
        // do not need it.
        PromoRules::Draft draft = promoRulesDraft(scope, { QStringLiteral("p1") }, value);
        draft.type = type;
        draft.minimum = minimum;
        QVERIFY(!PromoRules::refusal(draft));
        const PromoWrite written = PromoRules::write(std::nullopt, draft, kPromoRulesNow);
        QCOMPARE(written.value, storedValue);
        QCOMPARE(written.minOrder, storedMinimum);

        // Opened again, the form shows texts that store the same figures.
        const PromoRecord row = PromoRecord::fromRow({ { QStringLiteral("id"), written.id },
            { QStringLiteral("type"), type }, { QStringLiteral("scope"), scope },
            { QStringLiteral("value"), written.value }, { QStringLiteral("minOrder"), written.minOrder } });
        // A shown text must be read back by the same rule that wrote it. If 2500 were shown as
        // "2.500" but read as a decimal, saving an untouched form would turn it into 2.5.
        const PromoRules::Draft reopened = PromoRules::initial(row);
        // The row has no product ids, so refusal is not asked again and only the two figures are
        // compared.
        const PromoWrite again = PromoRules::write(row, reopened, kPromoRulesNow);
        QCOMPARE(again.value, storedValue);
        QCOMPARE(again.minOrder, storedMinimum);
    }

    void anAmbiguousAmountOffIsRefused()
    {
        // "5,000" could mean 5 or 5000. It is treated as unreadable, so the message is the one for
        // a value that is not above 0.
        PromoRules::Draft draft = promoRulesDraft(QStringLiteral("per_transaksi"), {}, QStringLiteral("5,000"));
        draft.type = QStringLiteral("nominal");
        QCOMPARE(PromoRules::refusal(draft).value_or(QString()), QStringLiteral("\u26a0\ufe0f Nilai promo harus > 0!"));
    }

    void storedProductIds_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QStringList>("ids");
        // A number inside the array is accepted and becomes text, so 2 turns into "2".
        QTest::newRow("array") << QVariant(QStringLiteral("[\"p1\",2]")) << QStringList { "p1", "2" };
        // Text that is not JSON is taken as one id, whereas the JSON object in the next row gives
        // none.
        QTest::newRow("bare id") << QVariant(QStringLiteral("p7")) << QStringList { "p7" };
        QTest::newRow("other json") << QVariant(QStringLiteral("{\"a\":1}")) << QStringList();
        // An empty column means no products, not a list with one empty id. A null column gives the
        // same.
        QTest::newRow("empty") << QVariant(QString("")) << QStringList();
        QTest::newRow("null") << QVariant() << QStringList();
    }
    void storedProductIds()
    {
        QFETCH(QVariant, stored);
        QFETCH(QStringList, ids);
        const PromoRecord promo = PromoRecord::fromRow({ { QStringLiteral("productId"), stored } });
        QCOMPARE(PromoRules::decodeProductIds(promo.productIds), ids);
    }

    // In the expected columns an empty string means that the card leaves that text out, because
    // the test turns an absent text into an empty one.
    void cardTexts_data()
    {
        QTest::addColumn<QVariantMap>("columns");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("products");
        QTest::addColumn<QString>("period");
        QTest::addColumn<QString>("minimum");
        const QVariant null;
        // A null isActive counts as active. The minimum of 3 is shown as a quantity because the
        // scope is per_produk.
        QTest::newRow("per product") << QVariantMap { { "type", "percent" }, { "value", 10.0 },
            { "scope", "per_produk" }, { "productId", "[\"p1\",\"p2\"]" }, { "minOrder", 3.0 }, { "isActive", null } }
                                     << "AKTIF"
                                     << "10%"
                                     << "2 Produk"
                                     << ""
                                     << "Min Qty: 3";
        // 12.75 is rounded to 13 for display. A null scope is treated as a whole-order promotion,
        // so the minimum is shown as money and no products are named.
        QTest::newRow("rounded percent, null scope") << QVariantMap { { "type", "percent" }, { "value", 12.75 },
            { "scope", null }, { "minOrder", 25000.0 }, { "isActive", 1 } }
                                                     << "AKTIF"
                                                     << "13%"
                                                     << ""
                                                     << ""
                                                     << "Minimal order: Rp 25.000";
        // The end lies about ten hours before kPromoRulesNow. The missing start is shown as a
        // dash, and a minimum of 0 gives no text.
        QTest::newRow("ended, money value") << QVariantMap { { "type", "nominal" }, { "value", 15000.0 },
            { "isActive", 1 }, { "endDate", "2026-03-14T23:59:59.000" }, { "minOrder", 0.0 } }
                                            << "SELESAI"
                                            << "Rp 15.000"
                                            << ""
                                            << "Periode: - s/d 14 Mar 2026"
                                            << "";
        // Its start is still ahead, but being switched off comes first in the status. The bare id
        // "p7" is not an array, so the card shows a general text and no count.
        QTest::newRow("inactive whatever its dates")
            << QVariantMap { { "type", "percent" }, { "value", 5.0 }, { "isActive", 0 }, { "scope", "per_produk" },
                   { "productId", "p7" }, { "startDate", "2027-01-01T00:00:00.000" } }
            << "NONAKTIF"
            << "5%"
            << "Produk Spesifik"
            << "Periode: 01 Jan 2027 s/d -"
            << "";
    }
    void cardTexts()
    {
        QFETCH(QVariantMap, columns);
        QFETCH(QString, status);
        QFETCH(QString, value);
        QFETCH(QString, products);
        QFETCH(QString, period);
        QFETCH(QString, minimum);
        const PromoRecord row = PromoRecord::fromRow(columns);
        QCOMPARE(PromoRules::statusText(PromoRules::status(row, kPromoRulesNow)), status);
        QCOMPARE(PromoRules::valueText(row), value);
        QCOMPARE(PromoRules::productCountText(row).value_or(QString()), products);
        QCOMPARE(PromoRules::periodText(row).value_or(QString()), period);
        QCOMPARE(PromoRules::minimumText(row).value_or(QString()), minimum);
    }

    void tabsSplitByScope()
    {
        // "a" has a null scope and "d" has none, and both count as whole-order promotions. The
        // unknown scope "lain" of "c" fits neither tab, so the two lists hold three of the four
        // rows.
        const QList<QVariantMap> columns { { { "id", "a" }, { "scope", QVariant() } },
            { { "id", "b" }, { "scope", "per_produk" } }, { { "id", "c" }, { "scope", "lain" } }, { { "id", "d" } } };
        QList<PromoRecord> rows;
        for (const QVariantMap &row : columns)
            rows.append(PromoRecord::fromRow(row));
        QCOMPARE(PromoRules::transactionPromos(rows).size(), 2);
        QCOMPARE(PromoRules::productPromos(rows).size(), 1);
    }
};

QIV_TEST_CLASS(TestPromoRules)
#include "tst_promo_rules.moc"
