#pragma once
// A disk that fills up, for the database tests: a SQLite VFS of the tests'
// own in front of the system's, the default one while a FullDisk lives. Once
// filled, a write that would make a file longer (a new journal, a page past
// the end of a database) fails as the system's VFS answers a write onto a
// full disk (SQLITE_FULL; nothing of it is written), while a write within a
// file's present length goes through, as on a real disk it takes no new
// space. fillAfter(n) lets n more such writes through first, so that a write
// can be stopped at each of its steps in turn. SQLCipher enciphers above the
// VFS: what passes here are cipher pages.
//
// A real full disk (a small tmpfs filled to the last block) answers the game's
// writes this way: SQLITE_FULL ("database or disk is full"), the file as it
// was. A file size limit (RLIMIT_FSIZE) would not do: a write past it fails
// with EFBIG, which SQLite reports as an I/O error.
//
// Only connections opened while it lives go through it: close a database
// before (closeMyDB(true)). They may outlive it: the VFS stays registered for
// the process and, with no FullDisk, passes everything on. Main thread only.

#include <sqlcipher/sqlite3.h>

namespace fulldisk {

struct Space {
    bool full = false;
    int growingWritesLeft = 0;  // while full: the lengthening writes that still go through
    int refused = 0;            // the writes refused since the FullDisk was made
};

inline Space& space() {
    static Space s;
    return s;
}

// The system's VFS, which this one passes on to.
inline sqlite3_vfs* systemVfs() {
    static sqlite3_vfs* const vfs = sqlite3_vfs_find("unix");
    return vfs;
}

// A file of this VFS: the system's file follows it in the same block.
struct File {
    sqlite3_file base;
    sqlite3_file* real;
};

inline sqlite3_file* realFile(sqlite3_file* file) { return reinterpret_cast<File*>(file)->real; }

inline int write(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
    sqlite3_file* real = realFile(file);
    Space& s = space();
    sqlite3_int64 length = 0;
    if (s.full && real->pMethods->xFileSize(real, &length) == SQLITE_OK && offset + amount > length) {
        if (s.growingWritesLeft <= 0) {
            ++s.refused;
            return SQLITE_FULL;
        }
        --s.growingWritesLeft;
    }
    return real->pMethods->xWrite(real, data, amount, offset);
}

inline const sqlite3_io_methods* ioMethods() {
    static const sqlite3_io_methods methods = [] {
        sqlite3_io_methods m{};
        m.iVersion = 3;
        m.xClose = [](sqlite3_file* f) { return realFile(f)->pMethods->xClose(realFile(f)); };
        m.xRead = [](sqlite3_file* f, void* data, int amount, sqlite3_int64 offset) {
            return realFile(f)->pMethods->xRead(realFile(f), data, amount, offset);
        };
        m.xWrite = write;
        m.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) {
            return realFile(f)->pMethods->xTruncate(realFile(f), size);
        };
        m.xSync = [](sqlite3_file* f, int flags) { return realFile(f)->pMethods->xSync(realFile(f), flags); };
        m.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) {
            return realFile(f)->pMethods->xFileSize(realFile(f), size);
        };
        m.xLock = [](sqlite3_file* f, int lock) { return realFile(f)->pMethods->xLock(realFile(f), lock); };
        m.xUnlock = [](sqlite3_file* f, int lock) { return realFile(f)->pMethods->xUnlock(realFile(f), lock); };
        m.xCheckReservedLock = [](sqlite3_file* f, int* out) {
            return realFile(f)->pMethods->xCheckReservedLock(realFile(f), out);
        };
        m.xFileControl = [](sqlite3_file* f, int op, void* arg) {
            return realFile(f)->pMethods->xFileControl(realFile(f), op, arg);
        };
        m.xSectorSize = [](sqlite3_file* f) { return realFile(f)->pMethods->xSectorSize(realFile(f)); };
        m.xDeviceCharacteristics = [](sqlite3_file* f) {
            return realFile(f)->pMethods->xDeviceCharacteristics(realFile(f));
        };
        m.xShmMap = [](sqlite3_file* f, int region, int size, int extend, void volatile** out) {
            return realFile(f)->pMethods->xShmMap(realFile(f), region, size, extend, out);
        };
        m.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
            return realFile(f)->pMethods->xShmLock(realFile(f), offset, n, flags);
        };
        m.xShmBarrier = [](sqlite3_file* f) { realFile(f)->pMethods->xShmBarrier(realFile(f)); };
        m.xShmUnmap = [](sqlite3_file* f, int deleteFlag) {
            return realFile(f)->pMethods->xShmUnmap(realFile(f), deleteFlag);
        };
        m.xFetch = [](sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
            return realFile(f)->pMethods->xFetch(realFile(f), offset, amount, out);
        };
        m.xUnfetch = [](sqlite3_file* f, sqlite3_int64 offset, void* page) {
            return realFile(f)->pMethods->xUnfetch(realFile(f), offset, page);
        };
        return m;
    }();
    return &methods;
}

inline sqlite3_vfs* vfs() {
    static sqlite3_vfs shim = [] {
        sqlite3_vfs* sys = systemVfs();
        sqlite3_vfs v{};
        v.iVersion = 3;
        v.szOsFile = static_cast<int>(sizeof(File)) + sys->szOsFile;
        v.mxPathname = sys->mxPathname;
        v.zName = "zt-full-disk";
        v.xOpen = [](sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags) {
            File* file = reinterpret_cast<File*>(f);
            file->real = reinterpret_cast<sqlite3_file*>(file + 1);
            const int rc = systemVfs()->xOpen(systemVfs(), name, file->real, flags, outFlags);
            // A file the system's VFS left unopened is not closed either.
            file->base.pMethods = file->real->pMethods ? ioMethods() : nullptr;
            return rc;
        };
        v.xDelete = [](sqlite3_vfs*, const char* name, int sync) {
            return systemVfs()->xDelete(systemVfs(), name, sync);
        };
        v.xAccess = [](sqlite3_vfs*, const char* name, int flags, int* out) {
            return systemVfs()->xAccess(systemVfs(), name, flags, out);
        };
        v.xFullPathname = [](sqlite3_vfs*, const char* name, int size, char* out) {
            return systemVfs()->xFullPathname(systemVfs(), name, size, out);
        };
        v.xDlOpen = [](sqlite3_vfs*, const char* name) { return systemVfs()->xDlOpen(systemVfs(), name); };
        v.xDlError = [](sqlite3_vfs*, int size, char* out) { systemVfs()->xDlError(systemVfs(), size, out); };
        v.xDlSym = [](sqlite3_vfs*, void* handle, const char* symbol) {
            return systemVfs()->xDlSym(systemVfs(), handle, symbol);
        };
        v.xDlClose = [](sqlite3_vfs*, void* handle) { systemVfs()->xDlClose(systemVfs(), handle); };
        v.xRandomness = [](sqlite3_vfs*, int size, char* out) {
            return systemVfs()->xRandomness(systemVfs(), size, out);
        };
        v.xSleep = [](sqlite3_vfs*, int micro) { return systemVfs()->xSleep(systemVfs(), micro); };
        v.xCurrentTime = [](sqlite3_vfs*, double* out) { return systemVfs()->xCurrentTime(systemVfs(), out); };
        v.xGetLastError = [](sqlite3_vfs*, int size, char* out) {
            return systemVfs()->xGetLastError(systemVfs(), size, out);
        };
        v.xCurrentTimeInt64 = [](sqlite3_vfs*, sqlite3_int64* out) {
            return systemVfs()->xCurrentTimeInt64(systemVfs(), out);
        };
        v.xSetSystemCall = [](sqlite3_vfs*, const char* name, sqlite3_syscall_ptr call) {
            return systemVfs()->xSetSystemCall(systemVfs(), name, call);
        };
        v.xGetSystemCall = [](sqlite3_vfs*, const char* name) {
            return systemVfs()->xGetSystemCall(systemVfs(), name);
        };
        v.xNextSystemCall = [](sqlite3_vfs*, const char* name) {
            return systemVfs()->xNextSystemCall(systemVfs(), name);
        };
        return v;
    }();
    return &shim;
}

}  // namespace fulldisk

class FullDisk {
public:
    // The disk has room until fill(); connections opened from now on go through it.
    FullDisk() {
        fulldisk::space() = {};
        sqlite3_vfs_register(fulldisk::vfs(), 1);
    }
    // Room again, and the system's VFS the default once more.
    ~FullDisk() {
        fulldisk::space() = {};
        sqlite3_vfs_register(fulldisk::systemVfs(), 1);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    // No write that makes a file longer goes through from now on.
    void fill() { fillAfter(0); }
    // `writes` more of them go through, then none.
    void fillAfter(int writes) {
        fulldisk::space().full = true;
        fulldisk::space().growingWritesLeft = writes;
    }
    // Space comes back.
    void makeRoom() { fulldisk::space().full = false; }
    // How many writes were refused since this was made.
    int refusedWrites() const { return fulldisk::space().refused; }
};
