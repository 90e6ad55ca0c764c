#pragma once

#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>

namespace engine {

// Lengths reach the engine as floats from game code (0.1f is a hair above 0.1) and frame times
// add up in double, so a wait or delay may end this much early. It is far below any frame.
inline double ClockSlack(double length) {
    return 1e-9 + std::abs(length) * 1e-6;
}

// The engine's clocks, driven by the frame loop: real time advances by each frame's real
// duration, scaled time by that duration times the time scale.
class Clocks {
  public:
    float timeScale() const { return timeScale_; }
    // Negative scales are refused (they would run time backwards); the observer sees changes.
    void SetTimeScale(float scale);

    float deltaTime() const { return inFixedStep_ ? fixedDeltaTime_ : deltaTime_; }
    float unscaledDeltaTime() const { return unscaledDeltaTime_; }
    float fixedDeltaTime() const { return fixedDeltaTime_; }
    void SetFixedDeltaTime(float dt) { fixedDeltaTime_ = dt > 0.0f ? dt : fixedDeltaTime_; }
    double time() const { return inFixedStep_ ? fixedTime_ : time_; }
    double realtimeSinceStartup() const { return realtime_; }
    double fixedTime() const { return fixedTime_; }
    double frameTime() const {
        return time_;
    }  // scaled time of the frame, also inside a fixed step
    std::uint64_t frameCount() const { return frame_; }
    // The date and time now, UTC: the wall clock at start-up moved on by the real time the
    // frames have counted, so that the simulated hours of a headless run are hours here too.
    std::chrono::system_clock::time_point utcNow() const {
        return startedAt_ + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                                std::chrono::duration<double>(realtime_));
    }
    bool inFixedStep() const { return inFixedStep_; }

    void SetObserver(std::function<void(float)> onTimeScale) { observer_ = std::move(onTimeScale); }

    // Frame loop side.
    void BeginFrame(double realSeconds);
    // Hands out the fixed steps owed for the scaled time that has passed, at most a third of a
    // second of them, so one long frame cannot freeze the game in a catch-up spiral.
    int FixedStepsDue();
    void BeginFixedStep();
    void EndFixedStep();

  private:
    float timeScale_ = 1.0f;
    float deltaTime_ = 0.0f;
    float unscaledDeltaTime_ = 0.0f;
    float fixedDeltaTime_ = 0.02f;
    double time_ = 0.0;
    double realtime_ = 0.0;
    std::chrono::system_clock::time_point startedAt_ = std::chrono::system_clock::now();
    double fixedTime_ = 0.0;
    double fixedAccumulator_ = 0.0;
    std::uint64_t frame_ = 0;
    bool inFixedStep_ = false;
    std::function<void(float)> observer_;
};

// Game-facing access to the running engine's clocks.
struct Time {
    static float timeScale();
    static void SetTimeScale(float scale);
    static float deltaTime();
    static float unscaledDeltaTime();
    static float fixedDeltaTime();
    static double time();
    static double realtimeSinceStartup();
    static std::uint64_t frameCount();
};

}  // namespace engine
