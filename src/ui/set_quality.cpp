#include "ui/set_quality.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/progress.h"
#include "core/store_keys.h"
#include "platform/assets/registry.h"
#include "platform/config/settings.h"
#include "platform/engine/engine.h"
#include "platform/engine/quality_levels.h"
#include "platform/engine/time.h"

namespace quality {

int LevelCount() {
    return static_cast<int>(engine::ReadQualityLevels(engine::Engine::Current().settings()).size());
}

std::string LevelName(int level) {
    const auto levels = engine::ReadQualityLevels(engine::Engine::Current().settings());
    if (level < 0 || level >= static_cast<int>(levels.size()))
        return "Level " + std::to_string(level);
    return levels[static_cast<size_t>(level)].name;
}

int SwitchTo(int level) {
    level = std::clamp(level, 0, LevelCount() - 1);
    engine::Engine::Current().device().SetQualityLevel(level);
    return level;
}

}  // namespace quality

void SetQuality::Awake() {
    engine::Engine& e = engine::Engine::Current();
    quality::SwitchTo(0);
    e.log().Debug(quality::LevelName(e.device().qualityLevel()));
}

void SetQuality::OnEnable() {
    engine::ProgressStore& store = Progress();
    if (store.HasKey(keys::AvgFPS)) {
        // A key of another type reads as NaN here, so it counts as damaged too.
        const float stored = store.GetFloat(keys::AvgFPS, std::numeric_limits<float>::quiet_NaN());
        if (std::isfinite(stored) && stored > 0.0f) {
            SetQualitySetting(stored);
        } else {
            // A damaged or hand-edited store: measuring again writes a sound value over it,
            // where applying it would pin the device to a level picked from nonsense.
            engine::Engine::Current().log().Error(
                "SetQuality: stored AvgFPS " + engine::FormatStoreValue(*store.Get(keys::AvgFPS)) +
                " is not a frame rate; measuring again");
            isSampling = true;
        }
    } else {
        isSampling = true;
    }
    totalFps = 0.0f;
    finalFps = 0.0f;
    samplesCounter = 0;
    MaxSamples = 50;
    sampleGap = 5;
    sampleGapCounter = 0;
}

void SetQuality::Update() {
    if (checkFPS) CalcuatePFS();
}

void SetQuality::SetQualitySetting(float fps) {
    if (std::isnan(fps)) return;  // no rate at all: keep whatever level is set
    if (fps <= 18.0f)
        quality::SwitchTo(0);
    else if (fps < 25.0f)
        quality::SwitchTo(1);
    else
        quality::SwitchTo(2);
}

void SetQuality::CalcuatePFS() {
    if (!isSampling) return;
    if (sampleGapCounter == sampleGap) {
        if (samplesCounter < MaxSamples) {
            // Real frame time, not scaled: the game runs in slow motion, nearly frozen and at a
            // scale of 0 behind a house interstitial, and a scaled duration would store an
            // absurd rate for good (an infinite one at 0) on a device that draws just fine.
            totalFps += engine::Time::unscaledDeltaTime();
            ++samplesCounter;
            sampleGapCounter = 0;
        } else {
            isSampling = false;
            finalFps = 1.0f / (totalFps / static_cast<float>(samplesCounter));
            Progress().SetFloat(keys::AvgFPS, finalFps);
            SetQualitySetting(finalFps);
        }
    }
    ++sampleGapCounter;
}

STUNTDRIVE_REGISTER_COMPONENT(SetQuality, [](engine::TypeInfo<SetQuality>& t) {
    using C = SetQuality;
    t.Field("checkFPS", &C::checkFPS)
        .Field("isSampling", &C::isSampling)
        .Field("samplesCounter", &C::samplesCounter)
        .Field("MaxSamples", &C::MaxSamples)
        .Field("totalFps", &C::totalFps)
        .Field("sampleGap", &C::sampleGap)
        .Field("sampleGapCounter", &C::sampleGapCounter)
        .Field("finalFps", &C::finalFps)
        .Operation("SetQualitySetting", &C::SetQualitySetting)
        .Operation("CalcuatePFS", &C::CalcuatePFS);
});
