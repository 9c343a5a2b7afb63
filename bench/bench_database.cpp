// Inserting sale-shaped rows one commit at a time through the project's
// SQLite layer, against the same inserts through bare sqlite3_* calls, so
// the layer's own cost shows as the ratio of the two.
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "store/sql/transaction.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

constexpr int kRows = 10000;

// sync_status is not in the INSERT below, so each row gets its default.
const char *kCreate = "CREATE TABLE sale (id TEXT PRIMARY KEY, createdAt TEXT, total REAL, status TEXT, "
                      "items TEXT, payments TEXT, sync_status TEXT DEFAULT 'pending');";
const char *kInsert = "INSERT INTO sale (id, createdAt, total, status, items, payments) VALUES (?, ?, ?, ?, ?, ?)";

QByteArray saleItemsJson()
{
    QByteArray json = "[";
    for (int i = 0; i < 5; ++i) {
        if (i)
            json += ',';
        json += R"({"productId":"p_1700000000000","productName":"Nasi Goreng Spesial","quantity":2.0,)"
                R"("price":25000.0,"total":50000.0,"notes":"pedas","extras":[],"batchNumber":1})";
    }
    json += "]";
    return json;
}

// Every pass writes to a new database, so the table always grows from zero to kRows. Creating the
// directory, the file and the table is kept out of the time.
void BM_ProjectLayer(benchmark::State &state)
{
    const QByteArray items = saleItemsJson();
    const QByteArray payments = R"([{"method":"cash","amount":250000.0,"label":"Tunai"}])";
    for (auto _ : state) {
        state.PauseTiming();
        // Declared before the database, so the file is closed before its directory is removed.
        QTemporaryDir dir;
        sql::Database db;
        (void)db.open(dir.filePath("bench.db"));
        (void)db.execScript(kCreate);
        state.ResumeTiming();
        for (int i = 0; i < kRows; ++i) {
            // One transaction for each row, so the cost of a commit is counted 10,000 times per
            // pass.
            sql::Transaction tx(db);
            (void)db.prepare(kInsert)
                .bindAll(QString::number(i), QStringLiteral("2026-12-14T10:00:00.000"), 250000.0,
                    QStringLiteral("completed"), items, payments)
                .exec();
            (void)tx.commit();
        }
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_BareSqlite(benchmark::State &state)
{
    const QByteArray items = saleItemsJson();
    const QByteArray payments = R"([{"method":"cash","amount":250000.0,"label":"Tunai"}])";
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        sqlite3 *db = nullptr;
        sqlite3_open(dir.filePath("bench.db").toUtf8().constData(), &db);
        // The bare connection must set its own durability. With WAL and synchronous=FULL each
        // commit syncs the log, which takes much of the time, so the ratio means something only
        // while both sides use the same settings.
        sqlite3_exec(
            db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;", nullptr, nullptr, nullptr);
        sqlite3_exec(db, kCreate, nullptr, nullptr, nullptr);
        sqlite3_stmt *stmt = nullptr;
        // Compiled once per pass and outside the time; the loop only binds, steps and resets it.
        sqlite3_prepare_v2(db, kInsert, -1, &stmt, nullptr);
        state.ResumeTiming();
        for (int i = 0; i < kRows; ++i) {
            // IMMEDIATE takes the write lock at once instead of at the first write.
            sqlite3_exec(db, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr);
            const QByteArray id = QByteArray::number(i);
            sqlite3_bind_text(stmt, 1, id.constData(), int(id.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(stmt, 2, "2026-12-14T10:00:00.000", -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(stmt, 3, 250000.0);
            sqlite3_bind_text(stmt, 4, "completed", -1, SQLITE_TRANSIENT);
            // Bound as blobs, which a TEXT column stores unchanged.
            sqlite3_bind_blob(stmt, 5, items.constData(), int(items.size()), SQLITE_TRANSIENT);
            sqlite3_bind_blob(stmt, 6, payments.constData(), int(payments.size()), SQLITE_TRANSIENT);
            sqlite3_step(stmt);
            // A statement that has been stepped must be reset before it can be bound again for the
            // next row.
            sqlite3_reset(stmt);
            sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
        }
        state.PauseTiming();
        // Finalized first: sqlite3_close refuses to close a connection that still has statements.
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        state.ResumeTiming();
    }
    // Counts rows, so the report shows rows per second as well as the time of a pass.
    state.SetItemsProcessed(state.iterations() * kRows);
}

} // namespace

BENCHMARK(BM_ProjectLayer)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BareSqlite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
