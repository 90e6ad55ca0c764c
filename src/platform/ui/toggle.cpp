/*
 * Changes an on/off state and tells listeners about real flips; loading sets it silently.
 */
#include "platform/ui/toggle.h"

#include "platform/assets/registry.h"

namespace engine {

STUNTDRIVE_REGISTER_COMPONENT(Toggle, &Toggle::Describe);

void Toggle::Describe(TypeInfo<Toggle>& t) {
    t.Base<Selectable>();
    AddProperty(t, "isOn", &Toggle::isOn, &Toggle::SetIsOnWithoutNotify);
}

void Toggle::SetIsOn(bool on) {
    if (on == isOn_) return;
    // Stored before the call, so a listener that reads isOn() sees the new state.
    isOn_ = on;
    onValueChanged_.Invoke(on);
}

bool Toggle::Click() {
    if (!IsInteractable()) return false;
    SetIsOn(!isOn_);
    return true;
}

}  // namespace engine
