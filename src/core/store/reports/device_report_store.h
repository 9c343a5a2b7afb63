#pragma once

#include "store/sales/sale_takings.h"
#include "utils/result.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace sql {
class Database;
}

// The reads of the device's own sales report, on the connection it is given
// (the report service opens one read-only on a worker). Time bounds are
// stored-time texts compared as text, lower inclusive, upper exclusive:
// [midnight, next midnight).
class DeviceReportStore
{
public:
    // One sale as stored. The texts are the row's UTF-8 bytes, valid only
    // while the call that hands the row over runs: a month of sales is read
    // without a copy of every item list.
    struct SaleRow
    {
        std::optional<std::string_view> createdAt;
        std::optional<std::string_view> paidAt;
        // Null when the column is; a text that is no number fails the read.
        std::optional<double> grandTotal;
        std::optional<std::string_view> items;
        std::optional<std::string_view> payments;
        std::optional<std::string_view> paymentMethodType;
        // "completed" when the row has none.
        std::string_view status = "completed";
        std::string_view id;
        // Taken on this till (or written before sales carried a till).
        bool ofThisTill = false;
    };
    using EachSale = std::function<void(const SaleRow &)>;

    struct CashEntry
    {
        QString type;
        std::optional<double> amount;
        // Written by this till; entries pulled from the cloud carry none.
        bool ofThisTill = false;
    };

    struct Shift
    {
        QString startTime;
        double startingCash = 0;
    };

    explicit DeviceReportStore(sql::Database &db);

    // Sales of one of `statuses` whose paid time, or creation time when
    // unpaid, lies within; served by idx_transactions_paid_or_created.
    Result<void> salesByPaidTime(const QString &lower, const QString &upper, const QStringList &statuses,
        const QString &deviceId, const EachSale &each);
    Result<int64_t> countByCreatedTime(const QString &lower, const QString &upper, const QString &status);
    // Cash entries created within, any type.
    Result<QList<CashEntry>> cashEntries(const QString &lower, const QString &upper, const QString &deviceId);
    // Closed shifts that began within, as this till wrote them (no till and
    // no cloud id) or as the cloud brings back this till's own. The same
    // shift may come twice, as written and as pulled back.
    Result<QList<Shift>> closedShifts(const QString &lower, const QString &upper, const QString &deviceId);
    // What the refunds recorded from `from` on gave back, by sale id.
    Result<QHash<QString, SaleTakings::Refunded>> refundsSince(const QString &from);

private:
    Result<void> readSales(const QByteArray &where, const QByteArray &statusColumn, const QString &lower,
        const QString &upper, const QStringList &statuses, const QString &deviceId, const EachSale &each);

    sql::Database &m_db;
};
