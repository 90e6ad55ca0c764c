#pragma once

#include "platform/engine/math.h"

namespace engine {

// An axis-aligned rectangle in canvas units. The axes run as anchors do: 0,0 is the corner of
// the canvas that anchorMin 0,0 sticks to, x grows right and y grows up.
struct UiRect {
    Vec2 min{0.0f};
    Vec2 max{0.0f};

    Vec2 size() const { return max - min; }
    Vec2 center() const { return (min + max) * 0.5f; }
    // Edges count as inside; a rectangle of no or negative size contains nothing.
    bool Contains(Vec2 p) const {
        return max.x > min.x && max.y > min.y && p.x >= min.x && p.x <= max.x && p.y >= min.y &&
               p.y <= max.y;
    }
    bool operator==(const UiRect&) const = default;
};

}  // namespace engine
