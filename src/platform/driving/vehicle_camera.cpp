/*
 * Each late update places the camera from two separately eased values, a heading around the target
 * and a world height, then aims it at a point above the target. The camera's own transform is the
 * only state kept between frames, so easing continues from wherever the camera was last left.
 */
#include "platform/driving/vehicle_camera.h"

#include <algorithm>
#include <cmath>

#include "platform/assets/registry.h"
#include "platform/driving/scene_lookup.h"
#include "platform/engine/game_object.h"
#include "platform/engine/time.h"

namespace engine {

namespace {

constexpr float kRadToDeg = 57.2957795f;

// Heading in degrees of a direction on the ground plane (0 along +Z, 90 along +X).
float Heading(const Vec3& direction, float fallback) {
    // A ground-plane part shorter than 0.001 has no usable heading, so a camera looking straight
    // down gets the fallback.
    if (direction.x * direction.x + direction.z * direction.z < 1e-6f) return fallback;
    return std::atan2(direction.x, direction.z) * kRadToDeg;
}

// Eases an angle towards another the short way round.
float EaseAngle(float from, float to, float t) {
    // The remainder lies within -180..180: from 350 to 10 the turn is +20, not -340.
    const float delta = std::remainder(to - from, 360.0f);
    return from + delta * std::clamp(t, 0.0f, 1.0f);
}

}  // namespace

void VehicleCamera::LateUpdate() {
    if (!target) target = driving::FindActiveWithTag(engine(), "Player");
    GameObject* followed = target.get();
    if (!followed) return;
    const float dt = Time::deltaTime();
    Transform& self = transform();
    const Transform& t = followed->transform();
    const Vec3 targetPosition = t.position();

    const float wantedHeading = Heading(t.forward(), 0.0f);
    const float heading =
        EaseAngle(Heading(self.forward(), wantedHeading), wantedHeading, rotationDamping * dt);
    const float wantedHeight = targetPosition.y + height;
    // The clamp stops a long frame from overshooting: damping 2 over 0.6 s would give 1.2, and is
    // held at 1.
    const float y = self.position().y +
                    (wantedHeight - self.position().y) * std::clamp(heightDamping * dt, 0.0f, 1.0f);

    const Vec3 back = glm::angleAxis(heading / kRadToDeg, kUp) * kForward * distance;
    // Position on the ground plane is rebuilt from the target each frame, so only the angle lags
    // and never the distance.
    Vec3 position = targetPosition - back;
    position.y = y;
    self.SetPosition(position);
    self.LookAt(targetPosition + kUp * lookAtHeight);
}

STUNTDRIVE_REGISTER_COMPONENT(VehicleCamera, [](TypeInfo<VehicleCamera>& t) {
    t.Field("target", &VehicleCamera::target)
        .Field("distance", &VehicleCamera::distance)
        .Field("height", &VehicleCamera::height)
        .Field("heightDamping", &VehicleCamera::heightDamping)
        .Field("rotationDamping", &VehicleCamera::rotationDamping)
        .Field("lookAtHeight", &VehicleCamera::lookAtHeight);
});

}  // namespace engine
