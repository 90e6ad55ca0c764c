/*
 * Pins the exact text of analytics event names, which join a prefix, a level and a mode. The first
 * two tests need no engine: they pass the numbers in and compare strings. The others call
 * CurrentLevelEvent, which takes only the prefix and finds the level and mode in the running
 * engine's progress store, so each value has to be stored before the name is asked for. The stored
 * level counts from 0 and the name from 1, while the mode is copied unchanged.
 */
#include "core/analytics_events.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <climits>
#include <filesystem>
#include <string>

#include "core/store_keys.h"
#include "platform/engine/engine.h"
#include "platform/store/progress_store.h"

namespace {

namespace fs = std::filesystem;

TEST(AnalyticsEventNames, Builders) {
    struct Case {
        std::string built;
        const char* expected;
    };
    // The builders print the numbers as given: level 2 stays Level_2 and SelectedLevel(0, 1) gives
    // Level_0. The step from index to level number belongs to CurrentLevelEvent alone.
    const Case cases[] = {
        {LevelEvent(analytics::kSuccessLevel, 2, 2), "GP_Success_Level_2_Mode_2"},
        {LevelEvent(analytics::kPauseLevel, 1, 2), "GP_Pause_Level_1_Mode_2"},
        {LevelEvent(analytics::kFailRestartLevel, 20, 0), "GP_Fail_Restart_Level_20_Mode_0"},
        {LevelEvent(analytics::kPauseHomeLevel, 105, 1), "GP_Pause_Home_Level_105_Mode_1"},
        {SelectedLevel(0, 1), "Selected_Level_0_Mode_1"},
        {SelectedLevel(19, 2), "Selected_Level_19_Mode_2"},
        {SelectedMode(0), "Selected_Mode_0"},
        {SelectedMode(2), "Selected_Mode_2"},
        {std::string(analytics::kPlay), "Play"},
        {std::string(analytics::kExitNo), "Exit_No"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.built, c.expected);
}

// Each prefix ends in an underscore because the level number is appended directly after it.
TEST(AnalyticsEventNames, Prefixes) {
    EXPECT_EQ(analytics::kPauseLevel, "GP_Pause_Level_");
    EXPECT_EQ(analytics::kResumeLevel, "GP_Resume_Level_");
    EXPECT_EQ(analytics::kFailLevel, "GP_Fail_Level_");
    EXPECT_EQ(analytics::kSuccessLevel, "GP_Success_Level_");
    EXPECT_EQ(analytics::kPauseHomeLevel, "GP_Pause_Home_Level_");
    EXPECT_EQ(analytics::kPauseRestartLevel, "GP_Pause_Restart_Level_");
    EXPECT_EQ(analytics::kPauseResumeLevel, "GP_Pause_Resume_Level_");
    EXPECT_EQ(analytics::kSuccessHomeLevel, "GP_Success_Home_Level_");
    EXPECT_EQ(analytics::kSuccessNextLevel, "GP_Success_Next_Level_");
    EXPECT_EQ(analytics::kSuccessRestartLevel, "GP_Success_Restart_Level_");
    EXPECT_EQ(analytics::kFailHomeLevel, "GP_Fail_Home_Level_");
    EXPECT_EQ(analytics::kFailRestartLevel, "GP_Fail_Restart_Level_");
}

class CurrentLevelEventTest : public ::testing::Test {
  protected:
    CurrentLevelEventTest() : dir_(MakeTempDir()), engine_(Options(dir_)) {}
    ~CurrentLevelEventTest() override {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    static fs::path MakeTempDir() {
        // mkdtemp overwrites the six X characters in place, so it needs a writable buffer, and the
        // same string then holds the real path.
        std::string pattern = (fs::temp_directory_path() / "stuntdrive-events-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        return pattern;
    }
    static engine::Engine::Options Options(const fs::path& dir) {
        return {.dataDir = dir, .assetsDir = {}, .seed = 0, .openStore = true};
    }

    // Has to stay declared before engine_: members are built in declaration order, and engine_
    // takes its data folder from this one.
    fs::path dir_;
    engine::Engine engine_;
};

TEST_F(CurrentLevelEventTest, ReadsTheStoreWhenAsked) {
    engine::ProgressStore& store = engine_.store();
    // Nothing stored yet: the first level in the first mode.
    EXPECT_EQ(CurrentLevelEvent(analytics::kPauseLevel), "GP_Pause_Level_1_Mode_0");

    // Pausing level index 0 in mode 2.
    store.SetInt(keys::level_number, 0);
    store.SetInt(keys::Env, 2);
    EXPECT_EQ(CurrentLevelEvent(analytics::kPauseLevel), "GP_Pause_Level_1_Mode_2");

    // Completing it advances the level first, so the event names the next one.
    store.SetInt(keys::level_number, 1);
    EXPECT_EQ(CurrentLevelEvent(analytics::kSuccessLevel), "GP_Success_Level_2_Mode_2");

    // Index 9 is reported as level 10.
    store.SetInt(keys::level_number, 9);
    store.SetInt(keys::Env, 1);
    EXPECT_EQ(CurrentLevelEvent(analytics::kFailHomeLevel), "GP_Fail_Home_Level_10_Mode_1");
}

TEST_F(CurrentLevelEventTest, OddStoredValuesDoNotBreakTheName) {
    engine::ProgressStore& store = engine_.store();
    // One above INT_MAX does not fit an int, so the expected text is computed in long long:
    // 2147483648. The mode of -1 goes into the name without being clamped.
    store.SetInt(keys::level_number, INT_MAX);
    store.SetInt(keys::Env, -1);
    EXPECT_EQ(CurrentLevelEvent(analytics::kPauseLevel),
              "GP_Pause_Level_" + std::to_string(static_cast<long long>(INT_MAX) + 1) + "_Mode_-1");
    store.SetString(keys::level_number, "three");  // wrong type reads as the default
    // Env still holds -1 from above, so only the level falls back: default 0, reported as 1.
    EXPECT_EQ(CurrentLevelEvent(analytics::kPauseLevel), "GP_Pause_Level_1_Mode_-1");
}

TEST(CurrentLevelEventNoStore, ReadsAsTheFirstLevel) {
    engine::Engine e({.dataDir = {}, .assetsDir = {}, .seed = 0, .openStore = false});
    EXPECT_EQ(CurrentLevelEvent(analytics::kResumeLevel), "GP_Resume_Level_1_Mode_0");
}

}  // namespace
