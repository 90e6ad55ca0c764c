// What the track's tagged volumes and obstacles do to the player's car.
#include <algorithm>
#include <string>

#include "gameplay/scene_objects.h"
#include "gameplay/vro_play_ui.h"
#include "platform/audio/audio_listener.h"
#include "platform/driving/smooth_follow.h"
#include "platform/driving/vehicle_camera.h"
#include "platform/driving/vehicle_controller.h"
#include "platform/engine/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/rigidbody.h"
#include "vehicle/vro_handle_tyre_grip.h"
#include "vehicle/vro_player_car.h"

namespace {
using engine::RigidbodyConstraints;
// Bit flags. Each call to SetConstraints passes the complete set wanted, so kNone frees the
// rotation again.
constexpr int kNone = 0;
constexpr int kFreezeY = static_cast<int>(RigidbodyConstraints::FreezeRotationY);
constexpr int kFreezeYZ = kFreezeY | static_cast<int>(RigidbodyConstraints::FreezeRotationZ);
}  // namespace

// The chase and stunt views are two components on the same camera object. A caller changing views
// has to switch both, or the two would compete for one transform.
void VRO_player_Car::SetChaseCamera(bool enabled) {
    if (engine::GameObject* cam = Player_Car_Camera.get())
        if (auto* chase = cam->GetComponent<engine::VehicleCamera>()) chase->SetEnabled(enabled);
}

void VRO_player_Car::SetStuntCamera(bool enabled) {
    if (engine::GameObject* cam = Player_Car_Camera.get())
        if (auto* follow = cam->GetComponent<engine::SmoothFollow>()) follow->SetEnabled(enabled);
}

// No earlier values are kept, so whoever ends a boost has to pass the normal figures itself.
void VRO_player_Car::SetEngine(float rpm, float torque, float topSpeed) {
    if (auto* vehicle = gameObject().GetComponent<engine::VehicleController>()) {
        vehicle->maxEngineRPM = rpm;
        vehicle->engineTorque = torque;
        vehicle->maxSpeed = topSpeed;
    }
}

void VRO_player_Car::SetConstraints(int flags) {
    if (engine::Rigidbody* body = m_Rigidbody.get()) body->SetConstraints(flags);
}

void VRO_player_Car::Update() {
    // start_stunt sets checker and End_stunt clears it; outside that stretch the camera is left to
    // its own components.
    if (!checker) return;
    const Object* anchors[] = {&stunt_point_One, &Stunt_Point_Two, &Stunt_Point_Three};
    // switcher is also a registered field, so the clamp keeps a loaded value inside the three
    // entries.
    engine::GameObject* anchor = anchors[std::clamp(switcher, 0, 2)]->get();
    engine::GameObject* cam = Player_Car_Camera.get();
    if (anchor && cam) {
        engine::Transform& t = cam->transform();
        // Closes a share of the remaining gap each frame: 0.02 s gives 0.06, so a gap of 10
        // shrinks to 9.4. The cap at 1 stops a long frame from overshooting the anchor.
        const float follow = std::min(1.0f, 3.0f * engine::Time::deltaTime());
        t.SetPosition(t.position() + (anchor->transform().position() - t.position()) * follow);
        t.LookAt(transform().position());
    }
    // Started on every such frame, so several chains run side by side; each goes on by itself.
    if (switcher == 0) StartSequence(Onesec());
}

// First link of the camera cycle: after 0.65 s it selects the second anchor, Onesec1 then selects
// the third, and Onesec2 returns to the first, where Update starts the cycle again.
engine::Sequence VRO_player_Car::Onesec() {
    co_await engine::WaitSeconds(0.65);
    switcher = 1;
    StartSequence(Onesec1());
}

engine::Sequence VRO_player_Car::Onesec1() {
    co_await engine::WaitSeconds(0.65);
    switcher = 2;
    StartSequence(Onesec2());
}

engine::Sequence VRO_player_Car::Onesec2() {
    co_await engine::WaitSeconds(0.65);
    switcher = 0;
}

// Each volume has one tag, so at most one of the blocks below applies. The match is exact and case
// counts: End_stunt and Fail are capitalised, start_stunt and finish are not.
void VRO_player_Car::OnTriggerEnter(engine::Collider& other) {
    const std::string& tag = other.gameObject().tag();
    auto* vehicle = gameObject().GetComponent<engine::VehicleController>();
    if (tag == "start_stunt") {
        SetChaseCamera(false);
        SetStuntCamera(true);
        checker = true;
        // speed is set while a stuntpos boost lasts, and a boosted car gets the milder slow
        // motion, 0.7 instead of 0.3.
        engine::Time::SetTimeScale(speed ? 0.7f : 0.3f);
        SetConstraints(kFreezeYZ);
    }
    if (tag == "End_stunt") {
        SetChaseCamera(true);
        SetStuntCamera(false);
        SetConstraints(kNone);
        checker = false;
        // Moves on to the next anchor, with 2 wrapping to 0. Chains still waiting are not
        // cancelled and set switcher again when they wake.
        switcher = (switcher + 1) % 3;
        engine::Time::SetTimeScale(1.0f);
    }
    // The request flag is static, so it is raised even if this car has no vehicle controller.
    if (tag == "finish") engine::VehicleController::finishRequest = true;
    if (tag == "finish2" && vehicle) vehicle->SetSpeed(5.0f);  // rolls slowly into the bay
    if (tag == "pos") {
        if (engine::GameObject* reference = position.get())
            transform().SetRotation(reference->transform().rotation());
        else
            engine::Engine::Current().log().Debug("Position is Not Pass");
    }
    if (tag == "Fail") {
        Show(Gamecontrollers, false);
        SetChaseCamera(false);
        // Every Fail volume hides the controls, but the countdown starts once until the flag is
        // armed again.
        if (onetimecheckReviwe) {
            onetimecheckReviwe = false;
            StartSequence(Revivewait());
        }
    }
    if (tag == "stuntpos") {
        speed = true;
        SetEngine(1000000.0f, 12000.0f, 1000.0f);
        // Contacts arrive inside the physics step, so the frame time here is that step.
        if (engine::Rigidbody* body = m_Rigidbody.get())
            body->AddForce(transform().forward() * 6000.0f * engine::Time::deltaTime(),
                           engine::ForceMode::Acceleration);
        // Only yaw is frozen here, while start_stunt also freezes roll; the volume entered last
        // decides.
        SetConstraints(kFreezeY);
    }
    if (tag == "stuntposend") {
        speed = false;
        SetEngine(12000.0f, 8000.0f, 250.0f);
        SetConstraints(kNone);
    }
    // Both tags share one branch: the comparison yields true for the on tag and false for the off
    // tag.
    if (tag == "tiregripon" || tag == "tiregripoff")
        if (auto* grip = gameObject().GetComponent<VRO_HandleTyreGrip>())
            grip->SetEnabled(tag == "tiregripon");
}

// Holds the car and the game still while the player may choose to revive. Six one-second steps and
// a last half second make 6.5 s of real time; then Revive decides between wait() and callfail().
engine::Sequence VRO_player_Car::Revivewait() {
    VRO_PlayUI* ui = VRO_PlayUI::inst.get();
    // Leaves before anything is muted or frozen, since without the controller there is no panel to
    // show.
    if (!ui) co_return;
    Show(ui->RevivePanel, true);
    if (engine::Text* text = ui->revivetext.get()) {
        text->text = "6";
        text->gameObject().SetActive(true);
    }
    engine::AudioListener::SetVolume(0.0f);
    engine::Time::SetTimeScale(0.001f);
    if (engine::Rigidbody* body = m_Rigidbody.get()) body->SetKinematic(true);
    // The chassis is kinematic by now and stays still: the car waits where it fell.
    if (auto* vehicle = gameObject().GetComponent<engine::VehicleController>())
        vehicle->SetSpeed(1.0f);
    // Real time: the game is all but frozen while the countdown runs.
    for (const char* digit : {"5", "4", "3", "2", "1", "0"}) {
        co_await engine::WaitRealtime(1.0);
        // Looked up again after each wait: the controller may have gone in the meantime, and a
        // pointer kept across the co_await could dangle.
        if (VRO_PlayUI* now = VRO_PlayUI::inst.get())
            if (engine::Text* text = now->revivetext.get()) text->text = digit;
    }
    co_await engine::WaitRealtime(0.5);
    ui = VRO_PlayUI::inst.get();
    if (!ui) co_return;
    Show(ui->RevivePanel, false);
    if (ui->Revive)
        StartSequence(wait());
    else
        callfail();
}

engine::Sequence VRO_player_Car::wait() {
    // Revive stays set for eight more real seconds, then is cleared so that it cannot answer a
    // later countdown.
    co_await engine::WaitRealtime(8.0);
    if (VRO_PlayUI* ui = VRO_PlayUI::inst.get()) ui->Revive = false;
}

void VRO_player_Car::callfail() {
    // Lifts the near freeze that Revivewait left behind. The other steps repeat what a Fail volume
    // already did, because callfail is also registered as an operation and can run without one.
    engine::Time::SetTimeScale(1.0f);
    Show(failtext, true);
    Show(Gamecontrollers, false);
    SetChaseCamera(false);
    if (VRO_PlayUI* ui = VRO_PlayUI::inst.get()) ui->StartSequence(ui->Failfunction());
}

void VRO_player_Car::OnCollisionEnter(engine::Collision& collision) {
    if (!collision.gameObject().CompareTag("hurdel")) return;
    engine::Engine::Current().log().Debug("hurdel");
    // The log line above comes first, so each hit is logged but only the first one reaches
    // failcall().
    if (!onetimecheckFail) return;
    onetimecheckFail = false;
    if (VRO_PlayUI* ui = VRO_PlayUI::inst.get()) ui->failcall();
}

void VRO_player_Car::changeCameraPosition() {
    engine::Engine::Current().log().Debug("value" + std::to_string(switcher));
}
