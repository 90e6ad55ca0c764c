/*
 * Registers the interactable flag as a field data can set.
 */
#include "platform/ui/selectable.h"

#include "platform/assets/registry.h"

namespace engine {

STUNTDRIVE_REGISTER_COMPONENT(Selectable, [](TypeInfo<Selectable>& t) {
    t.Field("interactable", &Selectable::interactable);
});

}  // namespace engine
