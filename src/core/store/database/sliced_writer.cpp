#include "store/database/sliced_writer.h"

#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/transaction.h"
#include "utils/owned_wait.h"

#include <QElapsedTimer>

#include <exception>

namespace {

// A slice leaves room in a 16 ms frame for its commit and for the screen.
constexpr int kSliceRecords = 50;
constexpr qint64 kSliceMilliseconds = 5;

Result<int> writeGuarded(const SlicedWriter::Write &write, sql::Database &db, qsizetype index)
{
    try {
        return write(db, index);
    } catch (const std::exception &failure) {
        return Error { QString::fromUtf8(failure.what()) };
    }
}

} // namespace

QCoro::Task<Result<int>> SlicedWriter::write(
    QObject &owner, LocalDatabase &database, qsizetype count, Write write, Skipped skipped)
{
    int total = 0;
    qsizetype next = 0;
    while (next < count) {
        QElapsedTimer slice;
        slice.start();
        const Result<int> written = database.inTransaction([&](sql::Database &db) -> Result<int> {
            int sum = 0;
            for (int taken = 0; next < count; ++next) {
                if (taken == kSliceRecords || (taken > 0 && slice.elapsed() >= kSliceMilliseconds))
                    break;
                ++taken;
                sql::Transaction savepoint(db);
                if (!savepoint.isActive())
                    return Error { savepoint.errorText() };
                Result<int> done = writeGuarded(write, db, next);
                if (done) {
                    if (Result<void> kept = savepoint.commit(); !kept)
                        done = kept.error();
                }
                if (!done) {
                    savepoint.rollback();
                    skipped(next, done.errorMessage());
                    continue;
                }
                sum += *done;
            }
            return sum;
        });
        if (!written)
            co_return written.error();
        total += *written;
        // The screen gets its turn before the next slice.
        if (next < count) {
            OwnedWait::NextTurn turn = OwnedWait::nextTurn(owner);
            co_await turn;
        }
    }
    co_return total;
}
