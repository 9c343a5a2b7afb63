#pragma once

#include "utils/json_util.h"
#include "utils/result.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QLatin1StringView>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

class ApiSyncService;
class SyncQueueStore;

// The manual full sync of the settings: push everything pending, check the
// token and the outlet endpoint, download the master data, upload pending
// sales and attendance, reload what reads them, and report each part
// ("module") as it goes.
class ManualSync
{
public:
    ManualSync() = delete;

    struct Module
    {
        QLatin1StringView key;
        QLatin1StringView rowLabel;
        QLatin1StringView caption; // shown while the module runs
        double fraction; // progress set with the caption
    };
    static constexpr int kModuleCount = 8;
    static constexpr int kDownloadCount = 6;
    // Index of the first upload; a divider sits before it on the page.
    static constexpr int kFirstUpload = 6;
    static const std::array<Module, kModuleCount> &modules();

    struct Progress
    {
        bool isSyncing = false;
        double fraction = 0;
        QString stepLabel;
        std::optional<QDateTime> lastSyncAt;
        // By module index: nullopt not run, true done, false failed.
        std::array<std::optional<bool>, kModuleCount> moduleStatus {};
        QHash<QString, QString> moduleErrors; // by module key
        bool hasResults() const;
        QStringList failedKeys() const;
    };

    struct Notice
    {
        bool success = false;
        QString text;
        int durationMs = 0; // 0: the standard notice time
    };
    static constexpr int kClosingNoticeMs = 5000;

    // What a run calls, each awaited in turn. The downloads are in module order.
    struct Steps
    {
        std::function<QCoro::Task<void>()> forceFullSync;
        std::function<QCoro::Task<int>()> verifyToken;
        std::function<QCoro::Task<OrderedJson>()> diagnoseOutlet;
        std::array<std::function<QCoro::Task<bool>()>, kDownloadCount> downloads;
        std::function<QCoro::Task<int>()> uploadSales;
        std::function<QCoro::Task<int>()> uploadAttendance;
        // Rows the uploads still have to send; counted around each upload so
        // that a module only counts as done when nothing it had was left.
        std::function<Result<int>()> pendingSales;
        std::function<Result<int>()> pendingAttendance;
        // Users, tables and order settings read afresh.
        std::function<QCoro::Task<void>()> reload;
        std::function<QDateTime()> now;
    };

    // The cloud calls and pending counts of one till; the push cycle
    // (SyncManagerService::forceFullSync) and the reloads come from the caller.
    static Steps stepsOver(ApiSyncService &cloud, SyncQueueStore &queue,
        std::function<QCoro::Task<void>()> forceFullSync, std::function<QCoro::Task<void>()> reload);

    // Applies one change to the progress when its holder still exists and
    // answers whether it did; the run goes on either way.
    using Apply = std::function<bool(const std::function<void(Progress &)> &)>;

    // The whole run. Answers the closing notice, nullopt when the run ended
    // early (token or outlet check) or the holder was gone at the end.
    static QCoro::Task<std::optional<Notice>> run(Steps steps, Apply apply);

    // "HTTP s | X-Outlet-Id: id | body" of an outlet check that was not 200.
    static QString diagnosticText(const OrderedJson &answer);
    // "Baru saja", "n menit lalu" or the time of day "HH:mm".
    static QString formatSyncTime(const QDateTime &time, const QDateTime &now);
};
