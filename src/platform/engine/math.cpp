/*
 * Converts between Euler angles in degrees and quaternions, and builds a rotation from a viewing
 * direction.
 */
#include "platform/engine/math.h"

#include <cmath>
#include <glm/gtx/euler_angles.hpp>

namespace engine {

namespace {
// fmod keeps the sign of its input, hence the added turn: -90 becomes 270, and 725 becomes 5.
float Wrap360(float degrees) {
    float d = std::fmod(degrees, 360.0f);
    if (d < 0.0f) d += 360.0f;
    // Values a hair below 360 are 0 for every practical purpose; keep them readable.
    if (d >= 359.9999f) d = 0.0f;
    return d;
}
}  // namespace

Quat QuatFromEuler(const Vec3& degrees) {
    const Vec3 r = glm::radians(degrees);
    return glm::normalize(glm::quat_cast(glm::eulerAngleYXZ(r.y, r.x, r.z)));
}

// The angles can differ from those first given while describing the same rotation: pitch 100 alone
// comes back as pitch 80, yaw 180, roll 180.
Vec3 EulerFromQuat(const Quat& q) {
    float yaw = 0.0f, pitch = 0.0f, roll = 0.0f;
    glm::extractEulerAngleYXZ(glm::mat4_cast(glm::normalize(q)), yaw, pitch, roll);
    return {Wrap360(glm::degrees(pitch)), Wrap360(glm::degrees(yaw)), Wrap360(glm::degrees(roll))};
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
    const float len = glm::length(forward);
    if (len < 1e-6f) return Quat(1, 0, 0, 0);
    const Vec3 f = forward / len;
    Vec3 r = glm::cross(up, f);
    // With `up` parallel to `forward` the cross product vanishes, so another axis steps in: kUp,
    // or kRight when `forward` is itself nearly vertical.
    if (glm::length(r) < 1e-6f) r = glm::cross(std::abs(f.y) < 0.9f ? kUp : kRight, f);
    r = glm::normalize(r);
    const Vec3 u = glm::cross(f, r);
    glm::mat3 basis(r, u, f);  // columns: local X, Y, Z in world space
    return glm::normalize(glm::quat_cast(basis));
}

}  // namespace engine
