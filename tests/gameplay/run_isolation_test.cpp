// A game host starts as a fresh process does: what ran before it in the same process (another
// level, another car) changes neither the autopilot's result nor a byte of the trace.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "gameplay/autoplay_session.h"
#include "gameplay/vro_play_ui.h"
#include "helpers/temp_dir.h"
#include "platform/assets/registry.h"
#include "platform/automation/trace_writer.h"
#include "platform/host/game_host.h"
#include "platform/reflection/class_state.h"

namespace {

constexpr std::uint32_t kSeed = 7;
// The device's date is the one input of a run read from the wall clock; it is fixed here as
// `--date` fixes it for the binary.
constexpr engine::LocalDate kDate{2024, 3, 1};

struct TracedRun {
    AutoplayResult result;
    // Compared whole: its stamps are the game's clocks ("realtime" too is the sum of the fixed
    // frame times a headless run is given), so no field of it is wall clock.
    std::string trace;
};

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class RunIsolationTest : public ::testing::Test {
  protected:
    // One run as `stuntdrive --headless --autoplay` plays it: a host of its own on a fresh data
    // folder, the trace attached before the first scene.
    TracedRun Play(int level, int car) {
        const std::string name = "run" + std::to_string(runs_++);
        engine::GameHost host({dir_.path() / name, {}, kSeed, kDate});
        const std::filesystem::path trace = dir_.path() / (name + ".jsonl");
        std::string error;
        EXPECT_TRUE(engine::AttachTraceFile(host.engine(), trace, error)) << error;
        EXPECT_TRUE(host.Start());
        TracedRun run;
        run.result = RunAutoplay(host, {.level = level, .car = car});
        EXPECT_TRUE(run.result.problem.empty()) << run.result.problem;
        run.trace = ReadFile(trace);
        return run;
    }

    test_helpers::TempDir dir_;
    int runs_ = 0;
};

// Level 0 with the last car ends with the class-wide flags a fresh process never has (a level
// instantiated, the finish requested, the ad statuses of a whole level); level 4 with the first
// car is a finish-bay level that read them.
TEST_F(RunIsolationTest, ALevelPlaysTheSameAfterAnotherAsInAFreshProcess) {
    const TracedRun fresh = Play(4, 0);
    ASSERT_TRUE(fresh.result.completed);
    const TracedRun other = Play(0, 11);
    ASSERT_TRUE(other.result.completed);
    const TracedRun after = Play(4, 0);

    EXPECT_EQ(FormatAutoplayResult(after.result), FormatAutoplayResult(fresh.result));
    EXPECT_EQ(after.result.time, fresh.result.time);  // to the last bit, not to two decimals
    ASSERT_FALSE(fresh.trace.empty());
    // Line by line first, so a failure shows the first line that differs.
    std::istringstream a(fresh.trace), b(after.trace);
    std::string lineA, lineB;
    for (int n = 1; std::getline(a, lineA); ++n) {
        ASSERT_TRUE(std::getline(b, lineB)) << "the later run's trace ends before line " << n;
        ASSERT_EQ(lineB, lineA) << "trace line " << n;
    }
    EXPECT_EQ(after.trace, fresh.trace);
}

// The same run in a process of its own, as the game binary plays it from the command line.
std::string TraceOfAFreshProcess(const std::filesystem::path& dir, int level, int car) {
    const std::filesystem::path trace = dir / "fresh.jsonl";
    const std::string command = std::string("SDL_AUDIODRIVER=dummy '") + STUNTDRIVE_BINARY +
                                "' --headless --autoplay --level " + std::to_string(level) +
                                " --car " + std::to_string(car) + " --seed " +
                                std::to_string(kSeed) + " --date 2024-03-01 --data-dir '" +
                                (dir / "fresh").string() + "' --trace '" + trace.string() +
                                "' >/dev/null 2>&1 </dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return ReadFile(trace);
}

TEST_F(RunIsolationTest, ALevelPlayedAfterOthersTracesAsInAProcessOfItsOwn) {
    ASSERT_TRUE(Play(7, 11).result.completed);
    ASSERT_TRUE(Play(0, 0).result.completed);
    const TracedRun after = Play(4, 0);
    const std::string fresh = TraceOfAFreshProcess(dir_.path(), 4, 0);
    ASSERT_FALSE(fresh.empty());
    EXPECT_EQ(after.trace, fresh);
}

// Every class-wide field the registry knows, as the value a script would see.
std::map<std::string, std::string> ClassWideFields() {
    std::map<std::string, std::string> fields;
    for (const engine::TypeDescriptor* type : engine::TypeRegistry::Global().All())
        for (const auto& field : type->fields()) {
            if (!field->isStatic()) continue;
            const engine::FieldNode node = field->Get(nullptr);
            const std::string shown = node.kind == engine::FieldNode::Kind::Object
                                          ? (node.object ? "object " + node.object->Path() : "none")
                                          : node.value.dump();
            fields[type->name() + "." + field->name()] = shown;
        }
    return fields;
}

TEST_F(RunIsolationTest, EveryClassWideFieldIsBackAtItsStartWhenAHostStarts) {
    engine::ClassWideState::RestoreAll();
    const auto start = ClassWideFields();
    ASSERT_TRUE(start.count("VRO_PlayUI.LevelInstantiated"));
    // Every `.Static` is a piece of the state a host puts back.
    const auto names = engine::ClassWideState::Names();
    for (const auto& [name, value] : start)
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;

    {
        engine::GameHost host({dir_.path() / "played", {}, kSeed, kDate});
        ASSERT_TRUE(host.Start());
        ASSERT_TRUE(RunAutoplay(host, {.level = 4, .car = 11}).completed);
        EXPECT_NE(ClassWideFields(), start);  // else this test shows nothing
    }
    engine::GameHost next({dir_.path() / "next", {}, kSeed, kDate});
    EXPECT_EQ(ClassWideFields(), start);
    EXPECT_FALSE(VRO_PlayUI::LevelInstantiated);
}

}  // namespace
