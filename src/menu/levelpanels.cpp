/*
 * Has the menu controller run SetValue whenever this component is enabled.
 */
#include "menu/levelpanels.h"

#include "menu/vro_hci.h"
#include "platform/assets/registry.h"

void Levelpanels::OnEnable() {
    if (VRO_HCI* menu = VRO_HCI::inst.get()) menu->SetValue();
}

STUNTDRIVE_REGISTER_COMPONENT(Levelpanels, [](engine::TypeInfo<Levelpanels>&) {});
