#pragma once

#include <string>
#include <string_view>

// The analytics event names the game sends. Numbers are plain decimal ("GP_Pause_Level_12_Mode_0").
namespace analytics {

// Level events: prefix, then the 1-based level number, "_Mode_" and the mode.
inline constexpr std::string_view kPauseLevel = "GP_Pause_Level_";
inline constexpr std::string_view kResumeLevel = "GP_Resume_Level_";
inline constexpr std::string_view kFailLevel = "GP_Fail_Level_";
inline constexpr std::string_view kSuccessLevel = "GP_Success_Level_";
inline constexpr std::string_view kPauseHomeLevel = "GP_Pause_Home_Level_";
inline constexpr std::string_view kPauseRestartLevel = "GP_Pause_Restart_Level_";
inline constexpr std::string_view kPauseResumeLevel = "GP_Pause_Resume_Level_";
inline constexpr std::string_view kSuccessHomeLevel = "GP_Success_Home_Level_";
inline constexpr std::string_view kSuccessNextLevel = "GP_Success_Next_Level_";
inline constexpr std::string_view kSuccessRestartLevel = "GP_Success_Restart_Level_";
inline constexpr std::string_view kFailHomeLevel = "GP_Fail_Home_Level_";
inline constexpr std::string_view kFailRestartLevel = "GP_Fail_Restart_Level_";

// Menu events without numbers.
inline constexpr std::string_view kPlay = "Play";
inline constexpr std::string_view kExitNo = "Exit_No";

}  // namespace analytics

// prefix + n + "_Mode_" + m.
std::string LevelEvent(std::string_view prefix, int n, int m);

// LevelEvent with the level and mode read from the progress store now: n is "level_number" + 1,
// m is "Env". Callers that advance the level first (a completed level) therefore name the next
// one. Without a store both read as 0.
std::string CurrentLevelEvent(std::string_view prefix);

// "Selected_Level_" + k + "_Mode_" + m, with k the 0-based index as chosen.
std::string SelectedLevel(int k, int m);

// "Selected_Mode_" + m.
std::string SelectedMode(int m);

// Sends one event through the analytics SDK, but only once KX_AdIDs::Check_Analytics is on;
// before that, or with no SDK running, the event is dropped without a word.
void LogAnalyticsEvent(const std::string& name);
