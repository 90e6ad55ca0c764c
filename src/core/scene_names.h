#pragma once

// The scenes the game loads by name, and the start screen, which only has its build index.
namespace scenes {

inline constexpr const char* kMainMenu = "VRO_MainMenu";
inline constexpr const char* kGamePlay = "VRO_GamePlay";
inline constexpr int kStartScreenBuildIndex = 0;

}  // namespace scenes
