// An SQLite file layer over the default one that fails reads or writes on
// demand, as a failing disk (EIO) or a full one (SQLITE_FULL) does. While a
// FaultyDisk is alive it is SQLite's default, so the store under test opens
// its file through it without knowing.
#pragma once

#include <sqlite3.h>

#include <atomic>
#include <cstring>

namespace prefs_test {

// Registers itself with SQLite as the default file layer and passes calls on to the former default
// unless a fault is set. Open puts a small header in front of the real file's memory and gives
// SQLite a method table whose functions find the disk and the real file through that header. The
// fault is looked up when a call arrives, so Set also acts on files that are already open. Files
// must be closed before the object is destroyed, because they point into it.
class FaultyDisk {
public:
    enum class Fault { None, ReadError, WriteError, Full };

    FaultyDisk() {
        // Looked up before registering, since afterwards the default would be this layer and calls
        // would loop back into it.
        real_ = sqlite3_vfs_find(nullptr);
        vfs_ = *real_;
        vfs_.zName = "faulty";
        // SQLite allocates this many bytes per open file: the header, then what the real layer
        // needs for its own file.
        vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
        vfs_.pAppData = this;
        vfs_.xOpen = &FaultyDisk::Open;
        vfs_.pNext = nullptr;
        sqlite3_vfs_register(&vfs_, 1);
    }
    ~FaultyDisk() {
        // Making the old layer the default again lets stores opened later bypass this object.
        sqlite3_vfs_unregister(&vfs_);
        sqlite3_vfs_register(real_, 1);
    }
    // SQLite holds the address of vfs_, and pAppData points back here, so a copy would still lead
    // to the first object.
    FaultyDisk(const FaultyDisk&) = delete;
    FaultyDisk& operator=(const FaultyDisk&) = delete;

    void Set(Fault fault) { fault_ = fault; }

private:
    struct File {
        // Must stay the first member: SQLite passes a sqlite3_file pointer, and Of casts it to the
        // whole header.
        sqlite3_file base;
        FaultyDisk* disk;
        sqlite3_file* real;
    };

    static File* Of(sqlite3_file* f) { return reinterpret_cast<File*>(f); }
    static sqlite3_file* Real(sqlite3_file* f) { return Of(f)->real; }
    static Fault FaultOf(sqlite3_file* f) { return Of(f)->disk->fault_.load(); }

    static int Open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags,
                    int* outFlags) {
        auto* disk = static_cast<FaultyDisk*>(vfs->pAppData);
        File* f = Of(file);
        f->disk = disk;
        f->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + sizeof(File));
        // Only ReadError stops an open; with WriteError or Full the file opens and fails later.
        // Null pMethods tells SQLite there is no file to close.
        if (disk->fault_ == Fault::ReadError) {
            f->base.pMethods = nullptr;
            return SQLITE_IOERR;
        }
        int code = disk->real_->xOpen(disk->real_, name, f->real, flags, outFlags);
        if (code != SQLITE_OK) {
            f->base.pMethods = nullptr;
            return code;
        }
        // The copy keeps the real iVersion, so SQLite expects just the methods the real layer has.
        // Entries are then replaced because the real functions would mistake the header for their
        // own file structure.
        disk->methods_ = *f->real->pMethods;
        disk->methods_.xClose = &Close;
        disk->methods_.xRead = &Read;
        disk->methods_.xWrite = &Write;
        disk->methods_.xSync = &Sync;
        disk->methods_.xTruncate = &Truncate;
        disk->methods_.xFileSize = &FileSize;
        disk->methods_.xLock = &Lock;
        disk->methods_.xUnlock = &Unlock;
        disk->methods_.xCheckReservedLock = &CheckReservedLock;
        disk->methods_.xFileControl = &FileControl;
        disk->methods_.xSectorSize = &SectorSize;
        disk->methods_.xDeviceCharacteristics = &DeviceCharacteristics;
        // Shared-memory methods exist from version 2 of the table and the mapping pair from
        // version 3; older tables lack these fields.
        if (disk->methods_.iVersion >= 2) {
            disk->methods_.xShmMap = &ShmMap;
            disk->methods_.xShmLock = &ShmLock;
            disk->methods_.xShmBarrier = &ShmBarrier;
            disk->methods_.xShmUnmap = &ShmUnmap;
        }
        if (disk->methods_.iVersion >= 3) {
            disk->methods_.xFetch = &Fetch;
            disk->methods_.xUnfetch = &Unfetch;
        }
        f->base.pMethods = &disk->methods_;
        return SQLITE_OK;
    }

    static int Close(sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); }
    static int Read(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
        if (FaultOf(f) == Fault::ReadError) return SQLITE_IOERR_READ;
        return Real(f)->pMethods->xRead(Real(f), buffer, amount, offset);
    }
    static int Write(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset) {
        // A disk that cannot read cannot write either, so ReadError fails here too; Full has its
        // own code, which SQLite reports differently from an I/O error.
        switch (FaultOf(f)) {
            case Fault::ReadError:
            case Fault::WriteError:
                return SQLITE_IOERR_WRITE;
            case Fault::Full:
                return SQLITE_FULL;
            case Fault::None:
                break;
        }
        return Real(f)->pMethods->xWrite(Real(f), buffer, amount, offset);
    }
    static int Sync(sqlite3_file* f, int flags) {
        if (FaultOf(f) != Fault::None) return SQLITE_IOERR_FSYNC;
        return Real(f)->pMethods->xSync(Real(f), flags);
    }
    static int Truncate(sqlite3_file* f, sqlite3_int64 size) {
        if (FaultOf(f) != Fault::None) return SQLITE_IOERR_TRUNCATE;
        return Real(f)->pMethods->xTruncate(Real(f), size);
    }
    // Size queries, locks and shared memory keep working under a fault, so a failure comes from
    // the data calls and not from locking.
    static int FileSize(sqlite3_file* f, sqlite3_int64* size) {
        return Real(f)->pMethods->xFileSize(Real(f), size);
    }
    static int Lock(sqlite3_file* f, int level) { return Real(f)->pMethods->xLock(Real(f), level); }
    static int Unlock(sqlite3_file* f, int level) {
        return Real(f)->pMethods->xUnlock(Real(f), level);
    }
    static int CheckReservedLock(sqlite3_file* f, int* out) {
        return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
    }
    static int FileControl(sqlite3_file* f, int op, void* arg) {
        return Real(f)->pMethods->xFileControl(Real(f), op, arg);
    }
    static int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
    static int DeviceCharacteristics(sqlite3_file* f) {
        return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
    }
    static int ShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
        return Real(f)->pMethods->xShmMap(Real(f), page, size, extend, out);
    }
    static int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
        return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
    }
    static void ShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
    static int ShmUnmap(sqlite3_file* f, int deleteFlag) {
        return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag);
    }
    static int Fetch(sqlite3_file*, sqlite3_int64, int, void** out) {
        // No memory-mapped reads: every read goes through Read, where faults are.
        *out = nullptr;
        return SQLITE_OK;
    }
    static int Unfetch(sqlite3_file* f, sqlite3_int64 offset, void* page) {
        // A null page asks to drop mappings, and Fetch never hands one out.
        if (page == nullptr) return SQLITE_OK;
        return Real(f)->pMethods->xUnfetch(Real(f), offset, page);
    }

    sqlite3_vfs* real_ = nullptr;
    sqlite3_vfs vfs_{};
    sqlite3_io_methods methods_{};
    // Atomic, so a test may change it while another thread is using the file.
    std::atomic<Fault> fault_{Fault::None};
};

}  // namespace prefs_test
