/*
 * Runs a report load as a coroutine around the virtual fetch() and take(), and signals changed
 * once before the wait and once after it. applyRange() and pickRange() only set the range and end
 * in load(), so the stale-result check there covers every way of loading.
 */
#include "features/reports/report_load_state.h"

#include "services/reports/report_view_rules.h"
#include "ui/widgets/date_range_dialog.h"
#include "utils/clock.h"

#include <QPointer>

ReportLoadState::ReportLoadState(QObject *parent)
    : QObject(parent), m_from(Clock::now()), m_to(m_from)
{ }

QCoro::Task<void> ReportLoadState::load()
{
    // If load 1 is still waiting when load 2 starts, it resumes with 1 against 2 and leaves
    // without touching the loading flag, which load 2 will clear.
    const quint64 generation = ++m_generation;
    m_loading = true;
    m_error.reset();
    Q_EMIT changed();

    // The screen may be destroyed during the wait, so this is tested before any member is read
    // again.
    QPointer<ReportLoadState> self(this);
    std::optional<Result<QVariantMap>> outcome;
    try {
        outcome.emplace(co_await fetch(m_from.date(), m_to.date()));
    } catch (...) {
        // A fetcher that throws is a failed load like one that says so.
        outcome.reset();
    }
    // Closed meanwhile, or a newer range asked for since: this result is stale.
    if (!self || generation != m_generation)
        co_return;
    if (outcome && outcome->isOk() && take(outcome->value())) {
        m_everLoaded = true;
    } else {
        // The cause stays out of sight: the operator can only retry.
        m_error = kLoadError;
    }
    m_loading = false;
    Q_EMIT changed();
}

void ReportLoadState::applyRange(const ReportRange &range)
{
    m_from = range.start;
    m_to = range.end;
    load();
}

void ReportLoadState::pickRange(QWidget *context, const PickDateRange &pick)
{
    // Read once, so the last selectable day and the initial range agree even across midnight.
    const QDateTime now = Clock::now();
    const std::optional<DateRange> chosen
        = pick(context, QDate(2020, 1, 1), now.date(), ReportViewRules::pickerInitialRange(m_from, m_to, now));
    if (!chosen || !chosen->first.isValid() || !chosen->second.isValid())
        return;
    applyRange({ QDateTime(chosen->first, QTime(0, 0)), QDateTime(chosen->second, QTime(0, 0)) });
}

QString ReportLoadState::activePresetLabel() const
{
    return ReportViewRules::activePresetLabel(m_from, m_to, Clock::now());
}

std::optional<ReportLoadState::DateRange> ReportLoadState::askWithDialog(
    QWidget *context, QDate first, QDate last, DateRange current)
{
    return DateRangeDialog::ask(context, first, last, current, QStringLiteral("Pilih rentang tanggal"));
}
