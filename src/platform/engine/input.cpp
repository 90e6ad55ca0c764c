/*
 * Cleans input values on their way into InputState, and answers the game's static queries from the
 * current engine's state.
 */
#include "platform/engine/input.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "platform/engine/engine.h"

namespace engine {

void InputState::SetAxis(DriveAxis a, float value) {
    // Clamping would let NaN through. Afterwards -0.5 stays -0.5 for Steer but becomes 0 for Gas.
    if (!std::isfinite(value)) value = 0.0f;
    const float low = a == DriveAxis::Steer ? -1.0f : 0.0f;
    axes_[static_cast<size_t>(a)] = std::clamp(value, low, 1.0f);
}

void InputState::SetPointer(Vec2 screenPosition, bool held) {
    // A bad position keeps the last good one, while the held state is still updated.
    if (std::isfinite(screenPosition.x) && std::isfinite(screenPosition.y))
        pointerPosition_ = screenPosition;
    pointerHeld_ = held;
}

bool Input::GetBackKeyDown() {
    return Engine::Current().input().backKeyDown();
}
float Input::GetAxis(DriveAxis axis) {
    return Engine::Current().input().axis(axis);
}
bool Input::GetMouseButton(int button) {
    return button == 0 && Engine::Current().input().pointerHeld();
}
float Input::GetAxis(const char* name) {
    return std::string_view(name) == "Mouse X" ? Engine::Current().input().mouseX() : 0.0f;
}
Vec2 Input::mousePosition() {
    return Engine::Current().input().pointerPosition();
}

}  // namespace engine
