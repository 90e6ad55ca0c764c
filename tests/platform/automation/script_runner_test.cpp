/*
 * Runs short scripts against a real engine and checks what they change, print and report when they
 * fail. The fixture builds a scene with one probe component, and a script's text goes through the
 * parser and the runner to that live object, whose fields and operations are found by their
 * registered names. The runs within a test share one engine, probe and output stream, so frame
 * counts, totals and printed text carry over from one script to the next. Real time advances by
 * the frame time and not by the wall clock, which makes exact frame counts possible. The frame
 * arithmetic is also tested alone at the end.
 */
#include "platform/automation/script_runner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "automation_test_support.h"
#include "platform/assets/registry.h"
#include "platform/engine/engine.h"
#include "platform/sdk/analytics_sdk.h"
#include "platform/store/progress_store.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"

namespace engine {

namespace {

// A game screen in miniature: it counts its frames, opens its panel after a while of real
// time, asks for a scene after some frames, and has operations for press and call.
class AutoRunProbe : public Component {
  public:
    bool started = false;
    int frames = 0;
    int total = 0;
    std::string name;
    Ref<GameObject> panel;
    Ref<Text> label;
    // A negative value turns a trigger off, so by default the probe neither opens a panel nor asks
    // for a scene.
    double openPanelAt = -1;  // real seconds
    int loadSceneAfter = -1;  // frames
    // Borrowed from the fixture, not owned. Probes made by the scene builders leave it null, so
    // Add tests it first.
    std::vector<std::string>* journal = nullptr;

    void Start() override { started = true; }
    // The count goes up first, so loadSceneAfter = 3 fires in the third Update, and the equality
    // test makes it fire once. The panel trigger instead repeats on each frame after its time, so
    // a test that closes the panel again must also reset openPanelAt.
    void Update() override {
        ++frames;
        if (openPanelAt >= 0 && Time::realtimeSinceStartup() >= openPanelAt && panel)
            panel->SetActive(true);
        if (loadSceneAfter >= 0 && frames == loadSceneAfter) SceneManager::LoadScene("Garage");
    }
    // The entry names the object and the argument, so a test can see how many calls arrived and
    // with what value.
    void Add(int n) {
        total += n;
        if (journal) journal->push_back(gameObject().name() + " Add " + std::to_string(n));
    }
    void Rename(std::string to) { name = std::move(to); }
    // Throws so that a test can show the exception turning into a script failure instead of
    // escaping from Run.
    void Explode() { throw std::runtime_error("boom"); }
    void Quit() { Engine::Current().device().Quit(); }
};

}  // namespace

// Scripts find members by these strings, so only what is listed here can be reached from a script.
// openPanelAt, loadSceneAfter and journal are left out and are set from C++ alone.
STUNTDRIVE_REGISTER_COMPONENT(AutoRunProbe, [](TypeInfo<AutoRunProbe>& t) {
    t.Field("started", &AutoRunProbe::started)
        .Field("frames", &AutoRunProbe::frames)
        .Field("total", &AutoRunProbe::total)
        .Field("name", &AutoRunProbe::name)
        .Field("panel", &AutoRunProbe::panel)
        .Field("label", &AutoRunProbe::label)
        .Operation("Add", &AutoRunProbe::Add)
        .Operation("Rename", &AutoRunProbe::Rename)
        .Operation("Explode", &AutoRunProbe::Explode)
        .Operation("Quit", &AutoRunProbe::Quit);
});

namespace {

using automation_test::TempDir;
using nlohmann::json;

// Scenes built in code, named by their file.
class CodeSceneSource : public SceneSource {
  public:
    // The key is the entry's file, not the scene's name: the scene Menu is looked up as "menu".
    std::map<std::string, std::function<void(Scene&)>> builders;

    // The builder is copied into the prepared scene and stays in the map, so the same scene can be
    // loaded again. An unknown file sets error and returns null, which is how a test gets a
    // failing load.
    std::unique_ptr<PreparedScene> Prepare(const SceneEntry& entry, std::string& error) override {
        auto it = builders.find(entry.file);
        if (it == builders.end()) {
            error = "no data for " + entry.file;
            return nullptr;
        }
        return std::make_unique<Prepared>(it->second);
    }

  private:
    // Keeps the builder until the engine supplies the scene to fill. Build reports success once
    // the builder returns, so load failures here come from Prepare.
    struct Prepared : PreparedScene {
        explicit Prepared(std::function<void(Scene&)> build) : build_(std::move(build)) {}
        bool Build(Scene& scene, std::string&) override {
            build_(scene);
            return true;
        }
        std::function<void(Scene&)> build_;
    };
};

class ScriptRunnerTest : public ::testing::Test {
  protected:
    // The body runs after all the members are built, so taking the address of journal is valid
    // although it is declared further down.
    ScriptRunnerTest() {
        panel.SetActive(false);
        probe.panel = &panel;
        probe.journal = &journal;
    }

    // An empty result means the script passed, so tests read EXPECT_FALSE(Run(...)) as success.
    // Line numbers start at 1 for each call, while the engine and the runner go on from where they
    // were. A syntax error fails the test, but the commands that did parse still run.
    std::optional<ScriptFailure> Run(const std::string& text) {
        const Script script = ParseScript(text, "t.txt");
        EXPECT_TRUE(script.errors.empty())
            << (script.errors.empty() ? "" : script.errors[0].message);
        return runner.Run(script);
    }
    // The failure of a script that must fail, as the runner prints it.
    std::string Failure(const std::string& text) {
        const auto failure = Run(text);
        EXPECT_TRUE(failure) << text;
        // If the script passes against expectation, the empty string makes the caller's
        // comparisons fail, where reading the empty optional would be undefined.
        return failure ? FormatFailure("t.txt", *failure) : "";
    }

    // Declaration order is initialisation order, and each of these needs an earlier one: the
    // engine takes the path of data, the scene comes from the engine, the objects from the scene,
    // and the runner takes engine and out. Moving a line up could use a member before it exists.
    TempDir data;
    Engine engine{Engine::Options{data.path(), {}, 0, true}};
    // These references point at objects living in the engine's scene, so tests that replace the
    // scene do not use them afterwards.
    Scene& scene = engine.CreateEmptyScene("t");
    GameObject& screen = scene.CreateObject("Screen");
    AutoRunProbe& probe = screen.AddComponent<AutoRunProbe>();
    // Being a child of Screen, it appears in messages as Screen/PausePanel.
    GameObject& panel = scene.CreateObject("PausePanel", &screen.transform());
    std::vector<std::string> journal;
    std::ostringstream out;
    ScriptRunner runner{engine, out};
};

// Expectations use no frame. Start and the first Update both happen inside "frames 1", so the
// lines before it see the probe untouched.
TEST_F(ScriptRunnerTest, TheFirstCommandActsBeforeTheFirstFrame) {
    EXPECT_FALSE(
        Run("expect value AutoRunProbe.started = false\n"
            "expect value AutoRunProbe.frames = 0\n"
            "frames 1\n"
            "expect value AutoRunProbe.started = true\n"
            "expect value AutoRunProbe.frames = 1\n"));
    EXPECT_EQ(engine.frameCount(), 1u);
}

TEST_F(ScriptRunnerTest, FramesWaitAndDtAdvanceRealTime) {
    ASSERT_FALSE(Run("frames 3\nwait 1\n"));
    EXPECT_EQ(engine.frameCount(), 63u);  // 1 s at the default 1/60 s is exactly 60 frames
    EXPECT_NEAR(engine.clocks().realtimeSinceStartup(), 63.0 / 60.0, 1e-9);
    // Half a second at 0.02 s is 25 frames, and the two zero commands add none: 63 + 25 = 88.
    ASSERT_FALSE(Run("dt 0.02\nwait 0.5\nframes 0\nwait 0\n"));
    EXPECT_EQ(engine.frameCount(), 88u);
    EXPECT_NEAR(engine.clocks().unscaledDeltaTime(), 0.02, 1e-6);
    // Three frames of 0.3 s reach 0.9 s and the fourth reaches 1.2 s, so this adds 4 frames: 88 +
    // 4 = 92.
    ASSERT_FALSE(Run("dt 0.3\nwait 1\n"));  // a wait ends on the first frame at or past it
    EXPECT_EQ(engine.frameCount(), 92u);
}

TEST_F(ScriptRunnerTest, FailuresNameTheLineWhatWasExpectedAndWhatWasFound) {
    probe.total = 5;
    EXPECT_EQ(Failure("frames 1\n\nexpect value AutoRunProbe.total = 6  # six\nframes 1\n"),
              "t.txt:3: expect value AutoRunProbe.total = 6\n"
              "  expected: AutoRunProbe.total = 6\n"
              "  found: 5\n");
    EXPECT_EQ(engine.frameCount(), 1u);  // nothing after the failed line ran

    struct Case {
        const char* line;
        const char* expected;
        const char* found;
    };
    // The rows share one engine and rely on its starting state: panel closed, label unset, time
    // scale and volume 1, nothing stored. Misspelt names such as totl or Nope are valid syntax, so
    // they surface only when the line runs, as the "found" part of the failure.
    const std::vector<Case> cases = {
        {"expect active AutoRunProbe.panel", "expected: AutoRunProbe.panel active",
         "found: 'Screen/PausePanel' is inactive"},
        {"expect inactive AutoRunProbe", "expected: AutoRunProbe inactive",
         "found: 'Screen' is active"},
        {"expect value AutoRunProbe.name = \"Jo\"", "expected: AutoRunProbe.name = \"Jo\"",
         "found: \"\""},
        {"expect value AutoRunProbe.panel = none", "= none", "found: object Screen/PausePanel"},
        {"expect value AutoRunProbe.panel = @AutoRunProbe.label",
         "= none (the value of AutoRunProbe.label)", "found: object Screen/PausePanel"},
        {"expect value AutoRunProbe.totl = 1", "expected: AutoRunProbe.totl = 1",
         "found: AutoRunProbe has no field 'totl'"},
        {"expect value Nope.x = 1", "expected: Nope.x = 1",
         "found: there is no component type 'Nope'"},
        {"expect text AutoRunProbe.label = \"x\"", "the text of AutoRunProbe.label",
         "found: AutoRunProbe.label is none"},
        {"expect timescale 0", "expected: time scale 0", "found: time scale 1"},
        {"expect volume 0.5", "expected: volume 0.5", "found: volume 1"},
        {"expect scene Garage", "expected: scene Garage", "found: scene t"},
        {"expect log \"never\"", "expected: a log line \"never\"", "found: no such line"},
        {"expect store coins = 3", "expected: coins = 3",
         "found: nothing is stored under \"coins\""},
        {"expect event level_start", "expected: analytics event level_start",
         "found: the game runs without the analytics SDK"},
        {"print AutoRunProbe.panel.rpm", "expected: a value at AutoRunProbe.panel.rpm",
         "which has only .active"},
        {"teleport GQ_complete", "expected: the car put before GQ_complete",
         "no car tagged \"Player\""},
    };
    for (const Case& c : cases) {
        const std::string message = Failure(std::string(c.line) + "\n");
        EXPECT_NE(message.find(std::string("t.txt:1: ") + c.line), std::string::npos) << message;
        EXPECT_NE(message.find(c.expected), std::string::npos) << message;
        EXPECT_NE(message.find(c.found), std::string::npos) << message;
    }
}

TEST_F(ScriptRunnerTest, TextsMatchWithWildcards) {
    GameObject& labelObject = scene.CreateObject("LevelText", &screen.transform());
    Text& label = labelObject.AddComponent<Text>();
    label.text = "Level 12 of 40";
    probe.label = &label;
    // A star can cover part of the text, here the 12, or all of it. On a reference to a Text,
    // "expect value" compares the text it shows, and "expect active" asks about its object.
    EXPECT_FALSE(
        Run("expect text AutoRunProbe.label = \"Level 12 of 40\"\n"
            "expect text AutoRunProbe.label = \"Level * of 40\"\n"
            "expect text AutoRunProbe.label = \"*\"\n"
            "expect value AutoRunProbe.label = \"Level 12 of 40\"\n"
            "expect active AutoRunProbe.label\n"));
    // The part before the star must match literally, and "Level 13" differs from "Level 12".
    const std::string message = Failure("expect text AutoRunProbe.label = \"Level 13*\"\n");
    EXPECT_NE(message.find("found: \"Level 12 of 40\""), std::string::npos) << message;
    probe.panel = &labelObject;  // an object stands for the Text on it
    EXPECT_FALSE(Run("expect text AutoRunProbe.panel = \"Level*\"\n"));
}

TEST_F(ScriptRunnerTest, PressClicksOnlyAnActiveInteractableButton) {
    // Binds a new button to AutoRunProbe.Add with the given argument. A press looks for this
    // binding and not for the button's name.
    auto makeButton = [&](const char* name, json argument) -> Button& {
        GameObject& o = scene.CreateObject(name, &screen.transform());
        Button& b = o.AddComponent<Button>();
        b.onClick.push_back({Ref<GameObject>(&screen), "AutoRunProbe", "Add", argument});
        return b;
    };
    // Each of the next three buttons misses one condition: an active object, interactable, or
    // enabled. They carry the same argument as Plus1 and are created before it, so taking the
    // first bound button without checking its state would pick one of them.
    Button& hidden = makeButton("Hidden", 1);
    hidden.gameObject().SetActive(false);
    Button& locked = makeButton("Locked", 1);
    locked.interactable = false;
    Button& off = makeButton("Off", 1);
    off.SetEnabled(false);
    makeButton("Plus1", 1);
    makeButton("Plus5", 5);

    ASSERT_FALSE(Run("press AutoRunProbe.Add 1\n"));
    // Four buttons are bound to Add with 1, but a single journal entry shows that one click was
    // made.
    EXPECT_EQ(journal, std::vector<std::string>{"Screen Add 1"});
    ASSERT_FALSE(Run("press AutoRunProbe.Add 5\npress AutoRunProbe.Add\n"));
    EXPECT_EQ(probe.total, 1 + 5 + 1);  // without an argument the first usable button is taken

    const std::string none = Failure("press AutoRunProbe.Add 7\n");
    EXPECT_NE(none.find("expected: an active, interactable button bound to AutoRunProbe.Add(7)"),
              std::string::npos)
        << none;
    EXPECT_NE(none.find("no button in the loaded scenes is bound to it"), std::string::npos);

    // With these three moved to 9, that argument has bound buttons but no usable one, so the
    // failure has to list each with its own reason.
    hidden.onClick[0].argument = 9;
    locked.onClick[0].argument = 9;
    off.onClick[0].argument = 9;
    const std::string unusable = Failure("press AutoRunProbe.Add 9\n");
    EXPECT_NE(unusable.find("'Screen/Hidden' (inactive)"), std::string::npos) << unusable;
    EXPECT_NE(unusable.find("'Screen/Locked' (not interactable)"), std::string::npos) << unusable;
    EXPECT_NE(unusable.find("'Screen/Off' (disabled)"), std::string::npos) << unusable;
    // Still 1 + 5 + 1: the failed presses called nothing.
    EXPECT_EQ(probe.total, 7);
    EXPECT_NE(Failure("press NoScreen.Add\n").find("there is no component type 'NoScreen'"),
              std::string::npos);
}

TEST_F(ScriptRunnerTest, CallReachesTheLiveInstance) {
    // No button exists in this test, so call must reach the component directly.
    ASSERT_FALSE(
        Run("call AutoRunProbe.Add 4\ncall AutoRunProbe.Rename \"Jo\"\n"
            "expect value AutoRunProbe.total = 4\nexpect value AutoRunProbe.name = \"Jo\"\n"));
    struct Case {
        const char* line;
        const char* found;
    };
    // The argument must suit the operation: 1.5 is not rounded for an int parameter, and a missing
    // or surplus argument is a failure as well. An exception keeps its text, so "boom" reaches the
    // message.
    for (const Case& c :
         std::vector<Case>{{"call AutoRunProbe.Add", "takes an argument (int)"},
                           {"call AutoRunProbe.Add 1.5", "the argument does not fit"},
                           {"call AutoRunProbe.Explode 1", "takes no argument"},
                           {"call AutoRunProbe.Explode", "AutoRunProbe.Explode failed: boom"},
                           {"call AutoRunProbe.Jump", "AutoRunProbe has no operation 'Jump'"},
                           {"call Nope.Jump", "there is no component type 'Nope'"}}) {
        const std::string message = Failure(std::string(c.line) + "\n");
        EXPECT_NE(message.find(c.found), std::string::npos) << message;
    }
    // The new scene replaces the fixture's, and the probe goes with it. Its type is still
    // registered, so the message differs from the one for an unknown type.
    engine.CreateEmptyScene("empty");
    EXPECT_NE(Failure("call AutoRunProbe.Add 1\n").find("there is no live AutoRunProbe"),
              std::string::npos);
}

TEST_F(ScriptRunnerTest, TheStoreIsWrittenReadAndPrinted) {
    ASSERT_FALSE(
        Run("store coins = 42\n"
            "store speed = 1.5f\n"
            "store \"player name\" = \"Jo \\\"J\\\"\"\n"
            "expect store coins = 42\n"
            "expect store speed = 1.5f\n"
            "expect store \"player name\" = \"Jo \\\"J\\\"\"\n"
            "expect nostore missing\n"
            "print store coins\n"
            "print store speed\n"
            "print store \"player name\"\n"
            "print store missing\n"));
    // Reads through the engine's own store, which shows that the script wrote there.
    EXPECT_EQ(engine.store().GetInt("coins"), 42);
    EXPECT_EQ(engine.store().GetFloat("speed"), 1.5f);
    // Values are printed as a script would write them, with the f suffix, quotes and escapes.
    // Printing a missing key gives none and does not fail, unlike expecting a value for it.
    EXPECT_EQ(out.str(),
              "coins = 42\nspeed = 1.5f\nplayer name = \"Jo \\\"J\\\"\"\nmissing = none\n");

    // The type is part of the value: an int written as a float is not the same.
    EXPECT_NE(Failure("expect store coins = 42f\n").find("found: coins = 42\n"), std::string::npos);
    EXPECT_NE(Failure("expect store speed = 2f\n").find("found: speed = 1.5f"), std::string::npos);
    const std::string present = Failure("expect nostore coins\n");
    EXPECT_NE(present.find("expected: nothing stored under \"coins\""), std::string::npos);
    EXPECT_NE(present.find("found: coins = 42"), std::string::npos);
}

TEST_F(ScriptRunnerTest, PrintShowsPathEqualsValue) {
    GameObject& labelObject = scene.CreateObject("LevelText");
    Text& label = labelObject.AddComponent<Text>();
    label.text = "Level 3";
    probe.label = &label;
    probe.total = 12;
    ASSERT_FALSE(
        Run("print AutoRunProbe.total\nprint AutoRunProbe.panel\nprint AutoRunProbe.label\n"
            "print AutoRunProbe.panel.position\nprint AutoRunProbe.panel.active\n"));
    // Print uses short forms: an object by its name alone, where failures give its full path, and
    // a Text by what it shows, without quotes. An object reference also offers position and
    // active, which the probe does not register.
    EXPECT_EQ(out.str(),
              "AutoRunProbe.total = 12\nAutoRunProbe.panel = PausePanel\n"
              "AutoRunProbe.label = Level 3\nAutoRunProbe.panel.position = 0 0 0\n"
              "AutoRunProbe.panel.active = false\n");
}

TEST_F(ScriptRunnerTest, UntilWaitsForAnObjectToBecomeActive) {
    // At 1/60 s a frame, 0.49 s is 29.4 frames, so the panel opens on frame 30, at 0.5 s.
    probe.openPanelAt = 0.49;
    ASSERT_FALSE(Run("until AutoRunProbe.panel 2\nexpect active AutoRunProbe.panel\n"));
    EXPECT_EQ(engine.frameCount(), 30u);  // the first frame at or past 0.49 s

    ASSERT_FALSE(Run("until AutoRunProbe.panel 0\n"));  // already true: no frame needed
    EXPECT_EQ(engine.frameCount(), 30u);

    // Closing the panel is not enough: with openPanelAt still at 0.49, the next Update would open
    // it again and the timeout would never be reached.
    panel.SetActive(false);
    probe.openPanelAt = -1;
    const std::string timeout = Failure("until AutoRunProbe.panel 0.25\n");
    EXPECT_NE(timeout.find("expected: AutoRunProbe.panel active within 0.25 s"), std::string::npos)
        << timeout;
    EXPECT_NE(timeout.find("found: 'Screen/PausePanel' is inactive after 0.25 s"),
              std::string::npos)
        << timeout;
    // 0.25 s is 15 frames, and 30 + 15 = 45, so the full time was spent before failing.
    EXPECT_EQ(engine.frameCount(), 45u);

    // A name that cannot exist fails at once instead of waiting out its time.
    EXPECT_NE(Failure("until AutoRunProbe.pannel 10\n").find("has no field 'pannel'"),
              std::string::npos);
    EXPECT_EQ(engine.frameCount(), 45u);
}

TEST_F(ScriptRunnerTest, ScenesLoadAsTheGameLoadsThem) {
    auto source = std::make_unique<CodeSceneSource>();
    // The builder runs at each load, so a reloaded Menu has a new probe that counts from zero and
    // asks for the garage again.
    source->builders["menu"] = [](Scene& s) {
        s.CreateObject("Menu").AddComponent<AutoRunProbe>().loadSceneAfter = 3;
    };
    source->builders["garage"] = [](Scene& s) { s.CreateObject("Showroom"); };
    engine.SetSceneSource(std::move(source));
    // Broken is listed but has no builder, so it is a known scene whose load fails. Nowhere is not
    // listed at all and gets a different message.
    engine.SetBuildScenes({{"Menu", "menu"}, {"Garage", "garage"}, {"Broken", "broken"}});
    ASSERT_TRUE(engine.LoadSceneNow(0));

    ASSERT_FALSE(Run("expect scene Menu\nuntil-scene Garage 1\nexpect scene Garage\n"));
    EXPECT_EQ(engine.frameCount(), 3u);  // requested on frame 3, loaded at that frame's end

    ASSERT_FALSE(Run("scene Menu\nexpect scene Menu\n"));
    EXPECT_EQ(engine.frameCount(), 4u);  // one frame for the load

    const std::string unknown = Failure("scene Nowhere\n");
    EXPECT_NE(unknown.find("expected: a scene of the game named Nowhere"), std::string::npos);
    EXPECT_NE(unknown.find("found: the game's scenes are Menu, Garage, Broken"), std::string::npos);
    EXPECT_NE(Failure("until-scene Nowhere 1\n").find("the game's scenes are"), std::string::npos);

    // A failed load leaves the previous scene active, which is why the message names Menu.
    const std::string broken = Failure("scene Broken\n");
    EXPECT_NE(broken.find("found: the active scene is Menu: the load failed"), std::string::npos)
        << broken;

    // The reloaded menu asks for the garage on its third frame; one frame is not enough.
    const std::string slow = Failure("until-scene Garage 0.01\n");
    EXPECT_NE(slow.find("expected: scene Garage within 0.01 s"), std::string::npos) << slow;
    EXPECT_NE(slow.find("found: the active scene is still Menu"), std::string::npos) << slow;
}

TEST_F(ScriptRunnerTest, DeviceCommandsReachTheDevice) {
    // No frame follows "key back" in this script, so the press must outlast the end of Run and be
    // seen by the next script's first frame.
    ASSERT_FALSE(Run("net off\ndate 2023-12-24\nkey back\n"));
    EXPECT_FALSE(engine.device().NetworkReachable());
    EXPECT_EQ(engine.device().Today(), (LocalDate{2023, 12, 24}));
    EXPECT_FALSE(engine.input().backKeyDown());  // down on the next frame, not before
    ASSERT_FALSE(Run("frames 1\n"));
    EXPECT_TRUE(engine.input().backKeyDown());
    ASSERT_FALSE(Run("frames 1\nnet on\n"));
    EXPECT_FALSE(engine.input().backKeyDown());  // for exactly one frame
    EXPECT_TRUE(engine.device().NetworkReachable());
}

TEST_F(ScriptRunnerTest, ClocksVolumeAndLogsAreChecked) {
    engine.clocks().SetTimeScale(0.5f);
    engine.SetMasterVolume(0.25f);
    engine.log().Debug("Level 3 started");
    engine.log().Error("Ad failed to load: no fill");
    // The lines were logged before the script began, so the search covers what is already in the
    // log, for debug and error lines alike.
    EXPECT_FALSE(
        Run("expect timescale 0.5\nexpect volume 0.25\nexpect log \"Level 3 started\"\n"
            "expect log \"Ad failed to load: no fill\"\n"));
    // A log expectation must match the whole line. A fragment fails, and lines that contain it are
    // listed as a hint.
    const std::string partial = Failure("expect log \"Ad failed\"\n");
    EXPECT_NE(partial.find("lines containing it: \"Ad failed to load: no fill\""),
              std::string::npos)
        << partial;
}

TEST_F(ScriptRunnerTest, EventsAreAskedOfTheAnalyticsSdk) {
    // The SDK is a service the fixture does not add; without it the same expectation fails with
    // its own message, as in the table of failures. Collection is switched on before the event is
    // logged.
    auto& sdk = engine.AddService<AnalyticsSdk>(engine);
    sdk.SetAnalyticsCollectionEnabled(true);
    sdk.LogEvent("game_open");
    EXPECT_FALSE(Run("expect event game_open\n"));
    const std::string message = Failure("expect event level_start\n");
    EXPECT_NE(message.find("found: 1 events, game_open"), std::string::npos) << message;
}

TEST_F(ScriptRunnerTest, AGameThatQuitRunsNoMoreFrames) {
    const std::string message =
        Failure("call AutoRunProbe.Quit\nexpect value AutoRunProbe.total = 0\nframes 1\n");
    EXPECT_NE(message.find("t.txt:3: frames 1"), std::string::npos) << message;
    EXPECT_NE(message.find("found: the game has quit"), std::string::npos) << message;
    // The frame was refused before it began, so the count is untouched.
    EXPECT_EQ(engine.frameCount(), 0u);
}

TEST(FramesCovering, CountsFramesAndNeverOverflows) {
    struct Case {
        double seconds, frameTime;
        long long frames;
    };
    // The cap for counts that are too large. Being half the maximum, it can still have a current
    // frame count added to it without overflowing.
    constexpr long long kEndless = std::numeric_limits<long long>::max() / 2;
    // Part of a frame counts as a whole one: 0.01 s at 1/60 s is 0.6 of a frame and gives 1, yet 1
    // s must give 60 and not 61 through rounding. Zero, negative and NaN durations give 0. A
    // quotient such as 86400 / 1e-300, or a frame time of 0, gives the cap, because converting a
    // double outside the range of long long is undefined.
    for (const Case& c :
         {Case{1.0, 1.0 / 60, 60}, Case{0.5, 0.02, 25}, Case{0.01, 1.0 / 60, 1},
          Case{0, 1.0 / 60, 0}, Case{-3, 1.0 / 60, 0}, Case{std::nan(""), 1.0 / 60, 0},
          Case{86400, 1e-300, kEndless}, Case{1e300, 1.0 / 60, kEndless}, Case{1, 0, kEndless}}) {
        // std::to_string prints six decimals, so the frame time 1e-300 shows as 0.000000 in the
        // trace.
        SCOPED_TRACE(std::to_string(c.seconds) + " s at " + std::to_string(c.frameTime));
        EXPECT_EQ(FramesCovering(c.seconds, c.frameTime), c.frames);
    }
}

}  // namespace
}  // namespace engine
