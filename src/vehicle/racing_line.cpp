/*
 * Moves a stored waypoint into world space and looks up the speed to hold there.
 */
#include "vehicle/racing_line.h"

#include "platform/assets/registry.h"
#include "platform/engine/game_object.h"

// An index past the end throws here, while SpeedAt accepts it.
engine::Vec3 RacingLine::WorldPoint(size_t i) const {
    return transform().TransformPoint(points.at(i));
}

float RacingLine::SpeedAt(size_t i) const {
    if (speeds.empty()) return 60.0f;
    // With speeds {80, 50}, index 5 is clamped to 1 and gives 50.
    return speeds[std::min(i, speeds.size() - 1)];
}

STUNTDRIVE_REGISTER_COMPONENT(RacingLine, [](engine::TypeInfo<RacingLine>& t) {
    t.Field("points", &RacingLine::points).Field("speeds", &RacingLine::speeds);
});
