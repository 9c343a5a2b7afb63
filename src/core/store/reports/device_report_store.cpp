#include "store/reports/device_report_store.h"

#include "store/sql/database.h"
#include "store/sql/statement.h"

namespace {

// A number column that a careless writer may have filled with text: null is
// absent, a numeric text is read, any other text is an error.
Result<std::optional<double>> deviceStoredNumber(const sql::Statement &s, int column)
{
    if (!s.isText(column)) {
        // NULL reads as 0, so only a 0 asks whether it was one.
        const double value = s.real(column);
        return value == 0 && s.isNull(column) ? std::optional<double>() : std::optional<double>(value);
    }
    bool ok = false;
    const double value = s.text(column).trimmed().toDouble(&ok);
    if (!ok)
        return Result<std::optional<double>>::failure(
            QStringLiteral("%1 bukan angka: %2").arg(s.columnName(column), s.text(column)));
    return std::optional<double>(value);
}

// Column order of the sales read.
enum DeviceSaleColumn {
    kDeviceCreatedAt,
    kDevicePaidAt,
    kDeviceGrandTotal,
    kDeviceItems,
    kDevicePayments,
    kDeviceMethodType,
    kDeviceStatus,
    kDeviceId,
    kDeviceOfThisTill,
};

// The bytes of a text column; none for NULL. Only an empty view asks for
// the type: NULL and an empty blob both read as no bytes.
std::optional<std::string_view> deviceStoredText(const sql::Statement &s, int column)
{
    const std::string_view text = s.textView(column);
    if (text.data() == nullptr && s.isNull(column))
        return std::nullopt;
    return text;
}

// One placeholder per status, after the bounds; the statuses themselves are bound.
QByteArray deviceStatusMarks(const QStringList &statuses)
{
    QByteArray marks;
    for (qsizetype i = 0; i < statuses.size(); ++i)
        marks += i == 0 ? "?" : ", ?";
    return marks;
}

} // namespace

DeviceReportStore::DeviceReportStore(sql::Database &db) : m_db(db)
{ }

Result<void> DeviceReportStore::readSales(const QByteArray &where, const QByteArray &statusColumn, const QString &lower,
    const QString &upper, const QStringList &statuses, const QString &deviceId, const EachSale &each)
{
    sql::Statement statement
        = m_db.prepare("SELECT createdAt, paidAt, grandTotal, items, payments, paymentMethodType, status, id, "
                       "(device_id IS NULL OR device_id = ?) FROM transactions WHERE "
            + where + " >= ? AND " + where + " < ? AND " + statusColumn + " IN (" + deviceStatusMarks(statuses) + ")");
    statement.bindAll(deviceId, lower, upper);
    for (qsizetype i = 0; i < statuses.size(); ++i)
        statement.bind(4 + int(i), statuses[i]);
    SaleRow row;
    for (;;) {
        const sql::Step step = statement.step();
        if (step == sql::Step::Done)
            return {};
        if (step == sql::Step::Error)
            return Result<void>::failure(statement.errorText());
        Result<std::optional<double>> total = deviceStoredNumber(statement, kDeviceGrandTotal);
        if (!total)
            return total.error();
        row.grandTotal = *total;
        row.createdAt = deviceStoredText(statement, kDeviceCreatedAt);
        row.paidAt = deviceStoredText(statement, kDevicePaidAt);
        row.items = deviceStoredText(statement, kDeviceItems);
        row.payments = deviceStoredText(statement, kDevicePayments);
        row.paymentMethodType = deviceStoredText(statement, kDeviceMethodType);
        row.status = deviceStoredText(statement, kDeviceStatus).value_or("completed");
        row.id = statement.textView(kDeviceId);
        row.ofThisTill = statement.integer(kDeviceOfThisTill) != 0;
        each(row);
    }
}

Result<void> DeviceReportStore::salesByPaidTime(const QString &lower, const QString &upper, const QStringList &statuses,
    const QString &deviceId, const EachSale &each)
{
    // The expression is written as the index is, so the index serves it;
    // "+status" keeps a file without statistics from being planned on the
    // status index, which would visit every sale ever paid.
    return readSales("COALESCE(paidAt, createdAt)", "+status", lower, upper, statuses, deviceId, each);
}

Result<int64_t> DeviceReportStore::countByCreatedTime(const QString &lower, const QString &upper, const QString &status)
{
    sql::Statement statement
        = m_db.prepare("SELECT COUNT(*) FROM transactions WHERE createdAt >= ? AND createdAt < ? AND status = ?");
    statement.bindAll(lower, upper, status);
    if (statement.step() != sql::Step::Row)
        return Result<int64_t>::failure(statement.errorText());
    return statement.int64(0);
}

Result<QList<DeviceReportStore::CashEntry>> DeviceReportStore::cashEntries(
    const QString &lower, const QString &upper, const QString &deviceId)
{
    using R = Result<QList<CashEntry>>;
    sql::Statement statement = m_db.prepare("SELECT type, amount, device_id IS NOT NULL AND device_id = ? "
                                            "FROM cash_register_entries WHERE createdAt >= ? AND createdAt < ?");
    statement.bindAll(deviceId, lower, upper);
    QList<CashEntry> entries;
    for (;;) {
        const sql::Step step = statement.step();
        if (step == sql::Step::Done)
            break;
        if (step == sql::Step::Error)
            return R::failure(statement.errorText());
        Result<std::optional<double>> amount = deviceStoredNumber(statement, 1);
        if (!amount)
            return amount.error();
        entries.append(CashEntry { statement.optText(0).value_or(QString()), *amount, statement.integer(2) != 0 });
    }
    return entries;
}

Result<QList<DeviceReportStore::Shift>> DeviceReportStore::closedShifts(
    const QString &lower, const QString &upper, const QString &deviceId)
{
    using R = Result<QList<Shift>>;
    // A till writes its closed shift without a till id; a pulled row always
    // carries the cloud's id, and this till's id when it is this till's.
    sql::Statement statement = m_db.prepare(
        "SELECT startTime, startingCash FROM shifts WHERE startTime >= ? AND startTime < ? AND status = 'closed' "
        "AND (device_id = ? OR (device_id IS NULL AND serverId IS NULL))");
    statement.bindAll(lower, upper, deviceId);
    QList<Shift> shifts;
    for (;;) {
        const sql::Step step = statement.step();
        if (step == sql::Step::Done)
            break;
        if (step == sql::Step::Error)
            return R::failure(statement.errorText());
        Result<std::optional<double>> cash = deviceStoredNumber(statement, 1);
        if (!cash)
            return cash.error();
        shifts.append(Shift { statement.text(0), cash->value_or(0) });
    }
    return shifts;
}

Result<QHash<QString, SaleTakings::Refunded>> DeviceReportStore::refundsSince(const QString &from)
{
    return SaleTakings::refundsSince(m_db, from);
}
