// When the store waits for the disk: never in a write, only at its sync points (application
// pause, scene load, quit), and the writes of a batch land together or not at all.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/engine/engine.h"
#include "platform/store/fault_vfs.h"
#include "platform/store/progress_store.h"
#include "platform/store/store_test_support.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using namespace testing_store;

// The rows as one line, "key=value,..." in key order, as another program reads the file.
std::string Rows(RawDb& raw) {
    // group_concat over no rows gives NULL, which coalesce turns into an empty string. The inner
    // query sorts first, so the line can be compared as text.
    return raw.Scalar(
        "SELECT coalesce(group_concat(row, ','), '') FROM "
        "(SELECT key || '=' || value AS row FROM progress ORDER BY key)");
}

// The database file alone, as the disk holds it without the log beside it.
std::string RowsOfTheFileAlone(const fs::path& db, const fs::path& scratch) {
    // The copy leaves the write-ahead log behind, so only what a checkpoint has moved into the
    // database file is visible. Overwriting lets a test use the same scratch directory repeatedly.
    fs::create_directories(scratch);
    fs::copy_file(db, scratch / "progress.db", fs::copy_options::overwrite_existing);
    RawDb raw(scratch / "progress.db");
    // Until the first checkpoint even the table's creation may sit in the log alone, and selecting
    // from a missing table would be an error, so that case counts as no rows.
    if (raw.Scalar("SELECT count(*) FROM sqlite_schema WHERE name = 'progress'") == "0") return "";
    return Rows(raw);
}

// The fault layer is a member, so it is the default VFS before a test body opens its store, and it
// outlives a store held in a local variable.
class ProgressStoreSyncTest : public ProgressStoreTest {
  protected:
    FaultVfs vfs_;
};

// Each round writes different values, so rows left from an earlier round cannot pass for the new
// ones: cash ends at 120, 220 and 320, and car is filled with b, c and d.
TEST_F(ProgressStoreSyncTest, WritesNeverWaitForTheDiskAndASyncPutsThemAllInTheFile) {
    auto store = OpenStore();
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Rounds 2 and 3 begin right after a sync, which is the case where the first write could
        // have to wait.
        vfs_.syncs = 0;
        // The first write after a sync starts the log over, which SQLite syncs unless the sync
        // has already paid for it.
        for (int coin = 1; coin <= 20; ++coin) store->SetInt("cash", round * 100 + coin);
        {
            ProgressStore::Batch completion(*store);
            store->SetInt("level_number", round);
            store->SetInt("compare", round);
        }
        // At 5000 bytes the value is larger than SQLite's default page of 4096, so a single write
        // touches more than one page.
        store->SetString("car", std::string(5000, static_cast<char>('a' + round)));
        EXPECT_EQ(vfs_.syncs, 0);

        EXPECT_TRUE(store->Sync());
        EXPECT_GT(vfs_.syncs, 0);
        const std::string expected = "car=" + std::string(5000, static_cast<char>('a' + round)) +
                                     ",cash=" + std::to_string(round * 100 + 20) +
                                     ",compare=" + std::to_string(round) +
                                     ",level_number=" + std::to_string(round);
        EXPECT_EQ(RowsOfTheFileAlone(DbPath(), dir_ / "copy"), expected);

        // Taken after the copy has been read, so only the second Sync can change the count.
        const int synced = vfs_.syncs;
        EXPECT_TRUE(store->Sync());
        EXPECT_EQ(vfs_.syncs, synced) << "a sync with nothing new waits for nothing";
    }
    EXPECT_TRUE(Errors().empty());
}

TEST_F(ProgressStoreTest, ABatchIsReadAtOnceAndReachesTheFileWhenTheOutermostOneEnds) {
    auto store = OpenStore();
    store->SetInt("cash", 5);
    // A second connection sees committed rows only, which tells what the store itself answers
    // apart from what has reached the database.
    RawDb raw(DbPath());
    {
        ProgressStore::Batch completion(*store);
        store->SetInt("level_number", 3);
        {
            ProgressStore::Batch inner(*store);
            store->SetInt("compare", 3);
        }
        // Reads the 5 written before the batch and stores 305, so a read inside the batch must see
        // current values.
        store->SetInt("cash", store->GetInt("cash") + 300);
        EXPECT_EQ(store->GetInt("level_number"), 3);
        EXPECT_EQ(store->GetInt("compare"), 3);
        EXPECT_EQ(store->GetInt("cash"), 305);
        // The inner batch has already ended here, yet its write is not visible: only the end of
        // the outermost one commits.
        EXPECT_EQ(Rows(raw), "cash=5");
    }
    EXPECT_EQ(store->pendingWrites(), 0u);
    EXPECT_EQ(Rows(raw), "cash=305,compare=3,level_number=3");
}

TEST_F(ProgressStoreTest, ABatchTheFileRefusesLandsNotAtAllAndIsSavedWhole) {
    auto store = OpenStore();
    store->SetInt("cash", 5);
    RawDb raw(DbPath());
    // RAISE(ABORT) undoes just the failing statement, so rows inserted earlier in the same
    // transaction disappear only if the store rolls the whole batch back.
    raw.Exec(
        "CREATE TRIGGER refuse_compare BEFORE INSERT ON progress WHEN NEW.key = 'compare' "
        "BEGIN SELECT RAISE(ABORT, 'disk says no'); END;");
    {
        ProgressStore::Batch completion(*store);
        store->SetInt("level_number", 4);
        store->SetInt("compare", 4);
        store->SetInt("cash", 6);
    }
    EXPECT_EQ(Rows(raw), "cash=5") << "the writes before the refused one are rolled back";
    // All three writes stay pending, not just the refused one, and the store goes on answering
    // reads with the new values.
    EXPECT_EQ(store->pendingWrites(), 3u);
    EXPECT_NE(store->persistenceProblem(), "");
    EXPECT_EQ(store->GetInt("compare"), 4);

    // With the trigger gone, Sync alone must deliver the pending writes; the test does not set
    // them again.
    raw.Exec("DROP TRIGGER refuse_compare");
    EXPECT_TRUE(store->Sync());
    EXPECT_EQ(store->persistenceProblem(), "");
    EXPECT_EQ(Rows(raw), "cash=6,compare=4,level_number=4");
}

// An engine with one empty scene to load, on the fault layer's counted disk.
class ProgressStoreEngineSyncTest : public ProgressStoreSyncTest {
  protected:
    // Every scene prepares and builds successfully without looking at its entry, so the JSON names
    // given in SetUp need no files behind them.
    class EmptyScenes : public SceneSource {
      public:
        std::unique_ptr<PreparedScene> Prepare(const SceneEntry&, std::string&) override {
            return std::make_unique<Empty>();
        }

      private:
        struct Empty : PreparedScene {
            bool Build(Scene&, std::string&) override { return true; }
        };
    };

    void SetUp() override {
        ProgressStoreSyncTest::SetUp();
        engine_ = std::make_unique<Engine>(
            Engine::Options{.dataDir = dir_, .assetsDir = {}, .seed = 0, .openStore = true});
        engine_->SetSceneSource(std::make_unique<EmptyScenes>());
        engine_->SetBuildScenes({{"Menu", "menu.json"}, {"Level", "level.json"}});
        // Starts in "Menu", so that the later request for "Level" is a real change of scene.
        ASSERT_TRUE(engine_->LoadSceneNow(0));
    }
    void TearDown() override {
        // The engine holds the open store, so it must go before vfs_ is destroyed with the
        // fixture. Resetting again after a test has already done so does nothing.
        engine_.reset();
        ProgressStoreSyncTest::TearDown();
    }

    std::unique_ptr<Engine> engine_;
};

// Each step writes a new value of cash and then reads the database file without its log, so 10, 20
// and 30 show which sync point carried the write over.
TEST_F(ProgressStoreEngineSyncTest, PauseSceneLoadAndQuitPutTheWritesInTheFile) {
    const fs::path copy = dir_ / "copy";
    engine_->store().SetInt("cash", 10);
    engine_->Frame(1.0 / 60);
    EXPECT_EQ(RowsOfTheFileAlone(DbPath(), copy), "") << "a frame end is no sync point";

    engine_->ApplicationPause(true);
    EXPECT_EQ(RowsOfTheFileAlone(DbPath(), copy), "cash=10");

    engine_->store().SetInt("cash", 20);
    ASSERT_TRUE(engine_->RequestSceneLoad("Level"));
    // The load is only requested above; this frame carries it out, and the write must be in the
    // file when it returns.
    engine_->Frame(1.0 / 60);
    EXPECT_EQ(RowsOfTheFileAlone(DbPath(), copy), "cash=20");

    engine_->store().SetInt("cash", 30);
    // Cleared so that the count below comes from the quit alone, which here is the destruction of
    // the engine.
    vfs_.syncs = 0;
    engine_.reset();
    EXPECT_GT(vfs_.syncs, 0);
    EXPECT_EQ(RowsOfTheFileAlone(DbPath(), copy), "cash=30");
}

}  // namespace
}  // namespace engine
