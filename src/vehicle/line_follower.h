#pragma once

#include <cstddef>
#include <vector>

#include "platform/engine/math.h"

// A plain driver for a racing line: it steers at a point a little way ahead on the line and
// holds the line's speed, braking early enough for the slower points ahead. It only decides
// pedals and steering; the car's physics does the rest.
class LineFollower {
  public:
    struct Input {
        float gas = 0.0f, brake = 0.0f, steer = 0.0f;
    };

    // Points in world space, each with the speed (km/h) to pass it at.
    void Add(const engine::Vec3& point, float kmh);
    void Clear();
    // Back to the line's first stretch, for a car put back at its start.
    void Restart() { at_ = 0; }

    // `speed` in m/s; `forward` the car's heading.
    Input Drive(const engine::Vec3& position, const engine::Vec3& forward, float speed);

    size_t station() const { return at_; }  // the line point last passed
    size_t size() const { return path_.size(); }

  private:
    float SpeedWanted() const;

    std::vector<engine::Vec3> path_;
    std::vector<float> kmh_;
    size_t at_ = 0;
};
