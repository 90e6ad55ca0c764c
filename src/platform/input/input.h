#pragma once

#include <array>
#include <cstddef>

namespace engine {

// Driving inputs, as the controls component, the keyboard, a gamepad, a script or the
// autopilot set them. Values are held until changed.
enum class DriveAxis { Gas, Brake, Steer, Handbrake, Boost, Count };

// Per-frame input state. Presses arrive between frames and count as "down" for exactly the
// next frame, so every component that asks in that frame sees the same answer.
class InputState {
  public:
    void PressBack() { backPending_ = true; }
    bool backKeyDown() const { return backDown_; }

    float axis(DriveAxis a) const { return axes_[static_cast<std::size_t>(a)]; }
    void SetAxis(DriveAxis a, float value);

    void BeginFrame() {
        backDown_ = backPending_;
        backPending_ = false;
    }

  private:
    bool backPending_ = false;
    bool backDown_ = false;
    std::array<float, static_cast<std::size_t>(DriveAxis::Count)> axes_{};
};

// Game-facing access to the running engine's input.
struct Input {
    static bool GetBackKeyDown();
    static float GetAxis(DriveAxis axis);
};

}  // namespace engine
