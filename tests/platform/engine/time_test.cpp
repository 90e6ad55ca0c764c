/*
 * Checks the engine's clocks by running frames of chosen length and reading them back through
 * Time. Scaled game time, real time and the fixed steps derived from game time are compared under
 * normal, zero and refused time scales. Bad and very long frame durations are tried as well.
 * Probes record their hooks, which shows how many fixed steps a frame ran and which delta each
 * hook saw.
 */
#include "platform/engine/time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine_test_support.h"

namespace engine::enginetest {
namespace {

using TimeTest = EngineTest;

TEST_F(TimeTest, TimeScaleScalesGameTimeButNotTheRealClocks) {
    engine.Frame(0.1);
    Time::SetTimeScale(0.5f);
    engine.Frame(0.1);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.05f);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.1f);
    EXPECT_NEAR(Time::time(), 0.15, 1e-9);
    EXPECT_NEAR(Time::realtimeSinceStartup(), 0.2, 1e-9);
    EXPECT_EQ(Time::frameCount(), 2u);

    // Scale 0 is a valid pause: game time stays at 0.15 while real time goes on to 0.3.
    Time::SetTimeScale(0.0f);
    engine.Frame(0.1);
    EXPECT_EQ(Time::deltaTime(), 0.0f);
    EXPECT_NEAR(Time::time(), 0.15, 1e-9);
    EXPECT_NEAR(Time::realtimeSinceStartup(), 0.3, 1e-9);
}

TEST_F(TimeTest, ScalesThatMakeNoSenseAreRefused) {
    Time::SetTimeScale(0.25f);
    for (float bad : {-1.0f, -0.0001f, std::numeric_limits<float>::quiet_NaN(),
                      std::numeric_limits<float>::infinity()}) {
        Time::SetTimeScale(bad);
        EXPECT_EQ(Time::timeScale(), 0.25f) << bad;
    }
    // 0.4 s at the kept scale of 0.25 gives 0.1 s.
    engine.Frame(0.4);
    EXPECT_NEAR(Time::time(), 0.1, 1e-7);
}

// A NaN added to a clock would stay in it for good, so both clocks are read after each bad frame.
TEST_F(TimeTest, NegativeOrNaNFrameDurationsDoNotRunTimeBackwards) {
    engine.Frame(0.5);
    for (double bad : {-1.0, std::numeric_limits<double>::quiet_NaN()}) {
        engine.Frame(bad);
        EXPECT_NEAR(Time::time(), 0.5, 1e-9) << bad;
        EXPECT_NEAR(Time::realtimeSinceStartup(), 0.5, 1e-9) << bad;
        EXPECT_FALSE(std::isnan(Time::deltaTime()));
    }
}

TEST_F(TimeTest, FixedStepsFollowScaledTime) {
    struct Case {
        float scale;
        int frames;
        int expectedSteps;
        int slack;
    };
    // 1/60 s frames: one second of game time is 50 steps of 0.02 s whatever the frame rate;
    // at 0.0001 a hundred real seconds are 0.01 s of game time, less than one step.
    for (const Case& c : {Case{1.0f, 60, 50, 1}, Case{1.0f, 600, 500, 1}, Case{0.5f, 120, 50, 1},
                          Case{2.0f, 30, 50, 1}, Case{0.0001f, 6000, 0, 0}}) {
        SCOPED_TRACE(c.scale);
        Journal steps;
        Engine local({});
        local.CreateEmptyScene("t").CreateObject("A").AddComponent<Probe>(steps, "A");
        local.clocks().SetTimeScale(c.scale);
        for (int i = 0; i < c.frames; ++i) local.Frame(1.0 / 60.0);
        // Expected steps are frames / 60 * scale / 0.02, so 120 frames at 0.5 give 50. The slack
        // of one allows for rounding when a step falls right on a frame's end.
        EXPECT_NEAR(CountOf(steps, "A.FixedUpdate"), c.expectedSteps, c.slack);
    }
}

TEST_F(TimeTest, OneHugeFrameCatchesUpAThirdOfASecondAtMost) {
    MakeProbe("A");
    engine.Frame(10.0);
    const int steps = CountOf(Take(), "A.FixedUpdate");
    // A third of a second holds 16.67 steps, so together the two bounds admit exactly 16.
    EXPECT_LE(steps * 0.02, 1.0 / 3.0 + 1e-9);
    EXPECT_GE(steps, 16);
    // The rest is dropped, not owed: the next frames are ordinary ones.
    Frames(10, 0.02);
    EXPECT_NEAR(CountOf(Take(), "A.FixedUpdate"), 10, 1);
    EXPECT_NEAR(Time::time(), 10.2, 1e-6) << "the game clock itself is not capped";
}

TEST_F(TimeTest, InsideAFixedStepDeltaTimeIsTheFixedStep) {
    Probe& a = MakeProbe("A");
    Time::SetTimeScale(0.5f);
    std::vector<float> fixedDeltas;
    std::vector<double> fixedTimes;
    // Starts at a value no frame produces, so an Update that did not run fails the check.
    float updateDelta = -1.0f;
    a.react = [&](const std::string& hook) {
        if (hook == "FixedUpdate") {
            fixedDeltas.push_back(Time::deltaTime());
            fixedTimes.push_back(Time::time());
        }
        if (hook == "Update") updateDelta = Time::deltaTime();
    };
    engine.Frame(0.1);  // 0.05 s of game time: two steps
    EXPECT_THAT(fixedDeltas, ::testing::ElementsAre(0.02f, 0.02f));
    ASSERT_EQ(fixedTimes.size(), 2u);
    EXPECT_NEAR(fixedTimes[0], 0.02, 1e-9);
    // Time moves on with each step, to 0.02 and then 0.04; the remaining 0.01 s is too short for a
    // third.
    EXPECT_NEAR(fixedTimes[1], 0.04, 1e-9);
    EXPECT_FLOAT_EQ(updateDelta, 0.05f);
}

}  // namespace
}  // namespace engine::enginetest
