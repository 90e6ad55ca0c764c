/*
 * Ends the level on the first entry of a collider tagged Player: it hides the controls and the
 * camera object, slows the car, shows the particles and starts the controller's completion
 * sequence. Start must run first to fill the empty references from that controller.
 */
#include "vehicle/gq_complete.h"

#include "gameplay/vro_play_ui.h"
#include "platform/assets/registry.h"
#include "platform/engine/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"

void GQ_complete::Start() {
    oneTimeCheck = true;
    if (VRO_PlayUI* ui = VRO_PlayUI::inst.get()) {
        if (!controller) controller = ui->RcPanel;
        if (!rcccam) rcccam = ui->rccam;
    }
}

void GQ_complete::OnTriggerEnter(engine::Collider& other) {
    if (!other.gameObject().CompareTag("Player")) return;
    engine::Engine::Current().log().Debug("SuccessWithTrigger");
    if (!oneTimeCheck) return;
    // Cleared before the work begins, so further colliders of the same car cannot start the
    // completion twice.
    oneTimeCheck = false;
    if (engine::GameObject* o = controller.get()) o->SetActive(false);
    // Some drag lets the car roll out past the line instead of stopping dead.
    if (engine::Rigidbody* body = other.attachedRigidbody()) body->SetDrag(1.0f);
    if (engine::GameObject* o = rcccam.get()) o->SetActive(false);
    if (engine::GameObject* o = completeParticles.get()) o->SetActive(true);
    // The sequence is started on the controller rather than on this volume, so it belongs to the
    // object whose flow it runs.
    if (VRO_PlayUI* ui = VRO_PlayUI::inst.get()) ui->StartSequence(ui->completefun());
}

STUNTDRIVE_REGISTER_COMPONENT(GQ_complete, [](engine::TypeInfo<GQ_complete>& t) {
    t.Field("controller", &GQ_complete::controller)
        .Field("completeParticles", &GQ_complete::completeParticles)
        .Field("rcccam", &GQ_complete::rcccam)
        .Field("oneTimeCheck", &GQ_complete::oneTimeCheck);
});
