#pragma once

#include "providers/sync_progress_state.h"
#include "services/outlet_switch_guard.h"
#include "utils/result.h"

#include <QCoroTask>
#include <QString>

#include <functional>

class ApiSyncService;
class AuthProvider;
class OrderProvider;
class OutletLocalData;
class Preferences;
class SyncManagerService;
class SyncProgressNotifier;

// Everything the post-login download touches, as replaceable operations.
// defaults() wires the till's real services; a test swaps single entries.
struct PostLoginSyncActions
{
    using Step = std::function<QCoro::Task<Result<void>>()>;

    std::function<QCoro::Task<bool>()> hasToken;
    // The outlet the operator switches to; by default the stored selection
    // (the route opened from the shell), or the one the outlet choice hands over.
    std::function<OutletSwitchGuard::StoredOutlet()> chosenOutlet;
    // Makes an outlet the selected one; the guard decides which and when.
    OutletSwitchGuard::SelectOutlet selectOutlet;
    // The outlet of the local data, whose unsent sales decide whether an
    // outlet switch may wipe it.
    OutletSwitchGuard::ReadStored storedOutlet;
    OutletSwitchGuard::UploadPending uploadBeforeWipe;
    OutletSwitchGuard::CountPending countPending;
    // Writes the rows the cloud refused to their file before a wipe.
    RefusedRowsFile::Keep keepRefused;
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

    // The services the real operations use; the app root owns them and they
    // outlive the screen.
    struct Services
    {
        AuthProvider &auth;
        SyncManagerService &sync;
        ApiSyncService &cloud;
        OrderProvider &orders;
        OutletLocalData &outletData;
        Preferences &preferences;
        SyncProgressNotifier &progress;
    };
    static PostLoginSyncActions defaults(Services services);
};
