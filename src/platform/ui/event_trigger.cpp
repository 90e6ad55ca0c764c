/*
 * Turns a press and its release into two binding lists, with held_ pairing them so that a release
 * runs only after an accepted press.
 */
#include "platform/ui/event_trigger.h"

#include "platform/assets/registry.h"
#include "platform/engine/game_object.h"

namespace engine {

STUNTDRIVE_REGISTER_COMPONENT(EventTrigger, [](TypeInfo<EventTrigger>& t) {
    t.Field("onPointerDown", &EventTrigger::onPointerDown)
        .Field("onPointerUp", &EventTrigger::onPointerUp);
});

bool EventTrigger::PointerDown() {
    if (held_ || !enabled() || !gameObject().activeInHierarchy()) return false;
    // Set before the bindings run, so a PointerUp made from one of them still finds the hold and
    // ends it.
    held_ = true;
    RunBindings(*this, "EventTrigger", "onPointerDown", onPointerDown);
    return true;
}

void EventTrigger::PointerUp() {
    if (!held_) return;
    held_ = false;
    RunBindings(*this, "EventTrigger", "onPointerUp", onPointerUp);
}

void EventTrigger::OnDisable() {
    PointerUp();
}

}  // namespace engine
