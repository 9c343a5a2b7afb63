#pragma once

#include "services/shifts/dashboard_figures.h"
#include "utils/result.h"

#include <QFuture>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace sql {
class Database;
}

// Loads the dashboard's figures off the UI thread. The 30 s tick and the
// sync events (which also follow every push cycle) would otherwise pile up
// overlapping loads where the slowest one wins: here at most one load runs
// and at most one waits, however many requests come in meanwhile, and each
// load carries a generation so no older result replaces a newer one.
class DashboardLoader : public QObject
{
    Q_OBJECT

public:
    // What a worker hands back; a QFuture's value needs a default state.
    struct Outcome
    {
        std::optional<DashboardFigures> figures;
        QString error;
    };
    // Starts one read for the boundaries (taken on the UI thread at the
    // request, from the injectable clock).
    using Read = std::function<QFuture<Outcome>(const DashboardFiguresRules::Bounds &bounds)>;

    // Reads through a read-only connection of its own to `databasePath`.
    explicit DashboardLoader(QString databasePath, QObject *parent = nullptr);
    // Test seam: any read.
    explicit DashboardLoader(Read read, QObject *parent = nullptr);

    // Starts a load, or marks one to follow the load that runs.
    void requestLoad();
    bool isRunning() const { return m_running; }
    // Loads started since construction.
    int loadsStarted() const { return m_started; }

    // The whole read on one connection, in the dashboard's order: the 200
    // newest sales, today's completed total and count, the week, today's
    // rows, today's voids. Any failure ends it.
    static Result<DashboardFigures> read(sql::Database &connection, const DashboardFiguresRules::Bounds &bounds);
    static QFuture<Outcome> readOnWorker(const QString &databasePath, const DashboardFiguresRules::Bounds &bounds);

Q_SIGNALS:
    void loaded(const DashboardFigures &figures);
    // The error is also logged as "[Dashboard] Load error: ...".
    void failed(const QString &error);

private:
    void start();
    void finish(quint64 generation, const Outcome &outcome);

    Read m_read;
    bool m_running = false;
    bool m_pending = false;
    int m_started = 0;
    quint64 m_generation = 0;
    quint64 m_delivered = 0;
};
