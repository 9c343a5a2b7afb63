// The process the fault probes start and kill with SIGKILL.
//   sales <database file> <id prefix>  writes one sale per commit, for ever,
//                                      printing each id once its commit returned
//   lock <data folder>                 takes the till's folder lock, prints
//                                      "locked" and waits
//   pay <data folder> <order id>       pays a cash order of 12,345 with 15,000
//                                      as "Proses Bayar" does, prints "paid"
//                                      once it returned and waits
//   payat <data folder> <order id> <n> <pay now>
//                                      pays a held order of 2 x 10,000 whose
//                                      payment writes a sale, commission rows,
//                                      a customer's points and stock (and with
//                                      a pay-now amount above 0 the order for
//                                      the rest); stops at the payment's
//                                      statement n (counted from 0), prints
//                                      "at n" and waits; with n = -1 it runs
//                                      through, prints "paid <statements>"
//                                      and ends
//   upload <data folder> <order id> <cloud address>
//                                      signed in to that cloud, pays a cash
//                                      order of 12,345 (the upload starts at
//                                      once), prints "paid" and waits
//   pullat <data folder> <cloud address> <n>
//                                      signed in to that cloud, pulls the
//                                      sales history; stops at the pull's
//                                      statement n (counted from 0), prints
//                                      "at n" and waits; with n = -1 it runs
//                                      through, prints "pulled <statements>
//                                      <count>" and ends
#include "cloud/api_sync_service.h"
#include "cloud/cloud_client.h"
#include "cloud/known_secrets.h"
#include "cloud/table_guard.h"
#include "cloud/transaction_sequence_service.h"
#include "config/device_id_service.h"
#include "config/preferences.h"
#include "config/single_till_lock.h"
#include "models/transaction.h"
#include "orders/order_provider.h"
#include "orders/sale_completion.h"
#include "p2p/local_sync_service.h"
#include "printing/multi_printer_manager.h"
#include "printing/outlet_info.h"
#include "store/database/local_database.h"
#include "store/sales/order_revision_service.h"
#include "store/sales/stock_helper.h"
#include "store/sales/transaction_dao.h"
#include "store/sql/database.h"
#include "sync/sync_manager_service.h"
// The probe child links qiv_core alone, so the header is reached by path.
#include "support/database_stores.h"
#include "support/memory_secret_store.h"

#include <QCoreApplication>
#include <QStringList>

#include <memory>

#include <sqlite3.h>

#include <cstdio>
#include <unistd.h>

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

// The order engine and sale completion over a data folder, as the till
// builds them.
class ChildTill
{
public:
    explicit ChildTill(const QString &folder)
        : preferences(folder + QStringLiteral("/prefs.ini")),
          local(folder + QStringLiteral("/qiv_pos.db")),
          deviceIds(preferences),
          client(preferences, deviceIds, secrets, knownSecrets),
          stores(local),
          api(client, local, stores.cloud(), guard),
          sync(local, stores.sync(), api),
          sequences(client),
          sales(local),
          stock(local),
          journal(local, stock),
          outlet(local, preferences),
          printers(local, preferences, outlet)
    {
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
        orders = std::make_unique<OrderProvider>(parts);
        QCoro::waitFor(orders->init());
    }

    SaleCompletion::Collaborators collaborators()
    {
        return { &local, &sales, orders.get(), &sync, &api, &deviceIds, &stock, {} };
    }

    Preferences preferences;
    MemorySecretStore secrets;
    KnownSecrets knownSecrets;
    LocalDatabase local;
    DeviceIdService deviceIds;
    CloudClient client;
    TableGuard guard;
    DatabaseStores stores;
    ApiSyncService api;
    SyncManagerService sync;
    TransactionSequenceService sequences;
    TransactionDao sales;
    StockHelper stock;
    OrderRevisionService journal;
    OutletInfo outlet;
    MultiPrinterManager printers;
    LocalSyncService peers;
    std::unique_ptr<OrderProvider> orders;
};

SaleCompletion::Request cashOf12345(const QString &orderId)
{
    Product product;
    product.id = QStringLiteral("nasi");
    product.name = QStringLiteral("Nasi Goreng");
    product.price = 12345;
    PaymentModel payment(Order(orderId, QStringLiteral("lainnya"),
                             { OrderItem(orderId + QStringLiteral("-l"), product, 1) }, QStringLiteral("K-") + orderId),
        100, 0);
    payment.selectMethod(QString(PaymentModel::kCash));
    payment.setTenderText(QStringLiteral("15000"));
    return { payment, QStringLiteral("Sari"), std::nullopt, std::nullopt };
}

int reportPaid(const SaleCompletion::Outcome &outcome)
{
    if (!outcome.stored) {
        std::fprintf(stderr, "payment failed: %s\n", qPrintable(outcome.error));
        return 2;
    }
    std::fprintf(stdout, "paid\n");
    std::fflush(stdout);
    return QCoreApplication::exec();
}

// Signed out, so nothing is uploaded before the kill: the sale must wait in
// the file for the next start.
int payThenWait(const QString &folder, const QString &orderId)
{
    ChildTill till(folder);
    return reportPaid(QCoro::waitFor(SaleCompletion(till.collaborators()).complete(cashOf12345(orderId))));
}

// Signed in: the upload of the sale starts as soon as it is stored.
int payUploadThenWait(const QString &folder, const QString &orderId, const QString &cloudAddress)
{
    ChildTill till(folder);
    QCoro::waitFor(till.client.saveBaseUrl(cloudAddress));
    QCoro::waitFor(till.client.saveToken(QStringLiteral("tok")));
    return reportPaid(QCoro::waitFor(SaleCompletion(till.collaborators()).complete(cashOf12345(orderId))));
}

// Counts the statements SQLite starts; at the chosen one the process says
// so and stops there, inside whatever the payment was writing.
struct StatementStop
{
    int seen = 0;
    int stopAt = -1;
};

int onStatement(unsigned, void *context, void *, void *)
{
    auto *stop = static_cast<StatementStop *>(context);
    if (stop->seen++ == stop->stopAt) {
        std::fprintf(stdout, "at %d\n", stop->stopAt);
        std::fflush(stdout);
        for (;;)
            ::pause();
    }
    return 0;
}

QCoro::Task<int> earnFive(QList<PaymentLookups::EarnLine>, double, PaymentLookups::EarnScope)
{
    co_return 5;
}

int payHeldAt(const QString &folder, const QString &orderId, int stopAt, double payNow)
{
    ChildTill till(folder);
    sql::Database *db = till.local.database();
    if (!db)
        return 2;
    // The product, the customer and the held order, once per folder.
    if (!db->execScript("INSERT OR IGNORE INTO categories (id, name, createdAt) VALUES ('cm', 'Makanan', 'x');"
                        "INSERT OR IGNORE INTO products (id, categoryId, name, price, stock, trackingMode, createdAt) "
                        "VALUES ('nasi', 'cm', 'Nasi Goreng', 10000, 20, 'product', 'x');"
                        "INSERT OR IGNORE INTO customers (id, name, points, total_spent, visit_count) VALUES "
                        "('cust_1', 'Budi', 100, 0, 0);"))
        return 2;
    Product product;
    product.id = QStringLiteral("nasi");
    product.name = QStringLiteral("Nasi Goreng");
    product.price = 10000;
    product.categoryId = QStringLiteral("cm");
    product.categoryName = QStringLiteral("Makanan");
    OrderItem line(orderId + QStringLiteral("-l"), product, 2);
    line.commissionGroupId = 3;
    line.commissionUserId = 9;
    line.commissionUserName = QStringLiteral("Dodi");
    line.commissionAmount = 500;
    Order order(orderId, QStringLiteral("dine_in"), { line }, QStringLiteral("K-") + orderId);
    order.customerId = QStringLiteral("cust_1");
    order.customerName = QStringLiteral("Budi");
    order.tableId = QStringLiteral("t1");
    order.tableName = QStringLiteral("A1");
    order.txCommissionGroupId = 4;
    order.txCommissionUserId = 8;
    order.txCommissionUserName = QStringLiteral("Eka");
    order.txCommissionValueType = QStringLiteral("fixed");
    order.txCommissionValue = 1000;
    const Result<std::optional<Transaction>> stored = till.sales.getById(orderId);
    if (!stored)
        return 2;
    if (!stored.value()) {
        till.orders->setCurrentOrderForTesting(order);
        if (!QCoro::waitFor(till.orders->holdOrder(QStringLiteral("Sari"))))
            return 2;
    }
    // A line added after the hold: the payment takes its stock.
    OrderItem more(orderId + QStringLiteral("-more"), product, 1);
    more.batchNumber = 2;
    order.items.append(more);
    order.currentBatch = 2;
    order.wasRecalled = true;

    PaymentModel payment(order, 0, 0);
    payment.selectMethod(QString(PaymentModel::kCash));
    if (payNow > 0)
        payment.setSplitPayNowAmount(payNow);
    payment.setTenderText(QString::number(qint64(payNow > 0 ? payNow : 100000)));
    SaleCompletion::Collaborators with = till.collaborators();
    with.earnPoints = earnFive;
    StatementStop stop { 0, stopAt };
    sqlite3_trace_v2(db->handle(), SQLITE_TRACE_STMT, onStatement, &stop);
    const SaleCompletion::Outcome outcome = QCoro::waitFor(
        SaleCompletion(with).complete({ payment, QStringLiteral("Sari"), std::nullopt, std::nullopt }));
    sqlite3_trace_v2(db->handle(), 0, nullptr, nullptr);
    if (!outcome.stored) {
        std::fprintf(stderr, "payment failed: %s\n", qPrintable(outcome.error));
        return 2;
    }
    std::fprintf(stdout, "paid %d\n", stop.seen);
    std::fflush(stdout);
    return 0;
}

int pullAt(const QString &folder, const QString &cloudAddress, int stopAt)
{
    ChildTill till(folder);
    sql::Database *db = till.local.database();
    if (!db)
        return 2;
    QCoro::waitFor(till.client.saveBaseUrl(cloudAddress));
    QCoro::waitFor(till.client.saveToken(QStringLiteral("tok")));
    StatementStop stop { 0, stopAt };
    sqlite3_trace_v2(db->handle(), SQLITE_TRACE_STMT, onStatement, &stop);
    const int pulled = QCoro::waitFor(till.api.syncTransactionsFromServer());
    sqlite3_trace_v2(db->handle(), 0, nullptr, nullptr);
    std::fprintf(stdout, "pulled %d %d\n", stop.seen, pulled);
    std::fflush(stdout);
    return pulled < 0 ? 2 : 0;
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
    if (args.size() == 6 && args.at(1) == QLatin1String("payat"))
        return payHeldAt(args.at(2), args.at(3), args.at(4).toInt(), args.at(5).toDouble());
    if (args.size() == 5 && args.at(1) == QLatin1String("upload"))
        return payUploadThenWait(args.at(2), args.at(3), args.at(4));
    if (args.size() == 5 && args.at(1) == QLatin1String("pullat"))
        return pullAt(args.at(2), args.at(3), args.at(4).toInt());
    std::fprintf(stderr,
        "usage: qiv_fault_child sales <db> <prefix> | lock <folder> | pay <folder> <order id> | "
        "payat <folder> <order id> <n> <pay now> | upload <folder> <order id> <cloud address> | "
        "pullat <folder> <cloud address> <n>\n");
    return 64;
}
