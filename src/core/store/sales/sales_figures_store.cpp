#include "store/sales/sales_figures_store.h"

#include "store/catalogue/payment_method_store.h"
#include "store/database/local_database.h"
#include "store/sales/paid_sale.h"
#include "store/sales/sale_takings.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"

#include <algorithm>

namespace {

// A money column holding text or bytes is damage, not a value.
bool numberOrNull(const sql::Statement &read, int column)
{
    if (read.isNull(column))
        return true;
    const QVariant value = read.value(column);
    return value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Double
        || value.typeId() == QMetaType::Int;
}

// A list's bytes as a QString would hold them: a sequence that is not
// UTF-8 reads as U+FFFD, so a damaged name still counts as it always did.
std::optional<QByteArray> utf8OrNull(const sql::Statement &read, int column)
{
    if (read.isNull(column))
        return std::nullopt;
    const std::string_view text = read.textView(column);
    const QByteArrayView bytes(text.data(), qsizetype(text.size()));
    return bytes.isValidUtf8() ? bytes.toByteArray() : QString::fromUtf8(bytes).toUtf8();
}

constexpr const char *kFigureColumns = "SELECT status, grandTotal, tax, serviceCharge, roundingAmount, "
                                       "paymentMethodType, payments, items, discount, id ";

// Columns: kFigureColumns. With `refuseDamage`, a money column that is not
// a number fails the read. A part of a bill takes what its rest carries of
// `rests` (SaleTakings::billRestsSince).
Result<QList<SalesFiguresStore::Row>> readFigureRows(
    sql::Statement &read, const QHash<QString, double> &rests, bool refuseDamage = true)
{
    QList<SalesFiguresStore::Row> rows;
    sql::Step step = read.step();
    for (; step == sql::Step::Row; step = read.step()) {
        for (const int column : { 1, 2, 3, 4, 8 }) {
            if (refuseDamage && !numberOrNull(read, column))
                return Error { QStringLiteral("%1 is not a number").arg(read.columnName(column)) };
        }
        SalesFiguresStore::Row row;
        row.status = read.optText(0);
        row.grandTotal = read.optReal(1);
        row.tax = read.optReal(2);
        row.serviceCharge = read.optReal(3);
        row.roundingAmount = read.optReal(4);
        row.paymentMethodType = read.optText(5);
        row.payments = utf8OrNull(read, 6);
        row.items = utf8OrNull(read, 7);
        row.discount = read.optReal(8);
        if (!rests.isEmpty()) {
            if (const auto rest = rests.constFind(read.text(9)); rest != rests.constEnd())
                row.billRest = *rest;
        }
        rows.append(std::move(row));
    }
    if (step == sql::Step::Error)
        return Error { read.errorText() };
    return rows;
}

} // namespace

SalesFiguresStore::SalesFiguresStore(LocalDatabase &database) : m_connection(database)
{ }

SalesFiguresStore::SalesFiguresStore(sql::Database &connection) : m_connection(connection)
{ }

Result<QList<SalesFiguresStore::Row>> SalesFiguresStore::drawerRows(const QString &from, const QString &deviceId)
{
    auto opened = m_connection.open();
    if (!opened)
        return opened.error();
    sql::Database *db = *opened;
    const auto rests = SaleTakings::billRestsSince(*db, from);
    if (!rests)
        return rests.error();
    // "+status" keeps the planner off the status index: nearly every sale is
    // paid, while the time range picks the few of one shift.
    sql::Statement read = db->prepare(QByteArray(kFigureColumns) + "FROM transactions WHERE +status IN "
        + PaidSale::kKeptOrRefundedStatuses
        + " AND COALESCE(paidAt, createdAt) >= ? AND (device_id = ? OR device_id IS NULL)");
    read.bindAll(from, deviceId);
    return readFigureRows(read, *rests);
}

Result<QList<SalesFiguresStore::Row>> SalesFiguresStore::shiftRows(
    const QString &cashierName, const QString &from, const QString &to)
{
    auto opened = m_connection.open();
    if (!opened)
        return opened.error();
    sql::Database *db = *opened;
    const auto rests = SaleTakings::billRestsSince(*db, from);
    if (!rests)
        return rests.error();
    sql::Statement read = db->prepare(QByteArray(kFigureColumns)
        + "FROM transactions WHERE COALESCE(paidAt, createdAt) >= ? AND COALESCE(paidAt, createdAt) <= ? "
          "AND cashierName = ?");
    read.bindAll(from, to, cashierName);
    return readFigureRows(read, *rests);
}

Result<QList<SalesFiguresStore::Row>> SalesFiguresStore::closingRows(const QString &from, const QString &deviceId)
{
    auto opened = m_connection.open();
    if (!opened)
        return opened.error();
    sql::Database *db = *opened;
    const auto rests = SaleTakings::billRestsSince(*db, from);
    if (!rests)
        return rests.error();
    sql::Statement read = db->prepare(QByteArray(kFigureColumns)
        + "FROM transactions WHERE COALESCE(paidAt, createdAt) >= ? AND (device_id = ? OR device_id IS NULL)");
    read.bindAll(from, deviceId);
    return readFigureRows(read, *rests, false);
}

Result<int> SalesFiguresStore::pendingUploadCount()
{
    auto opened = m_connection.open();
    if (!opened)
        return opened.error();
    sql::Database *db = *opened;
    sql::Statement read = db->prepare("SELECT COUNT(*) AS cnt FROM transactions WHERE sync_status = 'pending'");
    const sql::Step step = read.step();
    if (step == sql::Step::Error)
        return Error { read.errorText() };
    return step == sql::Step::Row ? int(read.optInt64(0).value_or(0)) : 0;
}

Result<PaymentMethodNames> SalesFiguresStore::paymentMethodNames()
{
    auto opened = m_connection.open();
    if (!opened)
        return opened.error();
    return PaymentMethodStore::namesOn(**opened);
}

Result<QList<SalesFiguresStore::DayRow>> SalesFiguresStore::paidBetweenRows(
    const QString &from, const QString &to, const QStringList &statuses, Lines lines)
{
    auto opened = m_connection.open();
    if (!opened)
        return opened.error();
    // A refund comes after its sale, so those of the range's sales are all
    // recorded from its start on; a row's id is read only when there are any.
    const auto refunds = SaleTakings::refundsSince(**opened, from);
    if (!refunds)
        return refunds.error();
    // One placeholder per status; the statuses themselves are bound.
    QByteArray marks;
    for (qsizetype i = 0; i < statuses.size(); ++i)
        marks += i == 0 ? "?" : ", ?";
    // A bill held overnight counts on the day it was paid. The expression is
    // written as idx_transactions_paid_or_created is, and "+status" keeps a
    // file without statistics off the status index, which visits every sale.
    sql::Statement read = (*opened)->prepare(QByteArray("SELECT COALESCE(paidAt, createdAt), grandTotal, payments, ")
        + (lines == Lines::Read ? "items" : "NULL")
        + ", status, id FROM transactions "
          "WHERE COALESCE(paidAt, createdAt) >= ? AND COALESCE(paidAt, createdAt) < ? AND +status IN ("
        + marks + ")");
    read.bindAll(from, to);
    for (qsizetype i = 0; i < statuses.size(); ++i)
        read.bind(int(i) + 3, statuses[i]);
    QList<DayRow> rows;
    sql::Step step = read.step();
    for (; step == sql::Step::Row; step = read.step()) {
        DayRow row;
        row.paidAt = read.optText(0);
        if (read.isText(1))
            row.grandTotalNotNumber = true;
        else
            row.grandTotal = read.optReal(1);
        row.payments = utf8OrNull(read, 2);
        if (!read.isNull(3)) {
            const std::string_view items = read.textView(3);
            row.items = QByteArray(items.data(), qsizetype(items.size()));
        }
        // The row has one of the statuses asked for (plain ASCII words): a
        // shared copy of it spares a text for every row.
        if (read.isNull(4)) {
            row.status = QStringLiteral("completed");
        } else {
            const std::string_view status = read.textView(4);
            const auto asked = std::find_if(statuses.cbegin(), statuses.cend(),
                [status](const QString &s) { return QLatin1StringView(status.data(), qsizetype(status.size())) == s; });
            row.status = asked != statuses.cend() ? *asked : read.text(4);
        }
        if (!refunds->isEmpty()) {
            const auto found = refunds->constFind(read.optText(5).value_or(QString()));
            if (found != refunds->constEnd()) {
                row.refundedAmount = found->amount;
                row.refundedCash = found->cash;
                row.refundedItems = found->items;
                row.billRest = found->billRest;
            }
        }
        rows.append(std::move(row));
    }
    if (step == sql::Step::Error)
        return Error { read.errorText() };
    return rows;
}

Result<int> SalesFiguresStore::countCreatedBetween(const QString &from, const QString &to, const QString &status)
{
    auto opened = m_connection.open();
    if (!opened)
        return opened.error();
    sql::Statement read = (*opened)->prepare(
        "SELECT COUNT(id) FROM transactions WHERE createdAt >= ? AND createdAt < ? AND status = ?");
    read.bindAll(from, to, status);
    const sql::Step step = read.step();
    if (step == sql::Step::Error)
        return Error { read.errorText() };
    return step == sql::Step::Row ? int(read.optInt64(0).value_or(0)) : 0;
}
