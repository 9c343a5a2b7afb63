#pragma once

#include "utils/result.h"

#include <QByteArray>

namespace sql {

class Database;

// Scope guard: begins in the constructor and rolls back unless commit() ran.
// Inside an open transaction it becomes a savepoint, so a helper that takes
// "maybe a transaction" can always open its own.
class Transaction
{
public:
    enum class Mode { Deferred, Immediate, Exclusive };

    explicit Transaction(Database &db, Mode mode = Mode::Immediate);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    bool isActive() const { return m_active; }
    const QString &errorText() const { return m_error; }
    // SQLite's result code of a failed begin; 0 otherwise.
    int errorCode() const { return m_errorCode; }

    Result<void> commit();
    void rollback();

private:
    Database &m_db;
    QByteArray m_savepoint;
    bool m_active = false;
    QString m_error;
    int m_errorCode = 0;
};

} // namespace sql
