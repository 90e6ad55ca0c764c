/*
 * Disables the VehicleCamera component when a collider tagged Player enters. The object carrying
 * it stays active, and an empty ccam or a missing component changes nothing.
 */
#include "vehicle/camstoper.h"

#include "platform/assets/registry.h"
#include "platform/driving/vehicle_camera.h"
#include "platform/physics/collider.h"

void camstoper::OnTriggerEnter(engine::Collider& other) {
    if (!other.gameObject().CompareTag("Player")) return;
    if (engine::GameObject* cam = ccam.get())
        if (auto* chase = cam->GetComponent<engine::VehicleCamera>()) chase->SetEnabled(false);
}

STUNTDRIVE_REGISTER_COMPONENT(camstoper, [](engine::TypeInfo<camstoper>& t) {
    t.Field("ccam", &camstoper::ccam);
});
