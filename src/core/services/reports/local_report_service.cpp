/*
 * Runs each report as one job on a pool thread: open a read-only connection to the database file,
 * build a store on it, call the report's function and hand the result back through a future that a
 * coroutine awaits. The reports over sales go through overSales, which turns the store's
 * row-by-row read into a SaleWalk for the ReportComputations functions, while the cash and
 * attendance reports query the store directly. The two device reports take the same path with
 * DeviceReportStore and a tally from DeviceSalesReport. Errors travel as values, and a sales read
 * that broke off replaces the figures computed from it.
 */
#include "services/reports/local_report_service.h"

#include "store/sales/sale_takings.h"

#include "services/reports/report_computations.h"
#include "store/reports/device_report_store.h"
#include "store/reports/report_store.h"
#include "store/sql/database.h"
#include "utils/log.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// A QFuture's value needs a default state, which Result has not.
struct WorkerOutcome
{
    // Set when the work succeeded; `error` carries a meaning only while this is empty.
    std::optional<QVariantMap> value;
    Error error;
};

// The connection is opened, used and closed inside one job, so it stays on one thread. The path is
// copied and the work moved into the job, which therefore does not need the service or the caller
// to stay alive.
QFuture<WorkerOutcome> startReport(const QString &path, std::function<Result<QVariantMap>(ReportStore &)> work)
{
    return QtConcurrent::run([path, work = std::move(work)] {
        WorkerOutcome out;
        sql::Database db;
        if (Result<void> opened = db.openReadOnly(path); !opened) {
            out.error = opened.error();
            return out;
        }
        // Declared after the connection, so it is destroyed before it.
        ReportStore store(db);
        Result<QVariantMap> result = work(store);
        if (result)
            out.value = std::move(result).value();
        else
            out.error = result.error();
        return out;
    });
}

// Takes the future by value, so that it lives in the coroutine frame while the job runs. An empty
// value is the sign of failure, whether the open or the work itself failed.
QCoro::Task<Result<QVariantMap>> awaitReport(QFuture<WorkerOutcome> future)
{
    WorkerOutcome outcome = co_await future;
    if (!outcome.value) {
        QIV_DEBUG("Report") << "Report read failed:" << outcome.error.message;
        co_return outcome.error;
    }
    co_return std::move(*outcome.value);
}

// The same pair as WorkerOutcome for a typed result: the device reports return structs, not a
// QVariantMap.
template <typename T> struct DeviceOutcome
{
    std::optional<T> value;
    Error error;
};

// T cannot be deduced from a lambda passed as `work`, so callers have to name it.
template <typename T>
QFuture<DeviceOutcome<T>> startDeviceReport(const QString &path, std::function<Result<T>(DeviceReportStore &)> work)
{
    return QtConcurrent::run([path, work = std::move(work)] {
        DeviceOutcome<T> out;
        sql::Database db;
        if (Result<void> opened = db.openReadOnly(path); !opened) {
            out.error = opened.error();
            return out;
        }
        DeviceReportStore store(db);
        Result<T> result = work(store);
        if (result)
            out.value = std::move(result).value();
        else
            out.error = result.error();
        return out;
    });
}

// Unlike awaitReport, it passes a failure on without writing a debug line.
template <typename T> QCoro::Task<Result<T>> awaitDeviceReport(QFuture<DeviceOutcome<T>> future)
{
    DeviceOutcome<T> outcome = co_await future;
    if (!outcome.value)
        co_return outcome.error;
    co_return std::move(*outcome.value);
}

// The refunds come first because the tally is built from them; then each sale is added, and
// `finish` joins in the voids, cash entries and shifts. The first failed read returns its error,
// so a half-filled day does not reach the caller.
Result<DeviceSalesReport::Daily> readDeviceDay(
    DeviceReportStore &store, const QDate &day, const DeviceSalesReport::Till &till)
{
    const QString lower = DeviceSalesReport::boundText(day);
    const QString upper = DeviceSalesReport::boundText(day.addDays(1));
    // Only a lower bound is passed here, so this read is not cut at the day's end as the sales
    // are.
    auto refunds = store.refundsSince(lower);
    if (!refunds)
        return refunds.error();
    DeviceSalesReport::DayTally tally(std::move(refunds).value());
    // Refunded sales too: the drawer took their cash before their refunds gave it back.
    const QStringList statuses = SaleTakings::paidStatuses() + QStringList { QString(TransactionStatuses::Refunded) };
    // The callback holds `tally` by reference and fills it while the rows are read.
    Result<void> sales = store.salesByPaidTime(
        lower, upper, statuses, till.deviceId, [&tally](const DeviceReportStore::SaleRow &row) { tally.add(row); });
    if (!sales)
        return sales.error();
    auto cash = store.cashEntries(lower, upper, till.deviceId);
    if (!cash)
        return cash.error();
    // Counted by creation time, where the sales above go by paid time.
    auto voids = store.countByCreatedTime(lower, upper, QStringLiteral("voided"));
    if (!voids)
        return voids.error();
    // A day on either side: a start the cloud wrote in another zone still
    // sorts as text; the rules keep the shifts that began on the day.
    auto shifts = store.closedShifts(
        DeviceSalesReport::boundText(day.addDays(-1)), DeviceSalesReport::boundText(day.addDays(2)), till.deviceId);
    if (!shifts)
        return shifts.error();
    // For 10 May the shifts handed over were read between the bounds of 9 May and 12 May; picking
    // the day's own is left to this call.
    return tally.finish(day, int(*voids), *cash, *shifts, till);
}

// Works for a date anywhere in the month, since both bounds derive from its first day. Adding a
// month to the first gives the next first whatever the month's length. The statuses are the paid
// ones alone, without the Refunded that the day adds for its drawer.
Result<DeviceSalesReport::Monthly> readDeviceMonth(DeviceReportStore &store, const QDate &month, const QDate &today)
{
    const QDate first = DeviceSalesReport::monthStart(month);
    const QString lower = DeviceSalesReport::boundText(first);
    auto refunds = store.refundsSince(lower);
    if (!refunds)
        return refunds.error();
    DeviceSalesReport::MonthTally tally(std::move(refunds).value());
    Result<void> sales = store.salesByPaidTime(lower, DeviceSalesReport::boundText(first.addMonths(1)),
        SaleTakings::paidStatuses(), QString(), [&tally](const DeviceReportStore::SaleRow &row) { tally.add(row); });
    if (!sales)
        return sales.error();
    return tally.finish(first, today);
}

} // namespace

// Opens nothing: a path that cannot be opened shows up as the error of each report asked for.
LocalReportService::LocalReportService(QString databasePath) : m_databasePath(std::move(databasePath))
{ }

// The job is queued before the task is returned, and the task holds just the future, not `this`.
QCoro::Task<LocalReportService::Outcome> LocalReportService::onWorker(Work work) const
{
    // Started here rather than inside a coroutine: the work then never lives
    // in a coroutine frame, whose parameter copies some compilers destroy
    // twice.
    return awaitReport(startReport(m_databasePath, std::move(work)));
}

// Gives `compute` a walk over the range instead of a list: the sales are read while `compute`
// walks them and are handed on one by one, so a long range does not have to fit in memory.
QCoro::Task<LocalReportService::Outcome> LocalReportService::overSales(QDate from, QDate to, QStringList statuses,
    Lists lists, std::function<Outcome(const SaleWalk &, ReportStore &)> compute) const
{
    // Filled before `statuses` is moved into the lambda below; the other order would read a
    // moved-from list. Lists::Payments gives false for lines and true for payments, Lists::None
    // false for both.
    ReportStore::SaleParts parts { statuses, lists == Lists::Lines || lists == Lists::Both,
        lists == Lists::Payments || lists == Lists::Both };
    return onWorker([from, to, statuses = std::move(statuses), parts = std::move(parts), compute = std::move(compute)](
                        ReportStore &store) -> Outcome {
        // Worked out once per report and not per sale. With `from` and `to` both 10 May, the
        // bounds are 10 May 00:00 and 11 May 00:00.
        const qint64 start = ReportComputations::rangeStart(from).toMSecsSinceEpoch();
        const qint64 end = ReportComputations::rangeEnd(to).toMSecsSinceEpoch();
        std::optional<Error> failed;
        // Refers to locals of this job, so `compute` must not keep the walk beyond its own call.
        const SaleWalk sales([&](const SaleWalk::Visit &visit) {
            Result<void> read = store.eachSalePaidBetween(
                from, to,
                [&](const Transaction &sale) {
                    // The store is given the days; this check on exact milliseconds and status
                    // decides which sales count.
                    if (ReportComputations::inRange(sale, start, end, statuses))
                        visit(sale);
                },
                parts);
            // The walk has no way to return an error to `compute`, so it is put aside here and
            // looked at afterwards.
            if (!read)
                failed = read.error();
        });
        // Has to run before `failed` is tested, because the read happens inside it. A read error
        // also wins over an error `compute` returns.
        Outcome result = compute(sales, store);
        // Figures of a read that broke off would count part of the range.
        if (failed)
            return *failed;
        return result;
    });
}

QCoro::Task<LocalReportService::Outcome> LocalReportService::products(
    QDate from, QDate to, std::optional<int> limit) const
{
    return overSales(from, to, SaleTakings::paidStatuses(), Lists::Lines,
        [limit](const SaleWalk &sales, ReportStore &store) -> Outcome {
            // Read before the walk, so a failure here spares reading the sales.
            auto categories = store.categoryByProductName();
            if (!categories)
                return categories.error();
            return ReportComputations::products(sales, *categories, limit);
        });
}

// Needs the same lines and category names as the products report, whose rows
// ReportComputations::category adds up.
QCoro::Task<LocalReportService::Outcome> LocalReportService::category(QDate from, QDate to) const
{
    return overSales(
        from, to, SaleTakings::paidStatuses(), Lists::Lines, [](const SaleWalk &sales, ReportStore &store) -> Outcome {
            auto categories = store.categoryByProductName();
            if (!categories)
                return categories.error();
            return ReportComputations::category(sales, *categories);
        });
}

QCoro::Task<LocalReportService::Outcome> LocalReportService::extras(QDate from, QDate to) const
{
    // The lambda needs no return type: this computation already returns a Result and can fail on a
    // bad quantity or price, where the others return a plain map.
    return overSales(from, to, SaleTakings::paidStatuses(), Lists::Lines,
        [](const SaleWalk &sales, ReportStore &) { return ReportComputations::extras(sales); });
}

QCoro::Task<LocalReportService::Outcome> LocalReportService::perCashier(QDate from, QDate to) const
{
    return overSales(from, to, SaleTakings::paidStatuses(), Lists::Payments,
        [](const SaleWalk &sales, ReportStore &) -> Outcome { return ReportComputations::perCashier(sales); });
}

QCoro::Task<LocalReportService::Outcome> LocalReportService::daily(QDate from, QDate to) const
{
    return overSales(from, to, SaleTakings::paidStatuses(), Lists::Payments,
        [](const SaleWalk &sales, ReportStore &) -> Outcome { return ReportComputations::daily(sales); });
}

QCoro::Task<LocalReportService::Outcome> LocalReportService::orderType(QDate from, QDate to) const
{
    return overSales(from, to, SaleTakings::paidStatuses(), Lists::Payments,
        [](const SaleWalk &sales, ReportStore &) -> Outcome { return ReportComputations::orderType(sales); });
}

QCoro::Task<LocalReportService::Outcome> LocalReportService::payments(QDate from, QDate to) const
{
    return overSales(from, to, SaleTakings::paidStatuses(), Lists::Payments,
        [](const SaleWalk &sales, ReportStore &) -> Outcome { return ReportComputations::payments(sales); });
}

// Names its statuses itself, since voided sales are wanted here. Partly refunded sales are
// included, and the computation lists them with the amount given back.
QCoro::Task<LocalReportService::Outcome> LocalReportService::voidRefund(QDate from, QDate to) const
{
    return overSales(from, to,
        { QStringLiteral("voided"), QStringLiteral("refunded"), QStringLiteral("partial_refund") }, Lists::Payments,
        [](const SaleWalk &sales, ReportStore &) -> Outcome { return ReportComputations::voidRefund(sales); });
}

// Every paid sale rounded its own amount and earned or spent its own points:
// a part of a bill paid in parts and a partly refunded sale as well.
QCoro::Task<LocalReportService::Outcome> LocalReportService::rounding(QDate from, QDate to) const
{
    return overSales(from, to, SaleTakings::paidStatuses(), Lists::None,
        [](const SaleWalk &sales, ReportStore &) -> Outcome { return ReportComputations::rounding(sales); });
}

QCoro::Task<LocalReportService::Outcome> LocalReportService::points(QDate from, QDate to) const
{
    return overSales(
        from, to, SaleTakings::paidStatuses(), Lists::None, [](const SaleWalk &sales, ReportStore &store) -> Outcome {
            // The balance total is a side figure: the point logs stand even
            // when the customers cannot be read.
            auto active = store.customerPointsTotal();
            if (!active)
                QIV_DEBUG("Report") << "Customer points not read:" << active.errorMessage();
            // A balance that could not be read shows as 0, and the report still succeeds.
            return ReportComputations::points(sales, active ? *active : 0);
        });
}

QCoro::Task<LocalReportService::Outcome> LocalReportService::cashRegister(QDate from, QDate to) const
{
    // No sale is walked here, so the job goes straight to onWorker. The bounds are day texts: for
    // 10 May alone they are "2024-05-10" and "2024-05-11" in 2024.
    return onWorker([from, to](ReportStore &store) -> Outcome {
        auto entries
            = store.cashEntries(ReportComputations::rangeStartText(from), ReportComputations::rangeEndText(to));
        if (!entries)
            return entries.error();
        return ReportComputations::cashRegister(*entries);
    });
}

QCoro::Task<LocalReportService::Outcome> LocalReportService::attendance(QDate from, QDate to) const
{
    // Uses the same text bounds as cashRegister, with the day after `to` as the upper one.
    return onWorker([from, to](ReportStore &store) -> Outcome {
        auto rows = store.attendance(ReportComputations::rangeStartText(from), ReportComputations::rangeEndText(to));
        if (!rows)
            return rows.error();
        return ReportComputations::attendance(*rows);
    });
}

// Needs both lists: payments for the cash split and methods, lines for the top products. The
// computation tells voided and refunded sales apart from the paid ones by status.
QCoro::Task<LocalReportService::Outcome> LocalReportService::summary(QDate from, QDate to) const
{
    // One read serves the paid, voided and refunded figures alike.
    return overSales(from, to,
        SaleTakings::paidStatuses() + QStringList { QStringLiteral("voided"), QStringLiteral("refunded") }, Lists::Both,
        [](const SaleWalk &sales, ReportStore &) -> Outcome { return ReportComputations::summary(sales); });
}

// `day` and `till` are copied into the job, so a shift that changes meanwhile does not alter a
// report already started.
QCoro::Task<Result<DeviceSalesReport::Daily>> LocalReportService::deviceDaily(
    QDate day, DeviceSalesReport::Till till) const
{
    return awaitDeviceReport(startDeviceReport<DeviceSalesReport::Daily>(
        m_databasePath, [day, till](DeviceReportStore &store) { return readDeviceDay(store, day, till); }));
}

// `today` comes from the caller, so this read does not consult the clock.
QCoro::Task<Result<DeviceSalesReport::Monthly>> LocalReportService::deviceMonthly(QDate month, QDate today) const
{
    return awaitDeviceReport(startDeviceReport<DeviceSalesReport::Monthly>(
        m_databasePath, [month, today](DeviceReportStore &store) { return readDeviceMonth(store, month, today); }));
}
