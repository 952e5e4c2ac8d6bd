#include "platform/prefs/FaultyVfs.h"

#include <algorithm>
#include <string>

namespace tw::test {

// What SQLite calls: faults are decided here, everything else goes to the real VFS unchanged.
// The error codes are the ones the unix VFS returns for the same trouble.
struct FaultyHooks {
    // Ours, followed in the same allocation by the real VFS's file.
    struct File {
        sqlite3_file base;
        FaultyVfs* owner;
        const char* name;  // SQLite keeps it valid until xClose; null for a temporary file
        sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
    };

    static FaultyVfs& Owner(sqlite3_vfs* vfs) { return *static_cast<FaultyVfs*>(vfs->pAppData); }
    static sqlite3_vfs* Real(sqlite3_vfs* vfs) { return Owner(vfs).real_; }
    static File& As(sqlite3_file* file) { return *reinterpret_cast<File*>(file); }
    static sqlite3_file* Real(sqlite3_file* file) { return As(file).real(); }
    static const sqlite3_io_methods& Io(sqlite3_file* file) { return *Real(file)->pMethods; }

    static bool Exists(FaultyVfs& owner, const std::string& path) {
        int exists = 0;
        int rc = owner.real_->xAccess(owner.real_, path.c_str(), SQLITE_ACCESS_EXISTS, &exists);
        return rc == SQLITE_OK && exists;
    }
    // Temporary files live elsewhere, so only named ones are in the read-only folder.
    static bool ReadOnly(sqlite3_file* file) {
        return As(file).name && As(file).owner->readOnlyFolder;
    }

    static int Open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags,
                    int* outFlags) {
        FaultyVfs& owner = Owner(vfs);
        File& f = As(file);
        f.base.pMethods = nullptr;
        f.owner = &owner;
        f.name = name;
        const bool folder = name && owner.readOnlyFolder, files = name && owner.readOnlyFiles;
        const bool exists = (folder || files) && Exists(owner, name);
        if (folder && !exists) {
            // unix tells a journal it may not create (EACCES) from any other failed open.
            const int journal =
                SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_WAL | SQLITE_OPEN_SUPER_JOURNAL;
            return flags & journal ? SQLITE_READONLY_DIRECTORY : SQLITE_CANTOPEN;
        }
        // In both, a file that is there opens read-only, as unix reopens one after EACCES.
        if (exists)
            flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
        int rc = owner.real_->xOpen(owner.real_, name, f.real(), flags, outFlags);
        if (rc == SQLITE_OK && exists && outFlags) *outFlags = flags;
        // SQLite closes a file whose methods are set even when the open failed.
        if (f.real()->pMethods) f.base.pMethods = &kIo;
        return rc;
    }

    static int Delete(sqlite3_vfs* vfs, const char* name, int syncDir) {
        if (Owner(vfs).readOnlyFolder) return SQLITE_IOERR_DELETE;
        return Real(vfs)->xDelete(Real(vfs), name, syncDir);
    }

    static int Read(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
        if (As(file).owner->failReads) return SQLITE_IOERR_READ;
        return Io(file).xRead(Real(file), buffer, amount, offset);
    }

    static int Write(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset) {
        if (As(file).owner->diskFull) return SQLITE_FULL;
        if (ReadOnly(file)) return SQLITE_IOERR_WRITE;
        return Io(file).xWrite(Real(file), buffer, amount, offset);
    }

    static int Truncate(sqlite3_file* file, sqlite3_int64 size) {
        sqlite3_int64 now = 0;
        if (As(file).owner->diskFull && Io(file).xFileSize(Real(file), &now) == SQLITE_OK &&
            size > now)
            return SQLITE_FULL;
        if (ReadOnly(file)) return SQLITE_IOERR_TRUNCATE;
        return Io(file).xTruncate(Real(file), size);
    }

    static int ShmMap(sqlite3_file* file, int page, int size, int extend, void volatile** out) {
        // The -shm is made on first use, which a read-only folder does not allow.
        if (ReadOnly(file) && !Exists(*As(file).owner, std::string(As(file).name) + "-shm"))
            return SQLITE_CANTOPEN;
        return Io(file).xShmMap(Real(file), page, size, extend, out);
    }

    static int ShmUnmap(sqlite3_file* file, int deleteFlag) {
        // The unix VFS ignores a failed unlink of the -shm here.
        return Io(file).xShmUnmap(Real(file), ReadOnly(file) ? 0 : deleteFlag);
    }

    static const sqlite3_io_methods kIo;
};

const sqlite3_io_methods FaultyHooks::kIo = {
    // Version 2: no xFetch, since memory-mapped reads would get past failReads.
    .iVersion = 2,
    .xClose = [](sqlite3_file* f) { return Io(f).xClose(Real(f)); },
    .xRead = Read,
    .xWrite = Write,
    .xTruncate = Truncate,
    .xSync = [](sqlite3_file* f, int flags) { return Io(f).xSync(Real(f), flags); },
    .xFileSize = [](sqlite3_file* f,
                    sqlite3_int64* size) { return Io(f).xFileSize(Real(f), size); },
    .xLock = [](sqlite3_file* f, int level) { return Io(f).xLock(Real(f), level); },
    .xUnlock = [](sqlite3_file* f, int level) { return Io(f).xUnlock(Real(f), level); },
    .xCheckReservedLock = [](sqlite3_file* f,
                             int* out) { return Io(f).xCheckReservedLock(Real(f), out); },
    .xFileControl = [](sqlite3_file* f, int op,
                       void* arg) { return Io(f).xFileControl(Real(f), op, arg); },
    .xSectorSize = [](sqlite3_file* f) { return Io(f).xSectorSize(Real(f)); },
    .xDeviceCharacteristics = [](sqlite3_file* f) { return Io(f).xDeviceCharacteristics(Real(f)); },
    .xShmMap = ShmMap,
    .xShmLock = [](sqlite3_file* f, int offset, int n,
                   int flags) { return Io(f).xShmLock(Real(f), offset, n, flags); },
    .xShmBarrier = [](sqlite3_file* f) { Io(f).xShmBarrier(Real(f)); },
    .xShmUnmap = ShmUnmap,
    .xFetch = nullptr,
    .xUnfetch = nullptr,
};

FaultyVfs::FaultyVfs() : real_(sqlite3_vfs_find(nullptr)) {
    using H = FaultyHooks;
    vfs_ = *real_;
    vfs_.szOsFile = static_cast<int>(sizeof(H::File)) + real_->szOsFile;
    vfs_.pNext = nullptr;
    vfs_.zName = "faulty";
    vfs_.pAppData = this;
    vfs_.xOpen = H::Open;
    vfs_.xDelete = H::Delete;
    vfs_.xAccess = [](sqlite3_vfs* v, const char* name, int flags, int* out) {
        return H::Real(v)->xAccess(H::Real(v), name, flags, out);
    };
    vfs_.xFullPathname = [](sqlite3_vfs* v, const char* name, int size, char* out) {
        return H::Real(v)->xFullPathname(H::Real(v), name, size, out);
    };
    vfs_.xDlOpen = [](sqlite3_vfs* v, const char* name) {
        return H::Real(v)->xDlOpen(H::Real(v), name);
    };
    vfs_.xDlError = [](sqlite3_vfs* v, int size, char* out) {
        H::Real(v)->xDlError(H::Real(v), size, out);
    };
    vfs_.xDlSym = [](sqlite3_vfs* v, void* handle, const char* symbol) {
        return H::Real(v)->xDlSym(H::Real(v), handle, symbol);
    };
    vfs_.xDlClose = [](sqlite3_vfs* v, void* handle) { H::Real(v)->xDlClose(H::Real(v), handle); };
    vfs_.xRandomness = [](sqlite3_vfs* v, int size, char* out) {
        return H::Real(v)->xRandomness(H::Real(v), size, out);
    };
    vfs_.xSleep = [](sqlite3_vfs* v, int micros) { return H::Real(v)->xSleep(H::Real(v), micros); };
    vfs_.xCurrentTime = [](sqlite3_vfs* v, double* out) {
        return H::Real(v)->xCurrentTime(H::Real(v), out);
    };
    vfs_.xGetLastError = [](sqlite3_vfs* v, int size, char* out) {
        return H::Real(v)->xGetLastError(H::Real(v), size, out);
    };
    vfs_.xCurrentTimeInt64 = [](sqlite3_vfs* v, sqlite3_int64* out) {
        return H::Real(v)->xCurrentTimeInt64(H::Real(v), out);
    };
    // Version 2: no test swaps the system calls under the unix VFS.
    vfs_.iVersion = std::min(vfs_.iVersion, 2);
    vfs_.xSetSystemCall = nullptr;
    vfs_.xGetSystemCall = nullptr;
    vfs_.xNextSystemCall = nullptr;
    sqlite3_vfs_register(&vfs_, 1);
}

FaultyVfs::~FaultyVfs() {
    sqlite3_vfs_unregister(&vfs_);
    sqlite3_vfs_register(real_, 1);  // the default again, whatever unregistering left at the head
}

}  // namespace tw::test
