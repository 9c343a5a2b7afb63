#pragma once

#include "models/transaction.h"
#include "services/transactions/history_filters.h"
#include "services/transactions/history_list.h"
#include "utils/result.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <coroutine>
#include <functional>
#include <optional>
#include <vector>

// The window of stored sales the history page filters in memory: the
// newest 5000 created in the last 90 days, each with what its refunds gave
// back filled in (SaleTakings), so the list sums what the sales kept. Sync events ask for it every few
// seconds, so loads are coalesced: one runs, and every request made while
// it runs is answered by one more load after it. Results are stored in the
// order the loads ran, so an older read never replaces a newer one.
class HistoryLoads : public QObject
{
    Q_OBJECT

public:
    // One read of the window, with the keys the filters compare.
    struct Window
    {
        QList<Transaction> sales;
        QList<HistoryFilters::SaleKeys> keys;
        QList<HistoryList::SaleTally> tallies; // what each sale adds to the sums
        // The same rows as the read before it: nothing to show anew.
        bool unchanged = false;

        static Window of(QList<Transaction> sales);
    };
    // One read of the window, given its first moment.
    using Read = std::function<QCoro::Task<Result<Window>>(QDateTime from)>;

    explicit HistoryLoads(Read read, QObject *parent = nullptr);

    // Reads the till's database file on a worker thread through a read-only
    // connection of its own (WAL lets it read beside the till's writer), so
    // decoding thousands of sales never stalls the screen. Rows unchanged
    // since the previous read are not decoded again, and the filters' keys
    // are worked out there too.
    static Read onWorker(QString databasePath);

    // Completes when a load that started after this call has ended, with
    // that load's outcome; a failure keeps the sales of the last good load.
    QCoro::Task<Result<void>> load();

    const QList<Transaction> &sales() const { return m_window.sales; }
    const QList<HistoryFilters::SaleKeys> &keys() const { return m_window.keys; }
    const QList<HistoryList::SaleTally> &tallies() const { return m_window.tallies; }
    // Counts the loads that stored sales; a load that read the same rows
    // as the one before stores nothing and says nothing.
    quint64 generation() const { return m_generation; }
    bool isRunning() const { return m_running; }

Q_SIGNALS:
    void salesChanged();
    // A load ended that answers every request up to `ticket`.
    void loadEnded(quint64 ticket);

private:
    // A request waiting for the load that will answer it. Resumed directly
    // when a load ends: a queued signal wait resumes once per emission, and
    // two loads can end before the event loop turns (a read that was already
    // done), which would resume a wait that no longer exists.
    struct EndOfLoad
    {
        HistoryLoads *loads;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiting) { loads->m_waiting.push_back(waiting); }
        void await_resume() const noexcept { }
    };

    QCoro::Task<> runLoads();

    Read m_read;
    Window m_window;
    quint64 m_generation = 0;
    quint64 m_asked = 0;
    quint64 m_answered = 0;
    std::optional<Error> m_lastError;
    bool m_running = false;
    std::vector<std::coroutine_handle<>> m_waiting;
};
