/*
 * Sets the garage camera's rotation speed to -7 whenever the panel is enabled, provided the camera
 * and its VRO_MainMenu exist.
 */
#include "garage/carpanels.h"

#include "garage/vro_main_menu.h"
#include "platform/assets/registry.h"

void Carpanels::OnEnable() {
    if (engine::GameObject* camera = cam.get())
        if (auto* garage = camera->GetComponent<VRO_MainMenu>()) garage->cameraRotateSpeed = -7.0f;
}

STUNTDRIVE_REGISTER_COMPONENT(Carpanels, [](engine::TypeInfo<Carpanels>& t) {
    t.Field("cam", &Carpanels::cam);
});
