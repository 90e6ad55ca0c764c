// A save that cannot be written is never taken for a damaged one: the game plays on from
// memory, says so once, and saves everything when the file takes writes again.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/store/fault_vfs.h"
#include "platform/store/progress_store.h"
#include "platform/store/store_test_support.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using namespace testing_store;

// The store is destroyed on return, so callers find a closed file with cash at 250 and track-0 to
// track-39 before they switch on a fault.
void WriteProgress(const fs::path& dataDir) {
    Log log;
    auto store = ProgressStore::Open(dataDir, log);
    store->SetInt("cash", 250);
    store->SetString("car", "buggy");
    for (int i = 0; i < 40; ++i) store->SetInt("track-" + std::to_string(i), i);
}

// What every case below expects while the file cannot be written.
void ExpectToldOnce(const Log& log, const ProgressStore& store, const std::string& reason) {
    EXPECT_EQ(store.persistenceProblem(), "Progress cannot be saved: " + reason);
    const auto errors = ErrorsIn(log);
    // ASSERT leaves only this helper, which is enough to keep errors[0] below from reading an
    // empty list. Calling the helper again with the same log shows that further failures added no
    // second line.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(store.path().string()), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("kept in memory"), std::string::npos) << errors[0];
    EXPECT_EQ(errors[0].find("fresh store"), std::string::npos) << errors[0];
    EXPECT_FALSE(Mentions(log, LogLevel::Info, "fresh store"));
}

class ProgressStoreFaultTest : public ProgressStoreTest {
  protected:
    // Built before the test body and destroyed after it, so stores opened in the body close while
    // this VFS still exists. Each test gets its own, with the switches off.
    FaultVfs vfs_;
};

// One way for the disk to be bad before the store opens. reason is the text expected after
// "Progress cannot be saved: ".
struct StartFault {
    const char* name;
    void (*set)(FaultVfs::Faults&);
    const char* reason;
    bool readable;  // whether the disk still gives back what it holds
};

const StartFault kStartFaults[] = {
    {"full disk", [](FaultVfs::Faults& f) { f.diskFull = true; }, "the disk is full", true},
    {"read-only file", [](FaultVfs::Faults& f) { f.readOnlyDatabase = true; },
     "the save file is read-only", true},
    {"I/O errors", [](FaultVfs::Faults& f) { f.ioErrors = true; }, "the disk reported an error",
     false},
};

TEST_F(ProgressStoreFaultTest, AnUnwritableSaveAtStartIsKeptReadAndSavedOnceItCanBe) {
    for (const auto& fault : kStartFaults) {
        SCOPED_TRACE(fault.name);
        const fs::path dataDir = dir_ / fault.name;
        WriteProgress(dataDir);
        // Taken while the store is closed and the faults are off, to compare with the file after
        // the refused writes.
        const std::string original = ReadBytes(dataDir / "progress.db");

        Log log;
        vfs_.faults = {};
        fault.set(vfs_.faults);
        std::unique_ptr<ProgressStore> store;
        ASSERT_NO_THROW(store = ProgressStore::Open(dataDir, log));
        // Under I/O errors the old values cannot be read yet, so they are checked only after the
        // faults are cleared.
        if (fault.readable) {
            EXPECT_EQ(store->GetInt("cash"), 250);
            EXPECT_EQ(store->GetInt("track-39"), 39);
        }
        ExpectToldOnce(log, *store, fault.reason);

        // Play goes on: every write reads back at once and waits for the disk.
        store->SetInt("cash", 300);
        store->SetString("new", "v");
        // A retry while the fault lasts must fail without dropping the two values or logging
        // again.
        EXPECT_FALSE(store->RetryPendingWrites());
        EXPECT_EQ(store->GetInt("cash"), 300);
        EXPECT_EQ(store->GetString("new"), "v");
        EXPECT_EQ(store->pendingWrites(), 2u);
        ExpectToldOnce(log, *store, fault.reason);
        EXPECT_TRUE(KeptFiles(dataDir).empty()) << "an intact save is never moved";
        EXPECT_EQ(ReadBytes(dataDir / "progress.db"), original);

        // The next round needs this too: its WriteProgress goes through the same VFS and has to
        // succeed.
        vfs_.faults = {};
        EXPECT_TRUE(store->RetryPendingWrites());
        EXPECT_EQ(store->persistenceProblem(), "");
        EXPECT_EQ(store->pendingWrites(), 0u);
        // A file that could not be read at first is read now, under this session's writes.
        EXPECT_EQ(store->GetString("car"), "buggy");
        // The file still said 250 when it became writable; the 300 set in the meantime must win
        // over it.
        EXPECT_EQ(store->GetInt("cash"), 300);
        EXPECT_EQ(ErrorsIn(log).size(), 1u);

        // Reopening shows that the values came from the file and not from the first store's
        // memory. The log is the same one, so the error count also covers this second open.
        store.reset();
        store = ProgressStore::Open(dataDir, log);
        EXPECT_EQ(store->GetInt("cash"), 300);
        EXPECT_EQ(store->GetString("new"), "v");
        EXPECT_EQ(store->GetString("car"), "buggy");
        EXPECT_EQ(store->GetInt("track-39"), 39);
        EXPECT_EQ(ErrorsIn(log).size(), 1u);
    }
}

TEST_F(ProgressStoreFaultTest, ADiskFillingUpDuringPlayHoldsTheWritesUntilThereIsRoom) {
    auto store = OpenStore();
    store->SetInt("cash", 10);
    EXPECT_EQ(store->persistenceProblem(), "");

    vfs_.faults.diskFull = true;
    // Ten writes to cash and one to level leave two pending entries: pending writes count keys,
    // and the last value, 20, stands for the whole run.
    for (int coin = 11; coin <= 20; ++coin) store->SetInt("cash", coin);
    store->SetInt("level", 4);
    EXPECT_EQ(store->GetInt("cash"), 20);
    EXPECT_EQ(store->pendingWrites(), 2u);
    ExpectToldOnce(log_, *store, "the disk is full");
    {
        // The switches act on every file opened through vfs_, so the fault is lifted just for this
        // look. No store call happens in between, so nothing held back can slip out, and the file
        // still shows 10 from before the disk filled up.
        vfs_.faults.diskFull = false;  // a look from outside, with the disk as it is
        RawDb raw(DbPath());
        EXPECT_EQ(raw.Scalar("SELECT value FROM progress WHERE key = 'cash'"), "10");
        vfs_.faults.diskFull = true;
    }

    // Room again: the next write takes the held-back ones with it.
    vfs_.faults.diskFull = false;
    // No RetryPendingWrites here: an ordinary write to another key must carry cash and level
    // along.
    store->SetInt("gems", 1);
    EXPECT_EQ(store->pendingWrites(), 0u);
    EXPECT_EQ(store->persistenceProblem(), "");
    EXPECT_TRUE(Mentions(log_, LogLevel::Info, "works again"));

    // And a second fill is a second thing to tell.
    vfs_.faults.diskFull = true;
    store->SetInt("gems", 2);
    // Recovery ended the first problem, so the count goes from 1 to 2 instead of staying silent.
    EXPECT_EQ(ErrorsIn(log_).size(), 2u);
    vfs_.faults.diskFull = false;
    store.reset();  // quitting saves what is held back

    store = OpenStore();
    EXPECT_EQ(store->GetInt("cash"), 20);
    EXPECT_EQ(store->GetInt("level"), 4);
    EXPECT_EQ(store->GetInt("gems"), 2);
    EXPECT_TRUE(KeptFiles(dir_).empty());
}

TEST_F(ProgressStoreFaultTest, ADamagedSaveOnAFullDiskIsKeptAsideAndTheFreshStoreWaitsForRoom) {
    // These bytes lack the SQLite header, so the file is damaged as well as the disk being full,
    // and the two conditions must not be confused.
    WriteBytes(DbPath(), std::string(8192, '\xA5'));
    vfs_.faults.diskFull = true;
    auto store = OpenStore();
    auto kept = KeptFiles(dir_);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(ReadBytes(kept[0]), std::string(8192, '\xA5'));
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find(kept[0].string()), std::string::npos) << Errors()[0];
    // The log must tell the failed attempt from a success: "cannot start" has to appear and
    // "started" must not.
    EXPECT_NE(Errors()[0].find("cannot start a fresh store"), std::string::npos) << Errors()[0];
    EXPECT_FALSE(Mentions(log_, LogLevel::Error, "started a fresh store"));
    EXPECT_FALSE(Mentions(log_, LogLevel::Info, "started a fresh store"));
    EXPECT_EQ(store->persistenceProblem(), "Progress cannot be saved: the disk is full");

    store->SetInt("cash", 7);
    vfs_.faults.diskFull = false;
    // This retry has more to do than write cash: it must first create the store that could not be
    // created at open.
    EXPECT_TRUE(store->RetryPendingWrites());
    EXPECT_EQ(store->persistenceProblem(), "");
    store.reset();
    EXPECT_EQ(OpenStore()->GetInt("cash"), 7);
    EXPECT_EQ(KeptFiles(dir_).size(), 1u);
    EXPECT_EQ(Errors().size(), 1u);
}

// A real file system, where the test may make one: a small tmpfs that fills up, then turns
// read-only, in a mount namespace of this thread's own.
class TmpfsDisk {
  public:
    explicit TmpfsDisk(const fs::path& at) : at_(at) {
        fs::create_directories(at);
        // The mounts below must stay invisible to the rest of the system, so the thread gets its
        // own namespace first. Failure is recorded instead of thrown, since it usually means
        // missing privileges, and the test then skips.
        if (unshare(CLONE_NEWNS) != 0) {
            error_ = std::string("unshare: ") + std::strerror(errno);
            return;
        }
        // A new namespace can still share mount events with the old one. Making everything under /
        // private first keeps the tmpfs from showing up outside.
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", at.c_str(), "tmpfs", 0, "size=1m") != 0) {
            error_ = std::string("mount: ") + std::strerror(errno);
            return;
        }
        mounted_ = true;
    }
    ~TmpfsDisk() {
        // A detached unmount succeeds even if a file on the disk is still open.
        if (mounted_) umount2(at_.c_str(), MNT_DETACH);
    }
    TmpfsDisk(const TmpfsDisk&) = delete;
    TmpfsDisk& operator=(const TmpfsDisk&) = delete;

    const std::string& error() const { return error_; }

    void Fill() {
        std::ofstream out(at_ / "filler", std::ios::binary);
        const std::string block(512, 'f');
        // Flushing after each 512-byte block makes the stream fail as soon as space runs out. With
        // a 1 MiB limit that is after at most 2048 blocks, fewer by what the store already takes
        // up.
        while (out.write(block.data(), block.size()) && out.flush()) {
        }
    }
    void Free() { fs::remove(at_ / "filler"); }
    bool SetReadOnly(bool readOnly) {
        // Linux refuses to turn a mount read-only while a file on it is open for writing, so the
        // store has to be closed before this is called with true.
        const unsigned long flags = MS_REMOUNT | (readOnly ? MS_RDONLY : 0);
        return mount(nullptr, at_.c_str(), nullptr, flags, "size=1m") == 0;
    }

  private:
    fs::path at_;
    std::string error_;
    bool mounted_ = false;
};

// Built on the plain fixture, without FaultVfs, so the errors here come from the kernel through
// SQLite's own layer.
TEST_F(ProgressStoreTest, ARealFullDiskAndARealReadOnlyDiskNeverMoveTheSave) {
    const fs::path disk = dir_ / "disk";
    TmpfsDisk tmpfs(disk);
    if (!tmpfs.error().empty()) GTEST_SKIP() << "no tmpfs here (" << tmpfs.error() << ")";
    WriteProgress(disk);

    struct Case {
        const char* name;
        const char* reason;
        void (*on)(TmpfsDisk&);
        void (*off)(TmpfsDisk&);
    };
    const Case cases[] = {
        {"full", "the disk is full", [](TmpfsDisk& t) { t.Fill(); },
         [](TmpfsDisk& t) { t.Free(); }},
        {"read-only", "the save file is read-only",
         [](TmpfsDisk& t) { ASSERT_TRUE(t.SetReadOnly(true)); },
         [](TmpfsDisk& t) { ASSERT_TRUE(t.SetReadOnly(false)); }},
    };
    // Carried across the cases because they share one save: the first reads 250 and writes 251,
    // the second must read 251 and writes 252.
    int cash = 250;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Log log;
        c.on(tmpfs);
        auto store = ProgressStore::Open(disk, log);
        EXPECT_EQ(store->GetInt("cash"), cash);
        EXPECT_EQ(store->GetInt("track-39"), 39);
        store->SetInt("cash", ++cash);
        ExpectToldOnce(log, *store, c.reason);
        EXPECT_TRUE(KeptFiles(disk).empty());

        c.off(tmpfs);
        // The store was opened while the disk was bad and is not reopened, so this write has to
        // recover by itself and take the held-back cash with it.
        store->SetInt("level", cash);
        EXPECT_EQ(store->persistenceProblem(), "");
        store.reset();
        store = ProgressStore::Open(disk, log);
        EXPECT_EQ(store->GetInt("cash"), cash);
        EXPECT_EQ(store->GetInt("level"), cash);
        EXPECT_EQ(ErrorsIn(log).size(), 1u);
    }
}

}  // namespace
}  // namespace engine
