// The game binary as outside tools run it: exit status, standard output and standard error.
// It runs on a small set of scenes of its own, so the game's real scenes can change freely.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/automation/automation_test_support.h"

namespace {

using engine::automation_test::ReadFile;
using engine::automation_test::TempDir;

// An exit of -1 stands for a run that did not end by exiting normally.
struct Result {
    int exit = -1;
    std::string out;
    std::string err;
};

// Runs the built game as a separate process and judges it from outside. Each test has three
// folders of its own: `assets` for the scenes, `data` for saved progress and `work` for scripts,
// traces and captured output. Run waits for the game to end, while Start returns at once and is
// paired with WaitForText and WaitFor.
class StuntdriveBinary : public ::testing::Test {
  protected:
    void SetUp() override {
        // The order matters: a run begins in the first scene, StartScreen, and error messages list
        // the scenes in this order.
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
    Result Run(const std::string& args, const std::string& video = "SDL_VIDEODRIVER=offscreen",
               const std::string& audio = "SDL_AUDIODRIVER=dummy") {
        // Both files are overwritten by the next run, which is why their text is copied into the
        // Result.
        const auto out = work / "stdout.txt";
        const auto err = work / "stderr.txt";
        // The variables stand before the program name, so they apply to this one command. Single
        // quotes keep paths with spaces whole, and input from /dev/null means the game cannot wait
        // on a terminal.
        const std::string command = video + " " + audio + " STUNTDRIVE_ASSETS='" +
                                    assets.path().string() + "' '" + STUNTDRIVE_BINARY + "' " +
                                    args + " >'" + out.string() + "' 2>'" + err.string() +
                                    "' </dev/null";
        // system() returns a wait status and not the exit code itself, so the code has to be taken
        // out with WEXITSTATUS once WIFEXITED confirms a normal exit.
        const int status = std::system(command.c_str());
        Result r;
        r.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = ReadFile(out);
        r.err = ReadFile(err);
        return r;
    }
    // Starts the binary as Run() does, without waiting for it. `exec` keeps the shell out of
    // the way, so that signals sent to the returned process reach the game itself.
    pid_t Start(const std::string& args) {
        // Built before the fork, so the child has nothing left to do but call execl.
        const std::string command =
            "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "
            "STUNTDRIVE_ASSETS='" +
            assets.path().string() + "' exec '" + STUNTDRIVE_BINARY + "' " + args + " >'" +
            (work / "stdout.txt").string() + "' 2>'" + (work / "stderr.txt").string() +
            "' </dev/null";
        // The child becomes the shell, or leaves with 127, the shell's own code for a command that
        // cannot be run. _exit skips the exit handlers and buffered output copied from the test
        // process.
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Reached in the parent, with the child's id or -1 when the fork failed. The caller checks
        // for that and later passes the id to WaitFor, which collects the ended process.
        return pid;
    }
    // The exit status of `pid` once it ends, or -1 when it has not ended within `seconds` (it
    // is then killed). A signal's death counts as 128 plus the signal, as a shell says it.
    static int WaitFor(pid_t pid, double seconds) {
        using Clock = std::chrono::steady_clock;
        // A steady clock, so a change of the system time cannot shorten or stretch the wait.
        const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
        int status = 0;
        // With WNOHANG, waitpid returns 0 while the process is still running, so the loop polls
        // every 20 ms.
        while (::waitpid(pid, &status, WNOHANG) == 0) {
            // Past the deadline the process is killed, and the blocking waitpid then collects it
            // so that no zombie stays behind.
            if (Clock::now() > deadline) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // A game that exits with 143 and one killed outright by SIGTERM (128 + 15) give the same
        // number here.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    // Waits (for real: the game runs in another process) until `file` holds `text`.
    static bool WaitForText(const std::filesystem::path& file, const std::string& text) {
        // 1500 tries 20 ms apart allow at least 30 seconds, enough for a slow start on a busy
        // machine; a match returns at once.
        for (int i = 0; i < 1500; ++i) {
            if (ReadFile(file).find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // Runs a script written here, with a fresh data folder unless one is given.
    Result RunScript(const std::string& script, const std::string& extra = "") {
        // The name is fixed because tests look for "script.txt:3:" and the like in error output.
        // The data folder is data/run for each call within a test, so a second script sees what
        // the first one stored.
        const auto file = work.Write("script.txt", script);
        return Run("--headless --data-dir '" + (data / "run").string() + "' --script '" +
                   file.string() + "' " + extra);
    }

    TempDir assets;
    TempDir data;
    TempDir work;
};

TEST_F(StuntdriveBinary, AFailedExpectationExitsOneNamingTheLine) {
    // The comment is counted as a line: frames is 1, the comment 2 and the failing expect 3.
    const Result r =
        RunScript("frames 2\n# the menu comes later\nexpect scene VRO_MainMenu\nframes 1\n");
    EXPECT_EQ(r.exit, 1) << r.err;
    EXPECT_NE(r.err.find("script.txt:3: expect scene VRO_MainMenu\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("  expected: scene VRO_MainMenu\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("  found: scene StartScreen\n"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
}

TEST_F(StuntdriveBinary, APassingScriptExitsZeroAndPrintsOnlyOnStandardOutput) {
    // The name is escaped twice, once for C++ and once for the script. The script reads "Jo
    // \"J\"", stores Jo "J" and prints it with the quotes escaped again.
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
    // The stored 42 is an integer and 42f asks for a float, so the expectation fails although the
    // numbers are equal: the type counts too.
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
    // `mentions` is a piece of the expected message, so the wording around it can change without
    // breaking the test.
    struct Case {
        std::string args;
        const char* mentions;
    };
    // Numeric limits are tried with the first value outside them: level 20 where 19 is the last,
    // car 12 after 11, mode 3 after 2. Other rows cover options that need or exclude one another,
    // and files that cannot be read or created.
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
        {"--headless --autoplay --level 0 --mode 3", "--mode must be from 0 to 2"},
        {"--mode 1", "--mode goes with --level"},
        {"--headless --data-dir '" + data.path().string() + "' --seconds 0 --trace '" +
             (work / "no" / "trace.jsonl").string() + "'",
         "cannot create the trace file"},
        {"--headless --autoplay --level 0 --trace '" + (work / "no" / "trace.jsonl").string() + "'",
         "cannot create the trace file"},
        // An empty name once meant the player's own folder, or no script at all.
        {"--headless --data-dir '' --seconds 0", "--data-dir needs a DIR, not an empty one"},
        {"--headless --script ''", "--script needs a FILE, not an empty one"},
        {"--headless --seconds 0 --trace ''", "--trace needs a FILE"},
        {"--headless --autoplay --level 0 --screenshot '" + (work / "a.png").string() + "'",
         "--autoplay takes no --screenshot"},
        {"--headless --seconds 1e300", "--seconds 1e+300 must be from 0 to 86400"},
        {"--headless --seconds nan", "--seconds"},
    };
    for (const Case& c : cases) {
        const Result r = Run(c.args);
        // Exit status 2 means the command line was refused, as opposed to 1 for a run that started
        // and failed.
        EXPECT_EQ(r.exit, 2) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.mentions), std::string::npos) << c.args << "\n" << r.err;
        EXPECT_EQ(r.out, "") << c.args;
    }
}

TEST_F(StuntdriveBinary, VersionAndHelp) {
    const Result version = Run("--version");
    EXPECT_EQ(version.exit, 0);
    // The version line is compared whole, against the macro the test is built with. The help text
    // is searched for single words, so its layout is free to change.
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
    // The trace holds one JSON object per line, so it is read line by line: the seed comes first,
    // then the scene the run started in, at frame 0.
    std::istringstream lines(ReadFile(trace));
    std::string first;
    ASSERT_TRUE(std::getline(lines, first));
    EXPECT_EQ(nlohmann::json::parse(first)["kind"], "seed");
    ASSERT_TRUE(std::getline(lines, first));
    const auto line = nlohmann::json::parse(first);
    EXPECT_EQ(line["kind"], "scene");
    EXPECT_EQ(line["name"], "StartScreen");
    EXPECT_EQ(line["frame"], 0);
}

TEST_F(StuntdriveBinary, ScreenshotsComeFromAWindowRunAndAHeadlessOne) {
    // An empty mode gives the window run, drawn off-screen by the default of Run. The mode is also
    // part of the file name, so the second run cannot pass on the first one's picture.
    for (const char* mode : {"", "--headless"}) {
        const auto picture = work / (std::string("shot") + mode + ".png");
        const Result r =
            Run(std::string("--data-dir '") + data.path().string() + "' " + mode +
                " --seconds 0.3 --screenshot '" + picture.string() + "' --screenshot-at 0.1");
        EXPECT_EQ(r.exit, 0) << mode << "\n" << r.err;
        // file_size throws when the picture is missing, and the lower bound rules out an empty or
        // barely started file.
        EXPECT_GT(std::filesystem::file_size(picture), 1000u) << mode;
    }
    // The folders no/such do not exist, so the picture cannot be written, and the script step
    // fails with 1 like a failed expectation.
    const Result scripted =
        RunScript("frames 2\nscreenshot '" + (work / "no" / "such" / "x.png").string() + "'\n");
    EXPECT_EQ(scripted.exit, 1);
    EXPECT_NE(scripted.err.find("screenshot"), std::string::npos) << scripted.err;
}

TEST_F(StuntdriveBinary, AWindowRunWithoutADisplaySaysSoInsteadOfDrawingUnseen) {
    // `env` takes the place of the usual video setting. The assignments that Run puts after it are
    // read by env itself, which then starts the game. SDL_VIDEODRIVER is removed too, or a value
    // inherited from the test's surroundings could bring off-screen drawing back.
    const Result r = Run("--data-dir '" + data.path().string() + "' --seconds 0.2",
                         "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER");
    EXPECT_EQ(r.exit, 1);
    EXPECT_NE(r.err.find("there is no display to open a window on (--headless runs without one)"),
              std::string::npos)
        << r.err;
}

TEST_F(StuntdriveBinary, WithoutASoundDeviceOnlyTheGamesOwnLineSaysSo) {
    // An ALSA set-up whose default device does not exist, as on a machine without a sound
    // card: the library would explain that on standard error, line after line.
    const auto config = work / "asound.conf";
    { std::ofstream(config) << "pcm.!default { type plug slave.pcm \"nosuch\" }\n"; }
    const Result r =
        Run("--data-dir '" + data.path().string() + "' --seconds 0.2", "SDL_VIDEODRIVER=offscreen",
            "SDL_AUDIODRIVER=alsa ALSA_CONFIG_PATH='" + config.string() + "'");
    // A missing sound device does not count as failure: the run ends with 0 and has one line of
    // its own about it.
    EXPECT_EQ(r.exit, 0) << r.err;
    EXPECT_NE(r.err.find("Sound is off"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("ALSA lib"), std::string::npos) << r.err;
}

TEST_F(StuntdriveBinary, TheTraceFollowsTheScript) {
    const auto trace = work / "trace.jsonl";
    // Passed after the script arguments, so the trace is written to a path this test can read
    // back.
    const Result r = RunScript("frames 3\nstore coins = 5\nscene VRO_MainMenu\n",
                               "--trace '" + trace.string() + "'");
    ASSERT_EQ(r.exit, 0) << r.err;
    std::vector<nlohmann::json> events;
    std::istringstream lines(ReadFile(trace));
    for (std::string line; std::getline(lines, line);)
        events.push_back(nlohmann::json::parse(line));
    // Log events are left out, so a new log line in the game does not upset the expected order.
    std::vector<std::string> kinds;
    for (const auto& e : events)
        if (e["kind"] != "log") kinds.push_back(e["kind"]);
    // The three script events are the three commands. The store and the second scene event each
    // follow the command that caused them; the first scene event is the start screen.
    EXPECT_EQ(kinds, (std::vector<std::string>{"seed", "scene", "script", "script", "store",
                                               "script", "scene"}));
    const auto& store = *std::find_if(events.begin(), events.end(),
                                      [](const auto& e) { return e["kind"] == "store"; });
    // "frames 3" has run by then, so the write falls on frame 3. The scene asked for next appears
    // on frame 4, one frame after its command.
    EXPECT_EQ(store["frame"], 3);
    EXPECT_EQ(store["key"], "coins");
    EXPECT_EQ(events.back()["name"], "VRO_MainMenu");
    EXPECT_EQ(events.back()["frame"], 4);
}

TEST_F(StuntdriveBinary, LaunchesDrawFreshNumbersUnlessASeedIsGiven) {
    // The finish bay draws its three targets when it starts.
    assets.Write("scenes/start.json", R"({"objects": [
        {"name": "Bay", "components": [{"type": "VRO_ParkingbarScrip"}]}]})");
    // Prints the three drawn values after one frame, so the whole output serves as a fingerprint
    // of the draw.
    const std::string draws =
        "frames 1\nprint VRO_ParkingbarScrip.Timer\nprint VRO_ParkingbarScrip.stunter\n"
        "print VRO_ParkingbarScrip.bonuser\n";
    // A set keeps distinct outputs. Two launches may happen to draw alike; the test fails when all
    // three do.
    std::set<std::string> unseeded;
    for (int i = 0; i < 3; ++i) {
        const Result r = RunScript(draws);
        ASSERT_EQ(r.exit, 0) << r.err;
        unseeded.insert(r.out);
    }
    EXPECT_GT(unseeded.size(), 1u) << "three launches drew the same numbers: " << *unseeded.begin();

    // Fixes the seed and runs twice: equal output shows that the draws depend on the seed and not
    // on the launch.
    const Result seeded = RunScript(draws, "--seed 7");
    ASSERT_EQ(seeded.exit, 0) << seeded.err;
    EXPECT_EQ(RunScript(draws, "--seed 7").out, seeded.out);

    // The trace names the seed a run drew, and that seed plays the run again.
    const auto trace = work / "trace.jsonl";
    const Result traced = RunScript(draws, "--trace '" + trace.string() + "'");
    ASSERT_EQ(traced.exit, 0) << traced.err;
    std::istringstream lines(ReadFile(trace));
    std::string first;
    ASSERT_TRUE(std::getline(lines, first));
    const auto line = nlohmann::json::parse(first);
    ASSERT_EQ(line["kind"], "seed") << first;
    // The seed is read back as an unsigned 32-bit number and passed in as text, so a value above
    // 2147483647 keeps its sign.
    const Result replay =
        RunScript(draws, "--seed " + std::to_string(line["seed"].get<std::uint32_t>()));
    EXPECT_EQ(replay.out, traced.out);
}

TEST_F(StuntdriveBinary, AutoplayHonoursTheTraceAndSaysWhatTheStoreDid) {
    std::filesystem::create_directories(data / "damaged");
    work.Write("garbage", "this is not a database, whatever its name says");
    // Puts plain text where the game expects its database. The run has to report the store error
    // and still go on to the level.
    std::filesystem::copy_file(work / "garbage", data / "damaged" / "progress.db");
    const auto trace = work / "autoplay.jsonl";
    const Result r =
        Run("--headless --autoplay --level 0 --mode 2 --seed 3 --date 2024-03-01 "
            "--data-dir '" +
            (data / "damaged").string() + "' --trace '" + trace.string() + "'");
    EXPECT_EQ(r.exit, 1) << r.err;  // these few scenes have no level to finish
    EXPECT_NE(r.err.find("[error] progress store: " + (data / "damaged" / "progress.db").string()),
              std::string::npos)
        << r.err;
    std::istringstream lines(ReadFile(trace));
    std::string first;
    // The first event is compared whole, so a field added to the seed event has to be added here
    // as well.
    ASSERT_TRUE(std::getline(lines, first));
    EXPECT_EQ(nlohmann::json::parse(first),
              (nlohmann::json{
                  {"frame", 0}, {"time", 0.0}, {"realtime", 0.0}, {"kind", "seed"}, {"seed", 3}}));
    // The mode is stored as the mode panel stores it, before the level loads.
    bool modeStored = false;
    for (std::string line; std::getline(lines, line);) {
        const nlohmann::json j = nlohmann::json::parse(line);
        // The kind is tested first because `j` is const: reading a key that is absent from a const
        // JSON object is not allowed, and other events need not have "key". The value is traced as
        // text, hence "2" in quotes. The |= keeps an earlier match.
        modeStored |= j["kind"] == "store" && j["key"] == "Env" && j["value"] == "2";
    }
    EXPECT_TRUE(modeStored);
}

TEST_F(StuntdriveBinary, CtrlCAndSigtermStopEveryRun) {
    struct Case {
        const char* name;
        std::string args;
        int signal;
        int exit;
        std::string message;
    };
    const auto trace = work / "trace.jsonl";
    const auto picture = work / "shot.png";
    // A script that would wait for most of a day, after SDL has started for its picture.
    const auto drawing =
        work.Write("drawing.txt", "screenshot \"" + picture.string() + "\"\nwait 80000\n");
    // Has no screenshot, so this run is stopped without having drawn anything.
    const auto plain = work.Write("plain.txt", "frames 1\nwait 80000\n");
    const std::string common =
        "--data-dir '" + data.path().string() + "' --trace '" + trace.string() + "' ";
    // SIGTERM should give 143 and SIGINT 130. A run with a script reports the stop as the "found"
    // part of the step it was in, and one without a script reports it under the program's name.
    const std::vector<Case> cases = {
        {"headless, drawing", "--headless --script '" + drawing.string() + "'", SIGTERM,
         128 + SIGTERM, "found: the run was stopped by SIGTERM"},
        {"headless, drawing nothing", "--headless --script '" + plain.string() + "'", SIGINT,
         128 + SIGINT, "found: the run was stopped by SIGINT"},
        {"headless, without a script", "--headless --seconds 80000", SIGTERM, 128 + SIGTERM,
         "stuntdrive: stopped by SIGTERM"},
        {"window", "--seconds 80000", SIGINT, 128 + SIGINT, "stuntdrive: stopped by SIGINT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A trace left by the previous case already holds a scene line, which would end the wait
        // below before the new game is up.
        std::filesystem::remove(trace);
        const pid_t pid = Start(common + c.args);
        ASSERT_GT(pid, 0);
        // The first scene is loaded (after SDL started, where the run draws): the run is on.
        ASSERT_TRUE(WaitForText(trace, "\"kind\":\"scene\"")) << ReadFile(work / "stderr.txt");
        ::kill(pid, c.signal);
        // Ten seconds are far less than the 80000 the runs ask for, so an exit within them comes
        // from the signal.
        EXPECT_EQ(WaitFor(pid, 10), c.exit) << ReadFile(work / "stderr.txt");
        // The exit status alone cannot tell an orderly stop from a game killed outright by the
        // signal, since WaitFor returns the same number for both. The message shows that the game
        // handled it.
        EXPECT_NE(ReadFile(work / "stderr.txt").find(c.message), std::string::npos)
            << ReadFile(work / "stderr.txt");
    }
    // The store the stopped runs left behind opens as usual.
    EXPECT_EQ(RunScript("store coins = 1\n").exit, 0);
}

}  // namespace
