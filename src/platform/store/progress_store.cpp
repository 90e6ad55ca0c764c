#include "platform/store/progress_store.h"

#include <sqlite3.h>

#include <cmath>
#include <stdexcept>
#include <system_error>

#include "platform/store/store_files.h"
#include "platform/store/store_reader.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Long enough to ride out another process's checkpoint, short enough not to freeze a frame for
// long when something else holds the file.
constexpr int kBusyTimeoutMs = 2000;

// SQLite checkpoints by itself once the log holds this many pages, inside the write that
// crosses the mark, and a checkpoint waits for the disk. The engine's syncs keep the log far
// below it (a write adds a page or two); it only bounds the log of a session that never pauses
// or loads a scene, at about 16 MB.
constexpr int kAutoCheckpointPages = 4096;

// `value` has no declared type on purpose: any declared type gives the column an affinity that
// converts values (REAL turns 3 into 3.0, NUMERIC turns "42" into 42), and the type a value was
// written with is part of the value.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS progress(key TEXT PRIMARY KEY NOT NULL, value)";
constexpr const char* kUpsert =
    "INSERT INTO progress(key, value) VALUES(?1, ?2) "
    "ON CONFLICT(key) DO UPDATE SET value = excluded.value";

std::string Quoted(const std::string& text) {
    return FormatStoreValue(StoreValue(text));
}

bool IsNan(const StoreValue& value) {
    const float* f = std::get_if<float>(&value);
    return f && std::isnan(*f);
}

}  // namespace

ProgressStore::ProgressStore(std::filesystem::path path, Log& log)
    : path_(std::move(path)), log_(log) {}

ProgressStore::~ProgressStore() {
    // Quitting is the last chance to save what a full disk or a locked file held back, and the
    // last sync point: the session's writes go to the disk before the game is gone.
    try {
        if (!Sync() && !pending_.empty()) {
            log_.Info("progress store: " + std::to_string(pending_.size()) +
                      " writes of this session could not be saved to " + path_.string());
        }
    } catch (const std::exception&) {
        // A destructor has no one to tell; the problem was already logged when it began.
    }
    Close();
}

std::unique_ptr<ProgressStore> ProgressStore::Open(const std::filesystem::path& dataDir, Log& log) {
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (ec) {
        throw std::runtime_error("progress store: cannot create data folder " + dataDir.string() +
                                 ": " + ec.message());
    }
    std::unique_ptr<ProgressStore> store(new ProgressStore(dataDir / "progress.db", log));
    store->Connect(true);
    return store;
}

bool ProgressStore::Connect(bool atStart) {
    if (blocked_) return false;
    Close();
    if (!loaded_) {
        StoreFileContents read = ReadStoreFile(path_);
        if (read.failure) {
            switch (read.failure->kind) {
                case StoreFailureKind::Damaged:
                    return ReplaceDamaged(read.failure->detail);
                case StoreFailureKind::Locked:
                    if (atStart) {
                        throw std::runtime_error(
                            "progress store: " + path_.string() +
                            " is locked by another process: " + read.failure->detail);
                    }
                    ReportProblem(*read.failure);
                    return false;
                case StoreFailureKind::Unsaved:
                    // Nothing the game has not seen may be written over: without the file's
                    // rows, a write of this session could replace a better value in it.
                    if (!read.fileMissing) {
                        ReportProblem(*read.failure);
                        return false;
                    }
                    break;
            }
        }
        // What this session wrote before the file could be read is newer than the file.
        for (auto& [key, value] : read.rows) values_.try_emplace(key, std::move(value));
        for (const auto& line : read.skipped) log_.Error(line);
        loaded_ = true;
    }
    if (auto failure = OpenForWriting()) {
        Close();
        ReportProblem(*failure);
        return false;
    }
    if (auto failure = SavePending()) {
        Close();
        ReportProblem(*failure);
        return false;
    }
    ClearProblem();
    return true;
}

bool ProgressStore::ReplaceDamaged(const std::string& why) {
    const std::string damaged = "progress store: " + path_.string() + " is damaged (" + why + ")";
    fs::path kept;
    try {
        kept = store_files::MoveAside(path_);
    } catch (const std::exception& e) {
        // Whatever is left where the store belongs must not be written over or mixed with a
        // fresh store's log, so this session keeps its progress in memory only.
        blocked_ = true;
        log_.Error(damaged + " and " + e.what() + "; progress is kept in memory only");
        ReportProblem({StoreFailureKind::Unsaved, e.what(),
                       "the save file is damaged and cannot be moved aside"},
                      false);
        return false;
    }
    loaded_ = true;  // the kept file is the player's to recover; none of it is read back
    if (auto failure = OpenForWriting()) {
        Close();
        log_.Error(damaged + "; kept it as " + kept.string() + " but cannot start a fresh store (" +
                   failure->detail + "); progress is kept in memory and saving will be retried");
        ReportProblem(*failure, false);
        return false;
    }
    store_files::SyncDirectory(path_.parent_path());
    log_.Error(damaged + "; kept it as " + kept.string() + " and started a fresh store");
    if (auto failure = SavePending()) {
        Close();
        ReportProblem(*failure);
        return false;
    }
    ClearProblem();
    return true;
}

std::optional<StoreFailure> ProgressStore::OpenForWriting() {
    auto fail = [&](int rc, const std::string& what) {
        return DescribeFailure(rc, db_, what + " " + path_.string());
    };
    int rc =
        sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) return fail(rc, "cannot open");
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    // SQLite quietly opens a file it may not write for reading only.
    if (sqlite3_db_readonly(db_, "main") == 1)
        return ReadOnlyFailure("cannot write " + path_.string());

    sqlite3_stmt* journal = nullptr;
    rc = sqlite3_prepare_v2(db_, "PRAGMA journal_mode=WAL", -1, &journal, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(journal);
    std::string mode;
    if (rc == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(journal, 0));
        mode = text ? text : "";
    }
    sqlite3_finalize(journal);
    if (rc != SQLITE_ROW) return fail(rc, "cannot switch to write-ahead logging");
    if (mode != "wal" && !journalWarned_) {
        // Some file systems cannot share the WAL index. Commits stay durable in the other
        // journal modes, so this is worth a line, not a lost store.
        journalWarned_ = true;
        log_.Error("progress store: " + path_.string() + " stays in journal mode " + mode +
                   " (write-ahead logging is unavailable here)");
    }
    // Why commits are not synced one by one, and what the store promises instead.
    //
    // In write-ahead logging with synchronous=NORMAL a commit appends its pages to progress.db-wal
    // with write() and returns, about 10 us: no fsync. What write() handed over belongs to the
    // operating system, so the commit survives a crash or SIGKILL of the game at any moment.
    // It is not on the disk yet: an operating-system crash or power loss can drop the commits
    // made since the log was last synced, never more, and never damages the file (each log frame
    // carries a checksum chained to the one before, and recovery stops at the first that does not
    // match, at a commit boundary). In NORMAL mode SQLite syncs the log only at a checkpoint,
    // before it copies the log into the database (and the database after), so a checkpoint is
    // what makes the commits durable; Sync() runs one at pause, scene load and quit.
    //
    // A writer thread was the other way to keep the disk off the main thread. It keeps it off
    // just as well but breaks the first promise: a write still queued for the thread when the
    // game is killed is lost. Keeping that promise would need the main thread to put each write
    // somewhere the kernel holds first, which is what the log append already is.
    //
    // Without write-ahead logging a rollback journal under NORMAL can be damaged by a power loss
    // at the wrong moment, so there every commit stays synced (FULL) and Sync() has nothing to do.
    walMode_ = mode == "wal";
    rc = sqlite3_exec(db_, walMode_ ? "PRAGMA synchronous=NORMAL" : "PRAGMA synchronous=FULL",
                      nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc, "cannot make durable the writes to");
    if (walMode_) sqlite3_wal_autocheckpoint(db_, kAutoCheckpointPages);
    logSynced_ = false;  // a fresh file's table, or a log left by a killed session
    rc = sqlite3_exec(db_, kCreateTable, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc, "cannot create the progress table in");
    rc = sqlite3_prepare_v3(db_, kUpsert, -1, SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr);
    if (rc != SQLITE_OK) return fail(rc, "cannot prepare writes to");
    return std::nullopt;
}

std::optional<StoreFailure> ProgressStore::SavePending() {
    if (pending_.empty()) return std::nullopt;
    if (pending_.size() == 1) {
        // In autocommit mode one step is a whole transaction, committed and synced at once.
        const std::string& key = *pending_.begin();
        if (auto failure = Upsert(key, values_.at(key))) return failure;
        pending_.clear();
        logSynced_ = false;
        return std::nullopt;
    }
    // Held-back writes land together or not at all.
    int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        return DescribeFailure(rc, db_, "cannot begin saving to " + path_.string());
    for (const auto& key : pending_) {
        if (auto failure = Upsert(key, values_.at(key))) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            return failure;
        }
    }
    rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        auto failure = DescribeFailure(rc, db_, "cannot commit to " + path_.string());
        if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return failure;
    }
    pending_.clear();
    logSynced_ = false;
    return std::nullopt;
}

std::optional<StoreFailure> ProgressStore::Upsert(const std::string& key, const StoreValue& value) {
    sqlite3_stmt* stmt = upsert_;
    // Both strings are bound, never spliced into SQL, and are only read during the step below.
    int rc = sqlite3_bind_text64(stmt, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
    if (rc == SQLITE_OK) {
        if (const int* i = std::get_if<int>(&value)) {
            rc = sqlite3_bind_int(stmt, 2, *i);
        } else if (const float* f = std::get_if<float>(&value)) {
            rc = sqlite3_bind_double(stmt, 2, static_cast<double>(*f));
        } else {
            const std::string& s = std::get<std::string>(value);
            rc = sqlite3_bind_text64(stmt, 2, s.data(), s.size(), SQLITE_STATIC, SQLITE_UTF8);
        }
    }
    if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
    std::optional<StoreFailure> failure;
    if (rc != SQLITE_DONE) failure = DescribeFailure(rc, db_, "cannot save key " + Quoted(key));
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (failure && pending_.size() == 1 && !sqlite3_get_autocommit(db_)) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    return failure;
}

void ProgressStore::ApplicationPause(bool paused) {
    if (paused)
        Sync();
    else
        RetryPendingWrites();
}

bool ProgressStore::Sync() {
    const bool saved = RetryPendingWrites();
    // Without the log every commit was synced already.
    if (!db_ || !walMode_ || logSynced_) return saved;
    if (auto failure = SyncLog()) {
        Close();
        ReportProblem(*failure);
        return false;
    }
    logSynced_ = true;
    return saved;
}

std::optional<StoreFailure> ProgressStore::SyncLog() {
    // PASSIVE never waits for another connection: a pause or a scene load must not hang on a
    // tool that has the file open.
    int logFrames = 0;
    int copied = 0;
    int rc =
        sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logFrames, &copied);
    if (rc != SQLITE_OK) return DescribeFailure(rc, db_, "cannot sync " + path_.string());
    if (copied < logFrames) {
        // Another connection still reads an older state of the log, so the checkpoint stopped
        // short and may not have synced the log at all. Syncing the log file directly makes the
        // commits durable all the same. SQLite holds no lock on the log file itself (its locks
        // are on the database and the -shm index), so our own descriptor's close releases none.
        const fs::path log = store_files::WithSuffix(path_, "-wal");
        if (!store_files::SyncFile(log)) {
            return StoreFailure{StoreFailureKind::Unsaved, "cannot sync " + log.string(),
                                "the disk reported an error"};
        }
        store_files::SyncDirectory(path_.parent_path());
        return std::nullopt;
    }
    if (logFrames > 0) {
        // The whole log is in the database now, so the next commit starts the log over, and
        // SQLite syncs a restarted log's header before its first frame (out of order, a new
        // header and old frames could mix). One unchanged header write takes that sync here,
        // where waiting is fine, rather than in the game's next write. If it fails, the next
        // write pays the sync, and reports whatever is wrong itself.
        sqlite3_stmt* version = nullptr;
        int current = 0;
        if (sqlite3_prepare_v2(db_, "PRAGMA user_version", -1, &version, nullptr) == SQLITE_OK &&
            sqlite3_step(version) == SQLITE_ROW) {
            current = sqlite3_column_int(version, 0);
        }
        sqlite3_finalize(version);
        const std::string restart = "PRAGMA user_version=" + std::to_string(current);
        sqlite3_exec(db_, restart.c_str(), nullptr, nullptr, nullptr);
    }
    return std::nullopt;
}

void ProgressStore::ReportProblem(const StoreFailure& failure, bool logIt) {
    const bool first = problem_.empty();
    problem_ = "Progress cannot be saved: " + failure.plain;
    if (first && logIt) {
        log_.Error("progress store: cannot save to " + path_.string() + " (" + failure.detail +
                   "); progress is kept in memory and saving will be retried");
    }
}

void ProgressStore::ClearProblem() {
    if (problem_.empty()) return;
    problem_.clear();
    log_.Info("progress store: saving to " + path_.string() + " works again; every write is saved");
}

void ProgressStore::Close() {
    sqlite3_finalize(upsert_);
    upsert_ = nullptr;
    if (!db_) return;
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

int ProgressStore::GetInt(const std::string& key, int defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    const int* value = std::get_if<int>(&it->second);
    return value ? *value : defaultValue;
}

float ProgressStore::GetFloat(const std::string& key, float defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    const float* value = std::get_if<float>(&it->second);
    return value ? *value : defaultValue;
}

std::string ProgressStore::GetString(const std::string& key,
                                     const std::string& defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    const std::string* value = std::get_if<std::string>(&it->second);
    return value ? *value : defaultValue;
}

bool ProgressStore::HasKey(const std::string& key) const {
    return values_.contains(key);
}

std::optional<StoreValue> ProgressStore::Get(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

void ProgressStore::SetInt(const std::string& key, int value) {
    Set(key, StoreValue(value));
}

void ProgressStore::SetFloat(const std::string& key, float value) {
    Set(key, StoreValue(value));
}

void ProgressStore::SetString(const std::string& key, const std::string& value) {
    Set(key, StoreValue(value));
}

void ProgressStore::Set(const std::string& key, const StoreValue& value) {
    values_.insert_or_assign(key, value);
    if (IsNan(value)) {
        // SQLite would store NaN as NULL, which is not a float any more; the file keeps the
        // last value it could hold.
        pending_.erase(key);
        log_.Error("progress store: could not save key " + Quoted(key) + " to " + path_.string() +
                   ": NaN cannot be stored");
    } else {
        pending_.insert(key);
        if (batchDepth_ == 0) RetryPendingWrites();
    }
    if (observer_) observer_(key, value);
}

ProgressStore::Batch::~Batch() {
    if (--store_.batchDepth_ > 0) return;
    try {
        store_.RetryPendingWrites();
    } catch (const std::exception&) {
        // Only running out of memory gets here; the writes stay pending for the next attempt.
    }
}

bool ProgressStore::RetryPendingWrites() {
    if (pending_.empty() && problem_.empty()) return true;
    if (!db_) return Connect(false);
    if (auto failure = SavePending()) {
        // The next attempt starts from a new connection: one that met an I/O error may not
        // recover by itself.
        Close();
        ReportProblem(*failure);
        return false;
    }
    ClearProblem();
    return true;
}

}  // namespace engine
