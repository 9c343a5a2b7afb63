#pragma once

#include "support/cloud_fixture.h"
#include "sync/sync_manager_service.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

namespace sql {
class Database;
}

// A signed-in till with its sync engine over the stand-in cloud, for the
// pull side: every endpoint a pull cycle calls answers at once with an
// empty 200 unless a test sets its own answer.
class PullRig
{
public:
    PullRig();
    ~PullRig();

    CloudFixture &cloud() { return m_cloud; }
    StandInCloud &server() { return m_cloud.cloud(); }
    SyncManagerService &engine() { return *m_engine; }
    sql::Database &db();

    void answer(const QString &path, const QByteArray &body, int status = 200);
    // One uncharged cycle, run to its end.
    void runCycle();
    QStringList rows(const QByteArray &query);
    void exec(const QByteArray &script);

private:
    CloudFixture m_cloud;
    std::unique_ptr<SyncManagerService> m_engine;
};
