#pragma once

#include <vector>

#include "platform/engine/math.h"
#include "platform/ui/ui_rect.h"

namespace engine {

class Image;

// The part of an image that shows, in the unit square of its rectangle (0,0 its bottom-left
// corner, 1,1 its top-right one); texture coordinates follow the same square.
struct ImageFillShape {
    enum class Kind { Nothing, Box, Fan };
    Kind kind = Kind::Box;
    UiRect box{{0.0f, 0.0f}, {1.0f, 1.0f}};
    // A fan: the centre, then points along the square's edge in the order the fill sweeps.
    std::vector<Vec2> fan;
};

// The whole square unless the image is Filled. Horizontal fills grow from the left (origin 0)
// or right (1), vertical ones from the bottom (0) or top (1). Radial fills sweep about a corner
// (Radial90: origins bottom-left, top-left, top-right, bottom-right), the middle of an edge
// (Radial180: bottom, left, top, right) or the centre, starting towards an edge (Radial360:
// bottom, right, top, left), clockwise or not. Angles are in the unit square, so a fill of
// 0.125 on a Radial360 reaches a corner of any rectangle.
ImageFillShape FillShapeOf(const Image& image);

}  // namespace engine
