/*
 * Turns the car's position, heading and speed into pedals and steering for a stored line. Drive
 * first advances at_ past the points already behind, then aims at a spot further along and asks
 * SpeedWanted for the pace. Distances for steering are flat, ignoring height.
 */
#include "vehicle/line_follower.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr float kBraking = 4.0f;          // m/s^2 the line's speeds are planned with
constexpr float kPlanningRange = 120.0f;  // metres of line looked at for slower points
constexpr float kMinLookAhead = 10.0f;    // metres
constexpr float kLookAheadTime = 0.7f;    // seconds of travel to the steering point
constexpr float kSteerGain = 2.5f;        // full lock at about 23 degrees off

float Flat(const engine::Vec3& a, const engine::Vec3& b) {
    return glm::length(glm::vec2(b.x - a.x, b.z - a.z));
}

}  // namespace

// Both lists grow together, because one index is used for a point and its speed.
void LineFollower::Add(const engine::Vec3& point, float kmh) {
    path_.push_back(point);
    kmh_.push_back(kmh);
}

void LineFollower::Clear() {
    path_.clear();
    kmh_.clear();
    at_ = 0;
}

float LineFollower::SpeedWanted() const {
    // Needs at least one point, which Drive ensures; on the last point the index stays on the
    // final speed.
    float want = kmh_[std::min(at_ + 1, kmh_.size() - 1)] / 3.6f;
    float ahead = 0.0f;
    for (size_t k = at_ + 1; k + 1 < path_.size() && ahead < kPlanningRange; ++k) {
        ahead += glm::length(path_[k + 1] - path_[k]);
        const float v = kmh_[k + 1] / 3.6f;
        // The highest speed from which kBraking still reaches v in time: for 10 m/s at 50 m,
        // sqrt(100 + 400) is about 22.4 m/s.
        want = std::min(want, std::sqrt(v * v + 2.0f * kBraking * ahead));
    }
    return want;
}

LineFollower::Input LineFollower::Drive(const engine::Vec3& p, const engine::Vec3& forward,
                                        float speed) {
    if (path_.empty()) return {0.0f, 1.0f, 0.0f};
    // Passed a point once the car is beyond the perpendicular through the next one.
    while (at_ + 1 < path_.size()) {
        const glm::vec2 ab(path_[at_ + 1].x - path_[at_].x, path_[at_ + 1].z - path_[at_].z);
        const glm::vec2 ap(p.x - path_[at_].x, p.z - path_[at_].z);
        // On a stretch of 10 m the right side is 100; a car 11 m along gives 110 and moves on.
        if (glm::dot(ap, ab) <= glm::dot(ab, ab)) break;
        ++at_;
    }

    const float look = std::max(kMinLookAhead, speed * kLookAheadTime);
    engine::Vec3 target = path_.back(), from = p;
    float run = 0.0f;
    for (size_t k = at_ + 1; k < path_.size(); ++k) {
        const float d = Flat(from, path_[k]);
        if (run + d >= look) {
            // With look 10, run 6 and d 8 this is halfway to the point. d is above 0 here, since
            // run is still below look.
            target = from + (path_[k] - from) * ((look - run) / d);
            break;
        }
        run += d;
        from = path_[k];
    }
    constexpr float kPi = std::numbers::pi_v<float>;
    float error = std::atan2(target.x - p.x, target.z - p.z) - std::atan2(forward.x, forward.z);
    while (error > kPi) error -= 2.0f * kPi;
    while (error < -kPi) error += 2.0f * kPi;

    const float want = SpeedWanted();
    Input input;
    // Between 0.5 m/s under and 1.5 m/s over the wanted speed neither pedal is pressed, which
    // keeps them from alternating.
    if (speed < want - 0.5f) input.gas = std::clamp((want - speed) * 0.5f, 0.2f, 1.0f);
    if (speed > want + 1.5f) input.brake = std::clamp((speed - want) * 0.15f, 0.0f, 1.0f);
    input.steer = std::clamp(error * kSteerGain, -1.0f, 1.0f);
    return input;
}
