/*
 * Bounds axis values as they are stored and forwards the game's static reads to the current
 * engine's input.
 */
#include "platform/input/input.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/engine.h"

namespace engine {

void InputState::SetAxis(DriveAxis a, float value) {
    // std::clamp would let a NaN through, so it becomes 0 first.
    if (!std::isfinite(value)) value = 0.0f;
    const float low = a == DriveAxis::Steer ? -1.0f : 0.0f;
    axes_[static_cast<size_t>(a)] = std::clamp(value, low, 1.0f);
}

bool Input::GetBackKeyDown() {
    return Engine::Current().input().backKeyDown();
}
float Input::GetAxis(DriveAxis axis) {
    return Engine::Current().input().axis(axis);
}

}  // namespace engine
