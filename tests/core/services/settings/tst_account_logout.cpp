#include "services/settings/account_logout.h"
#include "support/test_registry.h"

#include <QCoroTask>
#include <QTest>

namespace {

// Records the steps in the order they run; the count and the wipe answer as set.
struct LogoutRig
{
    QStringList steps;
    QStringList progress;
    Result<QList<SyncQueueStore::Waiting>> waiting = QList<SyncQueueStore::Waiting> {};
    Result<void> wiped = Result<void>::success();

    AccountLogout::Steps make()
    {
        AccountLogout::Steps with;
        with.pushPending = [this]() -> QCoro::Task<void> {
            steps << QStringLiteral("push");
            co_return;
        };
        with.countPending = [this] {
            steps << QStringLiteral("count");
            return waiting;
        };
        with.clearToken = [this]() -> QCoro::Task<void> {
            steps << QStringLiteral("token");
            co_return;
        };
        with.signOut = [this]() -> QCoro::Task<void> {
            steps << QStringLiteral("signOut");
            co_return;
        };
        with.stopSync = [this] { steps << QStringLiteral("stop"); };
        with.wipeDatabase = [this] {
            steps << QStringLiteral("wipe");
            return wiped;
        };
        return with;
    }

    AccountLogout::Outcome run()
    {
        AccountLogout logout(make());
        return QCoro::waitFor(logout.run([this](const QString &text) { progress << text; }));
    }
};

} // namespace

class TestAccountLogout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void nothingPendingSignsOutAndWipes()
    {
        LogoutRig rig;
        const AccountLogout::Outcome outcome = rig.run();
        QVERIFY(outcome.signedOut);
        QVERIFY(outcome.refusal.isEmpty());
        // The engine stops before its database goes.
        QCOMPARE(rig.steps, (QStringList { "push", "count", "token", "signOut", "stop", "wipe" }));
        QCOMPARE(rig.progress,
            (QStringList {
                "Mengirim data yang belum sinkron...", "Menghapus sesi...", "Menghapus data lokal perangkat..." }));
    }

    void rowsLeftKeepEverything_data()
    {
        QTest::addColumn<bool>("countFails");
        QTest::addColumn<QString>("refusal");

        QTest::newRow("two kinds waiting") << false
                                           << "Logout dibatalkan: masih ada 3 data yang belum terkirim ke server. "
                                              "Periksa koneksi internet lalu coba lagi.";
        QTest::newRow("count fails") << true
                                     << "Logout dibatalkan: data yang belum terkirim tidak dapat diperiksa. "
                                        "Periksa koneksi internet lalu coba lagi.";
    }

    void rowsLeftKeepEverything()
    {
        QFETCH(bool, countFails);
        QFETCH(QString, refusal);
        LogoutRig rig;
        if (countFails)
            rig.waiting = Result<QList<SyncQueueStore::Waiting>>::failure(QStringLiteral("disk I/O error"));
        else
            rig.waiting = QList<SyncQueueStore::Waiting> { { QStringLiteral("transaksi"), 2 },
                { QStringLiteral("absensi"), 1 } };
        const AccountLogout::Outcome outcome = rig.run();
        QVERIFY(!outcome.signedOut);
        QCOMPARE(outcome.refusal, refusal);
        // No token, outlet choice or database is touched.
        QCOMPARE(rig.steps, (QStringList { "push", "count" }));
        QCOMPARE(rig.progress, QStringList { "Mengirim data yang belum sinkron..." });
    }

    void failedWipeStillSignsOut()
    {
        LogoutRig rig;
        rig.wiped = Result<void>::failure(QStringLiteral("file busy"));
        QVERIFY(rig.run().signedOut);
        QCOMPARE(rig.steps.last(), QStringLiteral("wipe"));
    }
};

QIV_TEST_CLASS(TestAccountLogout)
#include "tst_account_logout.moc"
