#pragma once

#include "platform/assets/registry.h"
#include "platform/base/ref.h"
#include "platform/engine/math.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_event.h"

namespace engine {

// A scroll view: `content` slides behind this element's own rectangle (the viewport). The
// normalized positions say which part shows, 0..1 on each axis: horizontal 0 shows the left
// edge of the content, vertical 1 its top edge. horizontal and vertical say which axes the
// player may drag; code may place either.
class ScrollRect : public Component {
  public:
    ScrollRect() : onValueChanged_(*this, "onValueChanged") {}

    Ref<RectTransform> content;
    bool horizontal = true;
    bool vertical = true;

    float horizontalNormalizedPosition() const { return position_.x; }
    float verticalNormalizedPosition() const { return position_.y; }
    Vec2 normalizedPosition() const { return position_; }
    // Clamped to 0..1 (NaN reads 0); moves the content and tells listeners when it changed.
    void SetHorizontalNormalizedPosition(float x) { SetNormalizedPosition({x, position_.y}); }
    void SetVerticalNormalizedPosition(float y) { SetNormalizedPosition({position_.x, y}); }
    void SetNormalizedPosition(Vec2 position);

    UiEvent<Vec2>& onValueChanged() { return onValueChanged_; }

    // Places the content where the stored positions say (after loading, the data's positions).
    void Start() override { PlaceContent(); }
    // Moves the content so that the positions hold. On an axis where the content fits in the
    // viewport there is nothing to scroll, and the content stays where it was laid out.
    void PlaceContent();

    static void Describe(TypeInfo<ScrollRect>& t);

  private:
    Vec2 position_{0.0f, 1.0f};
    UiEvent<Vec2> onValueChanged_;
};

}  // namespace engine
