/*
 * Prefers the connection the caller supplied; otherwise asks the database afresh.
 */
#include "store/database/store_connection.h"

#include "store/database/local_database.h"

Result<sql::Database *> StoreConnection::open() const
{
    if (m_connection)
        return m_connection;
    return m_database->connection();
}
