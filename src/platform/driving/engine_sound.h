#pragma once

#include "platform/engine/component.h"

namespace engine {

class VehicleController;

// The sound of a car's engine: each frame it hands the VehicleController on the same object's
// rpm and gas to the engine voice, and fades the voice out when it is disabled or destroyed.
// There is one engine voice, so one car at a time should carry an enabled EngineSound.
class EngineSound : public Component {
  public:
    // What was last handed to the voice, for scripts and tests.
    float rpmFraction = 0.0f;  // idle 0 .. limiter 1
    float throttle = 0.0f;

    // Where the rpm sits between the controller's idle and its limiter, 0..1.
    static float RpmFraction(const VehicleController& controller);

    void LateUpdate() override;  // after the controller's Update has refreshed engineRPM
    void OnDisable() override;

  private:
    bool driving_ = false;  // this car's figures reach the voice; only then does it stop it
};

}  // namespace engine
