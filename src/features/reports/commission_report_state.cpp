/*
 * Runs the report's loads and keeps their outcome. load() starts a fetch, run() waits for its
 * answer, and take() stores it or an error message; changed() is emitted when a load starts and
 * when its answer is taken. A failed load leaves the earlier rows and total in place.
 */
#include "features/reports/commission_report_state.h"

#include "services/reports/report_view_rules.h"
#include "utils/clock.h"

// Both ends start as today, a range of one day.
CommissionReportState::CommissionReportState(Options options, QObject *parent)
    : QObject(parent), m_options(std::move(options)), m_from(Clock::now().date()), m_to(m_from)
{
    m_retryTimer.setSingleShot(true);
    connect(&m_retryTimer, &QTimer::timeout, this, &CommissionReportState::load);
}

QString CommissionReportState::activePresetLabel() const
{
    return ReportViewRules::activePresetLabel(
        QDateTime(m_from, QTime(0, 0)), QDateTime(m_to, QTime(0, 0)), Clock::now());
}

void CommissionReportState::applyRange(const QDate &from, const QDate &to)
{
    m_from = from;
    m_to = to;
    load();
}

void CommissionReportState::load()
{
    if (!m_options.fetch)
        return;
    // Numbered first: aborting the older exchange may finish it at once, and
    // it must then already count as replaced.
    const int number = ++m_loadNumber;
    m_retryTimer.stop();
    delete m_inFlight.data();
    m_inFlight = new QObject(this);
    m_loading = true;
    m_error.reset();
    m_errorCode.reset();
    // Emitted before the fetch is called, so listeners see the loading state first even if the
    // answer is ready at once.
    Q_EMIT changed();
    run(QPointer<CommissionReportState>(this), m_options.fetch(m_from, m_to, m_inFlight.data()), number);
}

// Static, with the state held by a guarded pointer, because the state may be gone when the wait
// ends.
QCoro::Task<void> CommissionReportState::run(
    QPointer<CommissionReportState> self, QCoro::Task<CloudReportsApi::CommissionAnswer> answer, int number)
{
    const CloudReportsApi::CommissionAnswer result = co_await std::move(answer);
    // If load 2 starts while load 1 waits, the answer numbered 1 no longer matches m_loadNumber
    // and is dropped.
    if (!self || number != self->m_loadNumber)
        co_return;
    self->take(result);
}

void CommissionReportState::take(const CloudReportsApi::CommissionAnswer &answer)
{
    delete m_inFlight.data();
    m_loading = false;
    if (answer.statusCode == 200 && answer.report) {
        m_summary = answer.report->summary;
        m_detail = answer.report->detail;
        m_grandTotal = answer.report->grandTotal;
        m_retried = false;
    } else if (answer.statusCode > 0 && answer.statusCode != 200) {
        m_errorCode = answer.statusCode;
        m_error = QStringLiteral("Gagal memuat laporan (%1)").arg(answer.statusCode);
        if (answer.statusCode == kTooManyRequests && !m_retried) {
            m_retried = true;
            m_retryTimer.start(m_options.retryDelay);
        }
    } else {
        // Reached without a usable status, or with a 200 that carries no report; m_errorCode stays
        // empty.
        m_error = QStringLiteral("Gagal memuat laporan komisi. Periksa koneksi internet.");
    }
    Q_EMIT changed();
}
