#pragma once

#include "utils/result.h"

class LocalDatabase;

namespace sql {
class Database;
}

// Where a store reads and writes: the till's database, looked up at each
// call because a wipe or an outlet switch replaces its connection, or a
// connection the caller opened (a read-only one on a worker, so long reads
// can leave the UI thread).
class StoreConnection
{
public:
    explicit StoreConnection(LocalDatabase &database) : m_database(&database) { }
    explicit StoreConnection(sql::Database &connection) : m_connection(&connection) { }

    // The connection, or why the database file is not open.
    Result<sql::Database *> open() const;

private:
    LocalDatabase *m_database = nullptr;
    sql::Database *m_connection = nullptr;
};
