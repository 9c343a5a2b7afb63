/*
 * Builds the ordered step lists for the two download phases and runs such a list one step at a
 * time. The screen phase awaits runLabeledSteps() itself, while runBackgroundSync() wraps the same
 * runner with a publisher for the shared progress value. No state is kept here: steps, actions and
 * callbacks are passed by value into the coroutines, so their frames own what they need across
 * each wait.
 */
#include "features/auth/post_login_sync_flow.h"

#include "utils/log.h"

#include <exception>

namespace {

// Tolerates a missing publisher. The runner calls its report outside the per-step try block, so an
// empty function throwing there would end the whole run.
PostLoginSyncFlow::Report publisherOf(std::function<void(const SyncProgressState &)> publish)
{
    return [publish = std::move(publish)](const QString &caption, double progress) {
        if (publish)
            publish(SyncProgressState::reported(caption, progress));
    };
}

} // namespace

// Progress is the share of steps already finished: three steps report 0, 1/3 and 2/3 before they
// run, then 1.0 at the end, even if some failed. An empty list goes straight to 1.0 without
// dividing by zero.
QCoro::Task<void> PostLoginSyncFlow::runLabeledSteps(QList<Step> steps, Report report)
{
    const int count = int(steps.size());
    for (int i = 0; i < count; ++i) {
        const QString caption = steps.at(i).caption;
        report(caption, double(i) / double(count));
        // The caption of a step without an action has been reported by now, so the step still
        // counts towards progress.
        if (!steps.at(i).action)
            continue;
        // A null string means no failure; a failed Result and a thrown exception both end up here
        // as text.
        QString failure;
        try {
            const Result<void> done = co_await steps.at(i).action();
            if (!done)
                failure = done.errorMessage();
        } catch (const std::exception &error) {
            failure = QString::fromLocal8Bit(error.what());
        }
        if (!failure.isNull())
            QIV_DEBUG("Sync") << "Tahap \"" + caption + "\" gagal: " + failure;
    }
    report(QStringLiteral("Selesai"), 1.0);
}

// The wipe has to precede the downloads, or it would remove the rows they have just stored.
QList<PostLoginSyncFlow::Step> PostLoginSyncFlow::screenSteps(
    bool isOutletSwitch, const PostLoginSyncActions &actions, PostLoginSyncActions::Step wipe)
{
    QList<Step> steps;
    if (isOutletSwitch)
        steps.append({ QStringLiteral("Membersihkan data outlet lama..."), std::move(wipe) });
    steps.append({ QStringLiteral("Memuat pengaturan outlet..."), actions.syncOutletSettings });
    steps.append({ QStringLiteral("Memuat data karyawan..."), actions.syncEmployees });
    return steps;
}

QList<PostLoginSyncFlow::Step> PostLoginSyncFlow::backgroundSteps(
    bool isOutletSwitch, const PostLoginSyncActions &actions)
{
    // Shared by both forms: alone they make three steps, and in an outlet switch they sit between
    // four catalogue and attendance downloads and three history downloads, ten in all.
    const Step uploads[] = {
        { QStringLiteral("Mengunggah transaksi tertunda..."), actions.uploadPendingTransactions },
        { QStringLiteral("Mengunggah absensi tertunda..."), actions.uploadPendingAttendance },
        { QStringLiteral("Sinkronisasi penuh..."), actions.forceFullSync },
    };
    if (!isOutletSwitch)
        return QList<Step>(std::begin(uploads), std::end(uploads));

    QList<Step> steps {
        { QStringLiteral("Memuat bahan baku..."), actions.syncRawMaterials },
        { QStringLiteral("Memuat produk..."), actions.syncProducts },
        { QStringLiteral("Memuat promo..."), actions.syncPromos },
        { QStringLiteral("Memuat absensi..."), actions.syncAttendance },
    };
    steps.append(QList<Step>(std::begin(uploads), std::end(uploads)));
    steps.append({ QStringLiteral("Memuat riwayat transaksi..."), actions.syncTransactionHistory });
    steps.append({ QStringLiteral("Memuat riwayat shift..."), actions.syncShiftHistory });
    steps.append({ QStringLiteral("Memuat riwayat kas..."), actions.syncCashHistory });
    return steps;
}

QCoro::Task<void> PostLoginSyncFlow::runBackgroundSync(bool isOutletSwitch, PostLoginSyncActions actions)
{
    try {
        co_await runLabeledSteps(backgroundSteps(isOutletSwitch, actions), publisherOf(actions.publishProgress));
        if (actions.cleanupOldData)
            actions.cleanupOldData();
    } catch (const std::exception &error) {
        QIV_DEBUG("PostLoginSync") << "Error: " + QString::fromLocal8Bit(error.what());
    }
    // Placed after the try block so that the idle value is also published when a reporter or the
    // clean-up has thrown.
    if (actions.publishProgress)
        actions.publishProgress(SyncProgressState::idle());
}
