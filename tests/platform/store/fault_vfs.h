#pragma once

#include <sqlite3.h>

namespace engine::testing_store {

// Puts itself in front of SQLite's own file layer, as the default, for as long as it lives, and
// makes the file system misbehave the way a real one does when asked: the store under test
// opens its files as usual and meets the very error codes a real disk would give it.
class FaultVfs {
  public:
    struct Faults {
        // No space left: writes fail with SQLITE_FULL, and the log's shared index cannot grow.
        bool diskFull = false;
        // The store's file is write-protected: it opens for reading only, as SQLite's own layer
        // opens such a file (a test running as root would otherwise write through chmod 0444).
        bool readOnlyDatabase = false;
        // The disk answers every read and write with an I/O error.
        bool ioErrors = false;
    };

    FaultVfs();
    ~FaultVfs();
    FaultVfs(const FaultVfs&) = delete;
    FaultVfs& operator=(const FaultVfs&) = delete;

    Faults faults;
    // Every sync asked of the disk (any file), so a test can tell when the store waits for it.
    int syncs = 0;
    sqlite3_vfs* real() const { return real_; }

  private:
    sqlite3_vfs* real_;
    sqlite3_vfs vfs_{};
};

}  // namespace engine::testing_store
