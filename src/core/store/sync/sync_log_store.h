#pragma once

#include "store/database/store_connection.h"
#include "utils/result.h"

#include <QString>

#include <optional>

class LocalDatabase;
namespace sql {
class Database;
}

// The change-log cursor (the `sync_meta` row "sync_logs") and the record of
// change-log entries already applied (`sync_event_log`).
class SyncLogStore
{
public:
    static constexpr int kKeptEntries = 500;

    struct Cursor
    {
        bool stored = false;
        qint64 id = 0;
        std::optional<QString> time;
    };

    // Over the till's database, whose connection is looked up at each call
    // (a wipe or an outlet switch replaces it).
    explicit SyncLogStore(LocalDatabase &database);
    // Over one connection: a transaction's own, so its writes go through it.
    explicit SyncLogStore(sql::Database &connection);

    Result<Cursor> cursor();
    // Writes the whole row; `lastSyncedAt` absent leaves the column at its default.
    Result<void> saveCursor(qint64 id, const std::optional<QString> &time, const std::optional<QString> &lastSyncedAt);

    Result<bool> isApplied(const QString &syncId);
    struct Applied
    {
        QString syncId;
        QString table;
        QString recordId;
        QString action;
        QString source;
        std::optional<QString> deviceId;
        QString createdAt;
        QString processedAt;
    };
    // A second record of the same entry is ignored.
    Result<void> recordApplied(const Applied &entry);
    // Keeps the `kKeptEntries` rows with the largest ids; the number deleted.
    Result<int> trim();

private:
    StoreConnection m_connection;
};
