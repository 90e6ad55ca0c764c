/*
 * Turns a scroll position into a shift of the content element. Loading fills in the stored
 * position only, and Start places the content from it; later sets clamp, store, place and then
 * notify, in that order.
 */
#include "platform/ui/scroll_rect.h"

#include <algorithm>
#include <cmath>

#include "platform/assets/registry.h"
#include "platform/engine/game_object.h"

namespace engine {

namespace {
float Clamp01(float v) {
    return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
}
}  // namespace

STUNTDRIVE_REGISTER_COMPONENT(ScrollRect, &ScrollRect::Describe);

void ScrollRect::Describe(TypeInfo<ScrollRect>& t) {
    t.Field("content", &ScrollRect::content)
        .Field("horizontal", &ScrollRect::horizontal)
        .Field("vertical", &ScrollRect::vertical);
    AddProperty(t, "horizontalNormalizedPosition", &ScrollRect::horizontalNormalizedPosition,
                [](ScrollRect& s, float x) { s.position_.x = Clamp01(x); });
    AddProperty(t, "verticalNormalizedPosition", &ScrollRect::verticalNormalizedPosition,
                [](ScrollRect& s, float y) { s.position_.y = Clamp01(y); });
}

void ScrollRect::SetNormalizedPosition(Vec2 position) {
    const Vec2 clamped{Clamp01(position.x), Clamp01(position.y)};
    const bool changed = clamped != position_;
    position_ = clamped;
    // Runs even when the position is unchanged, which realigns content that was resized or moved
    // since.
    PlaceContent();
    if (changed) onValueChanged_.Invoke(position_);
}

void ScrollRect::PlaceContent() {
    RectTransform* moving = content.get();
    const RectTransform* viewport = gameObject().GetComponent<RectTransform>();
    if (!moving || !viewport) return;
    const UiRect view = viewport->CanvasRect();
    const UiRect shown = moving->CanvasRect();
    // The part of the content that cannot show at once; position 1 scrolls all of it past.
    const Vec2 hidden = shown.size() - view.size();
    for (int axis = 0; axis < 2; ++axis) {
        if (!(hidden[axis] > 0.0f)) continue;
        // With a view of 0..100 and content 300 long, hidden is 200: position 0 wants the
        // content's min at 0, position 1 at -200, where the far edges meet.
        const float wantedMin = view.min[axis] - hidden[axis] * position_[axis];
        // RectIn adds anchoredPosition unscaled, so adding the gap moves the rectangle by that
        // same amount.
        moving->anchoredPosition[axis] += wantedMin - shown.min[axis];
    }
}

}  // namespace engine
