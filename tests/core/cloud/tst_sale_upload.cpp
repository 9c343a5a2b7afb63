/*
 * Stores sales of different kinds in a scratch database, reads them back and compares the JSON
 * built for the cloud with recorded bytes. A row of the data table names a kind; store() writes
 * that sale, through the DAO or by plain SQL, and returns its id, and uploadOf() reads the row and
 * builds the upload from it. Both forms, single and bulk, are built from the same stored row.
 * Going through the database matters, because number forms, time text and NULL columns are decided
 * by what was stored, not by the object the test made.
 */
#include "cloud/sale_upload.h"
#include "models/transaction.h"
#include "store/database/local_database.h"
#include "store/sales/transaction_dao.h"
#include "store/sql/database.h"
#include "support/scratch_store.h"
#include "support/test_registry.h"

#include <QTest>

namespace sale_upload_test {

// Each value has a branch in store() and a row in the data table; a new kind needs both. The two
// damaged kinds are the ones whose upload must be refused.
enum class Stored {
    PlainCash,
    SplitPart,
    SplitRemainder,
    OptionsAndNotes,
    PartlyRefunded,
    MemberWithPoints,
    OldSchemaNulls,
    Voided,
    FromCloudHistory,
    DamagedItems,
    DamagedPayments,
};

// A fixed local time without a zone, so the upload shows "2026-03-01T10:00:00.000" wherever the
// test runs, with no "Z" or offset behind it.
QDateTime at(int hour, int minute)
{
    return QDateTime(QDate(2026, 3, 1), QTime(hour, minute));
}

// The line total is quantity times price, 2 x 15000 = 30000. Extras are not part of it, so a line
// with paid extras has to set its total afterwards.
TransactionItem line(const QString &productId, const QString &name, double quantity, double price)
{
    return TransactionItem(productId, name, quantity, price, quantity * price);
}

// An empty optional is not the same as 0: with std::nullopt the upload leaves the key out, while 0
// is sent as 0.0. For cash the two parts add up to the amount: 50000 handed over is 30000 applied
// and 20000 change.
Payment paid(const QString &method, double amount, std::optional<double> applied, std::optional<double> change)
{
    Payment payment(method, amount);
    payment.appliedAmount = applied;
    payment.changeAmount = change;
    return payment;
}

// The id also serves as the order id and forms the order number, so "t-cash" gives "ORD-t-cash".
// The total becomes both subtotal and grand total; a kind with a discount of its own must correct
// the grand total itself. No sync id is set here, and the recorded uploads then carry the sale's
// id as sync_id.
Transaction sale(const QString &id, QList<TransactionItem> items, double total, QList<Payment> payments)
{
    Transaction tx(id, id, QStringLiteral("ORD-") + id, QStringLiteral("dine_in"), QStringLiteral("Sari"),
        std::move(items), total, 0, total, std::move(payments));
    // The creation time is part of the upload; with the clock's time the bytes would differ on
    // every run.
    tx.createdAt = at(10, 0);
    return tx;
}

// QVERIFY2 returns from the function it stands in, which is why this helper and insert() return
// nothing. A failure is recorded for the running test, but store() goes on after the call.
void exec(LocalDatabase &db, const QByteArray &sql)
{
    QVERIFY2(db.database()->execScript(sql).isOk(), sql.constData());
}

// Writes through the DAO, so the row gets the number and time forms the till itself stores. Kinds
// that need another form write or change the row with exec().
void insert(LocalDatabase &db, const Transaction &tx)
{
    QVERIFY(TransactionDao(db).insert(tx).isOk());
}

// Writes the sale of `kind` the way the till (or an older till) stores it;
// answers its id.
QString store(LocalDatabase &db, Stored kind)
{
    switch (kind) {
    case Stored::PlainCash: {
        // Two cups at 15000 make 30000, paid with a note of 50000.
        Transaction tx
            = sale(QStringLiteral("t-cash"), { line(QStringLiteral("p1"), QStringLiteral("Kopi"), 2, 15000) }, 30000,
                { paid(QStringLiteral("cash"), 50000, 30000, 20000) });
        tx.paymentMethodType = QStringLiteral("cash");
        // The payment time and the shift are stored but stand in neither recorded upload, so this
        // kind also shows that they stay out.
        tx.paidAt = at(10, 5);
        tx.shiftId = QStringLiteral("2026-03-01T08:00:00.000");
        insert(db, tx);
        return tx.id;
    }
    case Stored::SplitPart: {
        // The first half of a split bill: the items come to 15000 + 20000 = 35000, but 20000 is
        // paid, so the status is "partial". The open 15000 is the sale of the next kind.
        Transaction tx = sale(QStringLiteral("t-split-1"),
            { line(QStringLiteral("p1"), QStringLiteral("Kopi"), 1, 15000),
                line(QStringLiteral("p2"), QStringLiteral("Roti"), 1, 20000) },
            35000, { paid(QStringLiteral("cash"), 20000, 20000, 0) });
        tx.status = QStringLiteral("partial");
        tx.tableName = QStringLiteral("Meja 4");
        // The table's id is kept in the row but is not sent; the uploads carry the table's name
        // alone.
        tx.tableId = QStringLiteral("m4");
        insert(db, tx);
        return tx.id;
    }
    case Stored::SplitRemainder: {
        // The rest of the split bill, 35000 - 20000 = 15000, as a single line whose product id is
        // built from the first sale's id. Its payment has an applied amount but no change, so
        // "change_amount" is missing from the upload.
        Transaction tx = sale(QStringLiteral("t-split-2"),
            { line(QStringLiteral("split-sisa-t-split-1"), QStringLiteral("Sisa"), 1, 15000) }, 15000,
            { paid(QStringLiteral("qris_3"), 15000, 15000, std::nullopt) });
        // The type is the bare "qris", while the payment line keeps its full method "qris_3"; both
        // are sent as they are.
        tx.paymentMethodType = QStringLiteral("qris");
        tx.mdrAmount = 105;
        tx.mdrFeeAmount = 105;
        // The link to the first part goes out in the single form only; the bulk form has no key
        // for it.
        tx.parentOrderId = QStringLiteral("t-split-1");
        insert(db, tx);
        // These columns are set by SQL after the insert. The time has six decimals, which a
        // QDateTime with its milliseconds can't hold, and both uploads must still send ".123456"
        // unchanged. The sync id set here takes the place of the sale's own id in the upload.
        exec(db,
            "UPDATE transactions SET sync_id = 'srv-split-2', is_collaborative = 1, "
            "createdAt = '2026-03-01T10:00:00.123456' WHERE id = 't-split-2'");
        return tx.id;
    }
    case Stored::OptionsAndNotes: {
        TransactionItem tea = line(QStringLiteral("p3"), QStringLiteral("Teh Tarik"), 1, 12000);
        tea.notes = QStringLiteral("kurang manis");
        // The prices are whole numbers in the maps but come out as 3000.0 and 0.0, since the sale
        // passes through the till's own encoding on its way to the row.
        tea.extras = QList<QVariantMap> { { { "id", "e1" }, { "name", "Boba" }, { "price", 3000 } },
            { { "id", "e2" }, { "name", "Es" }, { "price", 0 } } };
        // Replaces the total made by line(): 12000 for the tea, 3000 for Boba and 0 for Es make
        // 15000.
        tea.total = 15000;
        tea.commissionEmployee = QStringLiteral("Rina");
        TransactionItem packaged = line(QStringLiteral("p4"), QStringLiteral("Paket Hemat"), 1, 25000);
        packaged.packageLabel = QStringLiteral("Paket A");
        packaged.packageInstanceId = QStringLiteral("pk-1");
        packaged.packageDiscountShare = 2500.5;
        // An empty name is not sent: the second item has no "commission_employee" key, while the
        // first one carries "Rina".
        packaged.commissionEmployee = QString();
        // 15000 + 25000 = 40000. The payment has neither applied amount nor change, so "amount" is
        // its sole figure in the upload.
        Transaction tx = sale(QStringLiteral("t-options"), { tea, packaged }, 40000,
            { paid(QStringLiteral("debit_2"), 38500, std::nullopt, std::nullopt) });
        tx.orderType = QStringLiteral("takeaway");
        // The figures do not add up to the grand total: 40000 - 1500 + 2000 + 4000 - 500 is 44000,
        // yet 40000.0 is expected. The upload sends the stored amounts and does not work them out
        // again.
        tx.discount = 1500;
        tx.serviceCharge = 2000;
        tx.tax = 4000;
        tx.roundingAmount = -500;
        // The two forms treat the promotion differently. The single upload sends the name as
        // "promo_code" and leaves the id out; the bulk upload sends "promo_id" and "promo_name".
        tx.promoId = QStringLiteral("pr1");
        tx.promoName = QStringLiteral("Hemat Pagi");
        tx.promoType = QStringLiteral("percent");
        // Stored, but part of neither upload; the cloud gets the discount as an amount.
        tx.discountPercent = 5;
        // The single upload sends this stored device. The bulk upload ignores it and sends the
        // device id that the caller passes in.
        tx.deviceId = QStringLiteral("till-2");
        insert(db, tx);
        return tx.id;
    }
    case Stored::PartlyRefunded: {
        Transaction tx
            = sale(QStringLiteral("t-refund"), { line(QStringLiteral("p1"), QStringLiteral("Kopi"), 3, 15000) }, 45000,
                { paid(QStringLiteral("cash"), 45000, 45000, 0) });
        // The refund keeps the full items and amounts; it shows in the status, the "-R" behind the
        // order number and the reason in the void fields. The sync id stays "t-refund", without
        // the suffix.
        tx.status = QStringLiteral("partial_refund");
        tx.orderNumber = QStringLiteral("ORD-t-refund-R");
        tx.voidReason = QStringLiteral("Refund: salah pesan");
        tx.voidApprovedBy = QStringLiteral("Budi");
        insert(db, tx);
        return tx.id;
    }
    case Stored::MemberWithPoints: {
        Transaction tx = sale(QStringLiteral("t-member"),
            { line(QStringLiteral("p2"), QStringLiteral("Roti 'Keju' ü"), 0.5, 20000) }, 10000,
            { paid(QStringLiteral("cash"), 8000, 8000, 0) });
        tx.customerId = QStringLiteral("srv_41");
        tx.customerName = QStringLiteral("Ani");
        // The 20 points are worth 2000, and that sum stands in the point discount as well as in
        // the general discount. It is taken off once: 10000 - 2000 = 8000. The subtotal stays at
        // 10000.
        tx.pointsRedeemed = 20;
        tx.pointDiscountAmount = 2000;
        tx.discount = 2000;
        tx.grandTotal = 8000;
        // Points earned by the sale are stored but not sent; the uploads name only the points
        // redeemed.
        tx.pointsEarned = 1;
        // A promotion without an id: the bulk upload has "promo_id" null beside the name "Member".
        tx.promoName = QStringLiteral("Member");
        tx.promoType = QStringLiteral("fixed");
        insert(db, tx);
        return tx.id;
    }
    case Stored::OldSchemaNulls:
        // A row an older till wrote: only the first columns, the later ones
        // at their defaults or NULL, no sync id, a time with a space.
        exec(db,
            "INSERT INTO transactions (id, orderId, items, payments, subtotal, grandTotal, createdAt) VALUES "
            "('t-old', 'o-old', '[{\"productId\":\"p1\",\"productName\":\"Kopi\",\"quantity\":1.0,"
            "\"price\":15000.0,\"total\":15000.0,\"notes\":null}]', "
            "'[{\"method\":\"cash\",\"amount\":15000.0,\"reference\":null,\"methodLabel\":\"Tunai\"}]', "
            "15000, 15000, '2025-12-31 23:59:59')");
        return QStringLiteral("t-old");
    case Stored::Voided: {
        // No payments at all; the upload must then have an empty list, not a missing key.
        Transaction tx = sale(
            QStringLiteral("t-void"), { line(QStringLiteral("p1"), QStringLiteral("Kopi"), 1, 15000) }, 15000, {});
        tx.status = QStringLiteral("unpaid");
        insert(db, tx);
        // The void goes through the DAO, which sets status, reason and approver. QVERIFY can't
        // stand in a function that returns a value, so a failure is handed back as an empty id,
        // which the test checks.
        if (!TransactionDao(db).voidTransaction(tx.id, QStringLiteral("Batal pesan"), QStringLiteral("Budi")).isOk())
            return QString();
        return tx.id;
    }
    case Stored::FromCloudHistory:
        // The history pull keeps the cloud's own forms: whole numbers without
        // a fraction, a numeric product id, a time in UTC.
        exec(db,
            "INSERT INTO transactions (id, orderId, orderNumber, orderType, cashierName, items, payments, subtotal, "
            "grandTotal, createdAt, sync_id) VALUES ('t-cloud', 't-cloud', 'ORD-9', 'takeaway', 'Budi', "
            "'[{\"productId\":142,\"productName\":\"Kopi\",\"quantity\":2,\"price\":15000,\"total\":30000,"
            "\"extras\":[{\"name\":\"Es\",\"price\":0}]}]', '[{\"method\":\"cash\",\"amount\":30000}]', "
            "30000, 30000, '2026-03-01T09:00:00.000Z', 'srv-9')");
        return QStringLiteral("t-cloud");
    case Stored::DamagedItems:
        // The word is not JSON, so the items can't be read at all.
        exec(db, "INSERT INTO transactions (id, orderId, items, createdAt) VALUES ('t-bad', 'o', 'rusak', 'x')");
        return QStringLiteral("t-bad");
    case Stored::DamagedPayments:
        // This text is valid JSON, but an object where a list is needed. The id is the same as in
        // the kind above; the two never meet, because each run opens a store of its own.
        exec(db, "INSERT INTO transactions (id, orderId, payments, createdAt) VALUES ('t-bad', 'o', '{\"a\":1}', 'x')");
        return QStringLiteral("t-bad");
    }
    // Reached only for a value without a branch above; the empty id then fails the test before an
    // upload is built.
    return QString();
}

// The upload of one stored sale, as the single upload (`bulk` false) or the
// bulk upload sends it; empty when the sale is refused.
std::string uploadOf(LocalDatabase &db, const QString &id, bool bulk)
{
    // The steps fail in different ways. A row that can't be read or is not there gives "<not
    // stored>", and a refused upload gives an empty string. The damaged kinds expect the empty
    // string, so a sale that was never stored can't pass for a refused one.
    const auto read = TransactionDao(db).read(id);
    if (!read || !read.value())
        return "<not stored>";
    // The device id is handed over for both forms, but "dev-9" appears in the bulk uploads only.
    auto built = SaleUpload::of(*read.value(), bulk, QStringLiteral("dev-9"));
    // dump() without an indent writes no spaces or line breaks, which is the form the expected
    // texts have.
    return built.isOk() ? built.value().dump() : std::string();
}

} // namespace sale_upload_test

// Lets the test's data table, which keeps its cells as QVariant, hold the enum. The macro must
// stand outside the namespace, with the full name of the type.
Q_DECLARE_METATYPE(sale_upload_test::Stored)

// Each stored sale is sent byte for byte as recorded here, in both upload
// forms: the cloud compares keys, their order and the number forms.
class TestSaleUpload : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row gives a kind and the exact text of its two uploads. The forms differ in more than
    // the device: the single one has customer_id before customer_name, the points near the top,
    // "promo_code" and "updated_at"; the bulk one has the customer keys the other way round, the
    // points after the payment type, "promo_id" with "promo_name", and no "updated_at". The raw
    // strings are joined by the compiler without a break, so a line may be split at a different
    // place but must not gain a space.
    void storedSaleIsSentAsRecorded_data()
    {
        using sale_upload_test::Stored;
        // The names must match those in the QFETCH lines of the test, and each row must give its
        // cells in this order.
        QTest::addColumn<Stored>("kind");
        QTest::addColumn<QByteArray>("single");
        QTest::addColumn<QByteArray>("bulk");
        // The base case the other rows vary. Amounts and quantities have a fraction, 30000.0 and
        // 2.0, but points_redeemed is the whole number 0. An item without notes sends "" while an
        // absent table, customer or promotion is sent as null. With no device stored, the single
        // form falls back to "qiv-pos-desktop".
        QTest::newRow("plain cash")
            << Stored::PlainCash
            << QByteArray(R"({"type":"transaction","sync_id":"t-cash","order_number":"ORD-t-cash",)"
                          R"("order_type":"dine_in","table_name":null,"customer_id":null,"customer_name":null,)"
                          R"("points_redeemed":0,"point_discount_amount":0.0,"cashier_name":"Sari",)"
                          R"("device_id":"qiv-pos-desktop","items":[{"product_id":"p1","product_name":"Kopi",)"
                          R"("quantity":2.0,"unit_price":15000.0,"total":30000.0,"notes":""}],)"
                          R"("payments":[{"method":"cash","amount":50000.0,"applied_amount":30000.0,)"
                          R"("change_amount":20000.0}],"subtotal":30000.0,"discount":0.0,"tax":0.0,)"
                          R"("service_charge":0.0,"grand_total":30000.0,"mdr_amount":0.0,"mdr_fee_amount":0.0,)"
                          R"("rounding_amount":0.0,"payment_method_type":"cash","status":"completed",)"
                          R"("void_reason":null,"void_approved_by":null,"promo_code":null,"promo_type":null,)"
                          R"("created_at":"2026-03-01T10:00:00.000","updated_at":"2026-03-01T10:00:00.000"})")
            << QByteArray(R"({"type":"transaction","sync_id":"t-cash","order_number":"ORD-t-cash",)"
                          R"("order_type":"dine_in","table_name":null,"customer_name":null,"customer_id":null,)"
                          R"("cashier_name":"Sari","device_id":"dev-9","items":[{"product_id":"p1",)"
                          R"("product_name":"Kopi","quantity":2.0,"unit_price":15000.0,"total":30000.0,)"
                          R"("notes":""}],"payments":[{"method":"cash","amount":50000.0,"applied_amount":30000.0,)"
                          R"("change_amount":20000.0}],"subtotal":30000.0,"discount":0.0,"tax":0.0,)"
                          R"("service_charge":0.0,"grand_total":30000.0,"mdr_amount":0.0,"mdr_fee_amount":0.0,)"
                          R"("rounding_amount":0.0,"payment_method_type":"cash","points_redeemed":0,)"
                          R"("point_discount_amount":0.0,"promo_id":null,"promo_name":null,"promo_type":null,)"
                          R"("status":"completed","void_reason":null,"void_approved_by":null,)"
                          R"("created_at":"2026-03-01T10:00:00.000"})");
        // The items' sum of 35000.0 and the payment of 20000.0 stand side by side; the upload does
        // not level them. The change of 0 is sent as 0.0, because it was set. No payment type was
        // stored, so it is null although the payment line says "cash".
        QTest::newRow("split part")
            << Stored::SplitPart
            << QByteArray(R"({"type":"transaction","sync_id":"t-split-1","order_number":"ORD-t-split-1",)"
                          R"("order_type":"dine_in","table_name":"Meja 4","customer_id":null,)"
                          R"("customer_name":null,"points_redeemed":0,"point_discount_amount":0.0,)"
                          R"("cashier_name":"Sari","device_id":"qiv-pos-desktop","items":[{"product_id":"p1",)"
                          R"("product_name":"Kopi","quantity":1.0,"unit_price":15000.0,"total":15000.0,)"
                          R"("notes":""},{"product_id":"p2","product_name":"Roti","quantity":1.0,)"
                          R"("unit_price":20000.0,"total":20000.0,"notes":""}],"payments":[{"method":"cash",)"
                          R"("amount":20000.0,"applied_amount":20000.0,"change_amount":0.0}],"subtotal":35000.0,)"
                          R"("discount":0.0,"tax":0.0,"service_charge":0.0,"grand_total":35000.0,)"
                          R"("mdr_amount":0.0,"mdr_fee_amount":0.0,"rounding_amount":0.0,)"
                          R"("payment_method_type":null,"status":"partial","void_reason":null,)"
                          R"("void_approved_by":null,"promo_code":null,"promo_type":null,)"
                          R"("created_at":"2026-03-01T10:00:00.000","updated_at":"2026-03-01T10:00:00.000"})")
            << QByteArray(R"({"type":"transaction","sync_id":"t-split-1","order_number":"ORD-t-split-1",)"
                          R"("order_type":"dine_in","table_name":"Meja 4","customer_name":null,)"
                          R"("customer_id":null,"cashier_name":"Sari","device_id":"dev-9",)"
                          R"("items":[{"product_id":"p1","product_name":"Kopi","quantity":1.0,)"
                          R"("unit_price":15000.0,"total":15000.0,"notes":""},{"product_id":"p2",)"
                          R"("product_name":"Roti","quantity":1.0,"unit_price":20000.0,"total":20000.0,)"
                          R"("notes":""}],"payments":[{"method":"cash","amount":20000.0,"applied_amount":20000.0,)"
                          R"("change_amount":0.0}],"subtotal":35000.0,"discount":0.0,"tax":0.0,)"
                          R"("service_charge":0.0,"grand_total":35000.0,"mdr_amount":0.0,"mdr_fee_amount":0.0,)"
                          R"("rounding_amount":0.0,"payment_method_type":null,"points_redeemed":0,)"
                          R"("point_discount_amount":0.0,"promo_id":null,"promo_name":null,"promo_type":null,)"
                          R"("status":"partial","void_reason":null,"void_approved_by":null,)"
                          R"("created_at":"2026-03-01T10:00:00.000"})");
        // The extra keys of the single form come at the very end, behind "updated_at". They are
        // absent from the other rows of this table, not sent as null or false.
        QTest::newRow("split remainder")
            << Stored::SplitRemainder
            << QByteArray(R"({"type":"transaction","sync_id":"srv-split-2","order_number":"ORD-t-split-2",)"
                          R"("order_type":"dine_in","table_name":null,"customer_id":null,"customer_name":null,)"
                          R"("points_redeemed":0,"point_discount_amount":0.0,"cashier_name":"Sari",)"
                          R"("device_id":"qiv-pos-desktop","items":[{"product_id":"split-sisa-t-split-1",)"
                          R"("product_name":"Sisa","quantity":1.0,"unit_price":15000.0,"total":15000.0,)"
                          R"("notes":""}],"payments":[{"method":"qris_3","amount":15000.0,)"
                          R"("applied_amount":15000.0}],"subtotal":15000.0,"discount":0.0,"tax":0.0,)"
                          R"("service_charge":0.0,"grand_total":15000.0,"mdr_amount":105.0,)"
                          R"("mdr_fee_amount":105.0,"rounding_amount":0.0,"payment_method_type":"qris",)"
                          R"("status":"completed","void_reason":null,"void_approved_by":null,"promo_code":null,)"
                          R"("promo_type":null,"created_at":"2026-03-01T10:00:00.123456",)"
                          R"("updated_at":"2026-03-01T10:00:00.123456","parent_order_id":"t-split-1",)"
                          R"("is_collaborative":true})")
            << QByteArray(R"({"type":"transaction","sync_id":"srv-split-2","order_number":"ORD-t-split-2",)"
                          R"("order_type":"dine_in","table_name":null,"customer_name":null,"customer_id":null,)"
                          R"("cashier_name":"Sari","device_id":"dev-9",)"
                          R"("items":[{"product_id":"split-sisa-t-split-1","product_name":"Sisa","quantity":1.0,)"
                          R"("unit_price":15000.0,"total":15000.0,"notes":""}],"payments":[{"method":"qris_3",)"
                          R"("amount":15000.0,"applied_amount":15000.0}],"subtotal":15000.0,"discount":0.0,)"
                          R"("tax":0.0,"service_charge":0.0,"grand_total":15000.0,"mdr_amount":105.0,)"
                          R"("mdr_fee_amount":105.0,"rounding_amount":0.0,"payment_method_type":"qris",)"
                          R"("points_redeemed":0,"point_discount_amount":0.0,"promo_id":null,"promo_name":null,)"
                          R"("promo_type":null,"status":"completed","void_reason":null,"void_approved_by":null,)"
                          R"("created_at":"2026-03-01T10:00:00.123456"})");
        // Optional item keys appear only on the item that has them: extras and commission on the
        // tea, the three package keys on the second item. They follow "notes" in a fixed order,
        // and the halves in 2500.5 are kept.
        QTest::newRow("options, notes, package")
            << Stored::OptionsAndNotes
            << QByteArray(R"({"type":"transaction","sync_id":"t-options","order_number":"ORD-t-options",)"
                          R"("order_type":"takeaway","table_name":null,"customer_id":null,"customer_name":null,)"
                          R"("points_redeemed":0,"point_discount_amount":0.0,"cashier_name":"Sari",)"
                          R"("device_id":"till-2","items":[{"product_id":"p3","product_name":"Teh Tarik",)"
                          R"("quantity":1.0,"unit_price":12000.0,"total":15000.0,"notes":"kurang manis",)"
                          R"("extras":[{"id":"e1","name":"Boba","price":3000.0},{"id":"e2","name":"Es",)"
                          R"("price":0.0}],"commission_employee":"Rina"},{"product_id":"p4",)"
                          R"("product_name":"Paket Hemat","quantity":1.0,"unit_price":25000.0,"total":25000.0,)"
                          R"("notes":"","package_label":"Paket A","package_instance_id":"pk-1",)"
                          R"("package_discount_share":2500.5}],"payments":[{"method":"debit_2",)"
                          R"("amount":38500.0}],"subtotal":40000.0,"discount":1500.0,"tax":4000.0,)"
                          R"("service_charge":2000.0,"grand_total":40000.0,"mdr_amount":0.0,"mdr_fee_amount":0.0,)"
                          R"("rounding_amount":-500.0,"payment_method_type":null,"status":"completed",)"
                          R"("void_reason":null,"void_approved_by":null,"promo_code":"Hemat Pagi",)"
                          R"("promo_type":"percent","created_at":"2026-03-01T10:00:00.000",)"
                          R"("updated_at":"2026-03-01T10:00:00.000"})")
            << QByteArray(R"({"type":"transaction","sync_id":"t-options","order_number":"ORD-t-options",)"
                          R"("order_type":"takeaway","table_name":null,"customer_name":null,"customer_id":null,)"
                          R"("cashier_name":"Sari","device_id":"dev-9","items":[{"product_id":"p3",)"
                          R"("product_name":"Teh Tarik","quantity":1.0,"unit_price":12000.0,"total":15000.0,)"
                          R"("notes":"kurang manis","extras":[{"id":"e1","name":"Boba",)"
                          R"("price":3000.0},{"id":"e2","name":"Es","price":0.0}],)"
                          R"("commission_employee":"Rina"},{"product_id":"p4","product_name":"Paket Hemat",)"
                          R"("quantity":1.0,"unit_price":25000.0,"total":25000.0,"notes":"",)"
                          R"("package_label":"Paket A","package_instance_id":"pk-1",)"
                          R"("package_discount_share":2500.5}],"payments":[{"method":"debit_2",)"
                          R"("amount":38500.0}],"subtotal":40000.0,"discount":1500.0,"tax":4000.0,)"
                          R"("service_charge":2000.0,"grand_total":40000.0,"mdr_amount":0.0,"mdr_fee_amount":0.0,)"
                          R"("rounding_amount":-500.0,"payment_method_type":null,"points_redeemed":0,)"
                          R"("point_discount_amount":0.0,"promo_id":"pr1","promo_name":"Hemat Pagi",)"
                          R"("promo_type":"percent","status":"completed","void_reason":null,)"
                          R"("void_approved_by":null,"created_at":"2026-03-01T10:00:00.000"})");
        // The quantity is still 3.0 and the total 45000.0, so the status and the void fields alone
        // tell the cloud of the refund.
        QTest::newRow("partly refunded")
            << Stored::PartlyRefunded
            << QByteArray(R"({"type":"transaction","sync_id":"t-refund","order_number":"ORD-t-refund-R",)"
                          R"("order_type":"dine_in","table_name":null,"customer_id":null,"customer_name":null,)"
                          R"("points_redeemed":0,"point_discount_amount":0.0,"cashier_name":"Sari",)"
                          R"("device_id":"qiv-pos-desktop","items":[{"product_id":"p1","product_name":"Kopi",)"
                          R"("quantity":3.0,"unit_price":15000.0,"total":45000.0,"notes":""}],)"
                          R"("payments":[{"method":"cash","amount":45000.0,"applied_amount":45000.0,)"
                          R"("change_amount":0.0}],"subtotal":45000.0,"discount":0.0,"tax":0.0,)"
                          R"("service_charge":0.0,"grand_total":45000.0,"mdr_amount":0.0,"mdr_fee_amount":0.0,)"
                          R"("rounding_amount":0.0,"payment_method_type":null,"status":"partial_refund",)"
                          R"("void_reason":"Refund: salah pesan","void_approved_by":"Budi","promo_code":null,)"
                          R"("promo_type":null,"created_at":"2026-03-01T10:00:00.000",)"
                          R"("updated_at":"2026-03-01T10:00:00.000"})")
            << QByteArray(R"({"type":"transaction","sync_id":"t-refund","order_number":"ORD-t-refund-R",)"
                          R"("order_type":"dine_in","table_name":null,"customer_name":null,"customer_id":null,)"
                          R"("cashier_name":"Sari","device_id":"dev-9","items":[{"product_id":"p1",)"
                          R"("product_name":"Kopi","quantity":3.0,"unit_price":15000.0,"total":45000.0,)"
                          R"("notes":""}],"payments":[{"method":"cash","amount":45000.0,"applied_amount":45000.0,)"
                          R"("change_amount":0.0}],"subtotal":45000.0,"discount":0.0,"tax":0.0,)"
                          R"("service_charge":0.0,"grand_total":45000.0,"mdr_amount":0.0,"mdr_fee_amount":0.0,)"
                          R"("rounding_amount":0.0,"payment_method_type":null,"points_redeemed":0,)"
                          R"("point_discount_amount":0.0,"promo_id":null,"promo_name":null,"promo_type":null,)"
                          R"("status":"partial_refund","void_reason":"Refund: salah pesan",)"
                          R"("void_approved_by":"Budi","created_at":"2026-03-01T10:00:00.000"})");
        // Points are a whole number, 20, while their worth is an amount, 2000.0. The customer id
        // goes out with its "srv_" prefix.
        QTest::newRow("member with points")
            << Stored::MemberWithPoints
            << QByteArray(R"({"type":"transaction","sync_id":"t-member","order_number":"ORD-t-member",)"
                          R"("order_type":"dine_in","table_name":null,"customer_id":"srv_41",)"
                          R"("customer_name":"Ani","points_redeemed":20,"point_discount_amount":2000.0,)"
                          R"("cashier_name":"Sari","device_id":"qiv-pos-desktop","items":[{"product_id":"p2",)"
                          R"("product_name":"Roti 'Keju' ü","quantity":0.5,"unit_price":20000.0,)"
                          R"("total":10000.0,"notes":""}],"payments":[{"method":"cash","amount":8000.0,)"
                          R"("applied_amount":8000.0,"change_amount":0.0}],"subtotal":10000.0,"discount":2000.0,)"
                          R"("tax":0.0,"service_charge":0.0,"grand_total":8000.0,"mdr_amount":0.0,)"
                          R"("mdr_fee_amount":0.0,"rounding_amount":0.0,"payment_method_type":null,)"
                          R"("status":"completed","void_reason":null,"void_approved_by":null,)"
                          R"("promo_code":"Member","promo_type":"fixed","created_at":"2026-03-01T10:00:00.000",)"
                          R"("updated_at":"2026-03-01T10:00:00.000"})")
            << QByteArray(R"({"type":"transaction","sync_id":"t-member","order_number":"ORD-t-member",)"
                          R"("order_type":"dine_in","table_name":null,"customer_name":"Ani",)"
                          R"("customer_id":"srv_41","cashier_name":"Sari","device_id":"dev-9",)"
                          R"("items":[{"product_id":"p2","product_name":"Roti 'Keju' ü","quantity":0.5,)"
                          R"("unit_price":20000.0,"total":10000.0,"notes":""}],"payments":[{"method":"cash",)"
                          R"("amount":8000.0,"applied_amount":8000.0,"change_amount":0.0}],"subtotal":10000.0,)"
                          R"("discount":2000.0,"tax":0.0,"service_charge":0.0,"grand_total":8000.0,)"
                          R"("mdr_amount":0.0,"mdr_fee_amount":0.0,"rounding_amount":0.0,)"
                          R"("payment_method_type":null,"points_redeemed":20,"point_discount_amount":2000.0,)"
                          R"("promo_id":null,"promo_name":"Member","promo_type":"fixed","status":"completed",)"
                          R"("void_reason":null,"void_approved_by":null,"created_at":"2026-03-01T10:00:00.000"})");
        // The one row where the two forms disagree on a value for the same column: with no order
        // type of its own, the sale is sent as "lainnya" in the single form and as "takeaway" in
        // the bulk form. Missing number and cashier are null, the null notes become "", and the id
        // stands in for the sync id. The time keeps its space instead of a "T".
        QTest::newRow("old schema, NULL columns")
            << Stored::OldSchemaNulls
            << QByteArray(R"({"type":"transaction","sync_id":"t-old","order_number":null,"order_type":"lainnya",)"
                          R"("table_name":null,"customer_id":null,"customer_name":null,"points_redeemed":0,)"
                          R"("point_discount_amount":0.0,"cashier_name":null,"device_id":"qiv-pos-desktop",)"
                          R"("items":[{"product_id":"p1","product_name":"Kopi","quantity":1.0,)"
                          R"("unit_price":15000.0,"total":15000.0,"notes":""}],"payments":[{"method":"cash",)"
                          R"("amount":15000.0}],"subtotal":15000.0,"discount":0.0,"tax":0.0,"service_charge":0.0,)"
                          R"("grand_total":15000.0,"mdr_amount":0.0,"mdr_fee_amount":0.0,"rounding_amount":0.0,)"
                          R"("payment_method_type":null,"status":"completed","void_reason":null,)"
                          R"("void_approved_by":null,"promo_code":null,"promo_type":null,)"
                          R"("created_at":"2025-12-31 23:59:59","updated_at":"2025-12-31 23:59:59"})")
            << QByteArray(R"({"type":"transaction","sync_id":"t-old","order_number":null,"order_type":"takeaway",)"
                          R"("table_name":null,"customer_name":null,"customer_id":null,"cashier_name":null,)"
                          R"("device_id":"dev-9","items":[{"product_id":"p1","product_name":"Kopi",)"
                          R"("quantity":1.0,"unit_price":15000.0,"total":15000.0,"notes":""}],)"
                          R"("payments":[{"method":"cash","amount":15000.0}],"subtotal":15000.0,"discount":0.0,)"
                          R"("tax":0.0,"service_charge":0.0,"grand_total":15000.0,"mdr_amount":0.0,)"
                          R"("mdr_fee_amount":0.0,"rounding_amount":0.0,"payment_method_type":null,)"
                          R"("points_redeemed":0,"point_discount_amount":0.0,"promo_id":null,"promo_name":null,)"
                          R"("promo_type":null,"status":"completed","void_reason":null,"void_approved_by":null,)"
                          R"("created_at":"2025-12-31 23:59:59"})");
        // The sale was voided after it was made, yet "updated_at" repeats the creation time, as it
        // does in the other single uploads here.
        QTest::newRow("voided")
            << Stored::Voided
            << QByteArray(R"({"type":"transaction","sync_id":"t-void","order_number":"ORD-t-void",)"
                          R"("order_type":"dine_in","table_name":null,"customer_id":null,"customer_name":null,)"
                          R"("points_redeemed":0,"point_discount_amount":0.0,"cashier_name":"Sari",)"
                          R"("device_id":"qiv-pos-desktop","items":[{"product_id":"p1","product_name":"Kopi",)"
                          R"("quantity":1.0,"unit_price":15000.0,"total":15000.0,"notes":""}],"payments":[],)"
                          R"("subtotal":15000.0,"discount":0.0,"tax":0.0,"service_charge":0.0,)"
                          R"("grand_total":15000.0,"mdr_amount":0.0,"mdr_fee_amount":0.0,"rounding_amount":0.0,)"
                          R"("payment_method_type":null,"status":"voided","void_reason":"Batal pesan",)"
                          R"("void_approved_by":"Budi","promo_code":null,"promo_type":null,)"
                          R"("created_at":"2026-03-01T10:00:00.000","updated_at":"2026-03-01T10:00:00.000"})")
            << QByteArray(R"({"type":"transaction","sync_id":"t-void","order_number":"ORD-t-void",)"
                          R"("order_type":"dine_in","table_name":null,"customer_name":null,"customer_id":null,)"
                          R"("cashier_name":"Sari","device_id":"dev-9","items":[{"product_id":"p1",)"
                          R"("product_name":"Kopi","quantity":1.0,"unit_price":15000.0,"total":15000.0,)"
                          R"("notes":""}],"payments":[],"subtotal":15000.0,"discount":0.0,"tax":0.0,)"
                          R"("service_charge":0.0,"grand_total":15000.0,"mdr_amount":0.0,"mdr_fee_amount":0.0,)"
                          R"("rounding_amount":0.0,"payment_method_type":null,"points_redeemed":0,)"
                          R"("point_discount_amount":0.0,"promo_id":null,"promo_name":null,"promo_type":null,)"
                          R"("status":"voided","void_reason":"Batal pesan","void_approved_by":"Budi",)"
                          R"("created_at":"2026-03-01T10:00:00.000"})");
        // Two number forms in one upload. Items and payments keep what their stored text had: 142
        // as a number, 2, 15000 and 30000 without a fraction. The sale's own totals come from
        // columns and are sent as 30000.0. The "Z" of the time is kept and the time is not turned
        // into local time.
        QTest::newRow("lines from the cloud's history")
            << Stored::FromCloudHistory
            << QByteArray(R"({"type":"transaction","sync_id":"srv-9","order_number":"ORD-9",)"
                          R"("order_type":"takeaway","table_name":null,"customer_id":null,"customer_name":null,)"
                          R"("points_redeemed":0,"point_discount_amount":0.0,"cashier_name":"Budi",)"
                          R"("device_id":"qiv-pos-desktop","items":[{"product_id":142,"product_name":"Kopi",)"
                          R"("quantity":2,"unit_price":15000,"total":30000,"notes":"",)"
                          R"("extras":[{"name":"Es","price":0}]}],"payments":[{"method":"cash","amount":30000}],)"
                          R"("subtotal":30000.0,"discount":0.0,"tax":0.0,"service_charge":0.0,)"
                          R"("grand_total":30000.0,"mdr_amount":0.0,"mdr_fee_amount":0.0,"rounding_amount":0.0,)"
                          R"("payment_method_type":null,"status":"completed","void_reason":null,)"
                          R"("void_approved_by":null,"promo_code":null,"promo_type":null,)"
                          R"("created_at":"2026-03-01T09:00:00.000Z","updated_at":"2026-03-01T09:00:00.000Z"})")
            << QByteArray(R"({"type":"transaction","sync_id":"srv-9","order_number":"ORD-9",)"
                          R"("order_type":"takeaway","table_name":null,"customer_name":null,"customer_id":null,)"
                          R"("cashier_name":"Budi","device_id":"dev-9","items":[{"product_id":142,)"
                          R"("product_name":"Kopi","quantity":2,"unit_price":15000,"total":30000,"notes":"",)"
                          R"("extras":[{"name":"Es","price":0}]}],"payments":[{"method":"cash","amount":30000}],)"
                          R"("subtotal":30000.0,"discount":0.0,"tax":0.0,"service_charge":0.0,)"
                          R"("grand_total":30000.0,"mdr_amount":0.0,"mdr_fee_amount":0.0,"rounding_amount":0.0,)"
                          R"("payment_method_type":null,"points_redeemed":0,"point_discount_amount":0.0,)"
                          R"("promo_id":null,"promo_name":null,"promo_type":null,"status":"completed",)"
                          R"("void_reason":null,"void_approved_by":null,"created_at":"2026-03-01T09:00:00.000Z"})");
        // An empty expected text means that the upload is refused in both forms. A damaged sale
        // must not go out with an empty list of items, which would look like a real sale without
        // goods.
        QTest::newRow("items not JSON") << Stored::DamagedItems << QByteArray() << QByteArray();
        QTest::newRow("payments not a list") << Stored::DamagedPayments << QByteArray() << QByteArray();
    }
    void storedSaleIsSentAsRecorded()
    {
        using namespace sale_upload_test;
        QFETCH(Stored, kind);
        QFETCH(QByteArray, single);
        QFETCH(QByteArray, bulk);
        // A new store for each row of the table, so ids can't clash and no sale sees the rows of
        // another kind.
        ScratchStore files;
        files.open(QStringLiteral("upload"));
        const QString id = store(*files.db(), kind);
        // Stops here when the sale could not be stored, so the comparison below is not made with a
        // wrong id.
        QVERIFY(!id.isEmpty());
        // Compared as bytes, not as parsed JSON: 15000 against 15000.0 or two swapped keys would
        // be equal as values but must fail here.
        QCOMPARE(QByteArray::fromStdString(uploadOf(*files.db(), id, false)), single);
        // Built from the same row after the single form, so both texts describe one stored state.
        QCOMPARE(QByteArray::fromStdString(uploadOf(*files.db(), id, true)), bulk);
    }
};

// The .moc include below is needed because the Q_OBJECT class is declared in a source file;
// without it the slots' meta-object code would not be linked in.
QIV_TEST_CLASS(TestSaleUpload)
#include "tst_sale_upload.moc"
