// The process the fault probes start and kill with SIGKILL.
//   sales <database file> <id prefix>  writes one sale per commit, for ever,
//                                      printing each id once its commit returned
//   lock <data folder>                 takes the till's folder lock, prints
//                                      "locked" and waits
#include "config/single_till_lock.h"
#include "models/transaction.h"
#include "store/local_database.h"
#include "store/transaction_dao.h"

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
    std::fprintf(stderr, "usage: qiv_fault_child sales <db> <prefix> | lock <folder>\n");
    return 64;
}
