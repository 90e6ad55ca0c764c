/*
 * Checks how a graphics quality level is chosen: from a measured frame rate, from a rate kept in
 * the progress store, or from the memory size. Tests build a Game, add a component, run frames of
 * a chosen length and then read the device's level, the store and the log. The manual clock makes
 * frame lengths exact, so sample counts and averages can be worked out by hand. A second Game over
 * the same folder plays the part of a later run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

#include "core/store_keys.h"
#include "helpers/temp_dir.h"
#include "platform/assets/registry.h"
#include "platform/config/settings.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/store/progress_store.h"
#include "ui/set_quality.h"
#include "ui/system_compatability.h"

namespace {

using engine::GameObject;

// A rate of 20 lies between the rule's bounds of 18 and 25, so a finished measurement gives level
// 1, which differs from the level 0 seen while measuring.
constexpr double k20Fps = 1.0 / 20.0;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// A game over a fresh data folder (or a given one, for a later run), on the manual clock.
class Game {
  public:
    explicit Game(const std::filesystem::path& dataDir = {})
        : e{engine::Engine::Options{.dataDir = dataDir.empty() ? dir.path() : dataDir,
                                    .assetsDir = {},
                                    .seed = 1,
                                    .openStore = true}} {}

    // The flag is assigned after AddComponent returns, so work done during creation cannot see the
    // caller's choice.
    SetQuality& AddSetQuality(bool checkFPS = true) {
        GameObject& o = scene.CreateObject("Quality");
        SetQuality& q = o.AddComponent<SetQuality>();
        q.checkFPS = checkFPS;
        return q;
    }
    void Frames(int n, double dt = k20Fps) {
        for (int i = 0; i < n; ++i) e.Frame(dt);
    }
    engine::ProgressStore& store() { return e.store(); }
    int level() { return e.device().qualityLevel(); }
    bool Stored() { return store().HasKey(keys::AvgFPS); }
    // NaN is the fallback because it compares false with every number: a missing rate then fails
    // EXPECT_NEAR instead of passing by chance.
    float StoredFps() { return store().GetFloat(keys::AvgFPS, kNaN); }
    int ErrorCount() { return Count(engine::LogLevel::Error); }
    bool DebugLine(const std::string& text) {
        for (const engine::LogLine& line : e.log().Lines())
            if (line.level == engine::LogLevel::Debug && line.text == text) return true;
        return false;
    }

    // Declaration order matters: the folder must exist before the engine's options name it and
    // must outlive the engine, and the scene is created from the finished engine.
    test_helpers::TempDir dir;
    engine::Engine e;
    engine::Scene& scene = e.CreateEmptyScene("t");

  private:
    int Count(engine::LogLevel level) {
        int n = 0;
        for (const engine::LogLine& line : e.log().Lines()) n += line.level == level;
        return n;
    }
};

// ------------------------------------------------------------------ the measurement

TEST(SetQuality, TheFirstActivationMeasuresFor256FramesThenStoresTheAverageForLaterRuns) {
    // Owned by the test and not by a Game, so the stored rate outlasts the first engine. The inner
    // block destroys that engine before the next one opens the same folder.
    test_helpers::TempDir data;
    {
        Game g(data.path());
        SetQuality& q = g.AddSetQuality();
        EXPECT_TRUE(q.isSampling);
        // Samples fall on frames 6, 11 and so on, so the fiftieth comes at 6 + 49 * 5 = 251. The
        // total is complete by frame 255, but the average is stored only at the next sampling
        // slot, frame 256.
        g.Frames(255);
        EXPECT_FALSE(g.Stored());
        EXPECT_TRUE(q.isSampling);
        EXPECT_EQ(q.samplesCounter, 50);
        EXPECT_EQ(g.level(), 0);

        g.Frames(1);
        EXPECT_FALSE(q.isSampling);
        EXPECT_NEAR(g.StoredFps(), 20.0f, 1e-3f);
        EXPECT_NEAR(q.finalFps, 20.0f, 1e-3f);
        EXPECT_EQ(g.level(), 1);

        // Measured once: slow frames afterwards change nothing.
        const float stored = g.StoredFps();
        g.Frames(300, 0.5);
        EXPECT_EQ(g.StoredFps(), stored);
        EXPECT_EQ(g.level(), 1);
    }
    // The next run applies the stored rate at once and never samples.
    Game later(data.path());
    SetQuality& q = later.AddSetQuality();
    EXPECT_FALSE(q.isSampling);
    EXPECT_EQ(later.level(), 1);
    // These frames run at 100 fps; a second measurement would replace the stored 20.
    later.Frames(300, 0.01);
    EXPECT_NEAR(later.StoredFps(), 20.0f, 1e-3f);
}

// Only frames 6, 11, ..., 251 are sampled: give them 30 fps and every other frame 10 fps, so
// sampling the wrong frames (or every frame) shows in the result.
TEST(SetQuality, SamplesTheSixthFrameAfterActivationAndThenOneInFive) {
    Game g;
    SetQuality& q = g.AddSetQuality();
    // One sample from a wrong frame is enough to fail: 49 at 30 fps and one at 10 average 29.6,
    // far outside the tolerance.
    for (int frame = 1; frame <= 256; ++frame) g.e.Frame(frame % 5 == 1 ? 1.0 / 30.0 : 0.1);
    EXPECT_FALSE(q.isSampling);
    EXPECT_NEAR(g.StoredFps(), 30.0f, 1e-3f);
    EXPECT_EQ(g.level(), 2);
}

// Slow motion, a near freeze and a stopped clock behind an interstitial must not change what
// the device is measured to draw.
TEST(SetQuality, MeasuresRealFrameTimeWhateverTheTimeScale) {
    // Scaled time would show up clearly: at 0.3 a frame of 0.05 s shrinks to 0.015 s, which reads
    // as about 67 fps and level 2. At 0 there would be no frame time to divide by.
    for (const float scale : {0.0f, 0.00001f, 0.001f, 0.3f, 0.7f}) {
        SCOPED_TRACE(scale);
        Game g;
        g.e.clocks().SetTimeScale(scale);
        g.AddSetQuality();
        g.Frames(256);
        EXPECT_NEAR(g.StoredFps(), 20.0f, 1e-3f);
        EXPECT_EQ(g.level(), 1);
    }
}

TEST(SetQuality, WithoutCheckFpsNothingIsMeasuredAndTheLevelStaysAtZero) {
    Game g;
    ASSERT_NE(g.level(), 0);  // the device starts elsewhere, so creation's switch shows
    SetQuality& q = g.AddSetQuality(false);
    g.Frames(600);
    EXPECT_FALSE(g.Stored());
    EXPECT_EQ(q.samplesCounter, 0);
    EXPECT_EQ(g.level(), 0);
}

TEST(SetQuality, ReactivationInTheMiddleOfAMeasurementStartsAgainFromZero) {
    Game g;
    SetQuality& q = g.AddSetQuality();
    // Frames 6 to 96 give 19 samples at 10 fps. If they survived the restart, 31 more at 20 fps
    // would average 16.2 and not 20.
    g.Frames(100, 0.1);  // 10 fps so far
    const int taken = q.samplesCounter;
    ASSERT_GT(taken, 0);
    q.gameObject().SetActive(false);
    g.Frames(50);
    EXPECT_EQ(q.samplesCounter, taken);  // kept while inactive
    EXPECT_FALSE(g.Stored());

    q.gameObject().SetActive(true);
    EXPECT_EQ(q.samplesCounter, 0);
    EXPECT_EQ(q.totalFps, 0.0f);
    // The wait before the first sample starts over too, so the full 256 frames are needed again.
    g.Frames(255);
    EXPECT_FALSE(g.Stored());
    g.Frames(1);
    // Only the 20 fps frames after re-activation count.
    EXPECT_NEAR(g.StoredFps(), 20.0f, 1e-3f);
}

// ------------------------------------------------------------------ applying a frame rate

TEST(SetQuality, TheFrameRateRuleHasItsBoundsWhereTheyBelong) {
    // The lower bound belongs to the level below it and the upper one to the level above: 18 is
    // still level 0, while 25 is already level 2.
    const struct {
        float fps;
        int level;
    } cases[] = {{0.5f, 0},  {18.0f, 0}, {18.01f, 1}, {20.0f, 1},
                 {24.9f, 1}, {25.0f, 2}, {60.0f, 2},  {kInf, 2}};
    Game g;
    SetQuality& q = g.AddSetQuality(false);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fps);
        // No case expects level 3, so a call that changed nothing would fail in every row.
        g.e.device().SetQualityLevel(3);
        q.SetQualitySetting(c.fps);
        EXPECT_EQ(g.level(), c.level);
    }
}

TEST(SetQuality, AStoredRateIsAppliedOnActivationWithoutMeasuring) {
    const std::pair<float, int> cases[] = {{18.0f, 0}, {24.9f, 1}, {25.0f, 2}};
    for (const auto& [fps, level] : cases) {
        SCOPED_TRACE(fps);
        Game g;
        g.store().SetFloat(keys::AvgFPS, fps);
        SetQuality& q = g.AddSetQuality();
        EXPECT_FALSE(q.isSampling);
        EXPECT_EQ(q.MaxSamples, 50);
        EXPECT_EQ(g.level(), level);
        // Frames at 200 fps would lift the rows for 18 and 24.9 to level 2 if anything were still
        // measured.
        g.Frames(300, 0.005);
        EXPECT_EQ(g.StoredFps(), fps);
        EXPECT_EQ(g.level(), level);
    }
}

// A damaged or hand-edited store: the value is not used, one error says so, and a fresh
// measurement replaces it.
TEST(SetQuality, AStoredValueThatIsNoFrameRateIsMeasuredAgainWithOneError) {
    // The type counts as well as the value: the last entry is built from an int, and though 30 is
    // a plausible rate it is refused like the others.
    const engine::StoreValue damaged[] = {
        engine::StoreValue(kNaN),  engine::StoreValue(kInf),
        engine::StoreValue(-kInf), engine::StoreValue(0.0f),
        engine::StoreValue(-3.0f), engine::StoreValue(std::string("fast")),
        engine::StoreValue(30),
    };
    for (const engine::StoreValue& value : damaged) {
        SCOPED_TRACE(engine::FormatStoreValue(value));
        Game g;
        g.store().Set(keys::AvgFPS, value);
        // Read after the damaged value is written, so an error logged by that write would not be
        // counted as the component's.
        const int errorsBefore = g.ErrorCount();
        SetQuality& q = g.AddSetQuality();
        EXPECT_EQ(g.ErrorCount(), errorsBefore + 1);
        EXPECT_TRUE(q.isSampling);
        EXPECT_EQ(g.level(), 0);
        g.Frames(256);
        EXPECT_NEAR(g.StoredFps(), 20.0f, 1e-3f);
        EXPECT_EQ(g.level(), 1);
        EXPECT_EQ(g.ErrorCount(), errorsBefore + 1);
    }
}

// ------------------------------------------------------------------ levels and their names

TEST(GraphicsQuality, CreationNamesTheLevelFromTheSettings) {
    {
        Game g;
        g.AddSetQuality(false);
        EXPECT_TRUE(g.DebugLine("Low")) << "the engine's built-in level 0";
    }
    Game g;
    // Must come before the component is added, because the level's name is logged during creation.
    g.e.settings().Merge(
        {{"quality",
          {{"levels", {{{"name", "Lean"}}, {{"name", "Medium"}}, {{"name", "High"}}}}}}});
    g.AddSetQuality(false);
    EXPECT_TRUE(g.DebugLine("Lean"));
    EXPECT_EQ(quality::LevelName(2), "High");
    // The merged list has indices 0 to 2, so 3 has no name and gets one made from its number.
    EXPECT_EQ(quality::LevelName(3), "Level 3");
}

TEST(GraphicsQuality, RequestsAreHeldToTheLevelsThatExist) {
    Game g;
    // The built-in levels end at 3. The return value is the level really applied, not the one
    // asked for.
    EXPECT_EQ(quality::SwitchTo(7), 3);
    EXPECT_EQ(g.level(), 3);
    EXPECT_EQ(quality::SwitchTo(-1), 0);
    EXPECT_EQ(g.level(), 0);

    // With two levels the highest is 1. The memory rule asks for level 3 at 8000 MB, so the
    // component's request has to be cut down as well.
    g.e.settings().Merge({{"quality", {{"levels", {{{"name", "Low"}}, {{"name", "High"}}}}}}});
    g.e.device().SetSystemMemoryMB(8000);
    g.scene.CreateObject("Device").AddComponent<SystemCompatability>();
    g.Frames(1);
    EXPECT_EQ(g.level(), 1);
}

// ------------------------------------------------------------------ memory size

TEST(SystemCompatability, PicksTheLevelFromTheMemorySizeWhenItStarts) {
    // Each bound is tested on both sides: below 2000 MB is level 0, up to 4000 level 1, up to 6000
    // level 2, and anything larger level 3.
    const struct {
        int mb;
        int level;
    } cases[] = {{512, 0},  {1999, 0}, {2000, 1}, {2001, 1}, {4000, 1},
                 {4001, 2}, {6000, 2}, {6001, 3}, {16000, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mb);
        Game g;
        g.e.device().SetSystemMemoryMB(c.mb);
        g.e.device().SetQualityLevel(c.level == 2 ? 0 : 2);  // a level the rule must move
        g.scene.CreateObject("Device").AddComponent<SystemCompatability>();
        // The choice is made when the component starts, which needs a frame to run.
        g.Frames(1);
        EXPECT_EQ(g.level(), c.level);
    }
}

// Scene data and scripts reach both components by these names.
TEST(GraphicsQuality, BothComponentsAreFoundByTheirDataNames) {
    const engine::TypeDescriptor* set = engine::TypeRegistry::Global().Find("SetQuality");
    ASSERT_NE(set, nullptr);
    EXPECT_TRUE(set->creatable());
    for (const char* field : {"checkFPS", "isSampling", "samplesCounter", "MaxSamples", "totalFps",
                              "sampleGap", "sampleGapCounter", "finalFps"})
        EXPECT_NE(set->FindField(field), nullptr) << field;
    // The lookup goes by this exact spelling, so changing it in only one place would break the
    // match.
    ASSERT_NE(set->FindOperation("CalcuatePFS"), nullptr);
    const engine::OperationInfo* apply = set->FindOperation("SetQualitySetting");
    ASSERT_NE(apply, nullptr);

    const engine::TypeDescriptor* sys = engine::TypeRegistry::Global().Find("SystemCompatability");
    ASSERT_NE(sys, nullptr);
    EXPECT_TRUE(sys->creatable());
    const engine::OperationInfo* best = sys->FindOperation("BestGraphics");
    ASSERT_NE(best, nullptr);

    Game g;
    SetQuality& q = g.AddSetQuality(false);
    // Goes through the registered operation with a plain number, as data would; 30 is above the
    // bound of 25 and gives level 2.
    apply->Call(q, 30.0);
    EXPECT_EQ(g.level(), 2);
    g.e.device().SetSystemMemoryMB(1000);
    // No frame runs after this, so the drop from level 2 to 0 comes from the call itself and not
    // from the component's start.
    best->Call(g.scene.CreateObject("Device").AddComponent<SystemCompatability>(), nullptr);
    EXPECT_EQ(g.level(), 0);
}

}  // namespace
