/*
 * Once a frame, scales the sibling controller's rpm and gas to 0..1 and passes them to the shared
 * engine voice. The first update that finds a controller sets driving_, which later lets OnDisable
 * stop the voice.
 */
#include "platform/driving/engine_sound.h"

#include <algorithm>

#include "platform/assets/registry.h"
#include "platform/audio/audio.h"
#include "platform/driving/vehicle_controller.h"
#include "platform/engine/game_object.h"

namespace engine {

namespace {
float Unit(float v) {
    // NaN fails the comparison and becomes 0.
    return v >= 0.0f ? std::min(v, 1.0f) : 0.0f;
}
}  // namespace

float EngineSound::RpmFraction(const VehicleController& c) {
    const float span = c.maxEngineRPM - c.idleRPM;
    if (!(span > 0.0f)) return 0.0f;
    // With idle 900 and limiter 7000, 3950 rpm gives 3050 / 6100 = 0.5.
    return Unit((c.engineRPM - c.idleRPM) / span);
}

void EngineSound::LateUpdate() {
    const VehicleController* controller = gameObject().GetComponent<VehicleController>();
    if (!controller) return;
    rpmFraction = RpmFraction(*controller);
    throttle = Unit(controller->gasInput);
    Audio::SetEngine(rpmFraction, throttle);
    driving_ = true;
}

void EngineSound::OnDisable() {
    if (!driving_) return;
    driving_ = false;
    Audio::StopEngine();
}

STUNTDRIVE_REGISTER_COMPONENT(EngineSound, [](TypeInfo<EngineSound>& t) {
    t.Field("rpmFraction", &EngineSound::rpmFraction).Field("throttle", &EngineSound::throttle);
});

}  // namespace engine
