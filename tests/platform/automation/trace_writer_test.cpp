/*
 * Attaches a trace file to a live engine, makes things happen, then reads the file back from disk
 * and checks its JSON lines. The tests that read it attach the writer before stepping the engine,
 * so the seed line is written at frame 0 and later events carry the clocks of the frame they
 * happened in. The expected stamps follow from the deltas passed to Frame and the time scale.
 */
#include "platform/automation/trace_writer.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "automation_test_support.h"
#include "platform/engine/engine.h"
#include "platform/store/progress_store.h"

namespace engine {
namespace {

using automation_test::ReadFile;
using automation_test::TempDir;
using nlohmann::json;

// Parses each line on its own, so a half-written or blank line makes json::parse throw and fails
// the test instead of being skipped.
std::vector<json> Lines(const std::filesystem::path& file) {
    std::vector<json> lines;
    std::istringstream in(ReadFile(file));
    std::string line;
    while (std::getline(in, line)) lines.push_back(json::parse(line));
    return lines;
}

TEST(TraceWriter, WritesOneStampedObjectALineAsItHappens) {
    TempDir dir;
    const auto file = dir / "trace.jsonl";
    // The seed is above 2147483647, so a trace that squeezed it through a signed 32-bit int would
    // not give the same number back.
    Engine engine{Engine::Options{dir.path(), {}, 4000000000u, true}};
    std::string error;
    ASSERT_TRUE(AttachTraceFile(engine, file, error)) << error;
    Scene& scene = engine.CreateEmptyScene("t");
    GameObject& panel = scene.CreateObject("PausePanel");

    engine.Frame(0.5);
    engine.clocks().SetTimeScale(0.5f);
    // At scale 0.5 this half second adds only 0.25 to the scaled clock: time goes from 0.5 to 0.75
    // while realtime reaches 1.0.
    engine.Frame(0.5);
    panel.SetActive(false);
    engine.store().SetInt("coins", 3);
    engine.log().Debug("caf\xC3\xA9 \xFF");  // not all of it is UTF-8

    // Flushed line by line: readable while the engine still runs. The seed comes first, so the
    // run can be played again.
    std::vector<json> lines = Lines(file);
    ASSERT_EQ(lines.size(), 5u) << ReadFile(file);
    EXPECT_EQ(lines[0], (json{{"frame", 0},
                              {"time", 0.0},
                              {"realtime", 0.0},
                              {"kind", "seed"},
                              {"seed", 4000000000u}}));
    lines.erase(lines.begin());
    EXPECT_EQ(lines[0], (json{{"frame", 1},
                              {"time", 0.5},
                              {"realtime", 0.5},
                              {"kind", "timescale"},
                              {"value", 0.5}}));
    EXPECT_EQ(lines[1]["kind"], "active");
    EXPECT_EQ(lines[1]["frame"], 2);
    EXPECT_EQ(lines[1]["time"], 0.75);
    EXPECT_EQ(lines[1]["realtime"], 1.0);
    EXPECT_EQ(lines[1]["object"], "PausePanel");
    EXPECT_EQ(lines[1]["active"], false);
    EXPECT_EQ(lines[2]["kind"], "store");
    EXPECT_EQ(lines[2]["value"], "3");
    EXPECT_EQ(lines[3]["kind"], "log");
    EXPECT_EQ(lines[3]["level"], "debug");
    // Six bytes cover the valid part: three letters, two bytes for the accented one and the space.
    // What the invalid byte becomes is left open.
    EXPECT_EQ(lines[3]["text"].get<std::string>().substr(0, 6), "caf\xC3\xA9 ");
    // The stamp comes first on every line, for people reading the file.
    EXPECT_EQ(ReadFile(file).substr(0, 10), "{\"frame\":0");
}

TEST(TraceWriter, EventsOfOtherThreadsCarryTheLatestFrame) {
    TempDir dir;
    const auto file = dir / "trace.jsonl";
    Engine engine{Engine::Options{}};
    std::string error;
    ASSERT_TRUE(AttachTraceFile(engine, file, error)) << error;
    for (int i = 0; i < 3; ++i) engine.Frame(0.25);
    std::thread sdk([&] {
        engine.trace().Emit("ads", {{"call", "LoadInterstitial"}, {"frame", 99}});
    });
    // Joining first guarantees that the event has been emitted before the file is read.
    sdk.join();
    const std::vector<json> lines = Lines(file);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1]["frame"], 3);
    EXPECT_EQ(lines[1]["realtime"], 0.75);
    EXPECT_EQ(lines[1]["call"], "LoadInterstitial");
    EXPECT_EQ(lines[1]["field_frame"], 99);  // a field never overwrites the stamp
}

TEST(TraceWriter, AnUncreatableFileIsReported) {
    TempDir dir;
    Engine engine{Engine::Options{}};
    std::string error;
    EXPECT_FALSE(AttachTraceFile(engine, dir / "no-such-folder" / "trace.jsonl", error));
    EXPECT_NE(error.find("no-such-folder"), std::string::npos) << error;
    EXPECT_FALSE(engine.trace().active());
}

}  // namespace
}  // namespace engine
