/*
 * Opens a SQLite transaction or, when the connection already has one open, a savepoint inside it.
 * Whether the savepoint name is empty then decides if commit() and rollback() act on the whole
 * transaction or only on the nested part. Ending the unit clears the active flag, so the
 * destructor undoes only work that is still open.
 */
#include "store/sql/transaction.h"

#include "store/sql/database.h"
#include "utils/log.h"

#include <atomic>

namespace sql {

namespace {
std::atomic<int> g_savepointCounter { 0 };
}

Transaction::Transaction(Database &db, Mode mode) : m_db(db)
{
    Result<void> begun;
    if (db.inTransaction()) {
        // The counter is shared by the whole process, so nested guards get different names, such
        // as sp_1 and then sp_2.
        m_savepoint = "sp_" + QByteArray::number(++g_savepointCounter);
        begun = db.execScript("SAVEPOINT " + m_savepoint + ";");
    } else {
        switch (mode) {
        case Mode::Deferred:
            begun = db.execScript("BEGIN DEFERRED;");
            break;
        case Mode::Immediate:
            begun = db.execScript("BEGIN IMMEDIATE;");
            break;
        case Mode::Exclusive:
            begun = db.execScript("BEGIN EXCLUSIVE;");
            break;
        }
    }
    m_active = begun.isOk();
    if (!m_active) {
        m_error = begun.errorMessage();
        m_errorCode = begun.error().code;
        QIV_WARN("DB") << "Cannot begin transaction:" << m_error;
    }
}

Transaction::~Transaction()
{
    if (m_active)
        rollback();
}

Result<void> Transaction::commit()
{
    if (!m_active)
        return Result<void>::failure(m_error.isEmpty() ? QStringLiteral("Transaksi database tidak aktif") : m_error);
    auto done = m_savepoint.isEmpty() ? m_db.execScript("COMMIT;") : m_db.execScript("RELEASE " + m_savepoint + ";");
    if (!done) {
        m_error = done.errorMessage();
        // A COMMIT that fails, for example on a busy database, can leave the transaction open, so
        // it is undone here.
        rollback();
        return done;
    }
    m_active = false;
    return {};
}

void Transaction::rollback()
{
    if (!m_active)
        return;
    m_active = false;
    // ROLLBACK TO undoes the work but leaves the savepoint open; the RELEASE after it is what
    // removes it.
    if (m_savepoint.isEmpty()) {
        // ROLLBACK fails only when SQLite already rolled back on its own
        // (e.g. a full disk); there is nothing left to undo then.
        if (m_db.inTransaction())
            (void)m_db.execScriptBypassingFaults("ROLLBACK;");
    } else {
        (void)m_db.execScriptBypassingFaults("ROLLBACK TO " + m_savepoint + "; RELEASE " + m_savepoint + ";");
    }
}

} // namespace sql
