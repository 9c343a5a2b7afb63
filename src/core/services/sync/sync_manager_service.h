#pragma once

#include "utils/result.h"

#include <QObject>

class LocalDatabase;

// The background sync engine. The upload and download cycles, timers and the
// realtime channel join this class; for now it answers how many records
// still wait for upload.
class SyncManagerService : public QObject
{
    Q_OBJECT

public:
    static SyncManagerService &instance();

    // Without a database the engine uses LocalDatabase::instance() at each call,
    // so a test that swaps that instance is followed.
    explicit SyncManagerService(LocalDatabase *database = nullptr, QObject *parent = nullptr);

    // Rows whose sync_status is 'pending' in the tables the header counts.
    Result<int> getPendingSyncCount();

private:
    LocalDatabase &localDatabase() const;

    LocalDatabase *m_database = nullptr;
};
