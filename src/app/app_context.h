#pragma once

#include "services/secret_store.h"

#include <memory>

class ApiSyncService;
class AppState;
class AuthProvider;
class CloudClient;
class ConnectivityWatcher;
class DeviceIdService;
class ErrorLogService;
class FontScaleProvider;
class LocalDatabase;
class LocalSyncService;
class MultiPrinterManager;
class OrderProvider;
class Preferences;
class SyncManagerService;
class SyncProgressNotifier;
class TableGuard;
class TransactionSequenceService;

// Every service of one till, built in one visible order and owned here.
// Screens and services get what they use from the app root through their
// constructors; nothing below src/app reaches for a process-wide instance.
//
// The preferences and the database are still taken from their process-wide
// instances, so every part of the till sees the same file and settings.
class AppContext
{
public:
    // `secrets` keeps the cloud token; the system keychain (with its file
    // fallback) when null. Tests pass one in memory.
    explicit AppContext(std::unique_ptr<SecretStore> secrets = nullptr);
    ~AppContext();
    AppContext(const AppContext &) = delete;
    AppContext &operator=(const AppContext &) = delete;

    Preferences &preferences() { return m_preferences; }
    LocalDatabase &database() { return m_database; }
    DeviceIdService &deviceIds() { return *m_deviceIds; }
    CloudClient &cloudClient() { return *m_cloudClient; }
    TableGuard &tableGuard() { return *m_tableGuard; }
    ApiSyncService &cloud() { return *m_cloud; }
    ErrorLogService &errorLog() { return *m_errorLog; }
    FontScaleProvider &fontScale() { return *m_fontScale; }
    SyncProgressNotifier &syncProgress() { return *m_syncProgress; }
    ConnectivityWatcher &connectivity() { return *m_connectivity; }
    MultiPrinterManager &printers() { return *m_printers; }
    SyncManagerService &sync() { return *m_sync; }
    // The order engine and the state holders of the signed-in session are
    // built on first use: the engine reads the database as it starts, which
    // must wait until start-up has opened it.
    OrderProvider &orders();
    AppState &appState();
    AuthProvider &auth();

private:
    // Declaration order is build order; destruction runs the other way.
    Preferences &m_preferences;
    LocalDatabase &m_database;
    std::unique_ptr<DeviceIdService> m_deviceIds;
    std::unique_ptr<SecretStore> m_secrets;
    std::unique_ptr<CloudClient> m_cloudClient;
    // One guard for the order engine and the cloud's table-state pull.
    std::unique_ptr<TableGuard> m_tableGuard;
    std::unique_ptr<ApiSyncService> m_cloud;
    std::unique_ptr<ErrorLogService> m_errorLog;
    std::unique_ptr<SyncManagerService> m_sync;
    std::unique_ptr<FontScaleProvider> m_fontScale;
    std::unique_ptr<SyncProgressNotifier> m_syncProgress;
    std::unique_ptr<TransactionSequenceService> m_sequences;
    std::unique_ptr<LocalSyncService> m_peerSync;
    std::unique_ptr<ConnectivityWatcher> m_connectivity;
    std::unique_ptr<MultiPrinterManager> m_printers;
    std::unique_ptr<OrderProvider> m_orders;
    std::unique_ptr<AppState> m_appState;
    std::unique_ptr<AuthProvider> m_auth;
};
