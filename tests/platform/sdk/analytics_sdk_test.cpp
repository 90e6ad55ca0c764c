/*
 * Tests how AnalyticsSdk answers dependency checks and records events, each against an engine on a
 * fresh temporary folder or on none. A check runs its callback on another thread and returns a
 * handle, so results are read after waiting on that handle, or tests hold the callback at a gate
 * to prove that a destructor or a shutdown really waits. Events flow from LogEvent to the
 * in-memory list, to one JSON line in analytics.jsonl and to the engine's trace, but only once
 * collection is switched on. Failures are counted as error lines in the engine's log, which keeps
 * growing for as long as the engine lives.
 */
#include "platform/sdk/analytics_sdk.h"
#include "platform/config/settings.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

namespace engine {
namespace {

namespace fs = std::filesystem;

fs::path MakeTempDir() {
    // mkdtemp overwrites the six X's in place, so the pattern has to be a writable string; the
    // same buffer then holds the real folder name.
    std::string pattern = (fs::temp_directory_path() / "stuntdrive-analytics-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    return pattern;
}

std::vector<std::string> ReadLines(const fs::path& file) {
    std::vector<std::string> lines;
    // A missing file gives an empty list, just as an empty file does, so callers can't tell the
    // two apart.
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

size_t CountLines(const Log& log, LogLevel level) {
    size_t n = 0;
    for (const LogLine& line : log.Lines()) n += line.level == level;
    return n;
}

// Runs a check to its end and hands back what it answered and on which thread.
struct CheckResult {
    // Starts as a failure, so a callback that never ran can't pass for Available.
    DependencyStatus status = DependencyStatus::UnavailableOther;
    std::thread::id thread;
};
CheckResult RunCheck(AnalyticsSdk& sdk) {
    CheckResult result;
    // The callback writes to the local result from another thread. Wait() must come before the
    // result is read, and check is declared after result so that the handle goes first.
    DependencyCheck check = sdk.CheckAndFixDependenciesAsync([&](DependencyStatus s) {
        result.status = s;
        result.thread = std::this_thread::get_id();
    });
    check.Wait();
    EXPECT_TRUE(check.finished());
    return result;
}

class AnalyticsSdkTest : public ::testing::Test {
  protected:
    AnalyticsSdkTest()
        : dir_(MakeTempDir()),
          engine_({.dataDir = dir_, .assetsDir = {}, .seed = 0, .openStore = true}),
          sdk_(engine_.AddService<AnalyticsSdk>(engine_)) {}
    ~AnalyticsSdkTest() override {
        // The error_code overloads keep a failed cleanup from throwing out of the destructor.
        // Owner rights are added back first, since a folder without them could not be emptied.
        std::error_code ignored;
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(dir_, ignored);
    }

    fs::path eventsFile() const { return dir_ / "analytics.jsonl"; }

    // Declaration order matters: the engine is built on dir_, and sdk_ refers to a service that
    // engine_ owns.
    fs::path dir_;
    Engine engine_;
    AnalyticsSdk& sdk_;
};

// ---------------------------------------------------------------- dependency check

TEST_F(AnalyticsSdkTest, AvailableByDefaultAndAnsweredOnAnotherThread) {
    const CheckResult result = RunCheck(sdk_);
    EXPECT_EQ(result.status, DependencyStatus::Available);
    EXPECT_NE(result.thread, std::this_thread::get_id());
    // A default thread id belongs to no thread, so this shows that the callback really recorded
    // one.
    EXPECT_NE(result.thread, std::thread::id());
    EXPECT_EQ(sdk_.eventsFile(), eventsFile());
}

TEST_F(AnalyticsSdkTest, SettingsDecideAvailability) {
    struct Case {
        const char* name;
        nlohmann::json patch;
        DependencyStatus expected;
        size_t errors;  // engine-log errors the check writes
    };
    const Case cases[] = {
        {"switched off",
         {{"analytics", {{"available", false}}}},
         DependencyStatus::UnavailableDisabled,
         0},
        {"switched on", {{"analytics", {{"available", true}}}}, DependencyStatus::Available, 0},
        {"not a bool",
         {{"analytics", {{"available", "no"}}}},
         DependencyStatus::UnavailableInvalid,
         1},
        {"other members only", {{"analytics", {{"latency", 2}}}}, DependencyStatus::Available, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one engine, so this undoes the previous patch. Without it, "other
        // members only" would inherit the "no" of the case before it and come out invalid.
        engine_.settings().Merge({{"analytics", {{"available", true}}}});
        engine_.settings().Merge(c.patch);
        const size_t errorsBefore = CountLines(engine_.log(), LogLevel::Error);
        const DependencyStatus status = RunCheck(sdk_).status;
        EXPECT_EQ(status, c.expected) << ToString(status);
        // The log still holds errors from earlier cases, so only the growth is compared: "not a
        // bool" adds 1, the others 0.
        EXPECT_EQ(CountLines(engine_.log(), LogLevel::Error) - errorsBefore, c.errors);
    }
}

TEST_F(AnalyticsSdkTest, UnwritableEventsFileIsUnavailable) {
    // A folder can't be opened for writing even by root, whom permission bits would not stop. The
    // check must also leave it in place rather than replace it with a file.
    fs::create_directory(eventsFile());  // a folder where the file should be
    EXPECT_EQ(RunCheck(sdk_).status, DependencyStatus::UnavailablePermission);
    EXPECT_TRUE(fs::is_directory(eventsFile()));
}

TEST(AnalyticsSdkNoDataDir, IsUnavailable) {
    Engine e({.dataDir = {}, .assetsDir = {}, .seed = 0, .openStore = false});
    AnalyticsSdk& sdk = e.AddService<AnalyticsSdk>(e);
    EXPECT_TRUE(sdk.eventsFile().empty());
    EXPECT_NE(RunCheck(sdk).status, DependencyStatus::Available);

    // Even switched on by hand, events are kept in memory and the missing file is reported.
    sdk.SetAnalyticsCollectionEnabled(true);
    sdk.LogEvent("Play");
    EXPECT_TRUE(sdk.HasEvent("Play"));
    // The count covers the engine's whole life, so the check itself logged no error and the single
    // LogEvent logged exactly one.
    EXPECT_EQ(CountLines(e.log(), LogLevel::Error), 1u);
}

TEST(DependencyStatusNames, AreTheEnumeratorNames) {
    EXPECT_STREQ(ToString(DependencyStatus::Available), "Available");
    EXPECT_STREQ(ToString(DependencyStatus::UnavailableDisabled), "UnavailableDisabled");
    EXPECT_STREQ(ToString(DependencyStatus::UnavailableInvalid), "UnavailableInvalid");
    EXPECT_STREQ(ToString(DependencyStatus::UnavailableMissing), "UnavailableMissing");
    EXPECT_STREQ(ToString(DependencyStatus::UnavailablePermission), "UnavailablePermission");
    EXPECT_STREQ(ToString(DependencyStatus::UnavailableUpdateRequired),
                 "UnavailableUpdateRequired");
    EXPECT_STREQ(ToString(DependencyStatus::UnavailableUpdating), "UnavailableUpdating");
    EXPECT_STREQ(ToString(DependencyStatus::UnavailableOther), "UnavailableOther");
}

// ---------------------------------------------------------------- the handle and shutdown

// A callback held inside until the test lets it go, so that waiting is visibly waiting.
struct GatedCallback {
    // Fulfilled when the callback starts. A promise can be fulfilled only once, so each gate
    // serves a single check, and the gate must outlive it because the callback keeps a pointer to
    // it.
    std::promise<void> entered;
    std::promise<void> release;
    // Taken from release, which therefore has to be declared above it.
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> returned{false};

    std::function<void(DependencyStatus)> Callback() {
        return [this](DependencyStatus) {
            entered.set_value();
            released.wait();
            // Set last, so that seeing true means the callback got past the gate.
            returned = true;
        };
    }
};

// The game holds answers for their frame, so that its runs repeat: however soon the worker is
// done, the callback runs between frames 1 and 2, while the main thread waits for it.
TEST_F(AnalyticsSdkTest, AHeldAnswerComesOnItsFrameAndNotBefore) {
    // Asked at frame 0 with answerFrames 2, the answer is due when the frame count reaches 2, that
    // is, during the second Frame call.
    engine_.settings().Merge({{"analytics", {{"holdAnswers", true}, {"answerFrames", 2}}}});
    std::atomic<std::uint64_t> answeredAt{0};
    std::atomic<bool> answered{false};
    DependencyCheck check = sdk_.CheckAndFixDependenciesAsync([&](DependencyStatus) {
        answeredAt = engine_.frameCount();
        answered = true;
    });
    for (int frame = 0; frame < 2; ++frame) {
        EXPECT_FALSE(answered) << "frame " << frame;
        engine_.Frame(1.0 / 60);
    }
    // Nothing waits on the handle here: the second Frame call must not return before the callback
    // has finished.
    EXPECT_TRUE(answered);
    EXPECT_TRUE(check.finished());
    EXPECT_EQ(answeredAt, 2u);
}

TEST_F(AnalyticsSdkTest, DestroyingTheHandleWaitsForTheCallback) {
    GatedCallback gate;
    // Declared outside the block because the handle's destructor blocks this thread at the closing
    // brace; the releaser has to be running by then and is joined afterwards.
    std::thread releaser;
    {
        DependencyCheck check = sdk_.CheckAndFixDependenciesAsync(gate.Callback());
        gate.entered.get_future().wait();
        EXPECT_FALSE(check.finished());
        releaser = std::thread([&] { gate.release.set_value(); });
    }  // the owner goes here
    // Checked before the join, so it is the destructor, and not the join, that must have waited.
    EXPECT_TRUE(gate.returned);
    releaser.join();
}

TEST_F(AnalyticsSdkTest, MovedHandleWaitsOnceAndTheEmptyOneNotAtAll) {
    std::atomic<int> calls{0};
    DependencyCheck first = sdk_.CheckAndFixDependenciesAsync([&](DependencyStatus) { ++calls; });
    DependencyCheck second = std::move(first);
    EXPECT_TRUE(first.empty());  // NOLINT(bugprone-use-after-move): moved-from is empty
    first.Wait();
    // Assigns over a handle that still owns the first check. The final count of 2 holds reliably
    // only if that check has answered by then as well.
    second = sdk_.CheckAndFixDependenciesAsync([&](DependencyStatus) { ++calls; });
    second.Wait();
    EXPECT_EQ(calls, 2);
}

TEST_F(AnalyticsSdkTest, ShutdownWaitsForRunningChecks) {
    GatedCallback gate;
    DependencyCheck check = sdk_.CheckAndFixDependenciesAsync(gate.Callback());
    gate.entered.get_future().wait();
    // Started before Shutdown, which blocks this thread until the gate opens; the other way round
    // would hang.
    std::thread releaser([&] { gate.release.set_value(); });
    sdk_.Shutdown();
    EXPECT_TRUE(gate.returned);
    EXPECT_TRUE(check.finished());
    releaser.join();
}

TEST_F(AnalyticsSdkTest, CallbackMayLetGoOfItsOwnHandle) {
    auto holder = std::make_unique<DependencyCheck>();
    std::promise<void> assigned;
    std::shared_future<void> ready = assigned.get_future().share();
    std::promise<void> done;
    *holder = sdk_.CheckAndFixDependenciesAsync([&](DependencyStatus) {
        // The worker may get here before the assignment to *holder is complete. Waiting for ready
        // keeps it from touching the handle while this thread is still writing it.
        ready.wait();
        holder->Wait();  // from inside: must not wait for itself
        holder.reset();
        done.set_value();
    });
    assigned.set_value();
    done.get_future().wait();
    EXPECT_EQ(holder, nullptr);
    // done is fulfilled from inside the callback, which may still be on its way out. Shutdown
    // waits for it before the locals it refers to go away.
    sdk_.Shutdown();
}

TEST(AnalyticsSdkEngineEnd, EngineGoingAwayMidCheckIsSafe) {
    const fs::path dir = MakeTempDir();
    std::atomic<int> calls{0};
    {
        Engine e({.dataDir = dir, .assetsDir = {}, .seed = 0, .openStore = true});
        AnalyticsSdk& sdk = e.AddService<AnalyticsSdk>(e);
        for (int i = 0; i < 4; ++i) {
            // Deliberately dropped handles: the engine's shutdown still waits for them.
            DependencyCheck check = sdk.CheckAndFixDependenciesAsync([&](DependencyStatus) {
                // Uses the engine from the worker, so the log has to stay alive until the last
                // callback is through.
                e.log().Debug("check answered");
                ++calls;
            });
            (void)check;
        }
    }
    // The counter lives outside the block and can be read after the engine is gone; 4 means that
    // no callback was dropped.
    EXPECT_EQ(calls, 4);
    fs::remove_all(dir);
}

// ---------------------------------------------------------------- events

TEST_F(AnalyticsSdkTest, CollectionStartsOffAndThenRecordsNothing) {
    std::vector<std::string> traced;
    engine_.trace().Subscribe([&](std::string_view kind, const nlohmann::json&) {
        if (kind == "analytics") traced.emplace_back(kind);
    });
    EXPECT_FALSE(sdk_.collectionEnabled());
    sdk_.LogEvent("Play");
    sdk_.SetAnalyticsCollectionEnabled(true);
    // On and off again: neither the event logged before switching on nor the one after switching
    // off may turn up later.
    sdk_.SetAnalyticsCollectionEnabled(false);
    sdk_.LogEvent("Exit_No");
    EXPECT_TRUE(sdk_.events().empty());
    EXPECT_FALSE(sdk_.HasEvent("Play"));
    EXPECT_TRUE(ReadLines(eventsFile()).empty());
    EXPECT_TRUE(traced.empty());
}

TEST_F(AnalyticsSdkTest, EachEventIsOneJsonLineStampedWithTheClocks) {
    std::vector<nlohmann::json> traced;
    engine_.trace().Subscribe([&](std::string_view kind, const nlohmann::json& fields) {
        if (kind == "analytics") traced.push_back(fields);
    });
    // Something already in the file stays: events are appended.
    {
        // The temporary stream closes at the end of this statement, so the line is on disk before
        // the SDK appends its own.
        std::ofstream(eventsFile())
            << R"({"event":"earlier","frame":0,"time":0,"realtime":0})" << '\n';
    }

    sdk_.SetAnalyticsCollectionEnabled(true);
    engine_.clocks().SetTimeScale(0.5f);
    // Three frames of 0.25 s at half speed give frame 3, realtime 0.75 and time 0.375. These
    // values are exact in binary.
    for (int i = 0; i < 3; ++i) engine_.Frame(0.25);
    sdk_.LogEvent("GP_Pause_Level_1_Mode_2");
    engine_.Frame(0.25);
    // The raw newline must be escaped, or this one event would take up two lines and the count of
    // 3 below would fail.
    const std::string awkward = "quote\" back\\slash\nnewline \x01";
    sdk_.LogEvent(awkward);

    const std::vector<std::string> lines = ReadLines(eventsFile());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(nlohmann::json::parse(lines[0])["event"], "earlier");

    const nlohmann::json first = nlohmann::json::parse(lines[1]);
    EXPECT_EQ(first["event"], "GP_Pause_Level_1_Mode_2");
    EXPECT_EQ(first["frame"], 3);
    EXPECT_DOUBLE_EQ(first["time"].get<double>(), 0.375);
    EXPECT_DOUBLE_EQ(first["realtime"].get<double>(), 0.75);
    // Exactly event, frame, time and realtime; a new member in the line has to be added here.
    EXPECT_EQ(first.size(), 4u);

    const nlohmann::json second = nlohmann::json::parse(lines[2]);
    EXPECT_EQ(second["event"], awkward);
    EXPECT_EQ(second["frame"], 4);

    EXPECT_EQ(sdk_.events(), (std::vector<std::string>{"GP_Pause_Level_1_Mode_2", awkward}));
    EXPECT_TRUE(sdk_.HasEvent(awkward));
    ASSERT_EQ(traced.size(), 2u);
    // The trace carries only the name, without the clock stamps that go to the file.
    EXPECT_EQ(traced[0], (nlohmann::json{{"event", "GP_Pause_Level_1_Mode_2"}}));
}

TEST_F(AnalyticsSdkTest, NameThatIsNotUtf8StillMakesAValidLine) {
    sdk_.SetAnalyticsCollectionEnabled(true);
    // The bytes 0xff and 0xfe never occur in UTF-8, and nlohmann's dump() throws on such input by
    // default. The test asks for a valid line but leaves open what stands in for the bytes.
    sdk_.LogEvent("bad \xff\xfe name");
    const std::vector<std::string> lines = ReadLines(eventsFile());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(nlohmann::json::accept(lines[0])) << lines[0];
    EXPECT_EQ(sdk_.events().size(), 1u);
}

TEST_F(AnalyticsSdkTest, WriteFailureIsOneErrorPerEventAndKeepsTheEvent) {
    sdk_.SetAnalyticsCollectionEnabled(true);
    // The folder appears after collection is switched on, so the failure is met when an event is
    // written, not when collection starts.
    fs::create_directory(eventsFile());
    sdk_.LogEvent("Play");
    EXPECT_EQ(CountLines(engine_.log(), LogLevel::Error), 1u);
    sdk_.LogEvent("Exit_No");
    EXPECT_EQ(CountLines(engine_.log(), LogLevel::Error), 2u);
    EXPECT_TRUE(sdk_.HasEvent("Play"));
    EXPECT_TRUE(sdk_.HasEvent("Exit_No"));

    // Once the file can be written again, events reach it.
    fs::remove(eventsFile());
    sdk_.LogEvent("Selected_Mode_1");
    // One line, not three: the events that failed stay in memory and are not written afterwards.
    ASSERT_EQ(ReadLines(eventsFile()).size(), 1u);
    EXPECT_EQ(CountLines(engine_.log(), LogLevel::Error), 2u);
}

TEST_F(AnalyticsSdkTest, ConcurrentCallersKeepLinesWhole) {
    sdk_.SetAnalyticsCollectionEnabled(true);
    constexpr int kThreads = 4;
    constexpr int kEach = 50;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i)
                sdk_.LogEvent("T" + std::to_string(t) + "_" + std::to_string(i) +
                              std::string(200, 'x'));
        });
    for (auto& t : threads) t.join();
    const std::vector<std::string> lines = ReadLines(eventsFile());
    // 4 threads with 50 events each must give 200 lines, none lost and none merged.
    ASSERT_EQ(lines.size(), static_cast<size_t>(kThreads * kEach));
    for (const std::string& line : lines) EXPECT_TRUE(nlohmann::json::accept(line)) << line;
    EXPECT_EQ(sdk_.events().size(), static_cast<size_t>(kThreads * kEach));
}

}  // namespace
}  // namespace engine
