#pragma once

#include <cstdint>
#include <string>

#include "platform/engine/component.h"

// The engine's graphics quality levels, numbered from 0 (lowest). Their number and names come
// from the settings ("quality" / "levels"); without that list the engine has levels 0 to 3.
namespace quality {

int LevelCount();
// The level's configured name, or "Level N".
std::string LevelName(int level);
// Switches the device to the level, held to the levels that exist; returns the level applied.
int SwitchTo(int level);

}  // namespace quality

// Measures the frame rate once per device, keeps the average in the progress store ("AvgFPS")
// and picks the quality level from it; later activations apply the stored result at once.
class SetQuality : public engine::Component {
  public:
    bool checkFPS = false;
    bool isSampling = false;
    std::int32_t samplesCounter = 0;
    std::int32_t MaxSamples = 500;
    float totalFps = 0.0f;  // summed durations of the sampled frames, in seconds
    std::int32_t sampleGap = 5;
    std::int32_t sampleGapCounter = 0;
    float finalFps = 0.0f;

    void Awake() override;
    void OnEnable() override;
    void Update() override;

    // Level 0 up to 18 fps, 1 below 25, 2 from 25 on.
    void SetQualitySetting(float fps);
    // One frame of the measurement.
    void CalcuatePFS();
};
