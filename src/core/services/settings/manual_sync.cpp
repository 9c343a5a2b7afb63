/*
 * Runs a full manual sync as one coroutine: an optional forced sync, a token check, an outlet
 * check, the downloads, the uploads and a reload. Its state lives in a Progress that is changed
 * only through the `apply` callback, which receives small edits to carry out. A failed token or
 * outlet check marks every module failed and ends the run without a notice. After that, modules
 * fail one by one and the rest still run. The table of modules, the list of downloads and the
 * status slots share one index, so their order must match.
 */
#include "services/settings/manual_sync.h"

#include "cloud/api_sync_service.h"
#include "store/sync/sync_queue_store.h"
#include "utils/log.h"

#include <algorithm>
#include <exception>

namespace {

using namespace Qt::StringLiterals;

// The position is the module's index everywhere: downloads come first in the order of stepsOver,
// then sales and attendance uploads. The fractions must rise and stay between the 0.04 of the
// outlet check and the final 1, or the progress would jump backwards. Errors are filed by key, so
// two modules must not share one.
constexpr std::array<ManualSync::Module, ManualSync::kModuleCount> kModules { {
    { "Pengaturan & Meja"_L1, "Pengaturan & Meja"_L1, "Mengunduh pengaturan outlet & meja..."_L1, 0.05 },
    { "Karyawan"_L1, "Karyawan"_L1, "Mengunduh data karyawan..."_L1, 0.2 },
    { "Produk & Kategori"_L1, "Produk & Kategori"_L1, "Mengunduh produk & kategori..."_L1, 0.35 },
    { "Promo"_L1, "Promo"_L1, "Mengunduh promo..."_L1, 0.52 },
    { "Bahan Baku"_L1, "Bahan Baku"_L1, "Mengunduh bahan baku..."_L1, 0.65 },
    { "Absensi"_L1, "Absensi (Download)"_L1, "Mengunduh riwayat absensi..."_L1, 0.75 },
    { "Upload Transaksi"_L1, "Upload Transaksi"_L1, "Mengunggah transaksi pending..."_L1, 0.85 },
    { "Upload Absensi"_L1, "Upload Absensi"_L1, "Mengunggah absensi offline..."_L1, 0.93 },
} };

// Every "Exception: " in the text is removed, not just a leading one.
QString errorText(const std::exception &error)
{
    return QString::fromUtf8(error.what()).remove(u"Exception: "_s);
}

// Rows of those counted before the upload that are still there after it; a
// sale rung up meanwhile is not held against the upload.
Result<int> rowsLeft(const Result<int> &before, const Result<int> &after)
{
    // A failed second count is passed on as the error, since nothing can then be said about the
    // upload. A failed first count only removes the upper limit: with 3 before and 5 after the
    // answer is 3, without the first count it is 5.
    if (!after.isOk())
        return after;
    return before.isOk() ? std::min(before.value(), after.value()) : after.value();
}

// An unset counter reads as 0 rows, so an upload without one counts as done unless sending throws.
Result<int> countOf(const std::function<Result<int>()> &count)
{
    return count ? count() : Result<int>(0);
}

// Used when the run ends before any module starts: each module gets the same error and the syncing
// flag is cleared, so the screen does not keep waiting.
void failAll(ManualSync::Progress &progress, const QString &stepLabel, const QString &error)
{
    progress.isSyncing = false;
    progress.stepLabel = stepLabel;
    for (int i = 0; i < ManualSync::kModuleCount; ++i) {
        progress.moduleStatus[i] = false;
        progress.moduleErrors.insert(kModules[i].key, error);
    }
}

} // namespace

const std::array<ManualSync::Module, ManualSync::kModuleCount> &ManualSync::modules()
{
    return kModules;
}

// A failed module counts as a result too; only an unset status means it has not been settled.
bool ManualSync::Progress::hasResults() const
{
    return std::any_of(moduleStatus.begin(), moduleStatus.end(), [](const auto &status) { return status.has_value(); });
}

QStringList ManualSync::Progress::failedKeys() const
{
    QStringList keys;
    for (int i = 0; i < kModuleCount; ++i) {
        // An unset status does not equal false, so modules that have not been settled are not
        // listed as failed.
        if (moduleStatus[i] == false)
            keys.append(kModules[i].key);
    }
    return keys;
}

// The lambdas hold references to the service and the queue, so both must outlive the returned
// steps and any run using them. The two callbacks are moved in and may be empty, in which case
// `run` skips them.
ManualSync::Steps ManualSync::stepsOver(ApiSyncService &cloud, SyncQueueStore &queue,
    std::function<QCoro::Task<void>()> forceFullSync, std::function<QCoro::Task<void>()> reload)
{
    Steps steps;
    steps.forceFullSync = std::move(forceFullSync);
    steps.verifyToken = [&cloud] { return cloud.verifyToken(); };
    steps.diagnoseOutlet = [&cloud] { return cloud.diagnoseOutletEndpoint(); };
    // `run` uses one index for this list and the module table, so a reordered entry would report
    // its result under another module's name.
    steps.downloads = {
        [&cloud] { return cloud.syncOutletSettings(); },
        [&cloud] { return cloud.syncEmployees(); },
        [&cloud] { return cloud.syncProducts(); },
        [&cloud] { return cloud.syncPromos(); },
        [&cloud] { return cloud.syncRawMaterials(); },
        [&cloud] { return cloud.syncAttendance(); },
    };
    steps.uploadSales = [&cloud] { return cloud.uploadPendingTransactions(); };
    steps.uploadAttendance = [&cloud] { return cloud.uploadPendingAttendance(); };
    steps.pendingSales = [&queue] { return queue.unsyncedTransactionCount(); };
    steps.pendingAttendance = [&queue] { return queue.unsentAttendanceCount(); };
    steps.reload = std::move(reload);
    steps.now = [] { return QDateTime::currentDateTime(); };
    return steps;
}

QString ManualSync::diagnosticText(const OrderedJson &answer)
{
    // An answer that is no object is read as a null status instead of being searched for the
    // field.
    const int status
        = int(ApiSyncService::toInt(answer.is_object() ? answer.value("status", OrderedJson()) : OrderedJson()));
    const std::optional<QString> outletId = JsonUtil::string(answer, "outlet_id_sent");
    QString text = u"HTTP %1 | X-Outlet-Id: %2"_s.arg(status).arg(outletId.value_or(u"(tidak ada)"_s));
    std::optional<QString> detail = JsonUtil::string(answer, "body");
    // "error" is consulted only when "body" is absent or no string; an empty body is not replaced
    // by it and adds nothing. With status 403, outlet "A1" and body "denied" the text is "HTTP 403
    // | X-Outlet-Id: A1 | denied".
    if (!detail)
        detail = JsonUtil::string(answer, "error");
    if (detail && !detail->isEmpty())
        text += u" | "_s + *detail;
    return text;
}

QString ManualSync::formatSyncTime(const QDateTime &time, const QDateTime &now)
{
    const qint64 seconds = time.secsTo(now);
    // A time ahead of `now` gives negative seconds and lands here as well. From 60 to 3599 seconds
    // the text counts whole minutes, so 150 seconds read as 2; from an hour on it is the clock
    // time, without a date.
    if (seconds < 60)
        return u"Baru saja"_s;
    if (seconds / 60 < 60)
        return u"%1 menit lalu"_s.arg(seconds / 60);
    return time.toString(u"HH:mm"_s);
}

QCoro::Task<std::optional<ManualSync::Notice>> ManualSync::run(Steps steps, Apply apply)
{
    // Clears what an earlier run left, so old failures cannot be counted in this run's result.
    apply([](Progress &progress) {
        progress.isSyncing = true;
        progress.fraction = 0;
        progress.stepLabel = u"Memulai sinkronisasi..."_s;
        progress.moduleStatus.fill(std::nullopt);
        progress.moduleErrors.clear();
    });
    const auto caption = [&apply](int module) {
        apply([module](Progress &progress) {
            progress.stepLabel = kModules[module].caption;
            progress.fraction = kModules[module].fraction;
        });
    };
    const auto settle = [&apply](int module, bool ok, const QString &error = {}) {
        apply([module, ok, error](Progress &progress) {
            progress.moduleStatus[module] = ok;
            // The status is set even without an error text; only the message is left out.
            if (!ok && !error.isEmpty())
                progress.moduleErrors.insert(kModules[module].key, error);
        });
    };

    if (steps.forceFullSync)
        co_await steps.forceFullSync();

    apply([](Progress &progress) {
        progress.stepLabel = u"Memeriksa koneksi & token..."_s;
        progress.fraction = 0.02;
    });
    // Only 401 and 0 end the run here; another status, such as 500, goes on to the outlet check.
    const int tokenStatus = co_await steps.verifyToken();
    if (tokenStatus == 401) {
        apply([](Progress &progress) {
            failAll(progress, u"Token tidak valid (401). Silakan logout dan login ulang."_s,
                u"Token expired — logout & login ulang"_s);
        });
        co_return std::nullopt;
    }
    if (tokenStatus == 0) {
        apply([](Progress &progress) {
            failAll(progress, u"Server tidak dapat dijangkau. Periksa koneksi internet."_s,
                u"Tidak ada koneksi ke server"_s);
        });
        co_return std::nullopt;
    }

    apply([](Progress &progress) {
        progress.stepLabel = u"Memeriksa akses outlet..."_s;
        progress.fraction = 0.04;
    });
    const OrderedJson outlet = co_await steps.diagnoseOutlet();
    const int outletStatus
        = int(ApiSyncService::toInt(outlet.is_object() ? outlet.value("status", OrderedJson()) : OrderedJson()));
    // The diagnostic becomes every module's error, while the step label carries only the status.
    if (outletStatus != 200) {
        const QString diagnostic = diagnosticText(outlet);
        apply([outletStatus, diagnostic](Progress &progress) {
            failAll(progress, u"Endpoint outlet mengembalikan HTTP %1"_s.arg(outletStatus), diagnostic);
        });
        co_return std::nullopt;
    }

    try {
        for (int module = 0; module < kDownloadCount; ++module) {
            caption(module);
            bool ok = false;
            QString error;
            // The inner try keeps a thrown error within its module, so the next download still
            // runs. A plain false gets the general refusal text instead.
            try {
                ok = co_await steps.downloads[module]();
                if (!ok)
                    error = u"Server menolak request (periksa log)"_s;
            } catch (const std::exception &thrown) {
                error = errorText(thrown);
            }
            settle(module, ok, error);
        }

        // An upload counts as done only when none of the rows it had to send
        // is still waiting: a refused or cut-off batch answers a count too.
        const auto upload = [&](int module, const std::function<QCoro::Task<int>()> &send,
                                const std::function<Result<int>()> &pending, const QString &what) -> QCoro::Task<int> {
            caption(module);
            // Counted before sending, because rowsLeft needs the earlier count as its upper limit.
            const Result<int> before = countOf(pending);
            int sent = 0;
            try {
                sent = co_await send();
            } catch (const std::exception &thrown) {
                // A throwing upload is settled without a second count and reports 0 sent, and the
                // run goes on.
                settle(module, false, errorText(thrown));
                co_return 0;
            }
            const Result<int> left = rowsLeft(before, countOf(pending));
            if (!left.isOk())
                settle(module, false, left.errorMessage());
            else if (left.value() > 0)
                settle(module, false, u"%1 %2 belum terunggah"_s.arg(left.value()).arg(what));
            else
                settle(module, true);
            co_return sent;
        };
        // The uploads run one after the other. Only the number of sales reaches the closing
        // notice; the attendance number is dropped.
        const int uploaded = co_await upload(kFirstUpload, steps.uploadSales, steps.pendingSales, u"transaksi"_s);
        co_await upload(kFirstUpload + 1, steps.uploadAttendance, steps.pendingAttendance, u"absensi"_s);

        if (steps.reload)
            co_await steps.reload();

        const QDateTime finishedAt = steps.now ? steps.now() : QDateTime::currentDateTime();
        QStringList failed;
        // The edit fills `failed` by reference, so `apply` must carry it out before returning.
        // When it answers false there is no notice to give.
        const bool shown = apply([&failed, finishedAt](Progress &progress) {
            failed = progress.failedKeys();
            progress.isSyncing = false;
            progress.fraction = 1;
            progress.stepLabel
                = failed.isEmpty() ? u"Sinkronisasi selesai!"_s : u"Selesai dengan %1 modul gagal"_s.arg(failed.size());
            progress.lastSyncAt = finishedAt;
        });
        if (!shown)
            co_return std::nullopt;
        if (failed.isEmpty())
            co_return Notice { true, u"Sinkronisasi selesai! %1 transaksi diunggah."_s.arg(uploaded),
                kClosingNoticeMs };
        co_return Notice { false, u"Gagal: "_s + failed.join(u", "_s), kClosingNoticeMs };
    } catch (const std::exception &thrown) {
        const QString text = QString::fromUtf8(thrown.what());
        QIV_WARN("Settings") << "manual sync error: " + text;
        // Reached by errors outside the single modules, such as a failing reload. Module results
        // settled so far stay, and the last sync time is not moved.
        apply([text](Progress &progress) {
            progress.isSyncing = false;
            progress.stepLabel = u"Terjadi error: "_s + text;
        });
        co_return Notice { false, u"Sync gagal: "_s + text };
    }
}
