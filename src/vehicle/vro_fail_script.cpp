/*
 * Ends the level when the player's collider enters the volume. The entry handler hides the
 * controls, shows the fail text, stops the chase camera and mutes the sound at once; the sequence
 * it starts then waits and opens the panel. References that are not set are skipped.
 */
#include "vehicle/vro_fail_script.h"

#include "platform/assets/registry.h"
#include "platform/audio/audio_listener.h"
#include "platform/driving/vehicle_camera.h"
#include "platform/engine/time.h"
#include "platform/physics/collider.h"

void VRO_FailScript::OnTriggerEnter(engine::Collider& other) {
    if (!other.gameObject().CompareTag("Player")) return;
    if (engine::GameObject* o = rcpanel.get()) o->SetActive(false);
    if (engine::GameObject* o = FailText.get()) o->SetActive(true);
    if (engine::GameObject* cam = rccam.get())
        if (auto* chase = cam->GetComponent<engine::VehicleCamera>()) chase->SetEnabled(false);
    engine::AudioListener::SetVolume(0.0f);
    StartSequence(levelFail());
}

engine::Sequence VRO_FailScript::levelFail() {
    co_await engine::WaitSeconds(5.0);
    if (engine::GameObject* o = FailPanel.get()) o->SetActive(true);
    // Comes after the wait, so the scene runs on at its normal pace until the panel opens. Like
    // the volume, the time scale is global and is not put back here.
    engine::Time::SetTimeScale(0.001f);
}

STUNTDRIVE_REGISTER_COMPONENT(VRO_FailScript, [](engine::TypeInfo<VRO_FailScript>& t) {
    t.Field("FailPanel", &VRO_FailScript::FailPanel)
        .Field("FailText", &VRO_FailScript::FailText)
        .Field("rcpanel", &VRO_FailScript::rcpanel)
        .Field("rccam", &VRO_FailScript::rccam);
});
