#pragma once

#include "providers/sync_progress_state.h"
#include "services/outlet_switch_guard.h"
#include "utils/result.h"

#include <QCoroTask>
#include <QString>

#include <functional>

class AuthProvider;

// Everything the post-login download touches, as replaceable operations.
// defaults() wires the till's real services; a test swaps single entries.
struct PostLoginSyncActions
{
    using Step = std::function<QCoro::Task<Result<void>>()>;

    std::function<QCoro::Task<bool>()> hasToken;
    std::function<QString()> selectedOutletId;
    // Puts an outlet back as the selected one (after a refused switch).
    std::function<void(const QString &id, const QString &name)> selectOutlet;
    OutletSwitchGuard::UploadPending uploadBeforeWipe;
    OutletSwitchGuard::CountPending countPending;
    std::function<void()> clearOrderEngine;

    // Screen phase.
    Step wipeLocalData;
    Step syncOutletSettings;
    Step syncEmployees;
    std::function<QCoro::Task<void>()> reloadUsers;
    // Started without waiting.
    std::function<void()> reloadTablesAndOrderSettings;

    // Background phase.
    Step syncRawMaterials;
    Step syncProducts;
    Step syncPromos;
    Step syncAttendance;
    Step uploadPendingTransactions;
    Step uploadPendingAttendance;
    Step forceFullSync;
    Step syncTransactionHistory;
    Step syncShiftHistory;
    Step syncCashHistory;
    // Started without waiting; its outcome is not looked at.
    std::function<void()> cleanupOldData;
    std::function<void(const SyncProgressState &)> publishProgress;

    // `auth` must outlive the screen phase (the app root owns it).
    static PostLoginSyncActions defaults(AuthProvider &auth);
};
