/*
 * Builds one table of field readers and runs each typed text through every one of them, so that a
 * row of expected values pins how all the fields treat that text. A reader wraps the rule or model
 * call and brings the outcome down to one type: a number that is kept, or an empty optional for a
 * refusal. The data function pairs texts with expectations by position in the table, and the test
 * slot looks the reader up again by that same index. The order of the table and the order of the
 * expected columns therefore have to change together.
 */
#include "models/raw_material_record.h"
#include "orders/payment_model.h"
#include "services/catalogue/product_form_rules.h"
#include "services/catalogue/raw_material_rules.h"
#include "services/pos/cart_rules.h"
#include "services/pos/custom_item_rules.h"
#include "services/pos/keypad_rules.h"
#include "services/pos/nego_price_rules.h"
#include "services/promos/promo_rules.h"
#include "services/shifts/cash_entry_rules.h"
#include "services/shifts/closing_screen_rules.h"
#include "services/shifts/opening_cash.h"
#include "support/test_registry.h"

#include <QTest>

#include <functional>

// Every field where an amount of rupiah or a quantity is typed, each through
// the rule its screen uses, fed the same texts: what the field keeps, or
// nothing where it refuses the text. A field that still guessed ("2O.000" as
// two thousand, "abc" as 0 stock) breaks its row.
namespace {

using Reading = std::optional<double>;

struct TypedField
{
    const char *name;
    // Empty means the text was refused, which is a different result from a kept 0.
    std::function<Reading(const QString &)> read;
};

enum class ProductField { Price, Stock };

// Runs the whole product form with the text in one field and an acceptable value in the other, so
// a refusal can only come from the text under test.
Reading typedProductForm(ProductField field, const QString &text)
{
    const QString price = field == ProductField::Price ? text : QStringLiteral("15.000");
    const QString stock = field == ProductField::Stock ? text : QStringLiteral("1");
    ProductFormRules::Input input;
    input.name = QStringLiteral("Kopi");
    input.price = price;
    input.stock = stock;
    input.trackingMode = QString(ProductFormRules::kProduct);
    // The write is built only from input that passed the refusal check, the order the other form
    // readers below follow too.
    if (ProductFormRules::refusal(input))
        return std::nullopt;
    // A fixed time keeps the result independent of the clock.
    ProductFormRules::Context context;
    context.now = QDateTime(QDate(2026, 3, 1), QTime(9, 0));
    const ProductWrite write = ProductFormRules::write(input, context);
    // A write without a stock becomes -1, a value no row expects for this field, so it fails the
    // row instead of passing for 0 or for a refusal.
    return field == ProductField::Price ? Reading(write.price) : Reading(double(write.stock.value_or(-1)));
}

// The scope decides how the minimum is read: "15.000" is 15000 for per_transaksi but 15 for
// per_produk. The rest of the draft stays the same for both.
Reading typedPromoMinimum(const QString &scope, const QString &minimum)
{
    PromoRules::Draft draft;
    draft.name = QStringLiteral("Hemat");
    draft.value = QStringLiteral("10");
    draft.scope = scope;
    draft.productIds = { QStringLiteral("p1") };
    draft.minimum = minimum;
    if (PromoRules::refusal(draft))
        return std::nullopt;
    return PromoRules::write(std::nullopt, draft, QDateTime(QDate(2026, 3, 1), QTime(9, 0))).minOrder;
}

// Built once, on first use, and shared by the data function and the test. A new entry needs a
// value at the same position in every typedRows call.
const QList<TypedField> &typedFields()
{
    static const QList<TypedField> fields = {
        // Rupiah, typed on a keyboard.
        { "custom item Harga Satuan", [](const QString &t) { return CustomItemRules::unitPrice(t); } },
        { "negotiated price (normal 20.000)",
            [](const QString &t) {
                const Reading price = NegoPriceRules::parsedPrice(t, 20000);
                // A parsed number is not enough: it counts as kept only when the check against the
                // normal price finds it valid.
                return NegoPriceRules::check(price, 0, 20000) == NegoPriceRules::Check::Valid ? price : std::nullopt;
            } },
        { "Kas Masuk Nominal",
            [](const QString &t) {
                // The description is filled in so that the nominal is what the verdict turns on.
                const CashEntryRules::Check check
                    = CashEntryRules::check(QString(CashEntryRules::kIn), t, QStringLiteral("Modal tambahan"), 0);
                return check.verdict == CashEntryRules::Verdict::Save ? Reading(check.amount) : std::nullopt;
            } },
        { "product Harga Jual", [](const QString &t) { return typedProductForm(ProductField::Price, t); } },
        { "promo Min Transaksi",
            [](const QString &t) { return typedPromoMinimum(QStringLiteral("per_transaksi"), t); } },
        // Rupiah handed out by a number pad, which refuses first what reads
        // as no whole amount: what is no amount counts as 0.
        { "payment tender",
            [](const QString &t) {
                // A new model for each reading, so no text typed earlier can affect the result.
                PaymentModel model(Order(QStringLiteral("o1"), QStringLiteral("lainnya"), {}, QString()), 0, 0);
                model.setTenderText(t);
                return Reading(model.paidAmount());
            } },
        { "payment Nominal Kompliment",
            [](const QString &t) {
                PaymentModel model(Order(QStringLiteral("o1"), QStringLiteral("lainnya"), {}, QString()), 0, 0);
                model.setComplimentText(t);
                return Reading(model.complimentDiscount());
            } },
        { "split Nominal Dibayar Sekarang", [](const QString &t) { return Reading(PaymentModel::keypadAmount(t)); } },
        { "closing Hitung Fisik Kas Tunai",
            [](const QString &t) { return Reading(ClosingScreenRules::countedAmount(t)); } },
        // Rupiah confirmed on a number pad: a whole amount or nothing.
        { "number pad OK",
            [](const QString &t) {
                // The amount is used only when there is no refusal; empty text is no refusal here
                // and reads as 0.
                const KeypadRules::Reading read = KeypadRules::read(t);
                return read.refusal ? Reading() : Reading(read.amount);
            } },
        { "opening cash",
            [](const QString &t) {
                const KeypadRules::Reading read = OpeningCash::amountOf(t);
                return read.refusal ? Reading() : Reading(read.amount);
            } },
        // Quantities.
        { "cart line quantity",
            [](const QString &t) { return CartRules::editTypedQuantity(t, CartRules::EditBounds {}); } },
        { "recipe Takaran",
            [](const QString &t) {
                RawMaterialRecord material;
                material.id = QStringLiteral("rm_1");
                material.name = QStringLiteral("Gula");
                QList<RecipeLine> lines;
                if (ProductFormRules::addToRecipe(lines, material, t))
                    return Reading();
                // value(0) gives a default line if the list is empty, where at(0) would be out of
                // range.
                return Reading(lines.value(0).quantityUsed);
            } },
        { "product Stok", [](const QString &t) { return typedProductForm(ProductField::Stock, t); } },
        { "raw material Stok Saat Ini",
            [](const QString &t) {
                RawMaterialRules::Input input;
                input.name = QStringLiteral("Gula");
                input.unit = QStringLiteral("gr");
                input.stock = t;
                if (RawMaterialRules::refusal(std::nullopt, input))
                    return Reading();
                return Reading(
                    RawMaterialRules::write(std::nullopt, input, QDateTime(QDate(2026, 3, 1), QTime(9, 0))).stock);
            } },
        { "promo Min Qty Produk", [](const QString &t) { return typedPromoMinimum(QStringLiteral("per_produk"), t); } },
    };
    return fields;
}

// Adds one row per field for a single text, named like product Stok: "-5", so a failure shows both
// the field and what was typed.
void typedRows(const QString &text, const QList<Reading> &expected)
{
    const QList<TypedField> &fields = typedFields();
    // On a mismatch QCOMPARE returns from this helper, so the loop never indexes past the shorter
    // list.
    QCOMPARE(expected.size(), fields.size());
    // The index is cast because the column was declared as int, and Qt Test wants the streamed
    // type to match.
    for (qsizetype i = 0; i < fields.size(); ++i)
        QTest::addRow("%s: \"%s\"", fields.at(i).name, qPrintable(text)) << int(i) << text << expected.at(i);
}

} // namespace

class TestTypedAmounts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyFieldReadsTheSameTexts_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<Reading>("expected");
        // An empty optional: the field refuses the text.
        const Reading no;
        // clang-format off
        //                                 custom  nego   Kas    jual   minTrx  tender compl  split  count  pad    open    qty    dose   stok   bahan  minQty
        typedRows(QStringLiteral("2O.000"),  { no,    no,    no,    no,    no,     0,     0,     0,     0,     no,    no,     no,    no,    no,    no,    no });
        // The dot groups thousands in rupiah but marks decimals in quantities, hence 15000 against
        // 15.
        typedRows(QStringLiteral("15.000"),  { 15000, 15000, 15000, 15000, 15000,  15000, 15000, 15000, 15000, 15000, 15000,  15,    15,    15,    15,    15 });
        // The comma is a decimal mark everywhere; the number pads and the product stock refuse the
        // fraction.
        typedRows(QStringLiteral("15,5"),    { 15.5,  15.5,  15.5,  15.5,  15.5,   15.5,  15.5,  15.5,  15.5,  no,    no,     15.5,  15.5,  no,    15.5,  15.5 });
        // Surrounding spaces are ignored except by the two pad readings, which took the grouping
        // dot in the row above.
        typedRows(QStringLiteral(" 1.000 "), { 1000,  1000,  1000,  1000,  1000,   1000,  1000,  1000,  1000,  no,    no,     1,     1,     1,     1,     1 });
        // The four fields that count a non-amount as 0 still keep a minus sign, and so do both
        // stock fields.
        typedRows(QStringLiteral("-5"),      { no,    no,    no,    no,    no,     -5,    -5,    -5,    -5,    no,    no,     no,    no,    -5,    -5,    no });
        // Nothing typed leaves the negotiated price at the normal 20000; elsewhere it is either 0
        // or a refusal.
        typedRows(QString(),                 { no,    20000, no,    no,    0,      0,     0,     0,     0,     0,     0,      no,    no,    0,     0,     0 });
        typedRows(QStringLiteral("abc"),     { no,    no,    no,    no,    no,     0,     0,     0,     0,     no,    no,     no,    no,    no,    no,    no });
        // Above the forms' ceiling of a thousand million: only the Kas entry and the keypads have none.
        typedRows(QStringLiteral("1.000.000.001"),
                                             { no,    no,    1e9+1, no,    no,     1e9+1, 1e9+1, 1e9+1, 1e9+1, 1e9+1, 1e9+1,  no,    no,    no,    no,    no });
        // Too large for a 64-bit integer: even the fields without a ceiling refuse it or count it
        // as 0.
        typedRows(QStringLiteral("99999999999999999999"),
                                             { no,    no,    no,    no,    no,     0,     0,     0,     0,     no,    no,     no,    no,    no,    no,    no });
        // clang-format on
    }
    void everyFieldReadsTheSameTexts()
    {
        QFETCH(int, field);
        QFETCH(QString, text);
        QFETCH(Reading, expected);
        // Optionals compare exactly, with no rounding tolerance, and an empty one never equals 0.
        QCOMPARE(typedFields().at(field).read(text), expected);
    }
};

QIV_TEST_CLASS(TestTypedAmounts)
#include "tst_typed_amounts.moc"
