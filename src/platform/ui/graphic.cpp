/*
 * Registers the tint and the press-catching flag as fields data can set.
 */
#include "platform/ui/graphic.h"

#include "platform/assets/registry.h"

namespace engine {

STUNTDRIVE_REGISTER_COMPONENT(Graphic, [](TypeInfo<Graphic>& t) {
    t.Field("color", &Graphic::color).Field("raycastTarget", &Graphic::raycastTarget);
});

}  // namespace engine
