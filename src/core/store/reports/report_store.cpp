#include "store/reports/report_store.h"

#include "models/sale_json_scanner.h"
#include "models/transaction_json.h"
#include "store/catalogue/payment_method_store.h"
#include "store/sales/sale_takings.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "utils/iso_time.h"

#include <array>

namespace {

QString reportDayText(const QDate &day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

// A sale falls on the local day of the moment it was paid (else made). The
// index on the paid-or-created text picks a window a day wider on each side,
// which holds every text with a zone ("Z", "+08:00") that may fall on the
// days; the moment itself is then compared as local wall-clock text: a text
// with a zone is turned into this till's local time, one without a zone is
// local already. The range ends at 00:00 after its last day, left out. Each
// row asks once whether its text has a zone: a year is a hundred thousand
// rows.
constexpr const char *kPaidBetween
    = " FROM transactions WHERE COALESCE(paidAt, createdAt) >= ? AND COALESCE(paidAt, createdAt) < ? "
      "AND CASE WHEN substr(COALESCE(paidAt, createdAt), 20) GLOB '*[Zz+-]*' "
      "THEN strftime('%Y-%m-%dT%H:%M:%f', COALESCE(paidAt, createdAt), 'localtime') >= ?3 "
      "AND strftime('%Y-%m-%dT%H:%M:%f', COALESCE(paidAt, createdAt), 'localtime') < ?4 "
      "ELSE COALESCE(paidAt, createdAt) >= ?3 AND COALESCE(paidAt, createdAt) < ?4 END";

void bindPaidBetween(sql::Statement &statement, const QDate &from, const QDate &to)
{
    statement.bindAll(reportDayText(from.addDays(-1)), reportDayText(to.addDays(2)), reportDayText(from),
        reportDayText(to.addDays(1)));
}

std::optional<QString> reportTextAt(const sql::Statement &s, int column)
{
    return s.optText(column);
}

// Column order of the sales read below.
enum SaleColumn {
    kSaleId,
    kSaleOrderNumber,
    kSaleOrderType,
    kSaleCashier,
    kSaleCustomer,
    kSaleItems,
    kSalePayments,
    kSaleGrandTotal,
    kSaleDiscount,
    kSaleStatus,
    kSaleCreatedAt,
    kSalePaidAt,
    kSalePointsEarned,
    kSalePointsRedeemed,
    kSaleMdr,
    kSaleRounding,
};

Result<QList<QVariantMap>> reportMaps(sql::Statement &statement)
{
    return statement.fetchAllMaps();
}

// One placeholder per status, after the four bounds. The cast keeps the
// status index out of the plan: the time index alone bounds a range.
QByteArray statusFilter(const QStringList &statuses)
{
    if (statuses.isEmpty())
        return {};
    QByteArray marks = " AND CAST(status AS TEXT) IN (?";
    for (qsizetype i = 1; i < statuses.size(); ++i)
        marks += ", ?";
    return marks + ')';
}

// Whether an items text may hold a line carrying the rest of a bill: such a
// line's id spells the prefix, plainly or through an escape.
bool mayCarryBillRest(std::string_view items)
{
    const std::string_view prefix(SaleTakings::kRemainderPrefix.data(), size_t(SaleTakings::kRemainderPrefix.size()));
    return items.find(prefix) != std::string_view::npos || items.find('\\') != std::string_view::npos;
}

} // namespace

ReportStore::ReportStore(sql::Database &db) : m_db(db)
{ }

Result<void> ReportStore::eachSalePaidBetween(
    const QDate &from, const QDate &to, const std::function<void(const Transaction &)> &visit, const SaleParts &parts)
{
    // A refund comes after the payment of its sale.
    const auto refunds = SaleTakings::refundsSince(m_db, reportDayText(from));
    if (!refunds)
        return refunds.error();
    const Result<PaymentMethodNames> names = PaymentMethodStore::namesOn(m_db);
    if (!names)
        return names.error();
    sql::Statement statement = m_db.prepare(
        QByteArray("SELECT id, orderNumber, orderType, cashierName, customerName, items, payments, grandTotal, "
                   "discount, status, createdAt, paidAt, pointsEarned, pointsRedeemed, mdrAmount, roundingAmount")
        + kPaidBetween + statusFilter(parts.statuses) + " ORDER BY COALESCE(paidAt, createdAt) DESC");
    bindPaidBetween(statement, from, to);
    for (qsizetype i = 0; i < parts.statuses.size(); ++i)
        statement.bind(5 + int(i), parts.statuses[i]);

    // The constructor reads the clock; one blank copied per row is cheaper.
    const Transaction blank(QString(), QString(), QString(), QString(), QString(), {}, 0, 0, 0, {});
    Transaction tx = blank;
    SaleJsonScanner::TextMemo memo;
    IsoTime::ManyReader times;
    const auto shared = [&memo](const sql::Statement &s, int column) -> std::optional<QString> {
        if (!s.isText(column))
            return s.optText(column);
        return memo.text(s.textView(column));
    };
    for (;;) {
        const sql::Step step = statement.step();
        if (step == sql::Step::Done)
            break;
        if (step == sql::Step::Error)
            return Result<void>::failure(statement.errorText());
        tx = blank;
        tx.id = statement.text(kSaleId);
        tx.orderNumber = reportTextAt(statement, kSaleOrderNumber).value_or(QString());
        tx.orderType = shared(statement, kSaleOrderType).value_or(QStringLiteral("dine_in"));
        tx.cashierName = shared(statement, kSaleCashier).value_or(QString());
        tx.customerName = shared(statement, kSaleCustomer);
        if (parts.lines || mayCarryBillRest(statement.textView(kSaleItems))) {
            std::optional<QList<TransactionItem>> items;
            if (statement.isText(kSaleItems))
                items = SaleJsonScanner::items(statement.textView(kSaleItems), &memo);
            tx.items
                = items ? std::move(*items) : TransactionJson::decodeItems(reportTextAt(statement, kSaleItems), tx.id);
        }
        if (parts.payments) {
            std::optional<QList<Payment>> payments;
            if (statement.isText(kSalePayments))
                payments = SaleJsonScanner::payments(statement.textView(kSalePayments), &memo);
            tx.payments = payments ? std::move(*payments)
                                   : TransactionJson::decodePayments(reportTextAt(statement, kSalePayments), tx.id);
            for (Payment &payment : tx.payments)
                names->name(payment);
        }
        tx.grandTotal = statement.real(kSaleGrandTotal);
        tx.discount = statement.real(kSaleDiscount);
        tx.status = shared(statement, kSaleStatus).value_or(QStringLiteral("completed"));
        // The rows were picked by this very text, so it is always there; an
        // unreadable one takes "now" as the general reader does.
        const QDateTime created = times.parse(statement.text(kSaleCreatedAt));
        if (created.isValid())
            tx.createdAt = created;
        if (const auto paid = reportTextAt(statement, kSalePaidAt)) {
            const QDateTime parsed = times.parse(*paid);
            if (parsed.isValid())
                tx.paidAt = parsed;
        }
        tx.pointsEarned = statement.integer(kSalePointsEarned);
        tx.pointsRedeemed = statement.integer(kSalePointsRedeemed);
        tx.mdrAmount = statement.real(kSaleMdr);
        tx.roundingAmount = statement.real(kSaleRounding);
        SaleTakings::applyRefunds(tx, *refunds);
        visit(tx);
    }
    return {};
}

Result<void> ReportStore::eachSalePaidBetween(
    const QDate &from, const QDate &to, const std::function<void(const Transaction &)> &visit)
{
    return eachSalePaidBetween(from, to, visit, SaleParts());
}

Result<QHash<QString, QString>> ReportStore::categoryByProductName()
{
    using R = Result<QHash<QString, QString>>;
    QHash<QString, QString> categoryNames;
    sql::Statement categories = m_db.prepare("SELECT id, name FROM categories");
    for (;;) {
        const sql::Step step = categories.step();
        if (step == sql::Step::Done)
            break;
        if (step == sql::Step::Error)
            return R::failure(categories.errorText());
        if (!categories.isText(1))
            return R::failure(QStringLiteral("Kategori tanpa nama: %1").arg(categories.text(0)));
        categoryNames.insert(categories.text(0), categories.text(1));
    }

    QHash<QString, QString> byName;
    // rowid order is the order the rows are read in, so "the later row wins"
    // means the same on every read.
    sql::Statement products = m_db.prepare("SELECT categoryId, name FROM products ORDER BY rowid");
    for (;;) {
        const sql::Step step = products.step();
        if (step == sql::Step::Done)
            break;
        if (step == sql::Step::Error)
            return R::failure(products.errorText());
        if (!products.isText(1))
            return R::failure(QStringLiteral("Produk tanpa nama"));
        byName.insert(products.text(1), categoryNames.value(products.text(0), QStringLiteral("-")));
    }
    return byName;
}

Result<QList<QVariantMap>> ReportStore::cashEntries(const QString &lower, const QString &upper)
{
    sql::Statement statement
        = m_db.prepare("SELECT createdAt, cashierName, type, notes, amount FROM cash_register_entries "
                       "WHERE createdAt >= ? AND createdAt < ? ORDER BY createdAt DESC");
    statement.bindAll(lower, upper);
    return reportMaps(statement);
}

Result<QList<QVariantMap>> ReportStore::attendance(const QString &lower, const QString &upper)
{
    sql::Statement statement = m_db.prepare("SELECT userName, type, note, timestamp FROM attendance "
                                            "WHERE timestamp >= ? AND timestamp < ? ORDER BY timestamp DESC");
    statement.bindAll(lower, upper);
    return reportMaps(statement);
}

Result<int64_t> ReportStore::customerPointsTotal()
{
    // Each balance is taken as a whole number, as the points are counted.
    sql::Statement statement = m_db.prepare("SELECT COALESCE(SUM(CAST(points AS INTEGER)), 0) FROM customers");
    if (statement.step() != sql::Step::Row)
        return Result<int64_t>::failure(statement.errorText());
    return statement.int64(0);
}
