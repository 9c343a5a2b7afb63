/*
 * Writes billing rows straight into a test's database with prepared statements, one insert per
 * call, and reads single integers back. Columns that the callers don't choose get fixed values
 * here. A failed insert is recorded as a failure of the running test.
 */
#include "support/billing_seed.h"

#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "utils/iso_time.h"

#include <QTest>

// QVERIFY2 returns from this helper only, so after a failed insert the calling test function
// carries on with its next line.
void BillingSeed::unit(const QString &id, const QString &name)
{
    const Result<void> done
        = m_database.database()->prepare("INSERT INTO billing_units (id, name) VALUES (?, ?)").bindAll(id, name).exec();
    QVERIFY2(done.isOk(), qPrintable(done.errorMessage()));
}

void BillingSeed::product(const QString &id, const QString &name, std::optional<double> hourlyRate,
    std::optional<int> defaultDurationMinutes, bool isBilling, bool isAvailable)
{
    // Flags are bound as 0 or 1. The price is fixed at 0, so the hourly rate is the only amount a
    // seeded product carries.
    const Result<void> done
        = m_database.database()
              ->prepare("INSERT INTO products (id, categoryId, name, price, isAvailable, createdAt, isBilling, "
                        "hourlyRate, defaultDurationMinutes) VALUES (?, 'cat-billing', ?, 0, ?, ?, ?, ?, ?)")
              .bindAll(id, name, int(isAvailable), IsoTime::nowLocalIso(), int(isBilling), hourlyRate,
                  defaultDurationMinutes)
              .exec();
    QVERIFY2(done.isOk(), qPrintable(done.errorMessage()));
}

void BillingSeed::session(const QString &id, const QString &unitId, const QDateTime &startedAt, double hourlyRate,
    std::optional<qint64> durationSeconds, const QString &status, const QString &productName)
{
    // The mode follows from the duration: 3600 seconds gives "paket", no duration gives "bebas".
    // The product id stays 'p-billing' whatever name is passed, and no product row is added for
    // it.
    const Result<void> done
        = m_database.database()
              ->prepare("INSERT INTO billing_sessions (id, unitId, productId, productName, hourlyRate, mode, "
                        "durationSeconds, startedAt, status, cashierName) VALUES (?, ?, 'p-billing', ?, ?, ?, ?, ?, "
                        "?, 'Sari')")
              .bindAll(id, unitId, productName, hourlyRate,
                  durationSeconds ? QStringLiteral("paket") : QStringLiteral("bebas"), durationSeconds,
                  IsoTime::toLocalIso(startedAt), status)
              .exec();
    QVERIFY2(done.isOk(), qPrintable(done.errorMessage()));
}

int BillingSeed::count(const char *sql)
{
    sql::Statement statement = m_database.database()->prepare(sql);
    // A query that fails or yields no row gives -1, which a test can tell apart from a true count
    // of 0.
    if (statement.step() != sql::Step::Row)
        return -1;
    return statement.integer(0);
}
