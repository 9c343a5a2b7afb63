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

// A number column that a careless writer may have filled with text: null is
// absent, a numeric text is read, any other text is an error.
Result<std::optional<double>> deviceNumberAt(const sql::Statement &s, int column)
{
    if (s.isNull(column))
        return std::optional<double>();
    if (!s.isText(column))
        return std::optional<double>(s.real(column));
    bool ok = false;
    const double value = s.text(column).trimmed().toDouble(&ok);
    if (!ok)
        return Result<std::optional<double>>::failure(
            QStringLiteral("%1 bukan angka: %2").arg(s.columnName(column), s.text(column)));
    return std::optional<double>(value);
}

Result<QList<ReportStore::DeviceSale>> deviceSalesOf(sql::Statement &statement)
{
    using R = Result<QList<ReportStore::DeviceSale>>;
    QList<ReportStore::DeviceSale> sales;
    for (;;) {
        const sql::Step step = statement.step();
        if (step == sql::Step::Done)
            break;
        if (step == sql::Step::Error)
            return R::failure(statement.errorText());
        ReportStore::DeviceSale &sale = sales.emplaceBack();
        sale.createdAt = statement.optText(0);
        sale.paidAt = statement.optText(1);
        Result<std::optional<double>> total = deviceNumberAt(statement, 2);
        if (!total)
            return total.error();
        sale.grandTotal = *total;
        sale.items = statement.optText(3);
        sale.status = statement.optText(4).value_or(QStringLiteral("completed"));
        sale.payments = statement.optText(5);
        sale.id = statement.text(6);
    }
    return sales;
}

constexpr const char *kDeviceSaleColumns
    = "SELECT createdAt, paidAt, grandTotal, items, status, payments, id FROM transactions ";

// One placeholder per status; the statuses themselves are bound.
QByteArray statusMarks(const QStringList &statuses)
{
    QByteArray marks;
    for (qsizetype i = 0; i < statuses.size(); ++i)
        marks += i == 0 ? "?" : ", ?";
    return marks;
}

void bindStatuses(sql::Statement &statement, int first, const QStringList &statuses)
{
    for (qsizetype i = 0; i < statuses.size(); ++i)
        statement.bind(first + int(i), statuses[i]);
}

// The sales read, each with what its refunds (recorded from `lower` on) gave back.
Result<QList<ReportStore::DeviceSale>> deviceSalesWithRefunds(
    sql::Database &db, sql::Statement &statement, const QString &lower)
{
    Result<QList<ReportStore::DeviceSale>> read = deviceSalesOf(statement);
    if (!read)
        return read;
    const auto refunds = SaleTakings::refundsSince(db, lower);
    if (!refunds)
        return refunds.error();
    QList<ReportStore::DeviceSale> sales = std::move(read).value();
    for (ReportStore::DeviceSale &sale : sales) {
        const auto found = refunds->constFind(sale.id);
        if (found == refunds->constEnd())
            continue;
        sale.refundedAmount = found->amount;
        sale.refundedItems = found->items;
    }
    return sales;
}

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

Result<QList<ReportStore::DeviceSale>> ReportStore::deviceSalesByPaidTime(
    const QString &lower, const QString &upper, const QStringList &statuses)
{
    // The expression is written as the index is, so the index serves it.
    sql::Statement statement = m_db.prepare(QByteArray(kDeviceSaleColumns)
        + "WHERE COALESCE(paidAt, createdAt) >= ? AND COALESCE(paidAt, createdAt) < ? AND status IN ("
        + statusMarks(statuses) + ")");
    statement.bindAll(lower, upper);
    bindStatuses(statement, 3, statuses);
    return deviceSalesWithRefunds(m_db, statement, lower);
}

Result<QList<ReportStore::DeviceSale>> ReportStore::deviceSalesByCreatedTime(
    const QString &lower, const QString &upper, const QStringList &statuses)
{
    sql::Statement statement = m_db.prepare(QByteArray(kDeviceSaleColumns)
        + "WHERE createdAt >= ? AND createdAt < ? AND status IN (" + statusMarks(statuses) + ")");
    statement.bindAll(lower, upper);
    bindStatuses(statement, 3, statuses);
    return deviceSalesWithRefunds(m_db, statement, lower);
}

Result<int64_t> ReportStore::deviceCountByCreatedTime(const QString &lower, const QString &upper, const QString &status)
{
    sql::Statement statement
        = m_db.prepare("SELECT COUNT(*) FROM transactions WHERE createdAt >= ? AND createdAt < ? AND status = ?");
    statement.bindAll(lower, upper, status);
    if (statement.step() != sql::Step::Row)
        return Result<int64_t>::failure(statement.errorText());
    return statement.int64(0);
}

Result<QList<ReportStore::DeviceCashEntry>> ReportStore::deviceCashEntries(const QString &lower, const QString &upper)
{
    using R = Result<QList<DeviceCashEntry>>;
    sql::Statement statement
        = m_db.prepare("SELECT type, amount FROM cash_register_entries WHERE createdAt >= ? AND createdAt < ?");
    statement.bindAll(lower, upper);
    QList<DeviceCashEntry> entries;
    for (;;) {
        const sql::Step step = statement.step();
        if (step == sql::Step::Done)
            break;
        if (step == sql::Step::Error)
            return R::failure(statement.errorText());
        Result<std::optional<double>> amount = deviceNumberAt(statement, 1);
        if (!amount)
            return amount.error();
        entries.append(DeviceCashEntry { statement.optText(0).value_or(QString()), *amount });
    }
    return entries;
}
