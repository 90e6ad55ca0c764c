/*
 * Plays one level from Update: it waits until the car, the level and its line exist, then each
 * frame counts hits, deals with falls, checks for an end and only then steers. What it knows of
 * the game comes from the play controller's fields and panels; it acts through the car's input and
 * the two revive calls. Once an outcome is set, Update returns at once and the time stands still.
 */
#include "gameplay/autopilot.h"

#include <glm/geometric.hpp>

#include "gameplay/scene_objects.h"
#include "gameplay/vro_play_ui.h"
#include "platform/assets/registry.h"
#include "platform/driving/vehicle_controller.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene.h"
#include "platform/engine/time.h"
#include "platform/physics/rigidbody.h"
#include "vehicle/racing_line.h"
#include "vehicle/vro_parkingbar_scrip.h"

namespace {

// Points are appended in order, so the order of the calls decides the route.
void AddLine(LineFollower& follower, const RacingLine& line) {
    for (size_t i = 0; i < line.points.size(); ++i)
        follower.Add(line.WorldPoint(i), line.SpeedAt(i));
}

}  // namespace

// Zero before the takeover, running while driving, and the stored value afterwards, so a late
// reader still gets the length of the run.
double Autopilot::time() const {
    if (outcome_ != Outcome::Driving) return time_;
    return driving_ ? engine::Time::time() - startTime_ : 0.0;
}

void Autopilot::Update() {
    VRO_PlayUI* ui = VRO_PlayUI::inst.get();
    if (!ui || outcome_ != Outcome::Driving) return;
    // A takeover that fails is tried again next frame; it changes nothing until its checks have
    // passed.
    if (!driving_ && !(driving_ = TakeOver(*ui))) return;
    CountHits(*ui);
    HandleFall(*ui);
    if (LevelEnded(*ui)) {
        time_ = engine::Time::time() - startTime_;
        // Steer is not reached again, so this is the autopilot's last input: no gas, brake at 1,
        // wheels straight.
        if (auto* car = car_.get())
            if (auto* controls = car->GetComponent<engine::VehicleController>())
                controls->SetInput(0.0f, 1.0f, 0.0f);
        return;
    }
    Steer();
}

// LevelInstantiated is class-wide and can outlast a scene, so the references to the car and the
// level are tested as well.
bool Autopilot::TakeOver(VRO_PlayUI& ui) {
    engine::GameObject* car = ui.CurrentCar.get();
    engine::GameObject* level = ui.CurrentLevelObject.get();
    if (!VRO_PlayUI::LevelInstantiated || !car || !level) return false;
    auto* controls = car->GetComponent<engine::VehicleController>();
    auto* levelLine = level->GetComponent<RacingLine>();
    if (!controls || !levelLine) return false;
    // The stage's line leads to where the level's begins.
    follower_.Clear();
    // The level's own line is skipped here because it is added last; otherwise the car would be
    // led over it twice.
    for (engine::Scene* scene : engine::Engine::Current().loadedScenes())
        for (const auto& object : scene->objects())
            if (auto* line = object->GetComponent<RacingLine>(); line && line != levelLine)
                AddLine(follower_, *line);
    AddLine(follower_, *levelLine);
    controls->externalControl = true;
    car_ = car;
    bay_ = nullptr;
    for (engine::Scene* scene : engine::Engine::Current().loadedScenes())
        if (auto* bay = scene->FindComponent<VRO_ParkingbarScrip>(); bay && !bay_) bay_ = bay;
    // Starting from the present count keeps hits made before the takeover out of the total.
    lastFailCount_ = ui.failXCount;
    startTime_ = engine::Time::time();
    return true;
}

void Autopilot::CountHits(const VRO_PlayUI& ui) {
    // Every hit the game counts moves the counter on; the third sends it back to zero.
    const int now = ui.failXCount;
    // From 1 to 2 adds one hit. From 2 to 0 adds 3 - 2 + 0 = 1, the third hit. This holds as long
    // as the counter wraps at most once between two frames.
    if (now > lastFailCount_)
        hits_ += now - lastFailCount_;
    else if (now < lastFailCount_)
        hits_ += 3 - lastFailCount_ + now;
    lastFailCount_ = now;
}

// A fall is counted when the panel appears, not while it stays up, so onRevivePanel_ has to be
// updated after the comparison.
void Autopilot::HandleFall(VRO_PlayUI& ui) {
    const bool onPanel = Shown(ui.RevivePanel);
    if (onPanel && !onRevivePanel_) {
        ++falls_;
        // With maxRevives at 2, the first and second falls take the offer and a third is only
        // counted.
        if (falls_ <= maxRevives) {
            ui.ReviveCarVideoFun();
            awaitingPlay_ = true;
        }
    }
    onRevivePanel_ = onPanel;
    // After the video the play button puts the car back at its start.
    if (awaitingPlay_ && Shown(ui.PlayPanel)) {
        // Cleared so that one accepted offer leads to one RevivePlay; a play panel shown for
        // another reason is ignored.
        awaitingPlay_ = false;
        ui.RevivePlay();
        // The follower must begin again with the car, or it would carry on from the point reached
        // before the fall.
        follower_.Restart();
    }
}

// Failure is tested first, so it wins if both kinds of panel are up in the same frame.
bool Autopilot::LevelEnded(const VRO_PlayUI& ui) {
    if (Shown(ui.FailPanel)) {
        outcome_ = Outcome::Failed;
        return true;
    }
    // completefun shows one of these three panels, and an unlock panel takes the place of the
    // complete panel, so each of them means the level was completed.
    bool completed =
        Shown(ui.CompletePanel) || Shown(ui.CityUnlockPanel) || Shown(ui.DesertUnlockPanel);
    // A finish bay completes the level on its own panel.
    if (const VRO_ParkingbarScrip* bay = bay_.get())
        completed = completed || Shown(bay->CompletePanel);
    if (completed) outcome_ = Outcome::Completed;
    return completed;
}

void Autopilot::Steer() {
    // The car and its components are looked up each frame; if one is gone, that frame gives no
    // input.
    engine::GameObject* car = car_.get();
    if (!car) return;
    auto* controls = car->GetComponent<engine::VehicleController>();
    auto* body = car->GetComponent<engine::Rigidbody>();
    if (!controls || !body) return;
    const LineFollower::Input input = follower_.Drive(
        car->transform().position(), car->transform().forward(), glm::length(body->velocity()));
    controls->SetInput(input.gas, input.brake, input.steer);
}

STUNTDRIVE_REGISTER_COMPONENT(Autopilot, [](engine::TypeInfo<Autopilot>& t) {
    t.Field("maxRevives", &Autopilot::maxRevives);
});
