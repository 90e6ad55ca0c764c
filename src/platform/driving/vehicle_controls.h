#pragma once

#include <string>

#include "platform/engine/component.h"

namespace engine {

// The on-screen driving controls of the gameplay scene. Three schemes: 0 arrow buttons,
// 1 tilt, 2 steering wheel. Every scheme ends in the engine's driving axes, which the
// player's VehicleController reads; without a touch screen (headless, desktop) the three
// behave alike and the keyboard, gamepad or a script sets the axes.
class VehicleControls : public Component {
  public:
    int scheme = 0;

    void Awake() override;  // a scheme out of range in data is reported and clamped

    // Out of range: an engine-log error, and the current scheme stays.
    void SelectScheme(int index);
    // On-screen buttons: "gas", "brake", "left", "right", "handbrake", "boost".
    void Press(const std::string& control);
    void Release(const std::string& control);

    static constexpr int kSchemes = 3;
};

}  // namespace engine
