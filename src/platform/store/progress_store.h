#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>

#include "platform/base/engine_service.h"
#include "platform/base/log.h"
#include "platform/store/store_failure.h"
#include "platform/store/store_value.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

// The game's persistent key/value store, on SQLite at <data-dir>/progress.db.
// Every set outside a Batch is its own committed transaction the moment it returns, so a crash
// or kill of the game loses no write that returned. The commit reaches the operating system, not
// yet the disk: after an operating-system crash or power loss at most the writes since the last
// Sync() are lost, and the file is never damaged. The engine syncs at application pause, at each
// scene load and at quit (when the store closes), so a write never waits for the disk.
// Reads are served from memory, so they see every write at once, saved or not; the file is read
// once, when the store opens (or, when it cannot be read then, at the first later attempt that
// can).
//
// Only a file SQLite reports as corrupt or not a database (or one whose progress table is not
// ours) is moved aside. When the file cannot be written (a full disk, no permission, a read-only
// file or folder, an I/O error), the game plays on from memory: what could be read stays
// readable, every write is kept, the engine log gets one error, persistenceProblem() tells the
// front-end, and the unsaved writes are tried again at each later write, at
// RetryPendingWrites(), at Sync() and when the store closes.
//
// As an engine service it syncs at its points of the frame: when the application pauses (the
// player may leave the game for good from a pause) and after a requested scene load (a load
// stalls anyway); writes a full or read-only disk held back are tried again when the
// application resumes.
class ProgressStore : public EngineService {
  public:
    using WriteObserver = std::function<void(const std::string& key, const StoreValue& value)>;

    // The writes made while a Batch lives are committed together, in one transaction, when the
    // last open Batch ends: all of them reach the file or none does (the level completion moves
    // "level_number" and "compare" together). Reads see them at once. A batch must end within
    // the code that opened it, never across a frame: until it ends its writes are not saved.
    class Batch {
      public:
        explicit Batch(ProgressStore& store) : store_(store) { ++store_.batchDepth_; }
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

      private:
        ProgressStore& store_;
    };

    // Opens (or creates) <dataDir>/progress.db. A damaged file is moved aside next to it (kept,
    // never deleted), an engine-log error names both paths, and a fresh store is created in its
    // place. Throws std::runtime_error only when the data folder cannot be made or another
    // process holds the file.
    static std::unique_ptr<ProgressStore> Open(const std::filesystem::path& dataDir, Log& log);
    ~ProgressStore() override;

    ProgressStore(const ProgressStore&) = delete;
    ProgressStore& operator=(const ProgressStore&) = delete;

    // A read of a key that is absent, or stored with another type, returns the default.
    int GetInt(const std::string& key, int defaultValue = 0) const;
    float GetFloat(const std::string& key, float defaultValue = 0.0f) const;
    std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
    bool HasKey(const std::string& key) const;
    std::optional<StoreValue> Get(const std::string& key) const;

    // A write replaces the key's value and type at once in memory; one that cannot be saved
    // yet is kept for the next attempt (a NaN, which the file cannot hold, is logged instead).
    void SetInt(const std::string& key, int value);
    void SetFloat(const std::string& key, float value);
    void SetString(const std::string& key, const std::string& value);
    void Set(const std::string& key, const StoreValue& value);

    // Saves every write not saved yet; true when none is left. Cheap when nothing is pending.
    // Inside a Batch it commits what the batch holds so far.
    bool RetryPendingWrites();
    size_t pendingWrites() const { return pending_.size(); }

    // Saves what is pending, then makes every saved write survive an operating-system crash or
    // power loss: it waits for the disk (a few fsyncs, about a millisecond), so the engine calls
    // it where a pause costs nothing: application pause, scene loads and quit. False when some
    // write is not on the disk yet (it stays in memory and is tried again).
    bool Sync();

    // "" while saving works, else "Progress cannot be saved: <reason>" for the player.
    const std::string& persistenceProblem() const { return problem_; }

    // Called after each write (the trace records store writes).
    void SetWriteObserver(WriteObserver observer) { observer_ = std::move(observer); }

    const std::filesystem::path& path() const { return path_; }

    void ApplicationPause(bool paused) override;
    void AfterRequestedSceneLoad() override { Sync(); }

  private:
    ProgressStore(std::filesystem::path path, Log& log);

    // Reads the file if it has not been read yet, moves a damaged one aside, opens it for
    // writing and saves what is pending. Throws only when another process holds the file at
    // start-up.
    bool Connect(bool atStart);
    bool ReplaceDamaged(const std::string& why);
    std::optional<StoreFailure> OpenForWriting();
    std::optional<StoreFailure> SavePending();
    std::optional<StoreFailure> Upsert(const std::string& key, const StoreValue& value);
    std::optional<StoreFailure> SyncLog();
    void ReportProblem(const StoreFailure& failure, bool logIt = true);
    void ClearProblem();
    void Close();

    std::filesystem::path path_;
    Log& log_;
    sqlite3* db_ = nullptr;  // open for writing when not null
    sqlite3_stmt* upsert_ = nullptr;
    std::unordered_map<std::string, StoreValue> values_;
    std::set<std::string> pending_;  // keys whose value in memory is not in the file yet
    bool loaded_ = false;            // the file's rows are in values_ (or there was no file)
    bool blocked_ = false;           // the file is in a state no write may touch this session
    bool journalWarned_ = false;
    bool walMode_ = false;    // the connection logs ahead; commits are not synced one by one
    bool logSynced_ = false;  // every commit of this connection is on the disk
    int batchDepth_ = 0;
    std::string problem_;
    WriteObserver observer_;
};

}  // namespace engine
