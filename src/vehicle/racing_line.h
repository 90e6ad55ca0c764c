#pragma once

#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/math.h"

// The line a good driver takes through a level: waypoints in the level's own space, each with
// the speed (km/h) to hold when passing it. The autopilot drives along it; the level data
// carries it so that the track and its line are tuned together.
class RacingLine : public engine::Component {
  public:
    std::vector<engine::Vec3> points;
    std::vector<float> speeds;  // one per point; missing entries reuse the last one

    engine::Vec3 WorldPoint(size_t i) const;
    float SpeedAt(size_t i) const;
};
