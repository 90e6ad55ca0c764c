#pragma once

#include <string>

struct sqlite3;

namespace engine {

// What a failed SQLite call means for the player's save.
enum class StoreFailureKind {
    Damaged,  // SQLite reports the file corrupt or not a database: it is moved aside
    Locked,   // another process holds the file: it is left alone
    Unsaved,  // full disk, permission, read-only, I/O and the rest: the file is never moved
};

struct StoreFailure {
    StoreFailureKind kind = StoreFailureKind::Unsaved;
    std::string detail;  // for the engine log: what was tried and SQLite's message
    std::string plain;   // for the player: "the disk is full"
};

// `db` may be null when the connection could not be made; its message and the operating
// system's error number refine the texts when it is there.
StoreFailure DescribeFailure(int rc, sqlite3* db, const std::string& what);

// A file SQLite opened but will not let us write (write-protected, or on a read-only mount).
StoreFailure ReadOnlyFailure(const std::string& what);

}  // namespace engine
