/*
 * Keeps real, scaled and fixed time for the frame loop. BeginFrame adds the scaled duration to an
 * accumulator, and FixedStepsDue turns that into whole steps, each to be enclosed by
 * BeginFixedStep and EndFixedStep. The Time functions forward to the current engine's clocks.
 */
#include "platform/engine/time.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/engine.h"

namespace engine {

void Clocks::SetTimeScale(float scale) {
    // The negated comparison also refuses NaN, which fails every comparison.
    if (!(scale >= 0.0f) || !std::isfinite(scale)) return;
    if (scale == timeScale_) return;
    timeScale_ = scale;
    if (observer_) observer_(scale);
}

void Clocks::BeginFrame(double realSeconds) {
    realSeconds = std::max(0.0, realSeconds);
    ++frame_;
    unscaledDeltaTime_ = static_cast<float>(realSeconds);
    // At scale 0.5 a frame of 0.1 s adds 0.05 s to scaled time and to the accumulator, but 0.1 s
    // to real time.
    deltaTime_ = static_cast<float>(realSeconds * timeScale_);
    realtime_ += realSeconds;
    time_ += realSeconds * timeScale_;
    fixedAccumulator_ += realSeconds * timeScale_;
}

int Clocks::FixedStepsDue() {
    constexpr double kMaxCatchUp = 1.0 / 3.0;
    fixedAccumulator_ = std::min(fixedAccumulator_, kMaxCatchUp);
    // A tiny tolerance so that 50 frames of 0.02 s make exactly 50 steps despite rounding.
    const double step = fixedDeltaTime_;
    // With 0.05 s saved up and a step of 0.02 s this gives 2 steps and keeps 0.01 s for later
    // frames. Time above the catch-up limit is dropped.
    int steps = static_cast<int>(std::floor((fixedAccumulator_ + 1e-9) / step));
    // The tolerance can grant a step slightly early, so the remainder is held at zero or above.
    fixedAccumulator_ = std::max(0.0, fixedAccumulator_ - steps * step);
    return steps;
}

void Clocks::BeginFixedStep() {
    inFixedStep_ = true;
    fixedTime_ += fixedDeltaTime_;
}
void Clocks::EndFixedStep() {
    inFixedStep_ = false;
}

float Time::timeScale() {
    return Engine::Current().clocks().timeScale();
}
void Time::SetTimeScale(float scale) {
    Engine::Current().clocks().SetTimeScale(scale);
}
float Time::deltaTime() {
    return Engine::Current().clocks().deltaTime();
}
float Time::unscaledDeltaTime() {
    return Engine::Current().clocks().unscaledDeltaTime();
}
float Time::fixedDeltaTime() {
    return Engine::Current().clocks().fixedDeltaTime();
}
double Time::time() {
    return Engine::Current().clocks().time();
}
double Time::realtimeSinceStartup() {
    return Engine::Current().clocks().realtimeSinceStartup();
}
std::uint64_t Time::frameCount() {
    return Engine::Current().clocks().frameCount();
}

}  // namespace engine
