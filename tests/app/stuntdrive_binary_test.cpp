// The game binary as outside tools run it: exit status, standard output and standard error.
// It runs on a small set of scenes of its own, so the game's real scenes can change freely.

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform/automation/automation_test_support.h"

namespace {

using engine::automation_test::ReadFile;
using engine::automation_test::TempDir;

struct Result {
    int exit = -1;
    std::string out;
    std::string err;
};

class StuntdriveBinary : public ::testing::Test {
  protected:
    void SetUp() override {
        assets.Write("scenes/build.json", R"({"scenes": [
            {"name": "StartScreen", "file": "scenes/start.json"},
            {"name": "VRO_MainMenu", "file": "scenes/menu.json"},
            {"name": "VRO_GamePlay", "file": "scenes/play.json"}]})");
        assets.Write("scenes/start.json", R"({"objects": [
            {"name": "Title", "components": [{"type": "Text", "text": "Stunt Drive"}]}]})");
        assets.Write("scenes/menu.json", R"({"objects": [{"name": "Menu"}]})");
        assets.Write("scenes/play.json", R"({"objects": [{"name": "Track"}]})");
    }

    // Runs the binary with `args` (already quoted where needed) on the test's scenes.
    // No display in CI: window runs draw off-screen unless a test says otherwise.
    Result Run(const std::string& args, const std::string& video = "SDL_VIDEODRIVER=offscreen") {
        const auto out = work / "stdout.txt";
        const auto err = work / "stderr.txt";
        const std::string command = video +
                                    " SDL_AUDIODRIVER=dummy "
                                    "STUNTDRIVE_ASSETS='" +
                                    assets.path().string() + "' '" + STUNTDRIVE_BINARY + "' " +
                                    args + " >'" + out.string() + "' 2>'" + err.string() +
                                    "' </dev/null";
        const int status = std::system(command.c_str());
        Result r;
        r.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = ReadFile(out);
        r.err = ReadFile(err);
        return r;
    }
    // Runs a script written here, with a fresh data folder unless one is given.
    Result RunScript(const std::string& script, const std::string& extra = "") {
        const auto file = work.Write("script.txt", script);
        return Run("--headless --data-dir '" + (data / "run").string() + "' --script '" +
                   file.string() + "' " + extra);
    }

    TempDir assets;
    TempDir data;
    TempDir work;
};

TEST_F(StuntdriveBinary, AFailedExpectationExitsOneNamingTheLine) {
    const Result r =
        RunScript("frames 2\n# the menu comes later\nexpect scene VRO_MainMenu\nframes 1\n");
    EXPECT_EQ(r.exit, 1) << r.err;
    EXPECT_NE(r.err.find("script.txt:3: expect scene VRO_MainMenu\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("  expected: scene VRO_MainMenu\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("  found: scene StartScreen\n"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
}

TEST_F(StuntdriveBinary, APassingScriptExitsZeroAndPrintsOnlyOnStandardOutput) {
    const Result r = RunScript(
        "expect scene StartScreen\n"
        "print Text.text\n"
        "store coins = 42\n"
        "store name = \"Jo \\\"J\\\"\"\n"
        "print store coins\n"
        "print store name\n"
        "print store missing\n"
        "scene VRO_GamePlay\n"
        "expect scene VRO_GamePlay\n"
        "dt 0.02\n"
        "wait 0.5\n"
        "expect timescale 1\n"
        "expect volume 1\n");
    EXPECT_EQ(r.exit, 0) << r.err;
    EXPECT_EQ(r.out,
              "Text.text = Stunt Drive\ncoins = 42\nname = \"Jo \\\"J\\\"\"\nmissing = none\n");

    // The data folder keeps the store for the next run.
    const Result again = RunScript("expect store coins = 42\nexpect nostore missing\n");
    EXPECT_EQ(again.exit, 0) << again.err;
    const Result wrongType = RunScript("expect store coins = 42f\n");
    EXPECT_EQ(wrongType.exit, 1);
    EXPECT_NE(wrongType.err.find("found: coins = 42\n"), std::string::npos) << wrongType.err;
}

TEST_F(StuntdriveBinary, LogLinesGoToStandardErrorWithTheirLevel) {
    const Result r = RunScript("scene Nowhere\n");
    EXPECT_EQ(r.exit, 1);
    EXPECT_NE(r.err.find("[error] Scene 'Nowhere'"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("found: the game's scenes are StartScreen, VRO_MainMenu, VRO_GamePlay"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.out, "");
}

TEST_F(StuntdriveBinary, ASyntaxErrorExitsTwoBeforeTheGameStarts) {
    const Result r = RunScript("frames 1\nfrobnicate 3\nframes x\n");
    EXPECT_EQ(r.exit, 2);
    EXPECT_NE(r.err.find("script.txt:2: unknown command 'frobnicate'"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("script.txt:3: "), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(data / "run" / "progress.db"));
}

TEST_F(StuntdriveBinary, TeleportWithoutACarFailsLoudly) {
    const Result r = RunScript("drive gas 1 0.5\nteleport Fail\n");
    EXPECT_EQ(r.exit, 1);
    EXPECT_NE(r.err.find("script.txt:2: teleport Fail"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("no car tagged"), std::string::npos) << r.err;
}

TEST_F(StuntdriveBinary, BadCommandLinesExitTwoWithAReason) {
    struct Case {
        std::string args;
        const char* mentions;
    };
    const std::vector<Case> cases = {
        {"--headless --date 2024-13-01", "--date 2024-13-01 is not a date"},
        {"--headless --script '" + (work / "absent.txt").string() + "'", "cannot read the script"},
        {"--headless --script '" + work.path().string() + "'", "it is a folder"},
        {"--headless --bogus", "bogus"},
        {"--headless --seconds -1", "--seconds"},
        {"--headless --seed many", "--seed"},
        {"--headless --autoplay", "--autoplay needs --level from 0 to 19"},
        {"--headless --autoplay --level 20", "--level must be from 0 to 19"},
        {"--headless --autoplay --level 0 --car 12", "--car must be from 0 to 11"},
        {"--headless --level 3", "headless, --level goes with --autoplay"},
        {"--level 3 --car 12", "--car must be from 0 to 11"},
        {"--car 3", "--car goes with --level"},
        {"--headless --data-dir '" + data.path().string() + "' --seconds 0 --trace '" +
             (work / "no" / "trace.jsonl").string() + "'",
         "cannot create the trace file"},
    };
    for (const Case& c : cases) {
        const Result r = Run(c.args);
        EXPECT_EQ(r.exit, 2) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.mentions), std::string::npos) << c.args << "\n" << r.err;
        EXPECT_EQ(r.out, "") << c.args;
    }
}

TEST_F(StuntdriveBinary, VersionAndHelp) {
    const Result version = Run("--version");
    EXPECT_EQ(version.exit, 0);
    EXPECT_EQ(version.out, std::string("stuntdrive ") + STUNTDRIVE_VERSION + "\n");
    const Result help = Run("--help");
    EXPECT_EQ(help.exit, 0);
    for (const char* text :
         {"--headless", "--data-dir", "--script", "--trace", "--seed", "--date", "--seconds",
          "--autoplay", "--level", "--car", "expect value PATH = VALUE", "docs/automation.md"})
        EXPECT_NE(help.out.find(text), std::string::npos) << text;
}

TEST_F(StuntdriveBinary, WithoutAScriptTheGameRunsForTheSecondsAsked) {
    const auto trace = work / "trace.jsonl";
    const Result r = Run("--headless --data-dir '" + data.path().string() +
                         "' --seconds 0.5 --date 2024-03-01 --trace '" + trace.string() + "'");
    EXPECT_EQ(r.exit, 0) << r.err;
    EXPECT_EQ(r.out, "");
    std::istringstream lines(ReadFile(trace));
    std::string first;
    ASSERT_TRUE(std::getline(lines, first));
    const auto line = nlohmann::json::parse(first);
    EXPECT_EQ(line["kind"], "scene");
    EXPECT_EQ(line["name"], "StartScreen");
    EXPECT_EQ(line["frame"], 0);
}

TEST_F(StuntdriveBinary, ScreenshotsComeFromAWindowRunAndAHeadlessOne) {
    for (const char* mode : {"", "--headless"}) {
        const auto picture = work / (std::string("shot") + mode + ".png");
        const Result r =
            Run(std::string("--data-dir '") + data.path().string() + "' " + mode +
                " --seconds 0.3 --screenshot '" + picture.string() + "' --screenshot-at 0.1");
        EXPECT_EQ(r.exit, 0) << mode << "\n" << r.err;
        EXPECT_GT(std::filesystem::file_size(picture), 1000u) << mode;
    }
    const Result scripted =
        RunScript("frames 2\nscreenshot '" + (work / "no" / "such" / "x.png").string() + "'\n");
    EXPECT_EQ(scripted.exit, 1);
    EXPECT_NE(scripted.err.find("screenshot"), std::string::npos) << scripted.err;
}

TEST_F(StuntdriveBinary, AWindowRunWithoutADisplaySaysSoInsteadOfDrawingUnseen) {
    const Result r = Run("--data-dir '" + data.path().string() + "' --seconds 0.2",
                         "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER");
    EXPECT_EQ(r.exit, 1);
    EXPECT_NE(r.err.find("there is no display to open a window on (--headless runs without one)"),
              std::string::npos)
        << r.err;
}

TEST_F(StuntdriveBinary, TheTraceFollowsTheScript) {
    const auto trace = work / "trace.jsonl";
    const Result r = RunScript("frames 3\nstore coins = 5\nscene VRO_MainMenu\n",
                               "--trace '" + trace.string() + "'");
    ASSERT_EQ(r.exit, 0) << r.err;
    std::vector<nlohmann::json> events;
    std::istringstream lines(ReadFile(trace));
    for (std::string line; std::getline(lines, line);)
        events.push_back(nlohmann::json::parse(line));
    std::vector<std::string> kinds;
    for (const auto& e : events)
        if (e["kind"] != "log") kinds.push_back(e["kind"]);
    EXPECT_EQ(kinds,
              (std::vector<std::string>{"scene", "script", "script", "store", "script", "scene"}));
    const auto& store = *std::find_if(events.begin(), events.end(),
                                      [](const auto& e) { return e["kind"] == "store"; });
    EXPECT_EQ(store["frame"], 3);
    EXPECT_EQ(store["key"], "coins");
    EXPECT_EQ(events.back()["name"], "VRO_MainMenu");
    EXPECT_EQ(events.back()["frame"], 4);
}

}  // namespace
