/*
 * Wraps SQLite's default VFS in one that forwards calls to it and, while a flag in the owner's
 * Faults is set, answers some of them with an SQLite error code instead. An open file is one block
 * of memory, a FaultFile followed by the real layer's own file object, and file functions step
 * over the first part to reach the second. VFS functions find their FaultVfs through pAppData,
 * file functions through the pointers Open stores. The I/O and disk-full flags are read at each
 * call, so a test can flip them while files are open; readOnlyDatabase counts only at the moment
 * of opening.
 */
#include "platform/store/fault_vfs.h"

#include <cerrno>
#include <stdexcept>

namespace engine::testing_store {
namespace {

// SQLite hands out plain sqlite3_file pointers that Of casts back to this type, so base must stay
// the first member.
struct FaultFile {
    sqlite3_file base;
    FaultVfs* owner;
    FaultVfs::Faults* faults;
    // The real file starts right behind this struct; the constructor reserves that room by adding
    // the real szOsFile to sizeof(FaultFile).
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

FaultFile* Of(sqlite3_file* file) {
    return reinterpret_cast<FaultFile*>(file);
}
sqlite3_file* Real(sqlite3_file* file) {
    return Of(file)->real();
}
const sqlite3_io_methods& RealIo(sqlite3_file* file) {
    return *Real(file)->pMethods;
}
FaultVfs& Owner(sqlite3_vfs* vfs) {
    return *static_cast<FaultVfs*>(vfs->pAppData);
}
sqlite3_vfs* RealVfs(sqlite3_vfs* vfs) {
    return Owner(vfs).real();
}

int Close(sqlite3_file* f) {
    return RealIo(f).xClose(Real(f));
}
int Read(sqlite3_file* f, void* data, int amount, sqlite3_int64 offset) {
    if (Of(f)->faults->ioErrors) return SQLITE_IOERR_READ;
    return RealIo(f).xRead(Real(f), data, amount, offset);
}
int Write(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
    // ioErrors is tested before diskFull, here and in GetLastError, so with both set the error
    // code and the system error number agree.
    if (Of(f)->faults->ioErrors) return SQLITE_IOERR_WRITE;
    if (Of(f)->faults->diskFull) return SQLITE_FULL;  // what SQLite makes of ENOSPC
    return RealIo(f).xWrite(Real(f), data, amount, offset);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
    return RealIo(f).xTruncate(Real(f), size);
}
int Sync(sqlite3_file* f, int flags) {
    // Counted before the fault check, so a sync that fails counts as well.
    ++Of(f)->owner->syncs;
    if (Of(f)->faults->ioErrors) return SQLITE_IOERR_FSYNC;
    return RealIo(f).xSync(Real(f), flags);
}
int FileSize(sqlite3_file* f, sqlite3_int64* size) {
    return RealIo(f).xFileSize(Real(f), size);
}
int Lock(sqlite3_file* f, int level) {
    return RealIo(f).xLock(Real(f), level);
}
int Unlock(sqlite3_file* f, int level) {
    return RealIo(f).xUnlock(Real(f), level);
}
int CheckReservedLock(sqlite3_file* f, int* out) {
    return RealIo(f).xCheckReservedLock(Real(f), out);
}
int FileControl(sqlite3_file* f, int op, void* arg) {
    // Growing a file ahead of time is a write too.
    if (op == SQLITE_FCNTL_SIZE_HINT && Of(f)->faults->diskFull) return SQLITE_FULL;
    return RealIo(f).xFileControl(Real(f), op, arg);
}
int SectorSize(sqlite3_file* f) {
    return RealIo(f).xSectorSize(Real(f));
}
int DeviceCharacteristics(sqlite3_file* f) {
    return RealIo(f).xDeviceCharacteristics(Real(f));
}
// With the disk full, the real layer is asked not to extend: it then returns SQLITE_OK with a null
// *out for a region that does not exist, instead of creating it.
int ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
    const FaultVfs::Faults& faults = *Of(f)->faults;
    if (faults.ioErrors) return SQLITE_IOERR_SHMMAP;
    // A region that is already there maps; one that must be made needs room on the disk, and
    // SQLite's own layer reports the missing room as it does here.
    int rc = RealIo(f).xShmMap(Real(f), region, size, faults.diskFull ? 0 : extend, out);
    // A null region is an ordinary answer when the caller passed extend as 0; it becomes an error
    // only when the caller wanted the region made.
    if (rc == SQLITE_OK && faults.diskFull && extend && !*out) return SQLITE_IOERR_SHMSIZE;
    return rc;
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return RealIo(f).xShmLock(Real(f), offset, n, flags);
}
void ShmBarrier(sqlite3_file* f) {
    RealIo(f).xShmBarrier(Real(f));
}
int ShmUnmap(sqlite3_file* f, int deleteFlag) {
    return RealIo(f).xShmUnmap(Real(f), deleteFlag);
}
int Fetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
    // Reads through memory maps would slip past the faults.
    if (Of(f)->faults->ioErrors) {
        *out = nullptr;
        // SQLITE_OK with a null pointer means "not mapped", which makes SQLite fall back to xRead,
        // where the fault is reported.
        return SQLITE_OK;
    }
    return RealIo(f).xFetch(Real(f), offset, amount, out);
}
int Unfetch(sqlite3_file* f, sqlite3_int64 offset, void* p) {
    return RealIo(f).xUnfetch(Real(f), offset, p);
}

// One table serves every wrapped file. Version 3 promises the shared-memory and the fetch
// functions, and the entries are positional, so they must keep the order of sqlite3_io_methods.
const sqlite3_io_methods kIo = {
    3,
    Close,
    Read,
    Write,
    Truncate,
    Sync,
    FileSize,
    Lock,
    Unlock,
    CheckReservedLock,
    FileControl,
    SectorSize,
    DeviceCharacteristics,
    ShmMap,
    ShmLock,
    ShmBarrier,
    ShmUnmap,
    Fetch,
    Unfetch,
};

int Open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    FaultVfs::Faults* faults = &Owner(vfs).faults;
    FaultFile* f = Of(file);
    // SQLite calls xClose on any file whose pMethods is set, even after a failed open, so it stays
    // null until the real file is open.
    f->base.pMethods = nullptr;
    f->owner = &Owner(vfs);
    f->faults = faults;
    sqlite3_vfs* real = RealVfs(vfs);
    // Only the main database is affected; logs, journals and temporary files open with the flags
    // they came with.
    if ((flags & SQLITE_OPEN_MAIN_DB) && (flags & SQLITE_OPEN_READWRITE) &&
        faults->readOnlyDatabase) {
        int exists = 0;
        real->xAccess(real, name, SQLITE_ACCESS_EXISTS, &exists);
        // SQLite's own layer does the same when the system refuses write access to the file.
        if (exists) {
            // For example, READWRITE | CREATE | MAIN_DB (0x106) becomes READONLY | MAIN_DB
            // (0x101). A file that does not exist yet keeps its flags and can still be created.
            flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
        }
    }
    int rc = real->xOpen(real, name, f->real(), flags, outFlags);
    if (rc == SQLITE_OK && f->real()->pMethods) {
        // kIo forwards to functions that exist only from version 3 on. The real file is closed
        // here because the wrapper's pMethods is still null, so SQLite would not close it.
        if (f->real()->pMethods->iVersion < 3) {
            f->real()->pMethods->xClose(f->real());
            return SQLITE_CANTOPEN;
        }
        f->base.pMethods = &kIo;
    }
    return rc;
}
// This and the plain forwards below pass the real VFS as the first argument, not the wrapper,
// because the real functions read their own data from it.
int Delete(sqlite3_vfs* vfs, const char* name, int syncDir) {
    return RealVfs(vfs)->xDelete(RealVfs(vfs), name, syncDir);
}
int Access(sqlite3_vfs* vfs, const char* name, int flags, int* out) {
    return RealVfs(vfs)->xAccess(RealVfs(vfs), name, flags, out);
}
int FullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out) {
    return RealVfs(vfs)->xFullPathname(RealVfs(vfs), name, size, out);
}
void* DlOpen(sqlite3_vfs* vfs, const char* name) {
    return RealVfs(vfs)->xDlOpen(RealVfs(vfs), name);
}
void DlError(sqlite3_vfs* vfs, int size, char* out) {
    RealVfs(vfs)->xDlError(RealVfs(vfs), size, out);
}
void (*DlSym(sqlite3_vfs* vfs, void* handle, const char* symbol))(void) {
    return RealVfs(vfs)->xDlSym(RealVfs(vfs), handle, symbol);
}
void DlClose(sqlite3_vfs* vfs, void* handle) {
    RealVfs(vfs)->xDlClose(RealVfs(vfs), handle);
}
int Randomness(sqlite3_vfs* vfs, int size, char* out) {
    return RealVfs(vfs)->xRandomness(RealVfs(vfs), size, out);
}
int Sleep(sqlite3_vfs* vfs, int micros) {
    return RealVfs(vfs)->xSleep(RealVfs(vfs), micros);
}
int CurrentTime(sqlite3_vfs* vfs, double* out) {
    return RealVfs(vfs)->xCurrentTime(RealVfs(vfs), out);
}
int GetLastError(sqlite3_vfs* vfs, int size, char* out) {
    // SQLite asks this for the system's error number behind an I/O error.
    const FaultVfs::Faults& faults = Owner(vfs).faults;
    if (faults.ioErrors) return EIO;
    if (faults.diskFull) return ENOSPC;
    return RealVfs(vfs)->xGetLastError(RealVfs(vfs), size, out);
}
int CurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* out) {
    return RealVfs(vfs)->xCurrentTimeInt64(RealVfs(vfs), out);
}

}  // namespace

// The default must be looked up before this object registers itself, or the lookup would find the
// wrapper. Version 2 is the least that has xCurrentTimeInt64.
FaultVfs::FaultVfs() : real_(sqlite3_vfs_find(nullptr)) {
    if (!real_ || real_->iVersion < 2) throw std::runtime_error("no usable default SQLite VFS");
    vfs_.iVersion = 2;
    vfs_.szOsFile = static_cast<int>(sizeof(FaultFile)) + real_->szOsFile;
    vfs_.mxPathname = real_->mxPathname;
    vfs_.zName = "stuntdrive-fault";
    // The address must hold for as long as the VFS is registered, which the deleted copy
    // operations help to keep.
    vfs_.pAppData = this;
    vfs_.xOpen = Open;
    vfs_.xDelete = Delete;
    vfs_.xAccess = Access;
    vfs_.xFullPathname = FullPathname;
    vfs_.xDlOpen = DlOpen;
    vfs_.xDlError = DlError;
    vfs_.xDlSym = DlSym;
    vfs_.xDlClose = DlClose;
    vfs_.xRandomness = Randomness;
    vfs_.xSleep = Sleep;
    vfs_.xCurrentTime = CurrentTime;
    vfs_.xGetLastError = GetLastError;
    vfs_.xCurrentTimeInt64 = CurrentTimeInt64;
    sqlite3_vfs_register(&vfs_, 1);
}

// Registering the real VFS again with 1 makes it the default once more. Files opened through the
// wrapper must be closed by now, since they point into this object.
FaultVfs::~FaultVfs() {
    sqlite3_vfs_unregister(&vfs_);
    sqlite3_vfs_register(real_, 1);
}

}  // namespace engine::testing_store
