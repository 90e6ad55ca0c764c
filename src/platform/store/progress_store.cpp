#include "platform/store/progress_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <ctime>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <vector>

namespace engine {
namespace {

namespace fs = std::filesystem;

// Long enough to ride out another process's checkpoint, short enough not to freeze a frame for
// long when something else holds the file.
constexpr int kBusyTimeoutMs = 2000;

// SQLite finds these by appending to the database's name: moving them with the file keeps a
// kept store openable, and leaving one behind would replay old pages into the fresh store.
constexpr std::string_view kCompanionSuffixes[] = {"-wal", "-shm", "-journal"};

// `value` has no declared type on purpose: any declared type gives the column an affinity that
// converts values (REAL turns 3 into 3.0, NUMERIC turns "42" into 42), and the type a value was
// written with is part of the value.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS progress(key TEXT PRIMARY KEY NOT NULL, value)";
constexpr const char* kUpsert =
    "INSERT INTO progress(key, value) VALUES(?1, ?2) "
    "ON CONFLICT(key) DO UPDATE SET value = excluded.value";

class Statement {
  public:
    Statement() = default;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { sqlite3_finalize(stmt_); }

    int Prepare(sqlite3* db, const char* sql) {
        return sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
    }
    sqlite3_stmt* get() const { return stmt_; }

  private:
    sqlite3_stmt* stmt_ = nullptr;
};

std::string ColumnText(sqlite3_stmt* stmt, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    if (!text) return {};
    return std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, column)));
}

// SQLite reports damage over several lines; the log wants one, and not a page-by-page essay.
std::string OneLine(const std::string& text) {
    constexpr size_t kMaxLength = 300;
    std::string line;
    for (char c : text) {
        if (c == '\n' || c == '\r') {
            if (!line.empty() && !line.ends_with("; ")) line += "; ";
        } else {
            line += c;
        }
    }
    if (line.ends_with("; ")) line.resize(line.size() - 2);
    if (line.size() > kMaxLength) line = line.substr(0, kMaxLength) + "...";
    return line;
}

bool IsLockError(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

std::string Quoted(const std::string& text) {
    return FormatStoreValue(StoreValue(text));
}

fs::path WithSuffix(const fs::path& path, std::string_view suffix) {
    std::string name = path.native();
    name += suffix;
    return fs::path(std::move(name));
}

bool PathTaken(const fs::path& path) {
    std::error_code ec;
    auto status = fs::symlink_status(path, ec);
    // An error other than "not there" (say, a permission problem) counts as taken, so a name
    // that cannot be checked is never overwritten.
    if (ec) return ec != std::errc::no_such_file_or_directory;
    return fs::exists(status);
}

bool NameAndCompanionsFree(const fs::path& path) {
    if (PathTaken(path)) return false;
    for (auto suffix : kCompanionSuffixes) {
        if (PathTaken(WithSuffix(path, suffix))) return false;
    }
    return true;
}

std::string LocalTimeStamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// A rename or a newly created file only survives power loss once its directory is synced.
void SyncDirectory(const fs::path& dir) {
    const fs::path& target = dir.empty() ? fs::path(".") : dir;
    int fd = ::open(target.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Renames the file and its companions to <name>.corrupt-<stamp>[-n]<suffix>. Returns the new
// name of the main file; throws when the file cannot be moved, because the only other way to
// make room for a fresh store would be to delete it.
fs::path MoveAside(const fs::path& path) {
    const std::string base = path.native() + ".corrupt-" + LocalTimeStamp();
    fs::path kept = base;
    for (int n = 1; !NameAndCompanionsFree(kept); ++n) kept = base + "-" + std::to_string(n);

    std::error_code ec;
    fs::rename(path, kept, ec);
    if (ec) {
        throw std::runtime_error("progress store: cannot move unusable " + path.string() +
                                 " aside to " + kept.string() + ": " + ec.message());
    }
    for (auto suffix : kCompanionSuffixes) {
        fs::path companion = WithSuffix(path, suffix);
        if (!PathTaken(companion)) continue;
        fs::rename(companion, WithSuffix(kept, suffix), ec);
        if (ec) {
            throw std::runtime_error("progress store: moved unusable " + path.string() + " to " +
                                     kept.string() + " but cannot move " + companion.string() +
                                     ": " + ec.message());
        }
    }
    SyncDirectory(path.parent_path());
    return kept;
}

const char* SqliteTypeName(int type) {
    switch (type) {
        case SQLITE_INTEGER:
            return "an integer";
        case SQLITE_FLOAT:
            return "a real";
        case SQLITE_TEXT:
            return "text";
        case SQLITE_BLOB:
            return "a blob";
        case SQLITE_NULL:
            return "null";
    }
    return "an unknown type";
}

}  // namespace

std::string FormatStoreValue(const StoreValue& value) {
    if (const int* i = std::get_if<int>(&value)) return std::to_string(*i);
    if (const float* f = std::get_if<float>(&value)) {
        char text[64];
        // Without a precision to_chars writes the shortest text that reads back to the same float.
        auto result = std::to_chars(text, text + sizeof text, *f);
        return std::string(text, result.ptr) + "f";
    }
    const std::string& s = std::get<std::string>(value);
    std::string out;
    out.reserve(s.size() + 2);
    out += '"';
    for (char c : s) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    static constexpr char kHex[] = "0123456789abcdef";
                    out += "\\u00";
                    out += kHex[(c >> 4) & 0xf];
                    out += kHex[c & 0xf];
                } else {
                    out += c;  // UTF-8 sequences pass through untouched
                }
        }
    }
    out += '"';
    return out;
}

ProgressStore::ProgressStore(std::filesystem::path path, Log& log)
    : path_(std::move(path)), log_(log) {}

ProgressStore::~ProgressStore() {
    Close(false);
}

std::unique_ptr<ProgressStore> ProgressStore::Open(const std::filesystem::path& dataDir, Log& log) {
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (ec) {
        throw std::runtime_error("progress store: cannot create data folder " + dataDir.string() +
                                 ": " + ec.message());
    }
    std::unique_ptr<ProgressStore> store(new ProgressStore(dataDir / "progress.db", log));
    const fs::path& path = store->path_;

    std::string reason;
    OpenStatus status = store->TryOpen(reason);
    if (status == OpenStatus::Ok) return store;
    store->Close(true);
    if (status == OpenStatus::Locked) {
        throw std::runtime_error("progress store: " + path.string() +
                                 " is locked by another process: " + reason);
    }
    if (!PathTaken(path)) {
        // Nothing was there to be unusable: the file itself cannot be created.
        throw std::runtime_error("progress store: cannot create " + path.string() + ": " + reason);
    }

    fs::path kept = MoveAside(path);
    log.Error("progress store: " + path.string() + " is not a usable store (" + reason +
              "); kept it as " + kept.string() + " and started a fresh store");

    std::string freshReason;
    if (store->TryOpen(freshReason) != OpenStatus::Ok) {
        store->Close(false);
        throw std::runtime_error("progress store: cannot create a fresh " + path.string() + ": " +
                                 freshReason);
    }
    SyncDirectory(path.parent_path());
    return store;
}

ProgressStore::OpenStatus ProgressStore::TryOpen(std::string& reason) {
    values_.clear();
    auto fail = [&](int rc, const std::string& what) {
        reason = what + ": " + (db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
        return IsLockError(rc) ? OpenStatus::Locked : OpenStatus::Unusable;
    };

    int rc =
        sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) return fail(rc, "cannot open it");
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    if (sqlite3_db_readonly(db_, "main") == 1) {
        reason = "the file cannot be written";
        return OpenStatus::Unusable;
    }

    // Checked before anything is written, so a damaged file is kept exactly as it was found.
    {
        Statement check;
        rc = check.Prepare(db_, "PRAGMA quick_check(10)");
        if (rc != SQLITE_OK) return fail(rc, "cannot read it as a database");
        rc = sqlite3_step(check.get());
        if (rc != SQLITE_ROW) return fail(rc, "quick_check did not run");
        std::string verdict = ColumnText(check.get(), 0);
        if (verdict != "ok") {
            reason = "quick_check found damage: " + OneLine(verdict);
            return OpenStatus::Unusable;
        }
    }

    bool haveTable = false;
    {
        Statement info;
        rc = info.Prepare(db_, "PRAGMA table_info(progress)");
        if (rc != SQLITE_OK) return fail(rc, "cannot read its schema");
        std::vector<std::string> columns;
        bool shapeOk = true;
        int index = 0;
        while ((rc = sqlite3_step(info.get())) == SQLITE_ROW) {
            std::string name = ColumnText(info.get(), 1);
            std::string type = ColumnText(info.get(), 2);
            int pk = sqlite3_column_int(info.get(), 5);
            columns.push_back(name + (type.empty() ? "" : " " + type) + (pk ? " pk" : ""));
            if (index == 0) {
                shapeOk = shapeOk && sqlite3_stricmp(name.c_str(), "key") == 0 &&
                          sqlite3_stricmp(type.c_str(), "TEXT") == 0 && pk == 1;
            } else if (index == 1) {
                shapeOk = shapeOk && sqlite3_stricmp(name.c_str(), "value") == 0 && type.empty() &&
                          pk == 0;
            }
            ++index;
        }
        if (rc != SQLITE_DONE) return fail(rc, "cannot read its schema");
        haveTable = !columns.empty();
        if (haveTable && (!shapeOk || columns.size() != 2)) {
            std::string shape;
            for (const auto& column : columns) shape += (shape.empty() ? "" : ", ") + column;
            reason = "the progress table has the wrong columns (" + shape + ")";
            return OpenStatus::Unusable;
        }
    }

    if (haveTable) {
        Statement rows;
        rc = rows.Prepare(db_, "SELECT key, value FROM progress");
        if (rc != SQLITE_OK) return fail(rc, "cannot load its rows");
        while ((rc = sqlite3_step(rows.get())) == SQLITE_ROW) LoadRow(rows.get());
        if (rc != SQLITE_DONE) return fail(rc, "cannot load its rows");
    }

    {
        Statement journal;
        rc = journal.Prepare(db_, "PRAGMA journal_mode=WAL");
        if (rc == SQLITE_OK) rc = sqlite3_step(journal.get());
        if (rc != SQLITE_ROW) return fail(rc, "cannot switch it to write-ahead logging");
        std::string mode = ColumnText(journal.get(), 0);
        if (mode != "wal") {
            // Some file systems cannot share the WAL index. Commits stay durable in the other
            // journal modes, so this is worth a line, not a lost store.
            log_.Error("progress store: " + path_.string() + " stays in journal mode " + mode +
                       " (write-ahead logging is unavailable here)");
        }
    }
    // FULL syncs the log on every commit: a write that returned survives power loss too.
    rc = sqlite3_exec(db_, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc, "cannot make its writes durable");
    rc = sqlite3_exec(db_, kCreateTable, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc, "cannot create the progress table");
    rc = sqlite3_prepare_v3(db_, kUpsert, -1, SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr);
    if (rc != SQLITE_OK) return fail(rc, "cannot prepare writes");
    return OpenStatus::Ok;
}

void ProgressStore::LoadRow(sqlite3_stmt* row) {
    if (sqlite3_column_type(row, 0) != SQLITE_TEXT) {
        log_.Error(std::string("progress store: skipped a row of ") + path_.string() +
                   " whose key is " + SqliteTypeName(sqlite3_column_type(row, 0)));
        return;
    }
    std::string key = ColumnText(row, 0);
    auto skip = [&](const std::string& why) {
        log_.Error("progress store: skipped key " + Quoted(key) + " in " + path_.string() + ": " +
                   why);
    };
    switch (int type = sqlite3_column_type(row, 1)) {
        case SQLITE_INTEGER: {
            sqlite3_int64 value = sqlite3_column_int64(row, 1);
            if (value < INT_MIN || value > INT_MAX) {
                skip("integer " + std::to_string(value) + " does not fit an int");
                return;
            }
            values_.insert_or_assign(std::move(key), static_cast<int>(value));
            return;
        }
        case SQLITE_FLOAT: {
            double value = sqlite3_column_double(row, 1);
            // Every float converts to a double exactly, so values written here read back
            // bit-exact; anything beyond float range was written by something else.
            if (std::isfinite(value) && std::fabs(value) > FLT_MAX) {
                skip("real " + std::to_string(value) + " does not fit a float");
                return;
            }
            values_.insert_or_assign(std::move(key), static_cast<float>(value));
            return;
        }
        case SQLITE_TEXT:
            values_.insert_or_assign(std::move(key), ColumnText(row, 1));
            return;
        default:
            skip(std::string("the stored value is ") + SqliteTypeName(type));
            return;
    }
}

void ProgressStore::Close(bool keepWal) {
    sqlite3_finalize(upsert_);
    upsert_ = nullptr;
    if (!db_) return;
    // Closing the last connection normally checkpoints the log into the file; for a file that
    // is about to be kept aside, both stay exactly as they were found.
    if (keepWal) sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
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
    std::string error = Persist(key, value);
    if (!error.empty()) {
        log_.Error("progress store: could not save key " + Quoted(key) + " to " + path_.string() +
                   ": " + error);
    }
    if (observer_) observer_(key, value);
}

std::string ProgressStore::Persist(const std::string& key, const StoreValue& value) {
    if (const float* f = std::get_if<float>(&value); f && std::isnan(*f)) {
        // SQLite would store NaN as NULL, which is not a float any more.
        return "NaN cannot be stored";
    }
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
    // In autocommit mode this step is a whole transaction, committed and synced when it returns.
    if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
    std::string error;
    if (rc != SQLITE_DONE) error = sqlite3_errmsg(db_);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (!error.empty() && !sqlite3_get_autocommit(db_)) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    return error;
}

}  // namespace engine
