/*
 * Joins the session, the stores, the clock and the printers to ShiftHistoryRules: the methods here
 * fetch rows, and the rules turn them into figures. The detail and the reprint query sales and
 * cash entries with the same cashier name and time range, so both start from the same selection.
 * reprintInput() only prepares the report; the caller hands its result to print().
 */
#include "services/shifts/shift_history.h"

#include "printing/multi_printer_manager.h"
#include "store/sales/cash_entry_store.h"
#include "store/sales/sales_figures_store.h"
#include "utils/clock.h"
#include "utils/log.h"

ShiftHistory::ShiftHistory(Collaborators collaborators) : m_with(collaborators)
{ }

Result<QList<ShiftRecord>> ShiftHistory::load(const std::optional<QDate> &day)
{
    std::optional<QString> dayText;
    if (day)
        dayText = ShiftHistoryRules::dayFilter(*day);
    // The user is asked for on each call, so a new sign-in takes effect at the next load.
    return m_with.shifts->history(ShiftHistoryRules::cashierFilter(m_with.session.signedInUser()), dayText);
}

ShiftHistoryRules::Breakdown ShiftHistory::breakdown(const ShiftRecord &shift)
{
    const QString cashier = shift.cashierName.value_or(QString());
    const QString to = ShiftHistoryRules::upperBound(shift, Clock::now());
    const Result<QList<SalesFiguresStore::Row>> rows = m_with.sales->shiftRows(cashier, shift.startTime, to);
    if (!rows) {
        QIV_DEBUG("ShiftHistory") << "Breakdown error: " + rows.errorMessage();
        return {};
    }
    const Result<QList<CashEntryStore::Entry>> entries = m_with.cashEntries->ofCashier(cashier, shift.startTime, to);
    // The sales already read are dropped too, so the detail never shows payments beside a refund
    // total that could not be read.
    if (!entries) {
        QIV_DEBUG("ShiftHistory") << "Breakdown error: " + entries.errorMessage();
        return {};
    }
    return ShiftHistoryRules::breakdown(*rows, *entries);
}

Result<ClosingReportInput> ShiftHistory::reprintInput(
    const ShiftRecord &shift, const ShiftHistoryRules::ReprintOptions &options)
{
    // One clock reading serves both the query's end and the closing time of a shift still running,
    // so the two agree.
    const QDateTime now = Clock::now();
    const QString cashier = shift.cashierName.value_or(QString());
    const QString to = ShiftHistoryRules::upperBound(shift, now);
    const Result<QList<SalesFiguresStore::Row>> rows = m_with.sales->shiftRows(cashier, shift.startTime, to);
    if (!rows)
        return rows.error();
    const Result<QList<CashEntryStore::Entry>> entries = m_with.cashEntries->ofCashier(cashier, shift.startTime, to);
    if (!entries)
        return entries.error();
    const Result<PaymentMethodNames> names = m_with.sales->paymentMethodNames();
    if (!names)
        return names.error();
    return ShiftHistoryRules::reprintInput(shift, *rows, *entries, options, now, *names);
}

QCoro::Task<bool> ShiftHistory::print(ClosingReportInput input)
{
    co_return co_await m_with.printers->printClosingReport(std::move(input));
}
