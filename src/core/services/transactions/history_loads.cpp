#include "services/transactions/history_loads.h"

#include "services/transactions/history_filters.h"
#include "store/sales/transaction_dao.h"
#include "store/sql/database.h"
#include "utils/clock.h"

#include <QCoroFuture>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>

namespace {

// A QFuture's value needs a default state, which Result has not.
struct HistoryWorkerOutcome
{
    std::optional<QList<Transaction>> sales;
    Error error;
};

QFuture<HistoryWorkerOutcome> readWindow(
    const QString &path, const QDateTime &from, std::shared_ptr<TransactionDao::ReadCache> cache)
{
    return QtConcurrent::run([path, from, cache] {
        HistoryWorkerOutcome out;
        sql::Database db;
        if (Result<void> opened = db.openReadOnly(path); !opened) {
            out.error = opened.error();
            return out;
        }
        TransactionDao dao(db);
        TransactionDao::Filter filter;
        filter.dateFrom = from;
        Result<QList<Transaction>> read = dao.getAll(HistoryFilters::kLoadLimit, filter, *cache);
        if (read)
            out.sales = std::move(read).value();
        else
            out.error = read.error();
        return out;
    });
}

QCoro::Task<Result<QList<Transaction>>> awaitWindow(QFuture<HistoryWorkerOutcome> future)
{
    HistoryWorkerOutcome outcome = co_await future;
    if (!outcome.sales)
        co_return outcome.error;
    co_return std::move(*outcome.sales);
}

} // namespace

HistoryLoads::HistoryLoads(Read read, QObject *parent) : QObject(parent), m_read(std::move(read))
{ }

HistoryLoads::Read HistoryLoads::onWorker(QString databasePath)
{
    // Only one load runs at a time, so one cache serves them all.
    auto cache = std::make_shared<TransactionDao::ReadCache>();
    return [databasePath = std::move(databasePath), cache](
               QDateTime from) { return awaitWindow(readWindow(databasePath, from, cache)); };
}

QCoro::Task<Result<void>> HistoryLoads::load()
{
    const quint64 ticket = ++m_asked;
    if (!m_running)
        runLoads();
    QPointer<HistoryLoads> self(this);
    while (self && m_answered < ticket)
        co_await EndOfLoad { this };
    if (!self)
        co_return Result<void>::failure(QStringLiteral("closed"));
    if (m_lastError)
        co_return *m_lastError;
    co_return Result<void>::success();
}

QCoro::Task<> HistoryLoads::runLoads()
{
    m_running = true;
    QPointer<HistoryLoads> self(this);
    while (m_answered < m_asked) {
        const quint64 covers = m_asked;
        const QDateTime from = Clock::now().addSecs(-qint64(HistoryFilters::kWindowDays) * 86400);
        Result<QList<Transaction>> read = co_await m_read(from);
        if (!self)
            co_return;
        if (read) {
            m_sales = std::move(read).value();
            ++m_generation;
            m_lastError.reset();
        } else {
            m_lastError = read.error();
        }
        m_answered = covers;
        if (read)
            Q_EMIT salesChanged();
        Q_EMIT loadEnded(covers);
        // A resumed request may ask again (it joins the next round) or close
        // the page; every one taken here is resumed either way.
        std::vector<std::coroutine_handle<>> waiting;
        waiting.swap(m_waiting);
        for (std::coroutine_handle<> request : waiting)
            request.resume();
        if (!self)
            co_return;
    }
    m_running = false;
}
