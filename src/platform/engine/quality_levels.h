#pragma once

#include <optional>
#include <string>
#include <vector>

namespace engine {

class Settings;

// One of the engine's graphics quality levels: what the renderer does at it. The levels are
// the "quality" settings of assets/config/settings.json, numbered from 0 (the cheapest).
struct QualityLevel {
    std::string name;
    int shadowMapSize = 0;         // texels a side; 0 draws no shadows
    int msaaSamples = 0;           // 0 or 1: no multisampling
    float renderScale = 1.0f;      // the 3D picture's resolution over the window's, 0.25 to 1
    float drawDistance = 1000.0f;  // metres; nothing farther is drawn
    float sceneryDensity = 1.0f;   // share of the scenery pieces streamed in, 0 to 1
};

// The levels from the settings ("quality" / "levels"). A broken entry is written to the engine
// log and replaced by the built-in level of its number, so the renderer always has four levels
// or as many as the settings give.
std::vector<QualityLevel> ReadQualityLevels(const Settings& settings);

// The level numbered `level` of `levels` (never empty), held to the levels that exist: the
// device's level may have been asked for before the settings said how many there are.
const QualityLevel& QualityLevelAt(const std::vector<QualityLevel>& levels, int level);

// The level the settings pin ("quality" / "level"): a number overrides the game's own choice,
// null leaves it to the game. Out of range is written to the log and ignored.
std::optional<int> ReadPinnedQuality(const Settings& settings, int levelCount);

}  // namespace engine
