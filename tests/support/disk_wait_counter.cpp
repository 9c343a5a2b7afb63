/*
 * Counts how often SQLite asks for a file to be synced to disk, split by database file or log and
 * by the constructing thread or another one. The constructor registers a wrapper around the
 * default VFS and makes it the default; files opened through it then pass their calls to the real
 * VFS, and only the sync call stops to report to the counter. Connections must be opened after the
 * counter is made and closed before it is destroyed, as their files point to it.
 */
#include "support/disk_wait_counter.h"

#include <sqlite3.h>

namespace {

// A file of the shim: its own header, then the real file's storage.
struct ShimFile
{
    sqlite3_file base;
    DiskWaitCounter *counter;
    DiskWaitCounter::File kind;
    // The real file's bytes begin right behind this header, in the same block that SQLite
    // allocates.
    sqlite3_file *real() { return reinterpret_cast<sqlite3_file *>(this + 1); }
};

ShimFile *shim(sqlite3_file *file)
{
    // The cast holds only while base is the first member of ShimFile.
    return reinterpret_cast<ShimFile *>(file);
}

// The shim's VFS record, with the counter it reports to.
struct ShimVfs
{
    sqlite3_vfs vfs;
    DiskWaitCounter *counter;
};

sqlite3_vfs *realOf(sqlite3_vfs *vfs)
{
    return static_cast<sqlite3_vfs *>(vfs->pAppData);
}

DiskWaitCounter *counterOf(sqlite3_vfs *vfs)
{
    // Works because vfs is the first member of ShimVfs, so both share one address.
    return reinterpret_cast<ShimVfs *>(vfs)->counter;
}

int shimClose(sqlite3_file *f)
{
    sqlite3_file *real = shim(f)->real();
    // A real file without methods was not opened, so there is nothing to close.
    const int rc = real->pMethods ? real->pMethods->xClose(real) : SQLITE_OK;
    f->pMethods = nullptr;
    return rc;
}

int shimSync(sqlite3_file *f, int flags)
{
    // Counted before the real sync runs, so a sync that fails counts too.
    shim(f)->counter->counted(shim(f)->kind);
    return shim(f)->real()->pMethods->xSync(shim(f)->real(), flags);
}

// Every other call goes to the real file unchanged.
template <auto Member, typename... Args> int forward(sqlite3_file *f, Args... args)
{
    sqlite3_file *real = shim(f)->real();
    return (real->pMethods->*Member)(real, args...);
}

void shimShmBarrier(sqlite3_file *f)
{
    sqlite3_file *real = shim(f)->real();
    real->pMethods->xShmBarrier(real);
}

// Version 3 tells SQLite that the shared-memory and fetch entries are present, so the real file's
// table must offer them as well. The entries follow the struct's order.
const sqlite3_io_methods kShimMethods = {
    3,
    shimClose,
    forward<&sqlite3_io_methods::xRead, void *, int, sqlite3_int64>,
    forward<&sqlite3_io_methods::xWrite, const void *, int, sqlite3_int64>,
    forward<&sqlite3_io_methods::xTruncate, sqlite3_int64>,
    shimSync,
    forward<&sqlite3_io_methods::xFileSize, sqlite3_int64 *>,
    forward<&sqlite3_io_methods::xLock, int>,
    forward<&sqlite3_io_methods::xUnlock, int>,
    forward<&sqlite3_io_methods::xCheckReservedLock, int *>,
    forward<&sqlite3_io_methods::xFileControl, int, void *>,
    forward<&sqlite3_io_methods::xSectorSize>,
    forward<&sqlite3_io_methods::xDeviceCharacteristics>,
    forward<&sqlite3_io_methods::xShmMap, int, int, int, void volatile **>,
    forward<&sqlite3_io_methods::xShmLock, int, int, int>,
    shimShmBarrier,
    forward<&sqlite3_io_methods::xShmUnmap, int>,
    forward<&sqlite3_io_methods::xFetch, sqlite3_int64, int, void **>,
    forward<&sqlite3_io_methods::xUnfetch, sqlite3_int64, void *>,
};

int shimOpen(sqlite3_vfs *vfs, const char *name, sqlite3_file *f, int flags, int *outFlags)
{
    ShimFile *file = shim(f);
    // Stays null when the real open fails, which tells SQLite that there is no file to close.
    file->base.pMethods = nullptr;
    file->counter = nullptr;
    sqlite3_vfs *real = realOf(vfs);
    const int rc = real->xOpen(real, name, file->real(), flags, outFlags);
    if (rc != SQLITE_OK)
        return rc;
    file->counter = counterOf(vfs);
    // Rollback journals, temporary files and the rest fall under Other, which counted() ignores.
    file->kind = (flags & SQLITE_OPEN_MAIN_DB) ? DiskWaitCounter::File::Database
        : (flags & SQLITE_OPEN_WAL)            ? DiskWaitCounter::File::Log
                                               : DiskWaitCounter::File::Other;
    file->base.pMethods = &kShimMethods;
    return SQLITE_OK;
}

// This and the calls below hand the real VFS to its own functions, not the wrapper, whose pAppData
// means something else.
int shimDeleteFile(sqlite3_vfs *vfs, const char *name, int syncDir)
{
    return realOf(vfs)->xDelete(realOf(vfs), name, syncDir);
}
int shimAccess(sqlite3_vfs *vfs, const char *name, int flags, int *out)
{
    return realOf(vfs)->xAccess(realOf(vfs), name, flags, out);
}
int shimFullPathname(sqlite3_vfs *vfs, const char *name, int size, char *out)
{
    return realOf(vfs)->xFullPathname(realOf(vfs), name, size, out);
}
void *shimDlOpen(sqlite3_vfs *vfs, const char *name)
{
    return realOf(vfs)->xDlOpen(realOf(vfs), name);
}
void shimDlError(sqlite3_vfs *vfs, int size, char *out)
{
    realOf(vfs)->xDlError(realOf(vfs), size, out);
}
void (*shimDlSym(sqlite3_vfs *vfs, void *handle, const char *symbol))(void)
{
    return realOf(vfs)->xDlSym(realOf(vfs), handle, symbol);
}
void shimDlClose(sqlite3_vfs *vfs, void *handle)
{
    realOf(vfs)->xDlClose(realOf(vfs), handle);
}
int shimRandomness(sqlite3_vfs *vfs, int size, char *out)
{
    return realOf(vfs)->xRandomness(realOf(vfs), size, out);
}
int shimSleep(sqlite3_vfs *vfs, int microseconds)
{
    return realOf(vfs)->xSleep(realOf(vfs), microseconds);
}
int shimCurrentTime(sqlite3_vfs *vfs, double *out)
{
    return realOf(vfs)->xCurrentTime(realOf(vfs), out);
}
int shimGetLastError(sqlite3_vfs *vfs, int size, char *out)
{
    return realOf(vfs)->xGetLastError(realOf(vfs), size, out);
}
int shimCurrentTimeInt64(sqlite3_vfs *vfs, sqlite3_int64 *out)
{
    return realOf(vfs)->xCurrentTimeInt64(realOf(vfs), out);
}

} // namespace

// The thread that constructs the counter is the one later reported as "this thread".
DiskWaitCounter::DiskWaitCounter() : m_real(sqlite3_vfs_find(nullptr)), m_thread(std::this_thread::get_id())
{
    auto *record = new ShimVfs {};
    sqlite3_vfs &vfs = record->vfs;
    // Version 2 adds xCurrentTimeInt64; the system-call entries of version 3 are left out and stay
    // null.
    vfs.iVersion = 2;
    // SQLite allocates this much for each file: the shim's header plus whatever the real VFS
    // needs.
    vfs.szOsFile = int(sizeof(ShimFile)) + m_real->szOsFile;
    vfs.mxPathname = m_real->mxPathname;
    vfs.zName = "qiv-disk-wait-counter";
    vfs.pAppData = m_real;
    vfs.xOpen = shimOpen;
    vfs.xDelete = shimDeleteFile;
    vfs.xAccess = shimAccess;
    vfs.xFullPathname = shimFullPathname;
    vfs.xDlOpen = shimDlOpen;
    vfs.xDlError = shimDlError;
    vfs.xDlSym = shimDlSym;
    vfs.xDlClose = shimDlClose;
    vfs.xRandomness = shimRandomness;
    vfs.xSleep = shimSleep;
    vfs.xCurrentTime = shimCurrentTime;
    vfs.xGetLastError = shimGetLastError;
    vfs.xCurrentTimeInt64 = shimCurrentTimeInt64;
    record->counter = this;
    m_shim = &vfs;
    // As the default, it serves connections that name no VFS of their own.
    sqlite3_vfs_register(m_shim, 1);
}

DiskWaitCounter::~DiskWaitCounter()
{
    // SQLite keeps the pointer in its list, so the record is taken out before it is freed, and the
    // real VFS becomes the default again.
    sqlite3_vfs_unregister(m_shim);
    sqlite3_vfs_register(m_real, 1);
    delete reinterpret_cast<ShimVfs *>(m_shim);
}

void DiskWaitCounter::counted(File file)
{
    if (file == File::Other)
        return;
    // The counters are atomic because syncs can arrive from several threads. Index 0 is the
    // database and 1 the log, the order in which the Waits are filled below.
    std::atomic<int> *waits = std::this_thread::get_id() == m_thread ? m_here : m_elsewhere;
    ++waits[file == File::Database ? 0 : 1];
}

DiskWaitCounter::Waits DiskWaitCounter::onThisThread() const
{
    return { m_here[0].load(), m_here[1].load() };
}

DiskWaitCounter::Waits DiskWaitCounter::elsewhere() const
{
    return { m_elsewhere[0].load(), m_elsewhere[1].load() };
}

void DiskWaitCounter::reset()
{
    // The counters are cleared one by one, so a sync on another thread meanwhile may be kept or
    // lost; reset while no work is running.
    for (std::atomic<int> *waits : { m_here, m_elsewhere }) {
        waits[0] = 0;
        waits[1] = 0;
    }
}
