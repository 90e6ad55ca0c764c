#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>

#include "platform/engine/log.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

// One stored value: the store keeps integers, floats and strings under case-sensitive keys.
using StoreValue = std::variant<int, float, std::string>;

std::string FormatStoreValue(const StoreValue& value);  // 42, 1.5f, "text"

// The game's persistent key/value store, on SQLite at <data-dir>/progress.db.
// Every set is its own committed transaction, so a killed process loses no write that returned.
// Reads are served from memory; the file is read once, when the store opens.
class ProgressStore {
  public:
    using WriteObserver = std::function<void(const std::string& key, const StoreValue& value)>;

    // Opens (or creates) <dataDir>/progress.db. A file that is not a readable, intact store is
    // moved aside next to it (kept, never deleted), an engine-log error names both paths, and a
    // fresh store is created in its place. Throws std::runtime_error only when no store can be
    // created at all (for instance, an unwritable data folder).
    static std::unique_ptr<ProgressStore> Open(const std::filesystem::path& dataDir, Log& log);
    ~ProgressStore();

    ProgressStore(const ProgressStore&) = delete;
    ProgressStore& operator=(const ProgressStore&) = delete;

    // A read of a key that is absent, or stored with another type, returns the default.
    int GetInt(const std::string& key, int defaultValue = 0) const;
    float GetFloat(const std::string& key, float defaultValue = 0.0f) const;
    std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
    bool HasKey(const std::string& key) const;
    std::optional<StoreValue> Get(const std::string& key) const;

    // A write replaces the key's value and type. A write that cannot be committed is written to
    // the engine log as an error and leaves the value in memory, so the running game goes on.
    void SetInt(const std::string& key, int value);
    void SetFloat(const std::string& key, float value);
    void SetString(const std::string& key, const std::string& value);
    void Set(const std::string& key, const StoreValue& value);

    // Called after each write (the trace records store writes).
    void SetWriteObserver(WriteObserver observer) { observer_ = std::move(observer); }

    const std::filesystem::path& path() const { return path_; }

  private:
    // Locked means another process holds the file; it is left alone rather than moved aside.
    enum class OpenStatus { Ok, Unusable, Locked };

    ProgressStore(std::filesystem::path path, Log& log);

    OpenStatus TryOpen(std::string& reason);
    void LoadRow(sqlite3_stmt* row);
    // keepWal leaves an unusable file's write-ahead log as it is, so it can be kept with the file.
    void Close(bool keepWal);
    std::string Persist(const std::string& key, const StoreValue& value);  // "" when committed

    std::filesystem::path path_;
    Log& log_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    std::unordered_map<std::string, StoreValue> values_;
    WriteObserver observer_;
};

}  // namespace engine
