#pragma once

#include "models/transaction.h"
#include "services/reports/device_sales_report.h"
#include "services/reports/sale_walk.h"
#include "utils/result.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>

class ReportStore;

// The on-device reports, computed from the till's database without the
// cloud. Each report reads on a worker thread through a read-only connection
// of its own, so a year of sales never stalls the screen; nothing is written
// and nothing is kept between calls. A range runs from 00:00 of `from` up to
// 00:00 after `to` (local time), that moment left out; a sale counts on the
// day it was paid (ReportComputations::inRange). Every sale of the range
// counts however many it holds: the reports fold each sale into their
// figures as it is read (SaleWalk).
class LocalReportService
{
public:
    using Outcome = Result<QVariantMap>;

    // `databasePath` is the till's open database file.
    explicit LocalReportService(QString databasePath);

    QCoro::Task<Outcome> products(QDate from, QDate to, std::optional<int> limit = std::nullopt) const;
    QCoro::Task<Outcome> category(QDate from, QDate to) const;
    QCoro::Task<Outcome> extras(QDate from, QDate to) const;
    QCoro::Task<Outcome> perCashier(QDate from, QDate to) const;
    QCoro::Task<Outcome> daily(QDate from, QDate to) const;
    QCoro::Task<Outcome> orderType(QDate from, QDate to) const;
    QCoro::Task<Outcome> payments(QDate from, QDate to) const;
    QCoro::Task<Outcome> voidRefund(QDate from, QDate to) const;
    QCoro::Task<Outcome> rounding(QDate from, QDate to) const;
    QCoro::Task<Outcome> points(QDate from, QDate to) const;
    QCoro::Task<Outcome> cashRegister(QDate from, QDate to) const;
    QCoro::Task<Outcome> attendance(QDate from, QDate to) const;
    QCoro::Task<Outcome> summary(QDate from, QDate to) const;

    // The device's own sales report (its own queries, no sale cap): the day
    // from its midnight to the next, the month from its first day to the
    // next month's; `today` decides the month's average. `till` names this
    // till and its running shift, for the drawer lines of the day.
    QCoro::Task<Result<DeviceSalesReport::Daily>> deviceDaily(QDate day, DeviceSalesReport::Till till) const;
    QCoro::Task<Result<DeviceSalesReport::Monthly>> deviceMonthly(QDate month, QDate today) const;

private:
    using Work = std::function<Outcome(ReportStore &)>;
    QCoro::Task<Outcome> onWorker(Work work) const;
    // The lists of a sale a report reads: a year is a hundred thousand
    // sales, and reading lists nobody counts costs more than the figures.
    enum class Lists {
        Lines,
        Payments,
        Both,
        // Totals, times and names only.
        None,
    };
    // `compute` walks the sales of the range with one of `statuses`.
    QCoro::Task<Outcome> overSales(QDate from, QDate to, QStringList statuses, Lists lists,
        std::function<Outcome(const SaleWalk &, ReportStore &)> compute) const;

    QString m_databasePath;
};
