#include "platform/store/store_reader.h"

#include <sqlite3.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <string_view>

#include "platform/store/store_files.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Long enough to ride out another process's checkpoint, short enough not to freeze a frame for
// long when something else holds the file.
constexpr int kBusyTimeoutMs = 2000;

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

// A reading connection never checkpoints on close: a damaged file and its log are kept
// exactly as they were found.
class ReadConnection {
  public:
    ReadConnection() = default;
    ReadConnection(const ReadConnection&) = delete;
    ReadConnection& operator=(const ReadConnection&) = delete;
    ~ReadConnection() {
        if (!db_) return;
        sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        sqlite3_close_v2(db_);
    }
    int Open(const std::string& name, int flags) {
        return sqlite3_open_v2(name.c_str(), &db_, flags, nullptr);
    }
    sqlite3* get() const { return db_; }

  private:
    sqlite3* db_ = nullptr;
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

std::string UriFor(const fs::path& path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    for (unsigned char c : path.native()) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') ||
                           std::string_view("/-._~").find(c) != std::string_view::npos;
        if (plain) {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 0xf];
        }
    }
    return uri + "?immutable=1";
}

StoreFailure Damage(const std::string& detail) {
    return {StoreFailureKind::Damaged, detail, "the save file is damaged"};
}

void LoadRow(sqlite3_stmt* row, const fs::path& path, StoreFileContents& out) {
    if (sqlite3_column_type(row, 0) != SQLITE_TEXT) {
        out.skipped.push_back(std::string("progress store: skipped a row of ") + path.string() +
                              " whose key is " + SqliteTypeName(sqlite3_column_type(row, 0)));
        return;
    }
    std::string key = ColumnText(row, 0);
    auto skip = [&](const std::string& why) {
        out.skipped.push_back("progress store: skipped key " + FormatStoreValue(StoreValue(key)) +
                              " in " + path.string() + ": " + why);
    };
    switch (int type = sqlite3_column_type(row, 1)) {
        case SQLITE_INTEGER: {
            sqlite3_int64 value = sqlite3_column_int64(row, 1);
            if (value < INT_MIN || value > INT_MAX) {
                skip("integer " + std::to_string(value) + " does not fit an int");
                return;
            }
            out.rows.insert_or_assign(std::move(key), static_cast<int>(value));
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
            out.rows.insert_or_assign(std::move(key), static_cast<float>(value));
            return;
        }
        case SQLITE_TEXT:
            out.rows.insert_or_assign(std::move(key), ColumnText(row, 1));
            return;
        default:
            skip(std::string("the stored value is ") + SqliteTypeName(type));
            return;
    }
}

// One way of reading the file. `exclusive` keeps the log's index in private memory, so reading
// needs no room on the disk for the shared one.
StoreFileContents ReadWith(const fs::path& path, const std::string& name, int flags,
                           bool exclusive) {
    StoreFileContents out;
    ReadConnection connection;
    int rc = connection.Open(name, flags);
    sqlite3* db = connection.get();
    auto fail = [&](int code, const std::string& what) {
        out.failure = DescribeFailure(code, db, what + " " + path.string());
        return std::move(out);
    };
    if (rc != SQLITE_OK) return fail(rc, "cannot open");
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    if (exclusive) {
        rc = sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) return fail(rc, "cannot lock");
    }

    // Checked before anything is written, so a damaged file is kept exactly as it was found.
    // The full check, not quick_check: that one passes a key index that no longer matches the
    // rows, and a write looked up through such an index lands on another key's row. The store
    // is a few pages, so the full check costs nothing.
    {
        Statement check;
        rc = check.Prepare(db, "PRAGMA integrity_check(10)");
        if (rc != SQLITE_OK) return fail(rc, "cannot read as a database");
        rc = sqlite3_step(check.get());
        if (rc != SQLITE_ROW) return fail(rc, "cannot check");
        std::string verdict = ColumnText(check.get(), 0);
        if (verdict != "ok") {
            out.failure = Damage("integrity_check found damage: " + OneLine(verdict));
            return out;
        }
    }

    bool haveTable = false;
    {
        Statement info;
        rc = info.Prepare(db, "PRAGMA table_info(progress)");
        if (rc != SQLITE_OK) return fail(rc, "cannot read the schema of");
        std::vector<std::string> columns;
        bool shapeOk = true;
        int index = 0;
        while ((rc = sqlite3_step(info.get())) == SQLITE_ROW) {
            std::string column = ColumnText(info.get(), 1);
            std::string type = ColumnText(info.get(), 2);
            int pk = sqlite3_column_int(info.get(), 5);
            columns.push_back(column + (type.empty() ? "" : " " + type) + (pk ? " pk" : ""));
            if (index == 0) {
                shapeOk = shapeOk && sqlite3_stricmp(column.c_str(), "key") == 0 &&
                          sqlite3_stricmp(type.c_str(), "TEXT") == 0 && pk == 1;
            } else if (index == 1) {
                shapeOk = shapeOk && sqlite3_stricmp(column.c_str(), "value") == 0 &&
                          type.empty() && pk == 0;
            }
            ++index;
        }
        if (rc != SQLITE_DONE) return fail(rc, "cannot read the schema of");
        haveTable = !columns.empty();
        if (haveTable && (!shapeOk || columns.size() != 2)) {
            // Not a store of ours, whatever else it is: writing our rows into it would mangle
            // it, so it is kept aside like a damaged one.
            std::string shape;
            for (const auto& column : columns) shape += (shape.empty() ? "" : ", ") + column;
            out.failure = Damage("the progress table has the wrong columns (" + shape + ")");
            return out;
        }
    }

    if (haveTable) {
        Statement rows;
        rc = rows.Prepare(db, "SELECT key, value FROM progress");
        if (rc != SQLITE_OK) return fail(rc, "cannot load the rows of");
        while ((rc = sqlite3_step(rows.get())) == SQLITE_ROW) LoadRow(rows.get(), path, out);
        if (rc != SQLITE_DONE) {
            out.rows.clear();
            out.skipped.clear();
            return fail(rc, "cannot load the rows of");
        }
    }
    return out;
}

}  // namespace

StoreFileContents ReadStoreFile(const fs::path& path) {
    // The usual way first; it creates the file when there is none.
    StoreFileContents first =
        ReadWith(path, path.native(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, false);
    if (!first.failure || first.failure->kind != StoreFailureKind::Unsaved) return first;
    if (!store_files::PathTaken(path)) {
        first.fileMissing = true;
        return first;
    }
    // A full disk leaves no room for the shared index of the log, and a read-only folder no way
    // to create it.
    StoreFileContents alone = ReadWith(path, path.native(), SQLITE_OPEN_READWRITE, true);
    if (!alone.failure || alone.failure->kind != StoreFailureKind::Unsaved) return alone;
    // An immutable read skips the log, so it is only right when there is no log to replay.
    if (!store_files::HasWriteAheadLog(path)) {
        StoreFileContents frozen =
            ReadWith(path, UriFor(path), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, false);
        if (!frozen.failure || frozen.failure->kind != StoreFailureKind::Unsaved) return frozen;
    }
    return first;  // the usual way's reason says most about what is wrong
}

}  // namespace engine
