#pragma once

#include "models/transaction.h"
#include "services/reports/sale_walk.h"
#include "utils/result.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <cstdint>
#include <optional>

// The on-device reports as pure functions over rows already read, so every
// grouping, sort and fallback is tested without a database or a thread.
// Results are string-keyed maps with snake-case keys; the column functions
// of ReportConfigs and the report screens read them by these names.
// Groups keep the order in which a sale or line first named them, and every
// sort is stable, so equal values keep that order.
class ReportComputations
{
public:
    // When a sale happened: its payment, else its creation.
    static QDateTime saleTime(const Transaction &sale);
    // YYYY-MM-DD of the time's own fields (no zone conversion).
    static QString dateKey(const QDateTime &time);
    // The time as ISO-8601 text of its own fields ("Z" for a UTC time).
    static QString isoText(const QDateTime &time);
    // A range runs from 00:00 of its first day up to 00:00 of the day after
    // its last (local time), that moment left out: every moment falls on
    // exactly one day, so the days of a month add up to the month. As
    // stored-text bounds: the two dates ("2026-03-01" and "2026-04-01" for
    // March), which every local time text of the first day sorts at or
    // above and every one of the day after the last at or above too.
    static QString rangeStartText(const QDate &from);
    static QString rangeEndText(const QDate &to);

    // The sales of `sales` whose sale time lies in the range and whose
    // status is one of `statuses`, in their order. A held order made at
    // 23:50 and paid at 00:10 counts on the day it was paid; one paid at
    // 23:59:59.600 on that day.
    static QList<Transaction> inRange(
        const QList<Transaction> &sales, const QDate &from, const QDate &to, const QStringList &statuses);
    // One sale of those, with the range as [rangeStart(from), rangeEnd(to))
    // in milliseconds since the epoch: a local time converts through the
    // C library's zone on every comparison, which costs more than reading
    // the sale.
    static bool inRange(const Transaction &sale, qint64 startMs, qint64 endMs, const QStringList &statuses);
    static QDateTime rangeStart(const QDate &from);
    static QDateTime rangeEnd(const QDate &to);

    // Each takes the paid sales of the range (SaleTakings::paidStatuses)
    // unless said otherwise, walks them once, and counts what each kept (SaleTakings): the
    // money settled less refunds, a bill paid in parts once.
    // `categoryByProductName` as ReportStore::categoryByProductName gives it.
    static QVariantMap products(const SaleWalk &completed, const QHash<QString, QString> &categoryByProductName,
        std::optional<int> limit = std::nullopt);
    static QVariantMap category(const SaleWalk &completed, const QHash<QString, QString> &categoryByProductName);
    // Fails on an option whose quantity or price is not a number.
    static Result<QVariantMap> extras(const SaleWalk &completed);
    static QVariantMap perCashier(const SaleWalk &completed);
    static QVariantMap daily(const SaleWalk &completed);
    static QVariantMap orderType(const SaleWalk &completed);
    static QVariantMap payments(const SaleWalk &completed);
    // The voided, refunded and partly refunded sales of the range; a refund
    // row's "grand_total" is what was given back. Each refund counts once
    // (SaleTakings::refundsOf): a bill paid in parts is one row, the one
    // with its goods.
    static QVariantMap voidRefund(const SaleWalk &voidedOrRefunded);
    static QVariantMap rounding(const SaleWalk &completed);
    // `activePoints` is the customers' balance total; a failed read counts 0.
    static QVariantMap points(const SaleWalk &completed, int64_t activePoints);
    // Cash entries and attendance rows as ReportStore reads them. Fails on an
    // amount that is not a number.
    static Result<QVariantMap> cashRegister(const QList<QVariantMap> &entries);
    static QVariantMap attendance(const QList<QVariantMap> &rows);
    // The paid, voided and refunded sales of the range; "refund_count"
    // counts each refund once, partial ones too.
    static QVariantMap summary(const SaleWalk &sales);

    // Each sale's MDR divided over its payments by amount, so the payments
    // report's MDR column adds up to the sales' total MDR. The fee is charged
    // on the card, QR or transfer part, so cash takes none of it unless the
    // sale was paid in cash alone. One share per payment, in payment order.
    static QList<double> mdrShares(const Transaction &sale);
};
