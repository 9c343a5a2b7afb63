#include "services/transactions/history_loads.h"

#include "services/transactions/history_filters.h"
#include "store/catalogue/payment_method_store.h"
#include "store/sales/sale_takings.h"
#include "store/sales/transaction_dao.h"
#include "store/sql/database.h"
#include "utils/clock.h"
#include "utils/iso_time.h"

#include <QCoroFuture>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>

namespace {

// A QFuture's value needs a default state, which Result has not.
struct HistoryWorkerOutcome
{
    std::optional<HistoryLoads::Window> window;
    Error error;
};

// What one reader keeps between its loads: the rows of the last read, what
// the refunds had given back then, and the window made of them.
struct HistoryWorkerMemory
{
    TransactionDao::ReadCache cache;
    QHash<QString, SaleTakings::Refunded> refunds;
    PaymentMethodNames names;
    std::optional<HistoryLoads::Window> last;
};

bool sameRefunds(const QHash<QString, SaleTakings::Refunded> &a, const QHash<QString, SaleTakings::Refunded> &b)
{
    if (a.size() != b.size())
        return false;
    for (auto it = a.cbegin(); it != a.cend(); ++it) {
        const auto other = b.constFind(it.key());
        if (other == b.cend() || other->amount != it->amount || other->items != it->items
            || other->billRest != it->billRest)
            return false;
    }
    return true;
}

QFuture<HistoryWorkerOutcome> readWindow(
    const QString &path, const QDateTime &from, std::shared_ptr<HistoryWorkerMemory> memory)
{
    return QtConcurrent::run([path, from, memory] {
        HistoryWorkerOutcome out;
        sql::Database db;
        if (Result<void> opened = db.openReadOnly(path); !opened) {
            out.error = opened.error();
            return out;
        }
        TransactionDao dao(db);
        TransactionDao::Filter filter;
        filter.dateFrom = from;
        Result<QList<Transaction>> read = dao.getAll(HistoryFilters::kLoadLimit, filter, memory->cache);
        if (!read) {
            memory->last.reset();
            out.error = read.error();
            return out;
        }
        // The list's sums are what each sale kept: its refunds' own entries
        // say what went back. A refund comes after its sale, so the refunds
        // since the window's first day cover every sale in it.
        Result<QHash<QString, SaleTakings::Refunded>> refunds = SaleTakings::refundsSince(
            db, IsoTime::toLocalIso(QDateTime(from.toLocalTime().date(), QTime(0, 0), Qt::LocalTime)));
        if (!refunds) {
            memory->last.reset();
            out.error = refunds.error();
            return out;
        }
        // A pulled payment labelled by its key reads as the outlet names the method.
        Result<PaymentMethodNames> names = PaymentMethodStore::namesOn(db);
        if (!names) {
            memory->last.reset();
            out.error = names.error();
            return out;
        }
        if (memory->cache.lastReadUnchanged() && memory->last && sameRefunds(*refunds, memory->refunds)
            && *names == memory->names) {
            // Shared, not copied: the window handed over last time.
            out.window = *memory->last;
            out.window->unchanged = true;
            return out;
        }
        QList<Transaction> sales = std::move(read).value();
        for (Transaction &sale : sales) {
            SaleTakings::applyRefunds(sale, *refunds);
            for (Payment &payment : sale.payments)
                names->name(payment);
        }
        memory->refunds = std::move(refunds).value();
        memory->names = std::move(names).value();
        out.window = HistoryLoads::Window::of(std::move(sales));
        memory->last = *out.window;
        return out;
    });
}

QCoro::Task<Result<HistoryLoads::Window>> awaitWindow(QFuture<HistoryWorkerOutcome> future)
{
    HistoryWorkerOutcome outcome = co_await future;
    if (!outcome.window)
        co_return outcome.error;
    co_return std::move(*outcome.window);
}

} // namespace

HistoryLoads::Window HistoryLoads::Window::of(QList<Transaction> sales)
{
    Window window;
    window.keys = HistoryFilters::keysOf(sales);
    window.tallies = HistoryList::talliesOf(sales);
    window.sales = std::move(sales);
    return window;
}

HistoryLoads::HistoryLoads(Read read, QObject *parent) : QObject(parent), m_read(std::move(read))
{ }

HistoryLoads::Read HistoryLoads::onWorker(QString databasePath)
{
    // Only one load runs at a time, so one memory serves them all.
    auto memory = std::make_shared<HistoryWorkerMemory>();
    return [databasePath = std::move(databasePath), memory](
               QDateTime from) { return awaitWindow(readWindow(databasePath, from, memory)); };
}

QCoro::Task<Result<void>> HistoryLoads::load()
{
    const quint64 ticket = ++m_asked;
    if (!m_running)
        runLoads();
    QPointer<HistoryLoads> self(this);
    while (self && m_answered < ticket) {
        EndOfLoad end { this };
        co_await end;
    }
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
        Result<Window> read = co_await m_read(from);
        if (!self)
            co_return;
        // The first load is news even when it read nothing.
        const bool news = read && (!read.value().unchanged || m_generation == 0);
        if (news) {
            m_window = std::move(read).value();
            ++m_generation;
        }
        if (read)
            m_lastError.reset();
        else
            m_lastError = read.error();
        m_answered = covers;
        if (news)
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
