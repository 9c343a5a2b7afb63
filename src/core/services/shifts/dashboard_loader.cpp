/*
 * Runs dashboard loads one after another and reports the outcome by a signal. requestLoad either
 * starts a load or sets a flag; start hands the day and week boundaries to m_read, and a watcher
 * brings the future's Outcome back to finish, which signals and then starts the waiting load if
 * there is one. With a database path, the read runs on a pool thread that gets copies of the path
 * and boundaries and touches no member of the loader.
 */
#include "services/shifts/dashboard_loader.h"

#include "store/sales/sale_takings.h"
#include "store/sales/sales_figures_store.h"
#include "store/sales/transaction_dao.h"
#include "store/sql/database.h"
#include "utils/clock.h"
#include "utils/log.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

namespace {

const QString kDashboardVoided = QStringLiteral("voided");
constexpr int kDashboardRecentLimit = 200;

} // namespace

DashboardLoader::DashboardLoader(QString databasePath, QObject *parent)
    : DashboardLoader([path = std::move(databasePath)](
                          const DashboardFiguresRules::Bounds &bounds) { return readOnWorker(path, bounds); },
        parent)
{ }

DashboardLoader::DashboardLoader(Read read, QObject *parent) : QObject(parent), m_read(std::move(read))
{ }

void DashboardLoader::requestLoad()
{
    if (m_running) {
        // A flag, not a count: five requests during one load lead to a single further load.
        m_pending = true;
        return;
    }
    start();
}

void DashboardLoader::start()
{
    m_running = true;
    m_pending = false;
    ++m_started;
    const quint64 generation = ++m_generation;
    auto *watcher = new QFutureWatcher<Outcome>(this);
    // Connected before setFuture, so a future that is already finished still reports. The watcher
    // is a child of the loader: destroying the loader removes it, and finish is then not called.
    connect(watcher, &QFutureWatcher<Outcome>::finished, this, [this, watcher, generation] {
        // A canceled future may hold no result to fetch, so it is turned into an Outcome with an
        // error text.
        const Outcome outcome
            = watcher->isCanceled() ? Outcome { std::nullopt, QStringLiteral("dibatalkan") } : watcher->result();
        watcher->deleteLater();
        finish(generation, outcome);
    });
    // The boundaries are taken when a load starts, so one that waited past midnight reads the new
    // day.
    watcher->setFuture(m_read(DashboardFiguresRules::bounds(Clock::now())));
}

void DashboardLoader::finish(quint64 generation, const Outcome &outcome)
{
    // Cleared before the signals, so a receiver that calls requestLoad from its slot starts a load
    // at once; start then resets m_pending, and the check below adds no second one.
    m_running = false;
    if (generation > m_delivered) {
        m_delivered = generation;
        if (outcome.figures) {
            Q_EMIT loaded(*outcome.figures);
        } else {
            QIV_DEBUG("Dashboard") << "Load error: " + outcome.error;
            Q_EMIT failed(outcome.error);
        }
    }
    // A receiver may have asked again while the signal ran.
    if (m_pending && !m_running)
        start();
}

Result<DashboardFigures> DashboardLoader::read(sql::Database &connection, const DashboardFiguresRules::Bounds &bounds)
{
    DashboardFigures figures;
    TransactionDao sales(connection);
    auto recent = sales.getAll(kDashboardRecentLimit);
    if (!recent)
        return recent.error();
    figures.recentTransactions = std::move(recent).value();

    SalesFiguresStore store(connection);
    Result<PaymentMethodNames> names = store.paymentMethodNames();
    if (!names)
        return names.error();
    // Has to come before the names are moved into the tally below.
    for (Transaction &sale : figures.recentTransactions) {
        for (Payment &payment : sale.payments)
            names->name(payment);
    }
    auto week = store.paidBetweenRows(
        bounds.weekStart, bounds.weekEnd, SaleTakings::paidStatuses(), SalesFiguresStore::Lines::Skip);
    if (!week)
        return week.error();
    DashboardSaleReader weekReader;
    for (const SalesFiguresStore::DayRow &row : *week)
        DashboardFiguresRules::addWeekRow(row, figures.weeklySales, weekReader);

    auto today = store.paidBetweenRows(bounds.dayStart, bounds.dayEnd, SaleTakings::paidStatuses());
    if (!today)
        return today.error();
    DashboardFiguresRules::TodayTally tally;
    tally.names = std::move(names).value();
    // One bad total fails the whole load here, whereas the week's loop passes over such a row.
    for (const SalesFiguresStore::DayRow &row : *today) {
        if (!tally.add(row))
            return Error { QStringLiteral("grandTotal bukan angka") };
    }
    auto voids = store.countCreatedBetween(bounds.dayStart, bounds.dayEnd, kDashboardVoided);
    if (!voids)
        return voids.error();

    figures.todayTotal = tally.total;
    figures.todayCount = tally.count;
    figures.topProducts = tally.topProducts();
    figures.maxWeekly = DashboardFiguresRules::maxWeekly(figures.weeklySales);
    figures.cashTotal = tally.cash;
    figures.nonCashTotal = tally.nonCash;
    figures.voidCount = *voids;
    figures.hourlySales = std::move(tally.hourly);
    figures.paymentBreakdown = std::move(tally.labels);
    return figures;
}

QFuture<DashboardLoader::Outcome> DashboardLoader::readOnWorker(
    const QString &databasePath, const DashboardFiguresRules::Bounds &bounds)
{
    return QtConcurrent::run([databasePath, bounds] {
        Outcome outcome;
        // Declared inside the task so the connection is made, used and destroyed on the same
        // worker thread.
        sql::Database connection;
        if (Result<void> opened = connection.openReadOnly(databasePath); !opened) {
            outcome.error = opened.errorMessage();
            return outcome;
        }
        Result<DashboardFigures> figures = read(connection, bounds);
        if (figures)
            outcome.figures = std::move(figures).value();
        else
            outcome.error = figures.errorMessage();
        return outcome;
    });
}
