#include "platform/render/ui_image_fill.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/ui/image.h"

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;

float Radians(float degrees) {
    return degrees * kPi / 180.0f;
}

// Where a ray from `centre` (inside or on the unit square) at `degrees` leaves the square.
Vec2 EdgeAlong(Vec2 centre, float degrees) {
    const Vec2 dir{std::cos(Radians(degrees)), std::sin(Radians(degrees))};
    float t = 1e9f;
    for (int axis = 0; axis < 2; ++axis) {
        if (dir[axis] > 1e-6f) t = std::min(t, (1.0f - centre[axis]) / dir[axis]);
        if (dir[axis] < -1e-6f) t = std::min(t, -centre[axis] / dir[axis]);
    }
    return glm::clamp(centre + dir * t, Vec2(0.0f), Vec2(1.0f));
}

ImageFillShape Box(Vec2 min, Vec2 max) {
    ImageFillShape shape;
    shape.box = {min, max};
    return shape;
}

ImageFillShape Fan(Vec2 centre, float startDegrees, float sweepDegrees) {
    ImageFillShape shape;
    shape.kind = ImageFillShape::Kind::Fan;
    const float direction = sweepDegrees < 0.0f ? -1.0f : 1.0f;
    const float length = std::abs(sweepDegrees);
    // The square's corners the sweep passes, so the fan follows its edges exactly.
    std::vector<std::pair<float, Vec2>> corners;
    for (Vec2 corner : {Vec2{0, 0}, Vec2{1, 0}, Vec2{1, 1}, Vec2{0, 1}}) {
        const Vec2 to = corner - centre;
        if (glm::length(to) < 1e-6f) continue;
        const float degrees = std::atan2(to.y, to.x) * 180.0f / kPi;
        float along = std::fmod((degrees - startDegrees) * direction, 360.0f);
        if (along < 0.0f) along += 360.0f;
        if (along > 1e-3f && along < length - 1e-3f) corners.emplace_back(along, corner);
    }
    std::sort(corners.begin(), corners.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    shape.fan.push_back(centre);
    shape.fan.push_back(EdgeAlong(centre, startDegrees));
    for (const auto& corner : corners) shape.fan.push_back(corner.second);
    shape.fan.push_back(EdgeAlong(centre, startDegrees + sweepDegrees));
    return shape;
}

}  // namespace

ImageFillShape FillShapeOf(const Image& image) {
    if (image.type != ImageType::Filled) return Box({0, 0}, {1, 1});
    const float amount = image.fillAmount();
    if (amount <= 0.0f) return {ImageFillShape::Kind::Nothing, {}, {}};
    const int origin = std::clamp(image.fillOrigin, 0, 3);
    switch (image.fillMethod) {
        case FillMethod::Horizontal:
            return origin == 1 ? Box({1.0f - amount, 0}, {1, 1}) : Box({0, 0}, {amount, 1});
        case FillMethod::Vertical:
            return origin == 1 ? Box({0, 1.0f - amount}, {1, 1}) : Box({0, 0}, {1, amount});
        default:
            break;
    }
    if (amount >= 1.0f) return Box({0, 0}, {1, 1});
    // Each origin turns the previous one a quarter clockwise. `low` is where the wedge the
    // fill may cover begins when sweeping anticlockwise; clockwise fills start at its far end.
    const float low = -90.0f * static_cast<float>(origin);
    float wedge = 360.0f;
    Vec2 centre{0.5f, 0.5f};
    float start = 0.0f;
    if (image.fillMethod == FillMethod::Radial90) {
        static const Vec2 kCorners[] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        centre = kCorners[origin];
        wedge = 90.0f;
    } else if (image.fillMethod == FillMethod::Radial180) {
        static const Vec2 kEdges[] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};
        centre = kEdges[origin];
        wedge = 180.0f;
    }
    if (wedge == 360.0f) {
        // Radial360 starts towards the origin's edge: bottom, right, top, left.
        start = -90.0f + 90.0f * static_cast<float>(origin);
        return Fan(centre, start, (image.fillClockwise ? -360.0f : 360.0f) * amount);
    }
    start = image.fillClockwise ? low + wedge : low;
    return Fan(centre, start, (image.fillClockwise ? -wedge : wedge) * amount);
}

}  // namespace engine
