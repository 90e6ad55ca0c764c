/*
 * Gives each store test its own data folder and several views of what a store leaves there: raw
 * bytes, a plain SQLite connection, the kept files and the log. The fixture makes the folder in
 * SetUp and removes it in TearDown. Stores opened through OpenStore are handed the fixture's log_,
 * which Errors() reads back.
 */
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/log.h"
#include "platform/store/progress_store.h"

namespace engine::testing_store {

namespace fs = std::filesystem;

// A path that cannot be opened gives an empty string, just as an empty file does.
inline std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces the whole file, so a shorter string leaves no tail of the old content. Binary mode
// writes zeros and newlines as they are.
inline void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A second, plain connection to the store's file, the way another tool would see it.
class RawDb {
  public:
    explicit RawDb(const fs::path& path) {
        // CREATE turns a missing file into a new database instead of a failure. After a failed
        // open SQLite normally still hands back a connection, which carries the message and has to
        // be closed by the destructor.
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr) != SQLITE_OK) {
            ADD_FAILURE() << "cannot open " << path << ": " << sqlite3_errmsg(db_);
        }
    }
    ~RawDb() { sqlite3_close_v2(db_); }
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;

    void Exec(const char* sql) {
        char* error = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
            ADD_FAILURE() << sql << ": " << (error ? error : "?");
        }
        // SQLite allocated the message, so it must be released here; after a success the pointer
        // is null, which sqlite3_free ignores.
        sqlite3_free(error);
    }

    // First column of the first row, as text; bound parameters are text.
    std::string Scalar(const char* sql, const std::vector<std::string>& params = {}) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db_);
            return "<error>";
        }
        for (size_t i = 0; i < params.size(); ++i) {
            // SQLite counts parameters from 1, so params[0] fills the first placeholder.
            sqlite3_bind_text64(stmt, static_cast<int>(i + 1), params[i].data(), params[i].size(),
                                SQLITE_TRANSIENT, SQLITE_UTF8);
        }
        // Stays the result when the step yields no row, whether the query found nothing or failed
        // while running.
        std::string result = "<no row>";
        if (sqlite3_step(stmt) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            // Text is fetched before its byte count, because the fetch may convert the value and
            // change its size. The copy must be made before sqlite3_finalize, which ends the life
            // of the pointer.
            result = text ? std::string(text, sqlite3_column_bytes(stmt, 0)) : "<null>";
        }
        sqlite3_finalize(stmt);
        return result;
    }

  private:
    sqlite3* db_ = nullptr;
};

// Whether any line of the level holds the text.
inline bool Mentions(const Log& log, LogLevel level, const std::string& text) {
    for (const auto& line : log.Lines()) {
        if (line.level == level && line.text.find(text) != std::string::npos) return true;
    }
    return false;
}

inline std::vector<std::string> ErrorsIn(const Log& log) {
    std::vector<std::string> errors;
    for (const auto& line : log.Lines()) {
        if (line.level == LogLevel::Error) errors.push_back(line.text);
    }
    return errors;
}

class ProgressStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id keeps test runs in parallel processes out of each other's folders.
        std::string name = std::string("stuntdrive-") + info->test_suite_name() + "." +
                           info->name() + "-" + std::to_string(getpid());
        for (char& c : name) {
            // Parameterized tests have slashes in their names, which would otherwise become nested
            // folders.
            if (c == '/') c = '_';
        }
        dir_ = fs::temp_directory_path() / name;
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::unique_ptr<ProgressStore> OpenStore(const fs::path& dataDir) {
        return ProgressStore::Open(dataDir, log_);
    }
    std::unique_ptr<ProgressStore> OpenStore() { return OpenStore(dir_); }
    fs::path DbPath() const { return dir_ / "progress.db"; }

    std::vector<std::string> Errors() const { return ErrorsIn(log_); }

    // Counts main database files only: "progress.db.corrupt-1" is kept,
    // "progress.db.corrupt-1-wal" is skipped. Directory order is unspecified, so the result is not
    // sorted.
    static std::vector<fs::path> KeptFiles(const fs::path& dataDir) {
        std::vector<fs::path> kept;
        for (const auto& entry : fs::directory_iterator(dataDir)) {
            std::string name = entry.path().filename().string();
            if (name.starts_with("progress.db.corrupt-") && !name.ends_with("-wal") &&
                !name.ends_with("-shm") && !name.ends_with("-journal")) {
                kept.push_back(entry.path());
            }
        }
        return kept;
    }

    Log log_;
    fs::path dir_;
};

}  // namespace engine::testing_store
