/*
 * Takes a running shift from its figures to a stored, ended shift through coroutines that share
 * the collaborators in m_with. loadFigures reads the period's rows, and the screen hands the
 * result back to close, which guards against a second call and leaves the work to runClose. There
 * the order matters: pending sales are waited for, reports printed, the row stored, the shift
 * ended, the row released, and the employee signed out last. resolveInterruptedCloses settles rows
 * that a stopped till left between storing and releasing. The object must outlive any coroutine
 * still running on it.
 */
#include "services/shifts/shift_closing.h"

#include "cloud/api_sync_service.h"
#include "printing/multi_printer_manager.h"
#include "printing/outlet_info.h"
#include "printing/print_formatter.h"
#include "services/shifts/product_tally.h"
#include "store/database/local_database.h"
#include "store/sales/cash_entry_store.h"
#include "store/sales/sales_figures_store.h"
#include "store/sales/shift_store.h"
#include "store/sales/stock_store.h"
#include "utils/clock.h"
#include "utils/iso_time.h"
#include "utils/log.h"

#include <QCoroTimer>
#include <QUuid>
#include <QVariantList>

namespace {

// The name space of closed-shift ids; fixed forever, or retried closes
// would stop finding their first row.
const QUuid kClosedShiftNamespace = QUuid(QStringLiteral("{6f1c7d3e-2a59-4b8e-9d41-0c5e8a7b3f12}"));

// A stock row with what unconfirmed sales still hold taken off.
QList<QVariantMap> lessPending(QList<QVariantMap> rows, const QHash<QString, double> &pending)
{
    // Products and raw materials both pass through here. A stock of 10 with 3 still held becomes
    // 7; an id with nothing pending loses 0, and the result is not held at zero.
    for (QVariantMap &row : rows) {
        const double stock = row.value(QStringLiteral("stock")).toDouble();
        row.insert(QStringLiteral("stock"), stock - pending.value(row.value(QStringLiteral("id")).toString(), 0.0));
    }
    return rows;
}

} // namespace

ShiftClosing::ShiftClosing(Collaborators collaborators) : m_with(std::move(collaborators))
{
    // Calling an empty std::function throws, so requestPush and pause get defaults here and are
    // called untested later. deviceId and rowStored get none and must be tested before each call.
    if (!m_with.requestPush)
        m_with.requestPush = [] {};
    if (!m_with.pause) {
        // The interval is copied into the lambda, so changing m_with.recountInterval afterwards
        // has no effect on the wait.
        m_with.pause
            = [interval = m_with.recountInterval]() -> QCoro::Task<void> { co_await QCoro::sleepFor(interval); };
    }
}

QCoro::Task<Result<ClosingFigures>> ShiftClosing::loadFigures()
{
    // Sales and cash entries are read from this one start and for the same device, so both cover
    // the same period.
    const QString from = ClosingFiguresRules::periodStart(m_with.session.shiftStart(), Clock::now());
    // Not a conditional expression: GCC 12 destroys a co_await's result
    // inside ?: twice, which frees the till's shared device id.
    QString deviceId;
    if (m_with.deviceId)
        deviceId = co_await m_with.deviceId();
    // The first read that fails ends the load with its error; figures are never computed from only
    // some of the reads.
    Result<QList<SalesFiguresStore::Row>> sales = m_with.sales->closingRows(from, deviceId);
    if (!sales) {
        QIV_DEBUG("CloseShift") << "loadData error: " + sales.errorMessage();
        co_return sales.error();
    }
    Result<QList<CashEntryStore::Entry>> entries = m_with.cashEntries->since(from, deviceId);
    if (!entries) {
        QIV_DEBUG("CloseShift") << "loadData error: " + entries.errorMessage();
        co_return entries.error();
    }
    Result<PaymentMethodNames> names = m_with.sales->paymentMethodNames();
    if (!names) {
        QIV_DEBUG("CloseShift") << "loadData error: " + names.errorMessage();
        co_return names.error();
    }
    co_return ClosingFiguresRules::compute(*sales, *entries, *names);
}

QCoro::Task<Result<void>> ShiftClosing::close(ClosingFigures figures, PrintOptions print, std::optional<double> counted)
{
    // The flag is set before the first co_await, so a second call arriving while this one is
    // suspended finds it set and is refused.
    if (m_closing)
        co_return Result<void>::failure(QStringLiteral("Penutupan kasir sedang berjalan"));
    // m_closedOne is never cleared; a new shift start is what makes this test pass again. Before
    // any close, a missing start is let through and runClose uses the closing time instead.
    if (m_closedOne && !m_with.session.shiftStart())
        co_return Result<void>::failure(QStringLiteral("Shift ini sudah ditutup"));
    m_closing = true;
    Result<void> outcome = co_await runClose(std::move(figures), print, counted);
    m_closing = false;
    if (!outcome)
        QIV_DEBUG("CloseShift") << "error: " + outcome.errorMessage();
    co_return outcome;
}

QCoro::Task<Result<void>> ShiftClosing::runClose(
    ClosingFigures figures, PrintOptions print, std::optional<double> counted)
{
    const ShiftSession &session = m_with.session;
    // A failed count ends the close here, before anything is printed or stored. Sales that are
    // merely still pending do not.
    Result<void> waited = co_await waitForPendingSales();
    if (!waited)
        co_return waited;

    // Taken after the wait, so the closing time includes the seconds given to uploads. The
    // session's values are copied now because endShift and signOut come later.
    const QDateTime end = Clock::now();
    const QDateTime start = session.shiftStart().value_or(end);
    const double openingCash = session.openingCash();
    const std::optional<User> user = session.signedInUser();
    // Without a signed-in user the printed report shows "-" while the stored row says "Kasir".
    const QString reportCashier = user ? user->name : QStringLiteral("-");
    const QString rowCashier = user ? user->name : QStringLiteral("Kasir");

    // The answer of the printing is not looked at, so the close goes on to store the row whatever
    // it reports.
    if (print.report && m_with.printers) {
        co_await m_with.printers->printClosingReport(
            reportInput(figures, print, counted, openingCash, reportCashier, start, end));
    }
    if (m_with.outlet && m_with.outlet->autoPrintStockOnCloseShift)
        co_await printStockReport(reportCashier);

    // This text goes into both the row's id and its startTime, and resolveInterruptedCloses
    // compares it with the open shift's start in the same format; the three must stay alike.
    const QString startIso = IsoTime::toLocalIso(start);
    // Not a conditional expression: GCC 12 destroys a co_await's result
    // inside ?: twice, which frees the till's shared device id.
    QString deviceId;
    if (m_with.deviceId)
        deviceId = co_await m_with.deviceId();
    ShiftStore::ClosedShift row;
    // The id is the same on a retry only because the start comes from the session; with no shift
    // start it would follow the clock.
    row.id = shiftRowId(deviceId, startIso);
    row.cashierName = rowCashier;
    row.startTime = startIso;
    row.endTime = IsoTime::toLocalIso(end);
    row.startingCash = openingCash;
    row.expectedCash = figures.expectedCash(openingCash);
    // Needs expectedCash set on the line before: without a count, an expected 500,000 is also
    // stored as the actual cash.
    row.actualCash = counted.value_or(row.expectedCash);
    row.difference = figures.cashDifference(openingCash, counted);
    row.totalSales = figures.totalSales();
    row.totalCash = figures.sales.cash;
    row.totalNonCash = figures.sales.nonCash();
    row.totalDiscount = figures.totalDiscount;
    // The row stores totalTransactions, while the printed report shows completedCount, so the two
    // need not agree.
    row.totalTransactions = figures.totalTransactions;
    // The row and the preferences cannot change in one commit: the row is
    // stored marked as closing, the shift ends, and only then may the row go
    // up. A till stopped in between is put right by resolveInterruptedCloses().
    Result<void> stored = m_with.shifts->insertClosed(row);
    // Returning before endShift keeps the shift open and the employee signed in, so the cashier
    // can try again.
    if (!stored)
        co_return stored;
    if (m_with.rowStored)
        m_with.rowStored();
    session.endShift();
    m_closedOne = true;
    // The shift has ended whatever happens now; a row left marked is
    // released at the next start.
    if (Result<void> released = m_with.shifts->releaseClosed(row.id); !released)
        QIV_WARN("CloseShift") << "closing row " + row.id + " waits for the next start: " + released.errorMessage();

    // The row is stored and the shift over by now, so an exception from starting the upload must
    // not keep signOut from running.
    try {
        m_with.requestPush();
    } catch (const std::exception &failure) {
        QIV_DEBUG("CloseShift") << "sync error: " + QString::fromUtf8(failure.what());
    }
    session.signOut();
    co_return Result<void>::success();
}

Result<int> ShiftClosing::resolveInterruptedCloses()
{
    Result<QList<ShiftStore::Interrupted>> rows = m_with.shifts->interruptedClosings();
    if (!rows) {
        QIV_WARN("CloseShift") << "interrupted closes not resolved: " + rows.errorMessage();
        return rows.error();
    }
    // With no open shift, openStart stays empty and stillOpen is false for each row, so all of
    // them are released.
    const std::optional<QDateTime> open = m_with.session.shiftStart();
    const QString openStart = open ? IsoTime::toLocalIso(*open) : QString();
    for (const ShiftStore::Interrupted &row : rows.value()) {
        // If the open shift began at 08:00, a marked row with that same start is dropped and one
        // from an earlier shift is released.
        const bool stillOpen = open && row.startTime == openStart;
        Result<void> resolved
            = stillOpen ? m_with.shifts->dropInterrupted(row.id) : m_with.shifts->releaseClosed(row.id);
        if (!resolved) {
            QIV_WARN("CloseShift") << "interrupted close of " + row.startTime
                    + " not resolved: " + resolved.errorMessage();
            // Stops at the first failure: rows already handled stay resolved, the rest are left as
            // they were.
            return resolved.error();
        }
        QIV_INFO("CloseShift") << (stillOpen ? "close of the shift from " + row.startTime + " undone: it is still open"
                                             : "close of the shift from " + row.startTime + " finished");
    }
    // Reached only when each row was resolved, so the size of the list is the number resolved.
    return int(rows->size());
}

QCoro::Task<Result<void>> ShiftClosing::waitForPendingSales()
{
    // With nothing pending, the close goes on at once, with neither an upload request nor a pause.
    Result<int> pending = m_with.sales->pendingUploadCount();
    if (!pending)
        co_return pending.error();
    if (*pending <= 0)
        co_return Result<void>::success();
    m_with.requestPush();
    // The defaults of 15 recounts, 1,000 ms apart, give about 15 seconds. The loop ends early once
    // the count reaches 0, but an error in a recount fails the close.
    for (int attempt = 0; attempt < m_with.recounts; ++attempt) {
        co_await m_with.pause();
        pending = m_with.sales->pendingUploadCount();
        if (!pending)
            co_return pending.error();
        if (*pending <= 0)
            break;
    }
    // Also reached when the recounts run out with sales still pending: a till without a connection
    // can close its shift.
    co_return Result<void>::success();
}

QCoro::Task<> ShiftClosing::printStockReport(QString cashierName)
{
    sql::Database *db = m_with.database ? m_with.database->database() : nullptr;
    // Each early exit here only logs, since the stock report is an extra that must not hold up the
    // close.
    if (!db || !m_with.printers) {
        QIV_DEBUG("CloseShift") << "auto-print stok error: "
                + (m_with.database ? m_with.database->lastError() : QStringLiteral("no database"));
        co_return;
    }
    StockStore stock(*db);
    Result<QList<QVariantMap>> products = stock.ownStockProducts();
    Result<QList<QVariantMap>> materials = stock.rawMaterialStock();
    // Both lists are needed; if one cannot be read, neither is printed.
    if (!products || !materials) {
        QIV_DEBUG("CloseShift") << "auto-print stok error: "
                + (products ? materials.errorMessage() : products.errorMessage());
        co_return;
    }
    // Moves the rows out of the result, so products must not be read after this; the same goes for
    // materials below.
    const QList<QVariantMap> productRows
        = lessPending(std::move(products).value(), ApiSyncService::computePendingProductDeductions(*db));
    const QList<QVariantMap> materialRows
        = lessPending(std::move(materials).value(), ApiSyncService::computePendingRawMaterialDeductions(*db));
    co_await m_with.printers->printStockReport(cashierName, materialRows, productRows);
}

ClosingReportInput ShiftClosing::reportInput(const ClosingFigures &figures, const PrintOptions &print,
    const std::optional<double> &counted, double openingCash, const QString &cashierName, const QDateTime &start,
    const QDateTime &end)
{
    ClosingReportInput in;
    // The entries are filled in whatever the print options say; showCashOutDetails is passed along
    // separately for the layout.
    for (const ClosingFigures::CashOut &entry : figures.cashOutEntries)
        in.cashOutEntries.append(
            { { QStringLiteral("notes"), entry.notes }, { QStringLiteral("amount"), entry.amount } });
    in.cashierName = cashierName;
    in.closingTime = end;
    in.openingTime = start;
    in.amountsByPaymentLabel = figures.sales.byLabel;
    in.cashIn = figures.cashIn;
    in.cashOut = figures.cashOut;
    in.openingCash = openingCash;
    in.cashSales = figures.sales.cash;
    in.debit = figures.sales.debit;
    in.credit = figures.sales.credit;
    in.showCashOutDetails = print.cashOutDetails;
    in.showExtras = print.extras;
    // Refunded products go without extras. Sold ones carry theirs even when print.extras is off,
    // as showExtras travels beside them.
    if (print.products && !figures.refundedProducts.isEmpty())
        in.refundedProducts = ProductTally<ClosingFigures::Product>::maps(figures.refundedProducts, false);
    if (print.products)
        in.soldProducts = ProductTally<ClosingFigures::Product>::maps(figures.productSales, true);
    in.other = figures.sales.other;
    in.qris = figures.sales.qris;
    in.refundTotal = figures.refundedTotal;
    in.rounding = figures.totalRounding;
    in.service = figures.totalServiceCharge;
    in.tax = figures.totalTax;
    // "Transaksi Selesai": the paid sales, as the shift's reprint counts them.
    in.transactionCount = figures.completedCount;
    in.transfer = figures.sales.transfer;
    in.unpaidCount = figures.unpaidCount;
    // Stays none when nothing was counted, unlike the stored row, which falls back to the expected
    // cash.
    in.actualCash = counted;
    return in;
}

QString ShiftClosing::shiftRowId(const QString &deviceId, const QString &startIso)
{
    // A version 5 UUID is a hash of namespace and name, so equal inputs give equal ids. The
    // separator keeps device "a1" with "2" apart from device "a" with "12"; changing it or the
    // time format would give a retried close a new id.
    return QUuid::createUuidV5(kClosedShiftNamespace, deviceId + QLatin1Char('|') + startIso)
        .toString(QUuid::WithoutBraces);
}
