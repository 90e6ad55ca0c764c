#pragma once

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/ui/ui_rect.h"

namespace engine {

// Where a UI element sits inside its parent's rectangle. The anchors are fractions of the
// parent rectangle; when they coincide the element has a fixed size (sizeDelta), when they
// differ it stretches with the parent, sizeDelta then being what it adds to the anchored span.
// anchoredPosition moves the pivot away from the point the anchors give it.
class RectTransform : public Component {
  public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0.0f, 0.0f};
    Vec2 sizeDelta{100.0f, 100.0f};

    // This element's rectangle inside a parent rectangle, both in canvas units.
    UiRect RectIn(const UiRect& parent) const;
    // The rectangle of the nearest element above this one (its RectTransform, or the canvas
    // area at the root of the tree); objects without a RectTransform in between are skipped.
    // Without a canvas above, that is an empty rectangle at 0,0.
    UiRect ParentRect() const;
    // This element's rectangle in canvas units; the root canvas's object fills the canvas area.
    UiRect CanvasRect() const;
    // For pointer presses: a point in canvas units.
    bool HitTest(Vec2 canvasPoint) const { return CanvasRect().Contains(canvasPoint); }
};

}  // namespace engine
