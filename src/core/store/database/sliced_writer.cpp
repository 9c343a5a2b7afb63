#include "store/database/sliced_writer.h"

#include "store/sql/database.h"
#include "store/sql/transaction.h"
#include "utils/log.h"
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

// A slice's commit does not wait for the disk; every other commit of the
// connection does. The connection is the till's one, shared with the sale
// that may follow in the next turn, so durable commits come back as soon as
// the slice has ended, whatever way it ended.
class RefetchableCommits
{
public:
    explicit RefetchableCommits(sql::Database &db) : m_db(db)
    {
        if (Result<void> set = m_db.setDurability(sql::Database::Durability::Refetchable); !set)
            QIV_DEBUG("DB") << "Slice commits wait for the disk:" << set.errorMessage();
    }
    ~RefetchableCommits()
    {
        if (m_db.setDurability(sql::Database::Durability::Full))
            return;
        // Only a transaction left open refuses the change: the slice's
        // writes are undone rather than let a sale commit without waiting.
        (void)m_db.execScriptBypassingFaults("ROLLBACK;");
        if (Result<void> restored = m_db.setDurability(sql::Database::Durability::Full); !restored)
            QIV_CRITICAL("DB") << "Commits no longer wait for the disk:" << restored.errorMessage();
    }
    RefetchableCommits(const RefetchableCommits &) = delete;
    RefetchableCommits &operator=(const RefetchableCommits &) = delete;

private:
    sql::Database &m_db;
};

} // namespace

QCoro::Task<Result<int>> SlicedWriter::write(QObject &owner, LocalDatabase &database,
    LocalDatabase::Generation startedOn, qsizetype count, Write write, Skipped skipped)
{
    int total = 0;
    qsizetype next = 0;
    for (;;) {
        // Each slice has a turn of its own: the screen gets its turn first,
        // and so does whatever ran before it (the last slice of the list
        // written before this one).
        OwnedWait::NextTurn turn = OwnedWait::nextTurn(owner);
        co_await turn;
        if (database.generation() != startedOn)
            co_return Error { QString::fromLatin1(LocalDatabase::kClearedMeanwhile) };
        if (next >= count)
            break;
        Result<sql::Database *> connection = database.connection();
        if (!connection)
            co_return connection.error();
        QElapsedTimer slice;
        slice.start();
        Result<int> written = 0;
        {
            const RefetchableCommits refetchable(**connection);
            written = database.inTransaction([&](sql::Database &db) -> Result<int> {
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
        }
        if (!written)
            co_return written.error();
        total += *written;
    }
    co_return total;
}
