#pragma once

#include <array>
#include <cstddef>

#include "platform/engine/math.h"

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

    // The primary pointer (the left mouse button or one finger), in screen pixels with the
    // origin at the bottom-left corner, as the game reads it. Set between frames.
    void SetPointer(Vec2 screenPosition, bool held);
    bool pointerHeld() const { return pointerHeld_; }
    Vec2 pointerPosition() const { return pointerPosition_; }
    // The pointer's horizontal movement over the last frame, in the game's "Mouse X" units
    // (a tenth of a pixel's worth per pixel moved), positive to the right.
    float mouseX() const { return mouseX_; }

    void BeginFrame() {
        backDown_ = backPending_;
        backPending_ = false;
        mouseX_ = (pointerPosition_.x - lastFramePointerX_) * kMouseAxisPerPixel;
        lastFramePointerX_ = pointerPosition_.x;
    }

    static constexpr float kMouseAxisPerPixel = 0.1f;

  private:
    bool backPending_ = false;
    bool backDown_ = false;
    bool pointerHeld_ = false;
    Vec2 pointerPosition_{0.0f, 0.0f};
    float lastFramePointerX_ = 0.0f;
    float mouseX_ = 0.0f;
    std::array<float, static_cast<std::size_t>(DriveAxis::Count)> axes_{};
};

// Game-facing access to the running engine's input.
struct Input {
    static bool GetBackKeyDown();
    static float GetAxis(DriveAxis axis);
    // Button 0 is the primary pointer; there is no other.
    static bool GetMouseButton(int button);
    // "Mouse X" is the pointer's horizontal movement; any other name reads 0.
    static float GetAxis(const char* name);
    static Vec2 mousePosition();
};

}  // namespace engine
