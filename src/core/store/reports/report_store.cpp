#include "store/reports/report_store.h"

#include "models/sale_json_scanner.h"
#include "models/transaction_json.h"
#include "store/sales/sale_takings.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "utils/iso_time.h"

#include <array>

namespace {

// How far date() of a stored createdAt can lie from the day its text starts
// with (see TransactionDao): the text bounds are widened by these so the
// createdAt index picks the rows and date() keeps exactly the days.
constexpr int kReportDayMaxAhead = 4;
constexpr int kReportDayMaxBehind = 1;

QString reportDayText(const QDate &day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

constexpr const char *kCreatedBetween
    = " FROM transactions WHERE createdAt >= ? AND date(createdAt) >= ? AND createdAt < ? AND date(createdAt) <= ?";

void bindCreatedBetween(sql::Statement &statement, const QDate &from, const QDate &to)
{
    statement.bindAll(reportDayText(from.addDays(-kReportDayMaxAhead)), reportDayText(from),
        reportDayText(to.addDays(1 + kReportDayMaxBehind)), reportDayText(to));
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

} // namespace

ReportStore::ReportStore(sql::Database &db) : m_db(db)
{ }

Result<QList<Transaction>> ReportStore::salesCreatedBetween(const QDate &from, const QDate &to, int limit)
{
    using R = Result<QList<Transaction>>;
    sql::Statement statement = m_db.prepare(
        QByteArray("SELECT id, orderNumber, orderType, cashierName, customerName, items, payments, grandTotal, "
                   "discount, status, createdAt, paidAt, pointsEarned, pointsRedeemed, mdrAmount, roundingAmount")
        + kCreatedBetween + " ORDER BY createdAt DESC LIMIT ?");
    bindCreatedBetween(statement, from, to);
    statement.bind(5, limit);

    QList<Transaction> sales;
    // The constructor reads the clock; one blank copied per row is cheaper.
    const Transaction blank(QString(), QString(), QString(), QString(), QString(), {}, 0, 0, 0, {});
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
            return R::failure(statement.errorText());
        Transaction &tx = sales.emplaceBack(blank);
        tx.id = statement.text(kSaleId);
        tx.orderNumber = reportTextAt(statement, kSaleOrderNumber).value_or(QString());
        tx.orderType = shared(statement, kSaleOrderType).value_or(QStringLiteral("dine_in"));
        tx.cashierName = shared(statement, kSaleCashier).value_or(QString());
        tx.customerName = shared(statement, kSaleCustomer);
        std::optional<QList<TransactionItem>> items;
        if (statement.isText(kSaleItems))
            items = SaleJsonScanner::items(statement.textView(kSaleItems), &memo);
        tx.items = items ? std::move(*items) : TransactionJson::decodeItems(reportTextAt(statement, kSaleItems), tx.id);
        std::optional<QList<Payment>> payments;
        if (statement.isText(kSalePayments))
            payments = SaleJsonScanner::payments(statement.textView(kSalePayments), &memo);
        tx.payments = payments ? std::move(*payments)
                               : TransactionJson::decodePayments(reportTextAt(statement, kSalePayments), tx.id);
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
    }
    // Each sale with what its refunds gave back.
    const auto refunds = SaleTakings::refundsSince(m_db, reportDayText(from.addDays(-kReportDayMaxAhead)));
    if (!refunds)
        return refunds.error();
    for (Transaction &tx : sales)
        SaleTakings::applyRefunds(tx, *refunds);
    return sales;
}

Result<int64_t> ReportStore::countSalesCreatedBetween(const QDate &from, const QDate &to)
{
    sql::Statement statement = m_db.prepare(QByteArray("SELECT COUNT(*)") + kCreatedBetween);
    bindCreatedBetween(statement, from, to);
    if (statement.step() != sql::Step::Row)
        return Result<int64_t>::failure(statement.errorText());
    return statement.int64(0);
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
                       "WHERE createdAt >= ? AND createdAt <= ? ORDER BY createdAt DESC");
    statement.bindAll(lower, upper);
    return reportMaps(statement);
}

Result<QList<QVariantMap>> ReportStore::attendance(const QString &lower, const QString &upper)
{
    sql::Statement statement = m_db.prepare("SELECT userName, type, note, timestamp FROM attendance "
                                            "WHERE timestamp >= ? AND timestamp <= ? ORDER BY timestamp DESC");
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
