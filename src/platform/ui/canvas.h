#pragma once

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/ui/ui_rect.h"

namespace engine {

// The root of a UI tree. Layout happens in canvas units, 0,0 to referenceResolution; a
// renderer scales that area to the window, and draws canvases in sortingOrder (lowest first).
class Canvas : public Component {
  public:
    Vec2 referenceResolution{1280.0f, 720.0f};
    int sortingOrder = 0;

    // A canvas inside another one is laid out by its own RectTransform like any element;
    // only the topmost canvas of a tree defines the canvas area.
    bool isRootCanvas() const;
    Canvas& rootCanvas();
    UiRect area() const { return {{0.0f, 0.0f}, referenceResolution}; }
};

}  // namespace engine
