// The process the fault probes start and kill with SIGKILL.
//   sales <database file> <id prefix>  writes one sale per commit, for ever,
//                                      printing each id once its commit returned
//   lock <data folder>                 takes the till's folder lock, prints
//                                      "locked" and waits
//   pay <data folder> <order id>       pays a cash order of 12,345 with 15,000
//                                      as "Proses Bayar" does, prints "paid"
//                                      once it returned and waits
#include "cloud/cloud_client.h"
#include "cloud/known_secrets.h"
#include "config/preferences.h"
#include "config/single_till_lock.h"
#include "models/transaction.h"
#include "orders/order_provider.h"
#include "orders/sale_completion.h"
#include "orders/table_guard.h"
#include "printing/multi_printer_manager.h"
#include "services/device_id_service.h"
#include "services/p2p/local_sync_service.h"
#include "services/settings/outlet_info.h"
#include "services/stock_helper.h"
#include "services/sync/api_sync_service.h"
#include "services/sync/sync_manager_service.h"
#include "services/transaction_sequence_service.h"
#include "store/local_database.h"
#include "store/order_revision_service.h"
#include "store/transaction_dao.h"
// The probe child links qiv_core alone, so the header is reached by path.
#include "../support/memory_secret_store.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

namespace {

int writeSalesForEver(const QString &file, const QString &prefix)
{
    LocalDatabase database(file);
    TransactionDao sales(database);
    for (qint64 n = 0;; ++n) {
        const QString id = prefix + QString::number(n);
        Transaction sale(id, id, QStringLiteral("K-") + id, QStringLiteral("take_away"), QStringLiteral("Sari"),
            { TransactionItem(QStringLiteral("p1"), QStringLiteral("Kopi"), 1, 18000, 18000) }, 18000, 0, 18000,
            { Payment(QStringLiteral("cash"), 18000) });
        if (const Result<void> written = sales.insert(sale); !written) {
            std::fprintf(stderr, "insert %s failed: %s\n", qPrintable(id), qPrintable(written.errorMessage()));
            return 2;
        }
        std::fprintf(stdout, "%s\n", qPrintable(id));
        std::fflush(stdout);
    }
}

QCoro::Task<Result<QList<PromoRule>>> childNoPromos()
{
    co_return Result<QList<PromoRule>>(QList<PromoRule> {});
}

// Signed out, so nothing is uploaded before the kill: the sale must wait in
// the file for the next start.
int payThenWait(const QString &folder, const QString &orderId)
{
    Preferences preferences(folder + QStringLiteral("/prefs.ini"));
    MemorySecretStore secrets;
    LocalDatabase local(folder + QStringLiteral("/qiv_pos.db"));
    DeviceIdService deviceIds(preferences);
    KnownSecrets knownSecrets;
    CloudClient client(preferences, deviceIds, secrets, knownSecrets);
    TableGuard guard;
    ApiSyncService api(client, local, guard);
    SyncManagerService sync(local, api);
    TransactionSequenceService sequences(api);
    TransactionDao sales(local);
    StockHelper stock(local);
    OrderRevisionService journal(local, stock);
    OutletInfo outlet(local, preferences);
    MultiPrinterManager printers(local, preferences, outlet);
    LocalSyncService peers;
    OrderProvider::Collaborators parts;
    parts.database = &local;
    parts.peerSync = &peers;
    parts.tableGuard = &guard;
    parts.preferences = &preferences;
    parts.deviceIds = &deviceIds;
    parts.sequences = &sequences;
    parts.sales = &sales;
    parts.journal = &journal;
    parts.stock = &stock;
    parts.printers = &printers;
    parts.sync = &sync;
    parts.cloud = &api;
    parts.promoSource = [] { return childNoPromos(); };
    parts.startImmediately = false;
    OrderProvider orders(parts);
    QCoro::waitFor(orders.init());
    Product product;
    product.id = QStringLiteral("nasi");
    product.name = QStringLiteral("Nasi Goreng");
    product.price = 12345;
    PaymentModel payment(Order(orderId, QStringLiteral("lainnya"),
                             { OrderItem(orderId + QStringLiteral("-l"), product, 1) }, QStringLiteral("K-") + orderId),
        100, 0);
    payment.selectMethod(QString(PaymentModel::kCash));
    payment.setTenderText(QStringLiteral("15000"));
    const SaleCompletion::Collaborators with { &local, &sales, &orders, &sync, &api, &deviceIds, &stock, {} };
    const SaleCompletion::Request request { payment, QStringLiteral("Sari"), std::nullopt, std::nullopt };
    const SaleCompletion::Outcome outcome = QCoro::waitFor(SaleCompletion::complete(with, request));
    if (!outcome.stored) {
        std::fprintf(stderr, "payment failed: %s\n", qPrintable(outcome.error));
        return 2;
    }
    std::fprintf(stdout, "paid\n");
    std::fflush(stdout);
    return QCoreApplication::exec();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 4 && args.at(1) == QLatin1String("sales"))
        return writeSalesForEver(args.at(2), args.at(3));
    if (args.size() == 3 && args.at(1) == QLatin1String("lock")) {
        SingleTillLock lock(args.at(2));
        if (!lock.tryAcquire())
            return 1;
        std::fprintf(stdout, "locked\n");
        std::fflush(stdout);
        return QCoreApplication::exec();
    }
    if (args.size() == 4 && args.at(1) == QLatin1String("pay"))
        return payThenWait(args.at(2), args.at(3));
    std::fprintf(stderr, "usage: qiv_fault_child sales <db> <prefix> | lock <folder> | pay <folder> <order id>\n");
    return 64;
}
