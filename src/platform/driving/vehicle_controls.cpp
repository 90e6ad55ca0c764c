/*
 * Turns named on-screen buttons into values on the engine's driving axes, and keeps the chosen
 * scheme number in range. Press and Release look names up in the same table, so they agree on axis
 * and value. The scheme does not change what a button does here.
 */
#include "platform/driving/vehicle_controls.h"

#include "platform/assets/registry.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"

namespace engine {

namespace {

// The axis an on-screen button holds, and the value it holds it at.
bool ButtonAxis(const std::string& control, DriveAxis& axis, float& value) {
    // Every control holds its axis at 1 except "left", which overrides this with -1. The axis is
    // written only when the name is known, so callers must check the result before using it.
    value = 1.0f;
    if (control == "gas")
        axis = DriveAxis::Gas;
    else if (control == "brake")
        axis = DriveAxis::Brake;
    else if (control == "handbrake")
        axis = DriveAxis::Handbrake;
    else if (control == "boost")
        axis = DriveAxis::Boost;
    else if (control == "left")
        axis = DriveAxis::Steer, value = -1.0f;
    else if (control == "right")
        axis = DriveAxis::Steer;
    else
        return false;
    return true;
}

}  // namespace

void VehicleControls::Awake() {
    if (scheme >= 0 && scheme < kSchemes) return;
    const int wanted = scheme;
    // A scheme of -2 becomes 0 and one of 7 becomes 2; the number asked for is kept for the
    // message.
    scheme = wanted < 0 ? 0 : kSchemes - 1;
    engine().log().Error("VehicleControls on '" + gameObject().Path() +
                         "': there is no control scheme " + std::to_string(wanted) + ", using " +
                         std::to_string(scheme));
}

void VehicleControls::SelectScheme(int index) {
    if (index < 0 || index >= kSchemes) {
        engine().log().Error("VehicleControls on '" + gameObject().Path() +
                             "': there is no control scheme " + std::to_string(index) +
                             " (0 arrows, 1 tilt, 2 steering wheel)");
        return;
    }
    scheme = index;
}

void VehicleControls::Press(const std::string& control) {
    DriveAxis axis;
    float value;
    if (!ButtonAxis(control, axis, value)) {
        engine().log().Error("VehicleControls: no on-screen control '" + control + "'");
        return;
    }
    engine().input().SetAxis(axis, value);
}

void VehicleControls::Release(const std::string& control) {
    DriveAxis axis;
    float value;
    if (!ButtonAxis(control, axis, value)) {
        engine().log().Error("VehicleControls: no on-screen control '" + control + "'");
        return;
    }
    // Left and right share one axis. If right is pressed while left is held, the axis goes to 1;
    // releasing left then compares 1 with its own -1 and returns, so the car keeps steering right.
    InputState& input = engine().input();
    // Letting go of one steering button leaves the other one's steering alone.
    if (axis == DriveAxis::Steer && input.axis(axis) != value) return;
    input.SetAxis(axis, 0.0f);
}

STUNTDRIVE_REGISTER_COMPONENT(VehicleControls, [](TypeInfo<VehicleControls>& t) {
    t.Field("scheme", &VehicleControls::scheme)
        .Operation("SelectScheme", &VehicleControls::SelectScheme)
        .Operation("Press", &VehicleControls::Press)
        .Operation("Release", &VehicleControls::Release);
});

}  // namespace engine
