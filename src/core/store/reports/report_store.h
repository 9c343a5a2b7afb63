#pragma once

#include "models/transaction.h"
#include "utils/result.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <optional>

namespace sql {
class Database;
}

// Every read of the on-device reports. It runs on the connection it is given,
// which the report service opens read-only on a worker thread, so a year of
// sales never holds up the till.
class ReportStore
{
public:
    explicit ReportStore(sql::Database &db);

    // What a read of sales hands over beyond the fields every report reads.
    struct SaleParts
    {
        // Only sales of these statuses (exact text); all when empty.
        QStringList statuses;
        // The lines: without them a sale's items are left empty unless one
        // of its lines carries the rest of a bill (SaleTakings), which the
        // takings read; a sale that has one keeps all its lines.
        bool lines = true;
        // Without them a sale's payments are left empty.
        bool payments = true;
    };

    // Hands `visit` every sale of `parts.statuses` whose sale time, paid or
    // else created, lies from 00:00 of `from` up to 00:00 after `to` (local
    // time, that end left out, so each sale falls on exactly one day),
    // newest first, each with what its refunds gave back
    // (SaleTakings::applyRefunds) and only the fields the reports read
    // filled in. A sale lives only until `visit` returns: the reports fold
    // it into their figures, so a range of any length is read in the memory
    // of one sale. Served by idx_transactions_paid_or_created alone.
    Result<void> eachSalePaidBetween(const QDate &from, const QDate &to,
        const std::function<void(const Transaction &)> &visit, const SaleParts &parts);
    // Every sale of the range, of any status, with its lists.
    Result<void> eachSalePaidBetween(
        const QDate &from, const QDate &to, const std::function<void(const Transaction &)> &visit);

    // Product name to the name of its category ("-" when its category is
    // gone); a later row of the same name wins.
    Result<QHash<QString, QString>> categoryByProductName();

    // Rows of `cash_register_entries` whose createdAt text lies in
    // [lower, upper), newest first, as stored: createdAt, cashierName, type,
    // notes, amount.
    Result<QList<QVariantMap>> cashEntries(const QString &lower, const QString &upper);
    // Rows of `attendance` whose timestamp text lies in [lower, upper),
    // newest first: userName, type, note, timestamp.
    Result<QList<QVariantMap>> attendance(const QString &lower, const QString &upper);
    // The sum of every customer's point balance.
    Result<int64_t> customerPointsTotal();

private:
    sql::Database &m_db;
};
