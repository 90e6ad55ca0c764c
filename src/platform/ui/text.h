#pragma once

#include <string>

#include "platform/ui/graphic.h"

namespace engine {

// Where a text block sits in its rectangle, in reading order: top row first, left first.
enum class TextAlignment : int {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

// A label. The text is UTF-8; the renderer lays it out in the element's rectangle.
class Text : public Graphic {
  public:
    std::string text;
    int fontSize = 14;  // canvas units
    TextAlignment alignment = TextAlignment::UpperLeft;
};

}  // namespace engine
