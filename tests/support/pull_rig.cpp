/*
 * Sets up a signed-in cloud fixture with a sync engine on the same database and gives the pull
 * endpoints empty answers. A test replaces the answers it cares about, runs a cycle and reads the
 * resulting rows.
 */
#include "support/pull_rig.h"

#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "support/query_rows.h"

#include <QTest>

PullRig::PullRig()
{
    m_engine = std::make_unique<SyncManagerService>(m_cloud.database(), m_cloud.stores().sync(), m_cloud.api());
    m_cloud.signIn(QStringLiteral("tok"));
    for (const char *path : { "/sync/logs", "/products", "/promos", "/stock/raw-materials", "/customers",
             "/customer-groups", "/employees", "/commissions/groups", "/tables/states", "/orders/active" })
        answer(QString::fromLatin1(path), "{}");
    // This endpoint gets its two lists spelled out as empty instead of a bare object.
    answer(QStringLiteral("/v2/point-rules"), R"({"earn_rules":[],"redeem_rules":[]})");
}

PullRig::~PullRig() = default;

sql::Database &PullRig::db()
{
    return *m_cloud.database().database();
}

void PullRig::answer(const QString &path, const QByteArray &body, int status)
{
    server().setAnswer("GET", path, StandInCloud::Answer::json(status, body));
}

void PullRig::runCycle()
{
    // Waits for the coroutine to finish, so rows can be checked straight after.
    QCoro::waitFor(m_engine->runPullCycle(true));
}

QStringList PullRig::rows(const QByteArray &query)
{
    return queryRows(db(), query);
}

void PullRig::exec(const QByteArray &script)
{
    const Result<void> done = db().execScript(script);
    QVERIFY2(done.isOk(), qPrintable(done.errorMessage()));
}
