#include "platform/store/store_failure.h"

#include <sqlite3.h>

#include <cerrno>

namespace engine {
namespace {

StoreFailureKind KindOf(int rc) {
    switch (rc & 0xff) {
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return StoreFailureKind::Damaged;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return StoreFailureKind::Locked;
        default:
            return StoreFailureKind::Unsaved;
    }
}

std::string PlainReason(int rc, int systemErrno) {
    // SQLite reports a full disk met while growing its shared index as an I/O error, and a
    // refused file as one it cannot open; the operating system's number says which it was.
    // Other codes leave it as it was, perhaps from an older call, so it is not asked then.
    const int primary = rc & 0xff;
    if (primary != SQLITE_IOERR && primary != SQLITE_CANTOPEN) systemErrno = 0;
    switch (systemErrno) {
        case ENOSPC:
        case EDQUOT:
            return "the disk is full";
        case EROFS:
            return "the save folder is on a read-only disk";
        case EACCES:
        case EPERM:
            return "no permission to write the save file";
        default:
            break;
    }
    switch (primary) {
        case SQLITE_FULL:
            return "the disk is full";
        case SQLITE_READONLY:
            return "the save file is read-only";
        case SQLITE_PERM:
        case SQLITE_CANTOPEN:
        case SQLITE_AUTH:
            return "no permission to write the save file";
        case SQLITE_IOERR:
            return "the disk reported an error";
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return "another program is using the save file";
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return "the save file is damaged";
        default:
            return sqlite3_errstr(rc);
    }
}

}  // namespace

StoreFailure DescribeFailure(int rc, sqlite3* db, const std::string& what) {
    StoreFailure failure;
    failure.kind = KindOf(rc);
    const int systemErrno = db ? sqlite3_system_errno(db) : 0;
    failure.detail = what + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    failure.plain = PlainReason(rc, systemErrno);
    return failure;
}

StoreFailure ReadOnlyFailure(const std::string& what) {
    return {StoreFailureKind::Unsaved, what + ": the file can be read but not written",
            PlainReason(SQLITE_READONLY, 0)};
}

}  // namespace engine
