#include "platform/ui/rect_transform.h"

#include "platform/assets/registry.h"
#include "platform/engine/game_object.h"
#include "platform/ui/canvas.h"

namespace engine {

STUNTDRIVE_REGISTER_COMPONENT(RectTransform, [](TypeInfo<RectTransform>& t) {
    t.Field("anchorMin", &RectTransform::anchorMin)
        .Field("anchorMax", &RectTransform::anchorMax)
        .Field("pivot", &RectTransform::pivot)
        .Field("anchoredPosition", &RectTransform::anchoredPosition)
        .Field("sizeDelta", &RectTransform::sizeDelta);
});

UiRect RectTransform::RectIn(const UiRect& parent) const {
    const Vec2 parentSize = parent.size();
    const Vec2 anchorLow = parent.min + anchorMin * parentSize;
    const Vec2 anchorHigh = parent.min + anchorMax * parentSize;
    // The object's scale grows or shrinks the element about its pivot (a centred carousel slide
    // is drawn larger); depth plays no part on a panel.
    const Vec3 scale = transform().localScale();
    const Vec2 size = ((anchorHigh - anchorLow) + sizeDelta) * Vec2(scale.x, scale.y);
    // The pivot sits at the same fraction of the anchored span as it does of the element.
    const Vec2 pivotAt = anchorLow + (anchorHigh - anchorLow) * pivot + anchoredPosition;
    UiRect rect;
    rect.min = pivotAt - size * pivot;
    rect.max = rect.min + size;
    return rect;
}

namespace {
const Canvas* RootCanvasOn(const GameObject& object) {
    const Canvas* canvas = object.GetComponent<Canvas>();
    return canvas && canvas->isRootCanvas() ? canvas : nullptr;
}
}  // namespace

UiRect RectTransform::ParentRect() const {
    for (const Transform* t = transform().parent(); t; t = t->parent()) {
        const GameObject& object = t->gameObject();
        if (const Canvas* canvas = RootCanvasOn(object)) return canvas->area();
        if (const RectTransform* rect = object.GetComponent<RectTransform>())
            return rect->CanvasRect();
    }
    return {};
}

UiRect RectTransform::CanvasRect() const {
    if (const Canvas* canvas = RootCanvasOn(gameObject())) return canvas->area();
    return RectIn(ParentRect());
}

}  // namespace engine
