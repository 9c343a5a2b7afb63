#pragma once

#include <atomic>
#include <thread>

struct sqlite3_vfs;

// While it lives, every SQLite file the process opens goes through it: it
// counts the waits for the disk (fsync) asked of a database file and of a
// write-ahead log, on the thread that made it (a till's UI thread) apart
// from every other. Connections opened meanwhile must close before it goes.
class DiskWaitCounter
{
public:
    DiskWaitCounter();
    ~DiskWaitCounter();
    DiskWaitCounter(const DiskWaitCounter &) = delete;
    DiskWaitCounter &operator=(const DiskWaitCounter &) = delete;

    struct Waits
    {
        int databaseFile = 0;
        int log = 0;
    };
    Waits onThisThread() const;
    Waits elsewhere() const;
    void reset();

    // Internal: the file shim reports here.
    enum class File { Database, Log, Other };
    void counted(File file);

private:
    sqlite3_vfs *m_shim;
    sqlite3_vfs *m_real;
    std::thread::id m_thread;
    std::atomic<int> m_here[2] {};
    std::atomic<int> m_elsewhere[2] {};
};
