/*
 * Registers Canvas with a checked reference size and finds the topmost canvas by walking up the
 * transform parents.
 */
#include "platform/ui/canvas.h"

#include "platform/assets/registry.h"
#include "platform/engine/game_object.h"

namespace engine {

STUNTDRIVE_REGISTER_COMPONENT(Canvas, [](TypeInfo<Canvas>& t) {
    // A renderer divides by the reference size, so an empty or negative one is a data error.
    AddProperty(
        t, "referenceResolution", [](const Canvas& c) { return c.referenceResolution; },
        [](Canvas& c, Vec2 v) {
            // The negated test refuses 0, negatives and NaN; infinity would pass it, so isfinite
            // is needed too.
            if (!(v.x > 0.0f && v.y > 0.0f) || !std::isfinite(v.x) || !std::isfinite(v.y))
                throw DataError("expected a width and height above 0");
            c.referenceResolution = v;
        });
    t.Field("sortingOrder", &Canvas::sortingOrder);
});

bool Canvas::isRootCanvas() const {
    for (const Transform* t = transform().parent(); t; t = t->parent())
        if (t->gameObject().GetComponent<Canvas>()) return false;
    return true;
}

Canvas& Canvas::rootCanvas() {
    Canvas* root = this;
    // Does not stop at the first hit: with canvas A above B above C, C yields A.
    for (const Transform* t = transform().parent(); t; t = t->parent())
        if (Canvas* c = t->gameObject().GetComponent<Canvas>()) root = c;
    return *root;
}

}  // namespace engine
