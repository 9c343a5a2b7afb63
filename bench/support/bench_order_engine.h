/*
 * Assembles the order engine for benchmarks over a scratch database, wired much as the app root
 * wires it but without cloud hooks or a realtime service. It comes up in two stages: constructing
 * the struct opens the database and makes the collaborators, and startEngine() then makes the
 * provider from pointers to them. Seeding belongs between the two, and `provider` is null until
 * the second.
 */
#pragma once

#include "cloud/api_sync_service.h"
#include "cloud/cloud_client.h"
#include "cloud/known_secrets.h"
#include "cloud/table_guard.h"
#include "cloud/transaction_sequence_service.h"
#include "config/device_id_service.h"
#include "config/preferences.h"
#include "orders/order_provider.h"
#include "p2p/local_sync_service.h"
#include "printing/multi_printer_manager.h"
#include "printing/outlet_info.h"
#include "store/database/local_database.h"
#include "store/sales/order_revision_service.h"
#include "store/sales/stock_helper.h"
#include "store/sales/transaction_dao.h"
#include "support/bench_cloud.h"
#include "support/bench_scratch_database.h"
#include "sync/sync_manager_service.h"

#include <QDateTime>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

// The order engine over a scratch database with every collaborator it
// needs and no cloud behind it. A benchmark seeds `local`, then calls
// startEngine() so the engine loads what was seeded.
struct BenchOrderEngine : BenchScratchDatabase
{
    // The base class is built before this member, so `dir` already exists when the path is taken
    // from it.
    Preferences preferences { dir.filePath(QStringLiteral("bench.ini")) };
    std::unique_ptr<TransactionDao> sales;
    std::unique_ptr<StockHelper> stock;
    std::unique_ptr<OrderRevisionService> journal;
    std::unique_ptr<OutletInfo> outlet;
    std::unique_ptr<MultiPrinterManager> printers;
    // Built without the collaborators that the app root gives its own coordinator.
    LocalSyncService peers;
    BenchSecrets secrets; // stays empty: the engine reads no secret here
    DeviceIdService deviceIds { preferences };
    KnownSecrets knownSecrets;
    CloudClient client { preferences, deviceIds, secrets, knownSecrets };
    TableGuard guard;
    std::unique_ptr<BenchCloudStores> stores;
    std::unique_ptr<ApiSyncService> api;
    std::unique_ptr<TransactionSequenceService> sequences;
    std::unique_ptr<SyncManagerService> sync;
    // Declared last, so it is destroyed before the members it points to.
    std::unique_ptr<OrderProvider> provider;

    // `now` fixes the till's clock for the whole benchmark.
    explicit BenchOrderEngine(std::optional<QDateTime> now = std::nullopt)
        : BenchScratchDatabase(QStringLiteral("*.debug=false\n*.info=false"), now)
    {
        // Each object is made after the ones it is given: the journal needs the stock helper, the
        // printers need the outlet, and the sync manager needs both `stores` and `api`.
        sales = std::make_unique<TransactionDao>(*local);
        stock = std::make_unique<StockHelper>(*local);
        journal = std::make_unique<OrderRevisionService>(*local, *stock);
        outlet = std::make_unique<OutletInfo>(*local, preferences);
        printers = std::make_unique<MultiPrinterManager>(*local, preferences, *outlet);
        stores = std::make_unique<BenchCloudStores>(*local);
        api = std::make_unique<ApiSyncService>(client, *local, stores->cloud(), guard);
        sequences = std::make_unique<TransactionSequenceService>(client);
        sync = std::make_unique<SyncManagerService>(*local, stores->sync(), *api);
    }

    // Releases the engine while its collaborators still stand, wherever `provider` sits among the
    // members. The base resets the clock only after they are gone.
    ~BenchOrderEngine() { provider.reset(); }

    // A second call builds the new engine before the old one is released, so for a moment both
    // point at the same collaborators.
    void startEngine()
    {
        provider = std::make_unique<OrderProvider>(OrderProvider::Collaborators { .database = local.get(),
            .peerSync = &peers,
            .tableGuard = &guard,
            .preferences = &preferences,
            .deviceIds = &deviceIds,
            .sequences = sequences.get(),
            .sales = sales.get(),
            .journal = journal.get(),
            .stock = stock.get(),
            .printers = printers.get(),
            .sync = sync.get(),
            .cloud = api.get(),
            .startImmediately = false });
    }
};
