/*
 * Checks a progress store against database files on disk: values come back with the same type and
 * bits, damaged files are set aside unchanged, and refused writes are held in memory and reported
 * once. A typical test writes through one store, destroys it and opens another on the same folder,
 * so what the second one returns must have come from the file. RawDb connections look at or alter
 * that file from outside, and log lines show what the player is told. Destroying the first store
 * before the second opens is what makes such a check count.
 */
#include "platform/store/progress_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cfloat>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <limits>
#include <new>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/store/store_test_support.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using namespace testing_store;

// Comparing floats with == would let -0.0f pass for 0.0f; comparing bits does not. memcpy is the
// well-defined way to get at them, where a pointer cast would break the aliasing rules.
uint32_t Bits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

TEST_F(ProgressStoreTest, AbsentKeysReadAsDefaultsAndHasKeyTellsThemFromZero) {
    auto store = OpenStore();
    EXPECT_EQ(store->GetInt("missing"), 0);
    EXPECT_EQ(store->GetInt("missing", 7), 7);
    EXPECT_EQ(store->GetFloat("missing"), 0.0f);
    EXPECT_EQ(store->GetFloat("missing", 2.5f), 2.5f);
    EXPECT_EQ(store->GetString("missing"), "");
    EXPECT_EQ(store->GetString("missing", "none"), "none");
    EXPECT_FALSE(store->HasKey("missing"));
    EXPECT_FALSE(store->Get("missing").has_value());

    store->SetInt("zero", 0);
    store->SetString("empty", "");
    EXPECT_TRUE(store->HasKey("zero"));
    EXPECT_TRUE(store->HasKey("empty"));
    // The fallback 7 must be ignored: the key exists and its value happens to be 0. The same goes
    // for the empty string on the next line.
    EXPECT_EQ(store->GetInt("zero", 7), 0);
    EXPECT_EQ(store->GetString("empty", "none"), "");
    EXPECT_EQ(store->Get("zero"), StoreValue(0));
    EXPECT_EQ(store->path(), DbPath());
    EXPECT_TRUE(fs::exists(DbPath()));
}

// The checks run twice, before and after a reopen, because the file could merge what memory keeps
// apart: a case-insensitive key column would hold one row for cash and Cash.
TEST_F(ProgressStoreTest, KeysAreCaseSensitive) {
    {
        auto store = OpenStore();
        store->SetInt("cash", 100);
        store->SetInt("Cash", 5);
        EXPECT_EQ(store->GetInt("cash"), 100);
        EXPECT_EQ(store->GetInt("Cash"), 5);
        EXPECT_FALSE(store->HasKey("CASH"));
    }
    auto store = OpenStore();
    EXPECT_EQ(store->GetInt("cash"), 100);
    EXPECT_EQ(store->GetInt("Cash"), 5);
    EXPECT_FALSE(store->HasKey("CASH"));
}

TEST_F(ProgressStoreTest, TypeIsPartOfTheValueAndAWriteReplacesIt) {
    {
        auto store = OpenStore();
        store->SetInt("slot", 1);
        // Asking for another type yields the fallback and not a conversion: the stored 1 comes
        // back as 9.0f here, not as 1.0f.
        EXPECT_EQ(store->GetFloat("slot", 9.0f), 9.0f);
        EXPECT_EQ(store->GetString("slot", "d"), "d");

        store->SetString("slot", "42");
        EXPECT_EQ(store->GetInt("slot", 7), 7) << "a string that looks like a number is no int";
        EXPECT_EQ(store->GetString("slot"), "42");

        // A write replaces the type along with the value, so neither the old string nor the int
        // before it can still be read.
        store->SetFloat("slot", 2.5f);
        EXPECT_EQ(store->GetString("slot", "d"), "d");
        EXPECT_EQ(store->GetInt("slot", 7), 7);
        EXPECT_EQ(store->Get("slot"), StoreValue(2.5f));

        // 3 and 3.0f are the same number, so after the reopen only the type stored in the file can
        // tell them apart.
        store->SetInt("whole", 3);
        store->SetFloat("whole-float", 3.0f);
    }
    auto store = OpenStore();
    EXPECT_EQ(store->Get("slot"), StoreValue(2.5f));
    EXPECT_EQ(store->Get("whole"), StoreValue(3));
    EXPECT_EQ(store->Get("whole-float"), StoreValue(3.0f));
}

TEST_F(ProgressStoreTest, ReopenKeepsEveryValueExactlyWithItsSqliteType) {
    // The values sit on edges. Floats go through SQLite's 8-byte REAL and must narrow back to the
    // same bits, down to the smallest denormal and out to infinity. Strings with a zero byte are
    // built with an explicit length, 12 for "before\0after" (6 + 1 + 5), because the constructor
    // without a length would stop at the zero.
    const std::vector<std::pair<std::string, StoreValue>> values = {
        {"int-min", INT_MIN},
        {"int-max", INT_MAX},
        {"int-neg", -1},
        {"float-tenth", 0.1f},
        {"float-third", 1.0f / 3.0f},
        {"float-neg-zero", -0.0f},
        {"float-denorm", std::numeric_limits<float>::denorm_min()},
        {"float-max", FLT_MAX},
        {"float-neg-min", -FLT_MIN},
        {"float-inf", std::numeric_limits<float>::infinity()},
        {"float-neg-inf", -std::numeric_limits<float>::infinity()},
        {"float-whole", 3.0f},
        {"str-empty", std::string()},
        {"str-unicode", std::string("Straße → 終点 🏁 ünïcødé")},
        {"str-quotes", std::string("he said \"jump\" and 'land' \\ back\\")},
        {"str-control", std::string("line\nbreak\ttab\r\x01")},
        {"str-nul", std::string("before\0after", 12)},
        {"str-long", std::string(200000, 'z')},
        {std::string("key with\0nul", 12), 1},
        {"ключ", std::string("значение")},
    };
    {
        auto store = OpenStore();
        for (const auto& [key, value] : values) store->Set(key, value);
    }
    auto store = OpenStore();
    for (const auto& [key, value] : values) {
        // Formatting the key escapes control characters and zero bytes, so the trace stays
        // readable for the odd keys too.
        SCOPED_TRACE(FormatStoreValue(key));
        auto read = store->Get(key);
        ASSERT_TRUE(read.has_value());
        // Checked first, so that a changed type is reported as such and std::get below cannot
        // throw.
        ASSERT_EQ(read->index(), value.index());
        if (const float* f = std::get_if<float>(&value)) {
            EXPECT_EQ(Bits(std::get<float>(*read)), Bits(*f));
        } else {
            EXPECT_EQ(*read, value);
        }
    }
    EXPECT_TRUE(Errors().empty());

    // Another program reading the file sees honest SQLite types, not text dumps.
    store.reset();
    RawDb raw(DbPath());
    EXPECT_EQ(raw.Scalar("SELECT typeof(value) FROM progress WHERE key = ?1", {"int-max"}),
              "integer");
    // A whole 3.0f is the risky one: stored as an integer, it would come back as an int.
    EXPECT_EQ(raw.Scalar("SELECT typeof(value) FROM progress WHERE key = ?1", {"float-whole"}),
              "real");
    EXPECT_EQ(raw.Scalar("SELECT typeof(value) FROM progress WHERE key = ?1", {"str-unicode"}),
              "text");
}

TEST_F(ProgressStoreTest, FormatStoreValue) {
    const std::vector<std::pair<StoreValue, std::string>> cases = {
        {42, "42"},
        {-7, "-7"},
        {INT_MIN, "-2147483648"},
        {1.5f, "1.5f"},
        {3.0f, "3f"},
        {0.1f, "0.1f"},
        {-0.0f, "-0f"},
        {1e20f, "1e+20f"},
        {1.0f / 3.0f, "0.33333334f"},
        {std::string("x"), "\"x\""},
        {std::string(), "\"\""},
        {std::string("a\"b\\c"), "\"a\\\"b\\\\c\""},
        {std::string("\n\t\r\b\f"), "\"\\n\\t\\r\\b\\f\""},
        {std::string("\x01\x1f", 2), "\"\\u0001\\u001f\""},
        {std::string("\0", 1), "\"\\u0000\""},
        {std::string("ß🏁"), "\"ß🏁\""},
    };
    for (const auto& [value, expected] : cases) EXPECT_EQ(FormatStoreValue(value), expected);

    // The float text is the shortest that reads back to the very same float.
    for (float f : {0.1f, 1.0f / 3.0f, 16777217.0f, FLT_MAX, FLT_MIN,
                    std::numeric_limits<float>::denorm_min(), 123456.789f, -2.75e-30f}) {
        std::string text = FormatStoreValue(f);
        ASSERT_EQ(text.back(), 'f');
        text.pop_back();
        EXPECT_EQ(Bits(std::strtof(text.c_str(), nullptr)), Bits(f)) << text;
    }
}

TEST_F(ProgressStoreTest, SqlMetacharactersAreStoredAsPlainText) {
    const std::vector<std::string> nasty = {
        "x'); DROP TABLE progress;--",
        "'; DELETE FROM progress; --",
        "\"progress\" OR 1=1",
        "?1 ?2 :name @x $y %s",
        "'",
    };
    {
        auto store = OpenStore();
        store->SetInt("canary", 1);
        // Each string serves as key and as value, so both places where text enters the SQL are
        // tried.
        for (const auto& text : nasty) store->SetString(text, text);
    }
    auto store = OpenStore();
    EXPECT_EQ(store->GetInt("canary"), 1);
    for (const auto& text : nasty) EXPECT_EQ(store->GetString(text, "<absent>"), text);
    EXPECT_TRUE(Errors().empty());
    store.reset();

    RawDb raw(DbPath());
    EXPECT_EQ(raw.Scalar("SELECT count(*) FROM sqlite_schema WHERE name = 'progress'"), "1");
    // Five strings and the canary make six rows: nothing was deleted, and no two keys fell
    // together.
    EXPECT_EQ(raw.Scalar("SELECT count(*) FROM progress"), std::to_string(nasty.size() + 1));
    EXPECT_EQ(raw.Scalar("SELECT value FROM progress WHERE key = ?1", {nasty[0]}), nasty[0]);
}

TEST_F(ProgressStoreTest, WriteObserverSeesEveryWriteInOrder) {
    auto store = OpenStore();
    std::vector<std::pair<std::string, StoreValue>> seen;
    // The callback calls back into the store, so a write must have updated the value, and must
    // allow a nested Get, by the time it notifies.
    store->SetWriteObserver([&](const std::string& key, const StoreValue& value) {
        // The value is already readable when the observer hears of it.
        EXPECT_EQ(store->Get(key), value);
        seen.emplace_back(key, value);
    });
    store->SetInt("cash", 10);
    store->SetFloat("best", 1.25f);
    store->SetString("car", "buggy");
    store->Set("cash", StoreValue(11));
    // cash appears twice, as 10 and as 11: writes to one key are not merged for the observer, and
    // the generic Set reports just like the typed setters.
    const std::vector<std::pair<std::string, StoreValue>> expected = {
        {"cash", 10}, {"best", 1.25f}, {"car", std::string("buggy")}, {"cash", 11}};
    EXPECT_EQ(seen, expected);
}

TEST_F(ProgressStoreTest, WritesThatReturnedSurviveSigkill) {
    // The counter is shared between two processes. An atomic that is not lock-free would rely on a
    // lock private to each of them and protect nothing.
    static_assert(std::atomic<int>::is_always_lock_free);
    // Ordinary memory is copied on write after fork, so the parent would keep seeing 0. A shared
    // anonymous mapping stays common to both and keeps its contents when the child is killed.
    void* mapping = mmap(nullptr, sizeof(std::atomic<int>), PROT_READ | PROT_WRITE,
                         MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapping, MAP_FAILED);
    auto* completed = new (mapping) std::atomic<int>(0);

    // The child writes far more than it will get to, so the kill lands mid-burst.
    constexpr int kMaxWrites = 1'000'000;
    constexpr int kWritesBeforeKill = 500;
    pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child must not leave this block by returning, or it would run the remaining tests a
    // second time. _exit also skips the exit handlers and stream buffers it inherited from the
    // parent.
    if (child == 0) {
        int code = 3;  // the parent never killed us
        try {
            Log childLog;
            auto store = ProgressStore::Open(dir_, childLog);
            for (int i = 0; i < kMaxWrites; ++i) {
                store->SetInt("k" + std::to_string(i), i);
                // Raised only after SetInt has returned, so a count of n vouches for the keys k0
                // to k(n-1). Release here pairs with acquire in the parent.
                completed->store(i + 1, std::memory_order_release);
            }
        } catch (...) {
            code = 2;
        }
        _exit(code);
    }

    int status = 0;
    bool exitedEarly = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (completed->load(std::memory_order_acquire) < kWritesBeforeKill &&
           std::chrono::steady_clock::now() < deadline) {
        // With WNOHANG, waitpid returns 0 while the child runs and its pid once it has ended, so a
        // child that fails early ends the wait at once instead of after two minutes.
        if (waitpid(child, &status, WNOHANG) == child) {
            exitedEarly = true;
            break;
        }
        std::this_thread::yield();
    }
    // A child that exited early has already been reaped; its pid may belong to another process by
    // now, so it must not be signalled or waited for again.
    if (!exitedEarly) {
        kill(child, SIGKILL);
        ASSERT_EQ(waitpid(child, &status, 0), child);
    }
    // Read after the child is gone, so the count is final, and before the mapping is released. It
    // can be well above 500, since the child kept writing until the signal arrived.
    const int reported = completed->load(std::memory_order_acquire);
    munmap(mapping, sizeof(std::atomic<int>));
    ASSERT_FALSE(exitedEarly) << "child exited on its own, status " << status;
    // Proves that the child died from the kill in mid-work and did not shut its store down in an
    // orderly way.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    ASSERT_GE(reported, kWritesBeforeKill) << "child was too slow to write";

    {
        // The killed child could not close its database, so opening it here makes SQLite recover
        // from the log left behind before the check runs.
        RawDb raw(DbPath());
        EXPECT_EQ(raw.Scalar("PRAGMA integrity_check"), "ok");
    }
    auto store = OpenStore();
    // Only reported writes are claimed. One more may have reached the file just before the kill
    // without being counted, and the test does not care whether it did.
    for (int i = 0; i < reported; ++i) {
        ASSERT_EQ(store->GetInt("k" + std::to_string(i), -1), i) << "write " << i << " lost";
    }
    EXPECT_TRUE(Errors().empty());
    EXPECT_TRUE(KeptFiles(dir_).empty());
}

// Writes a store holding real progress, closed cleanly, for the damage cases to start from.
void WriteHealthyStore(const fs::path& dataDir, int rows) {
    Log log;
    auto store = ProgressStore::Open(dataDir, log);
    for (int i = 0; i < rows; ++i) {
        store->SetString("track-" + std::to_string(i),
                         std::string(300, static_cast<char>('a' + i % 26)));
    }
}

// make is given an existing empty folder and must leave a progress.db in it with no -wal or -shm
// beside it, which the test asserts before it goes on.
struct DamageCase {
    const char* name;
    void (*make)(const fs::path& dataDir);
};

const DamageCase kDamageCases[] = {
    {"garbage bytes",
     [](const fs::path& dataDir) {
         std::string bytes;
         // A fixed pattern, so failures repeat: the bytes start 7, 138, 18. They do not begin with
         // the SQLite header, so the file is not recognised as a database at all.
         for (int i = 0; i < 8192; ++i) bytes += static_cast<char>((i * 131 + 7) % 251);
         WriteBytes(dataDir / "progress.db", bytes);
     }},
    {"progress table of the wrong shape",
     [](const fs::path& dataDir) {
         RawDb raw(dataDir / "progress.db");
         // A perfectly valid database with a table of the right name but other columns. Opening it
         // succeeds, so the mismatch has to be noticed from the table itself.
         raw.Exec(
             "CREATE TABLE progress(id INTEGER PRIMARY KEY, name TEXT, score REAL);"
             "INSERT INTO progress(name, score) VALUES('cash', 12.0);");
     }},
    {"value column with a converting type",
     [](const fs::path& dataDir) {
         RawDb raw(dataDir / "progress.db");
         // The column names fit, but a TEXT column turns the int 12 into the string '12' on
         // insert, and every number would lose its type.
         raw.Exec(
             "CREATE TABLE progress(key TEXT PRIMARY KEY NOT NULL, value TEXT);"
             "INSERT INTO progress VALUES('cash', '12');");
     }},
    {"truncated header",
     [](const fs::path& dataDir) {
         WriteHealthyStore(dataDir, 20);
         std::string bytes = ReadBytes(dataDir / "progress.db");
         // An SQLite header is 100 bytes long, so 60 bytes keep the identifying text at the start
         // but not a complete header.
         WriteBytes(dataDir / "progress.db", bytes.substr(0, 60));
     }},
    {"damaged table page",
     [](const fs::path& dataDir) {
         WriteHealthyStore(dataDir, 200);
         std::string bytes = ReadBytes(dataDir / "progress.db");
         ASSERT_GT(bytes.size(), 4096u * 4);
         // Scribble over the btree page headers of a few pages past the schema page.
         for (size_t page = 1; page < 4; ++page) {
             // Page 0 in this count holds the file header and the schema and stays intact, so the
             // file looks fine at first and the damage shows only once rows are read. The writes
             // start at offsets 4096, 8192 and 12288, which the size check above keeps within the
             // file.
             for (size_t i = 0; i < 64; ++i) bytes[page * 4096 + i] = static_cast<char>(0xA5);
         }
         WriteBytes(dataDir / "progress.db", bytes);
     }},
};

TEST_F(ProgressStoreTest, UnusableFileIsKeptAsideAndAFreshStoreStarts) {
    for (const auto& damage : kDamageCases) {
        SCOPED_TRACE(damage.name);
        // The case's index in the array names its folder, 0 for the first, so the cases cannot see
        // each other's files. This works because the loop variable is a reference into the array.
        const fs::path dataDir = dir_ / std::to_string(&damage - kDamageCases);
        const fs::path db = dataDir / "progress.db";
        fs::create_directories(dataDir);
        damage.make(dataDir);
        for (auto suffix : {"-wal", "-shm"}) ASSERT_FALSE(fs::exists(db.string() + suffix));
        // With no log beside it, the database file is the whole of the old data, so comparing this
        // one file later is enough.
        const std::string original = ReadBytes(db);

        Log log;
        // The line may only claim a fresh store once one is there to take writes.
        bool claimedFresh = false;
        // The sink runs while Open is still working, so it sees the file as it was when the line
        // was logged. claimedFresh then catches the case where the line never came and the checks
        // inside never ran.
        log.AddSink([&](const LogLine& line) {
            if (line.text.find("started a fresh store") == std::string::npos) return;
            claimedFresh = true;
            RawDb raw(db);
            EXPECT_EQ(raw.Scalar("SELECT count(*) FROM sqlite_schema WHERE name = 'progress'"),
                      "1");
            // WAL mode is recorded in the database file, so a second connection can confirm that
            // the fresh store has been set up that far.
            EXPECT_EQ(raw.Scalar("PRAGMA journal_mode"), "wal");
        });
        std::unique_ptr<ProgressStore> store;
        ASSERT_NO_THROW(store = ProgressStore::Open(dataDir, log));
        EXPECT_TRUE(claimedFresh);
        EXPECT_EQ(store->persistenceProblem(), "") << "a fresh store saves";
        // The hand-made tables held cash and the healthy stores held track-0; neither may leak
        // from the old file into the fresh one.
        EXPECT_FALSE(store->HasKey("cash"));
        EXPECT_FALSE(store->HasKey("track-0"));

        auto kept = KeptFiles(dataDir);
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(ReadBytes(kept[0]), original) << "the player's file must be kept as it was";
        auto errors = ErrorsIn(log);
        ASSERT_EQ(errors.size(), 1u);
        // The message must fit on one line and name both the file that was unusable and the place
        // where it was kept, so the player can find it.
        EXPECT_EQ(errors[0].find('\n'), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(db.string()), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(kept[0].string()), std::string::npos) << errors[0];

        store->SetInt("cash", 5);
        store.reset();
        // Same folder, same log: a second open must find the fresh store healthy, with no new
        // error and no second kept file.
        store = ProgressStore::Open(dataDir, log);
        EXPECT_EQ(store->GetInt("cash"), 5);
        EXPECT_EQ(ErrorsIn(log).size(), 1u) << "the fresh store opens cleanly";
        EXPECT_EQ(KeptFiles(dataDir).size(), 1u);
    }
}

TEST_F(ProgressStoreTest, KeptNameIsUniqueAndCompanionsMoveWithTheFile) {
    const fs::path db = DbPath();
    WriteBytes(db, std::string(4096, 'G'));
    // A stale log next to a garbage file must go with it, or it would be replayed into the
    // fresh store.
    WriteBytes(db.string() + "-wal", std::string(1000, 'W'));
    WriteBytes(db.string() + "-shm", std::string(1000, 'S'));
    // Earlier kept files for every second this test might run in: one whole, and one of which
    // only the log is left, whose name must not be reused either.
    std::vector<std::string> taken;
    const std::time_t now = std::time(nullptr);
    // Kept names carry the local time to the second, which the test cannot know in advance. It
    // therefore occupies 33 of them, from two seconds ago to thirty ahead, so that the store meets
    // a taken name whichever second it picks.
    for (std::time_t t = now - 2; t <= now + 30; ++t) {
        std::tm local{};
        localtime_r(&t, &local);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
        std::string name = db.string() + ".corrupt-" + stamp;
        WriteBytes(name, "older");
        // The bare name is now taken by a whole file and -1 by a log alone, which leaves -2 as the
        // first free name.
        WriteBytes(name + "-1-wal", "older log");
        taken.push_back(name);
    }

    auto store = OpenStore();
    EXPECT_FALSE(store->HasKey("anything"));
    store->SetInt("cash", 1);

    fs::path kept;
    // Looks for the second the store actually used, and checks along the way that none of the
    // older files were overwritten or completed with a new -1.
    for (const auto& name : taken) {
        if (fs::exists(name + "-2")) kept = name + "-2";
        EXPECT_FALSE(fs::exists(name + "-1"));
        EXPECT_EQ(ReadBytes(name), "older") << "an earlier kept file was overwritten";
        EXPECT_EQ(ReadBytes(name + "-1-wal"), "older log");
    }
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(ReadBytes(kept), std::string(4096, 'G'));
    EXPECT_EQ(ReadBytes(kept.string() + "-wal"), std::string(1000, 'W'));
    // The -shm is only an index SQLite rebuilds from the log whenever it opens the file, so
    // it moves along but need not stay byte for byte.
    EXPECT_TRUE(fs::exists(kept.string() + "-shm"));
    // The open store may have a log of its own by now, but one with the W bytes would be the stale
    // log, still lying beside the fresh database.
    EXPECT_NE(ReadBytes(db.string() + "-wal"), std::string(1000, 'W'));
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find(kept.string()), std::string::npos) << Errors()[0];

    store.reset();
    store = OpenStore();
    EXPECT_EQ(store->GetInt("cash"), 1);
    EXPECT_EQ(Errors().size(), 1u);
}

TEST_F(ProgressStoreTest, EmptyFileIsAFreshStoreNotADamagedOne) {
    // SQLite treats a file of zero bytes as a new, empty database, so there is nothing to rescue
    // and nothing to report.
    WriteBytes(DbPath(), "");
    auto store = OpenStore();
    store->SetInt("cash", 3);
    EXPECT_TRUE(Errors().empty());
    EXPECT_TRUE(KeptFiles(dir_).empty());
}

TEST_F(ProgressStoreTest, RowsOfUnexpectedTypeAreSkippedAndTheRestIsKept) {
    {
        auto store = OpenStore();
        store->SetInt("cash", 250);
        store->SetString("car", "buggy");
    }
    {
        RawDb raw(DbPath());
        // Each row breaks one rule. A blob and NULL have no matching store type, 1099511627776 is
        // 2^40 and does not fit an int, 1e300 lies beyond the largest float of about 3.4e38, and
        // the last row has a blob where a text key belongs.
        raw.Exec(
            "INSERT INTO progress VALUES('blob-value', x'00ff');"
            "INSERT INTO progress VALUES('null-value', NULL);"
            "INSERT INTO progress VALUES('huge-int', 1099511627776);"
            "INSERT INTO progress VALUES('huge-real', 1e300);"
            "INSERT INTO progress VALUES(x'6b6579', 1);");
    }
    auto store = OpenStore();
    EXPECT_EQ(store->GetInt("cash"), 250);
    EXPECT_EQ(store->GetString("car"), "buggy");
    for (const char* key : {"blob-value", "null-value", "huge-int", "huge-real", "key"}) {
        EXPECT_FALSE(store->HasKey(key)) << key;
    }
    auto errors = Errors();
    // One line for each of the five rows. Only four are looked up by name below, because the fifth
    // has no text key to print.
    EXPECT_EQ(errors.size(), 5u);
    for (const char* key : {"blob-value", "null-value", "huge-int", "huge-real"}) {
        bool named = false;
        for (const auto& line : errors) named = named || line.find(key) != std::string::npos;
        EXPECT_TRUE(named) << key;
    }
    EXPECT_TRUE(KeptFiles(dir_).empty()) << "one odd row is no reason to drop the store";

    // The odd rows can be overwritten with proper values.
    store->SetInt("blob-value", 1);
    store.reset();
    EXPECT_EQ(OpenStore()->GetInt("blob-value"), 1);
}

TEST_F(ProgressStoreTest, RefusedWritesAreKeptToldOnceAndSavedWhenTheFileTakesThem) {
    auto store = OpenStore();
    store->SetInt("cash", 10);
    std::vector<std::string> observed;
    store->SetWriteObserver([&](const std::string& key, const StoreValue& value) {
        observed.push_back(key + "=" + FormatStoreValue(value));
    });

    // A trigger from another connection turns every write into a failing one at once,
    // without waiting out any lock timeout.
    RawDb raw(DbPath());
    // Both triggers are needed: cash already has a row and new-key does not, so a save may arrive
    // as an update or as an insert. ABORT undoes the statement it stops, so the old value stays in
    // the file.
    raw.Exec(
        "CREATE TRIGGER refuse_insert BEFORE INSERT ON progress "
        "BEGIN SELECT RAISE(ABORT, 'disk says no'); END;"
        "CREATE TRIGGER refuse_update BEFORE UPDATE ON progress "
        "BEGIN SELECT RAISE(ABORT, 'disk says no'); END;");

    ASSERT_NO_THROW(store->SetInt("cash", 99));
    ASSERT_NO_THROW(store->SetString("new-key", "v"));
    EXPECT_FALSE(store->RetryPendingWrites());
    EXPECT_EQ(store->GetInt("cash"), 99);
    EXPECT_EQ(store->GetString("new-key"), "v");
    EXPECT_EQ(store->pendingWrites(), 2u);
    // rfind with position 0 can match only at the very start, so this tests for a prefix. The rest
    // of the text is left open because it depends on the error.
    EXPECT_EQ(store->persistenceProblem().rfind("Progress cannot be saved: ", 0), 0u)
        << store->persistenceProblem();
    auto errors = Errors();
    ASSERT_EQ(errors.size(), 1u) << "the player is told once, not at every write";
    // The single line comes from the first refused write, so it names cash and not new-key, and it
    // passes on SQLite's own message.
    EXPECT_NE(errors[0].find("\"cash\""), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("disk says no"), std::string::npos) << errors[0];
    // The observer hears of a write once, when it is made, even if the file refuses it. The failed
    // retry above adds no further entries.
    EXPECT_EQ(observed, (std::vector<std::string>{"cash=99", "new-key=\"v\""}));

    // Nothing of the refused writes reached the file; once it takes writes again, the next
    // write saves them all.
    EXPECT_EQ(raw.Scalar("SELECT value FROM progress WHERE key = 'cash'"), "10");
    raw.Exec("DROP TRIGGER refuse_insert; DROP TRIGGER refuse_update;");
    // Writing an unrelated key is enough to save cash and new-key as well; nothing calls
    // RetryPendingWrites after the triggers are gone.
    store->SetInt("level", 3);
    EXPECT_EQ(store->pendingWrites(), 0u);
    EXPECT_EQ(store->persistenceProblem(), "");
    EXPECT_EQ(Errors().size(), 1u);
    EXPECT_TRUE(Mentions(log_, LogLevel::Info, "works again"));
    store.reset();
    store = OpenStore();
    EXPECT_EQ(store->GetInt("cash"), 99);
    EXPECT_EQ(store->GetString("new-key"), "v");
    EXPECT_EQ(store->GetInt("level"), 3);
}

TEST_F(ProgressStoreTest, NanIsRefusedForTheFileButKeptForThisSession) {
    auto store = OpenStore();
    store->SetFloat("best", 1.5f);
    // SQLite stores NaN as NULL, which would wipe out the saved 1.5. The write is therefore kept
    // from the file, and the next session finds the last value that could be saved.
    store->SetFloat("best", std::numeric_limits<float>::quiet_NaN());
    // isnan is needed because NaN compares unequal even to itself.
    EXPECT_TRUE(std::isnan(store->GetFloat("best")));
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find("\"best\""), std::string::npos) << Errors()[0];
    store.reset();
    EXPECT_EQ(OpenStore()->GetFloat("best"), 1.5f);
}

TEST_F(ProgressStoreTest, ThrowsWhenNoStoreCanBeCreated) {
    const fs::path file = dir_ / "not-a-folder";
    WriteBytes(file, "x");
    // The data folder is itself a regular file here, and on the next line it would have to be
    // created beneath one. Neither can hold a database, so there is no store to fall back on and
    // opening throws.
    EXPECT_THROW(OpenStore(file), std::runtime_error);
    EXPECT_THROW(OpenStore(file / "below"), std::runtime_error);
    // The failed attempts must not have replaced or moved the file that stood in the way.
    EXPECT_EQ(ReadBytes(file), "x");
}

}  // namespace
}  // namespace engine
