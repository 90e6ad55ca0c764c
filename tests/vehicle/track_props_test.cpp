/*
 * Drops tagged physics bodies into trigger volumes and checks what the track props there do: pay a
 * coin, smash a box, flip a switch, stop a camera or complete the level. The base fixture supplies
 * the physics, the store and a gameplay controller reachable through its static instance, and each
 * derived fixture adds one prop to that scene. Every prop is tested with a body tagged "Player"
 * and with an untagged one that must have no effect. Timings are counted from the contact, about
 * 1.06 s after the drop.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "gameplay/vro_play_ui.h"
#include "helpers/temp_dir.h"
#include "platform/driving/vehicle_camera.h"
#include "platform/engine/engine.h"
#include "platform/graphics/mesh_components.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/store/progress_store.h"
#include "vehicle/boxdetector.h"
#include "vehicle/camstoper.h"
#include "vehicle/coin_colect.h"
#include "vehicle/gq_complete.h"
#include "vehicle/trigger_on.h"

namespace {

namespace fs = std::filesystem;
using engine::GameObject;

// A level on the manual clock: a static volume under the drop point, a gameplay controller
// whose own start-up never runs (its component is disabled), and cars dropped into the volume.
class TrackPropTest : public ::testing::Test {
  protected:
    // Uses dir_ to set up e_, which works because dir_ is declared first. The directory is
    // likewise removed only after the engine is gone.
    TrackPropTest() : e_({.dataDir = dir_.path(), .assetsDir = {}, .seed = 0, .openStore = true}) {
        e_.AddService<engine::PhysicsWorld>(e_);
        scene_ = &e_.CreateEmptyScene("t");
        GameObject& controller = scene_->CreateObject("PlayUI");
        ui_ = &controller.AddComponent<VRO_PlayUI>();
        ui_->SetEnabled(false);
        ui_->RcPanel = &scene_->CreateObject("RcPanel");
        ui_->rccam = &scene_->CreateObject("rccam");
        VRO_PlayUI::inst = ui_;
    }
    // The destructor body runs before e_ is destroyed, so the static pointer is cleared while the
    // controller still exists and the next test does not inherit it.
    ~TrackPropTest() override { VRO_PlayUI::inst = nullptr; }

    // The top face lies at y = -4. As a trigger it reports bodies but does not hold them, so they
    // fall on through it.
    GameObject& Volume(const std::string& name) {
        GameObject& zone = scene_->CreateObject(name);
        zone.transform().SetPosition({0.0f, -5.0f, 0.0f});
        auto& box = zone.AddComponent<engine::BoxCollider>();
        box.size = {50.0f, 2.0f, 50.0f};
        box.isTrigger = true;
        return zone;
    }
    // `x` sets bodies apart so that two of them can fall through one volume without touching each
    // other.
    GameObject& Faller(const std::string& tag, float height = 2.0f, float x = 0.0f) {
        GameObject& o = scene_->CreateObject(tag);
        o.SetTag(tag);
        o.transform().SetPosition({x, height, 0.0f});
        o.AddComponent<engine::Rigidbody>().SetMass(1000.0f);
        o.AddComponent<engine::BoxCollider>();
        return o;
    }
    GameObject& Hidden(const std::string& name, bool active = false) {
        GameObject& o = scene_->CreateObject(name);
        o.SetActive(active);
        return o;
    }
    void Run(double seconds) {
        // Adding 0.5 rounds to the nearest whole frame, so a product that lands just below an
        // integer does not lose one; 1.3 s gives 65 frames.
        for (int i = 0; i < static_cast<int>(seconds * 50.0 + 0.5); ++i) e_.Frame(0.02);
    }
    int Cash() { return e_.store().GetInt("cash"); }
    int LogCount(const std::string& text) {
        int n = 0;
        // Counts lines equal to the text, not lines that merely contain it.
        for (const engine::LogLine& line : e_.log().Lines()) n += line.text == text;
        return n;
    }

    test_helpers::TempDir dir_;
    engine::Engine e_;
    engine::Scene* scene_ = nullptr;
    VRO_PlayUI* ui_ = nullptr;
};

// --- coin

class CoinTest : public TrackPropTest {
  protected:
    CoinTest() {
        GameObject& pickup = scene_->CreateObject("CoinPickup");
        pickup_ = &pickup;
        GameObject& coin = Volume("Coin");
        // The coin hangs under a separate holder, and it is the holder that the component removes
        // in the end, taking the coin with it.
        coin.transform().SetParent(&pickup.transform());
        coin.AddComponent<engine::MeshRenderer>();
        effect_ = &Hidden("HitPartical");
        coin_ = &coin.AddComponent<CoinColect>();
        coin_->HitPartical = effect_;
    }
    // A Ref turns empty when its object is destroyed, so tests can ask whether the holder is still
    // there. coin_ is a plain pointer and must not be used once it is gone.
    engine::Ref<GameObject> pickup_;
    GameObject* effect_ = nullptr;
    CoinColect* coin_ = nullptr;
};

TEST_F(CoinTest, PaysTenOnceAtContactAndItsHolderGoesTwoSecondsLater) {
    // Two bodies of the car and a second collider on one of them: still one payment.
    GameObject& car = Faller("Player");
    GameObject& wheel = scene_->CreateObject("Wheel");
    wheel.SetTag("Player");
    wheel.transform().SetParent(&car.transform());
    wheel.transform().SetLocalPosition({1.0f, 0.0f, 0.0f});
    // The wheel has a collider but no body of its own, so it is a second shape on the car.
    wheel.AddComponent<engine::BoxCollider>();
    Faller("Player", 2.5f, 5.0f);

    EXPECT_EQ(Cash(), 0);
    Run(1.3);  // contact at about 1.06 s
    EXPECT_EQ(Cash(), 10);
    EXPECT_TRUE(effect_->activeSelf());
    EXPECT_FALSE(coin_->gameObject().GetComponent<engine::BoxCollider>()->enabled());
    EXPECT_FALSE(coin_->gameObject().GetComponent<engine::MeshRenderer>()->enabled());
    // At 2.8 s about 1.7 s have passed since the contact, short of two; the next run brings that
    // to about 2.3 s.
    Run(1.5);
    EXPECT_TRUE(pickup_) << "the effect is still playing";
    EXPECT_EQ(Cash(), 10);
    Run(0.6);
    EXPECT_FALSE(pickup_);
    EXPECT_EQ(Cash(), 10);
}

TEST_F(CoinTest, TheHolderWaitsInGameTime) {
    Faller("Player");
    Run(1.3);
    ASSERT_EQ(Cash(), 10);
    e_.clocks().SetTimeScale(0.5f);
    // About 0.24 s of the wait had passed before the slowdown, so this leaves it near 1.24 s. The
    // following 2.5 real seconds add 1.25 and take it past two.
    Run(2.0);  // one second of game time
    EXPECT_TRUE(pickup_);
    Run(2.5);
    EXPECT_FALSE(pickup_);
}

TEST_F(CoinTest, OtherObjectsLeaveTheCoinAlone) {
    Faller("Untagged");
    Run(4.0);
    EXPECT_EQ(Cash(), 0);
    EXPECT_FALSE(effect_->activeSelf());
    EXPECT_TRUE(coin_->gameObject().GetComponent<engine::BoxCollider>()->enabled());
    EXPECT_TRUE(coin_->gameObject().GetComponent<engine::MeshRenderer>()->enabled());
    EXPECT_TRUE(pickup_);
}

// --- breakable box

class BoxTest : public TrackPropTest {
  protected:
    BoxTest() {
        GameObject& zone = Volume("Box");
        box_ = &zone.AddComponent<boxdetector>();
        for (int i = 0; i < 3; ++i) box_->boxpieces.push_back(&Hidden("Piece", true));
        particles_ = &Hidden("Smash");
        box_->particles = particles_;
    }
    // Frames until the smash, so the real-time wait is measured from it.
    void RunUntilSmashed() {
        // The limit of 200 frames, or 4 s, turns a smash that never comes into a failure instead
        // of an endless loop.
        for (int i = 0; i < 200 && particles_->activeSelf() == false; ++i) e_.Frame(0.02);
        ASSERT_TRUE(particles_->activeSelf());
    }
    boxdetector* box_ = nullptr;
    GameObject* particles_ = nullptr;
};

TEST_F(BoxTest, SmashSlowsTheGameForOnePointTwoRealSeconds) {
    e_.clocks().SetTimeScale(0.7f);  // whatever it was, the smash sets its own
    Faller("Player");
    RunUntilSmashed();
    for (const auto& piece : box_->boxpieces) EXPECT_FALSE(piece->activeSelf());
    EXPECT_FLOAT_EQ(e_.clocks().timeScale(), 0.4f);
    Run(1.1);  // real seconds; the game clock saw only 0.44 s
    EXPECT_FLOAT_EQ(e_.clocks().timeScale(), 0.4f);
    EXPECT_TRUE(box_->gameObject().activeSelf());
    // Brings the total to 1.24 real seconds, just past the 1.2 of the slowdown.
    Run(0.14);
    // The speed goes back to 1, not to the 0.7 that was set before the smash.
    EXPECT_FLOAT_EQ(e_.clocks().timeScale(), 1.0f);
    EXPECT_FALSE(box_->gameObject().activeSelf());
}

TEST_F(BoxTest, OtherObjectsLeaveTheBoxIntact) {
    Faller("Untagged");
    Run(3.0);
    for (const auto& piece : box_->boxpieces) EXPECT_TRUE(piece->activeSelf());
    EXPECT_FALSE(particles_->activeSelf());
    EXPECT_FLOAT_EQ(e_.clocks().timeScale(), 1.0f);
    EXPECT_TRUE(box_->gameObject().activeSelf());
}

// --- switch volume

class SwitchTest : public TrackPropTest {
  protected:
    SwitchTest() {
        GameObject& zone = Volume("Switch");
        switch_ = &zone.AddComponent<triggerOn>();
        on_ = &Hidden("On", true);  // shown in the level data, hidden by the switch's start
        off_ = &Hidden("Off", false);
        switch_->ObjsOn = {on_};
        switch_->ObjsOff = {off_};
    }
    triggerOn* switch_ = nullptr;
    GameObject* on_ = nullptr;
    GameObject* off_ = nullptr;
};

TEST_F(SwitchTest, StartsSwitchedOffAndFlipsOnceOnTheFirstPass) {
    // The switch applies its starting state in this frame, which reverses both flags given in the
    // level data.
    e_.Frame(0.02);
    EXPECT_FALSE(on_->activeSelf());
    EXPECT_TRUE(off_->activeSelf());
    Faller("Player");
    Run(1.3);
    EXPECT_TRUE(on_->activeSelf());
    EXPECT_FALSE(off_->activeSelf());
    EXPECT_FALSE(switch_->gameObject().GetComponent<engine::BoxCollider>()->enabled());

    // A later car does not switch again.
    on_->SetActive(false);
    off_->SetActive(true);
    Faller("Player", 2.0f, 5.0f);
    Run(1.5);
    EXPECT_FALSE(on_->activeSelf());
    EXPECT_TRUE(off_->activeSelf());
}

TEST_F(SwitchTest, OtherObjectsDoNotSwitch) {
    Faller("Untagged");
    Run(2.0);
    EXPECT_FALSE(on_->activeSelf());
    EXPECT_TRUE(off_->activeSelf());
    EXPECT_TRUE(switch_->gameObject().GetComponent<engine::BoxCollider>()->enabled());
}

// --- camera stop

TEST_F(TrackPropTest, CameraStopFreezesTheChaseCameraForThePlayerOnly) {
    // Each round has its own camera and volume, and the volume is destroyed at the end so that it
    // cannot react to the next body.
    for (const char* tag : {"Untagged", "Player"}) {
        SCOPED_TRACE(tag);
        auto& chase = scene_->CreateObject("Camera").AddComponent<engine::VehicleCamera>();
        GameObject& zone = Volume("CamStop");
        zone.AddComponent<camstoper>().ccam = &chase.gameObject();
        Faller(tag);
        Run(1.5);
        EXPECT_EQ(chase.enabled(), std::string(tag) != "Player");
        e_.Destroy(zone);
    }
}

// --- level complete

class CompleteTest : public TrackPropTest {
  protected:
    CompleteTest() {
        GameObject& zone = Volume("Finish");
        complete_ = &zone.AddComponent<GQ_complete>();
        particles_ = &Hidden("Confetti");
        complete_->completeParticles = particles_;
        // Any value other than 0 would do as a marker.
        ui_->backcount = 7;  // the completion flow resets it once its first wait is over
    }
    GQ_complete* complete_ = nullptr;
    GameObject* particles_ = nullptr;
};

TEST_F(CompleteTest, EmptyReferencesComeFromTheGameplayController) {
    e_.Frame(0.02);
    EXPECT_TRUE(complete_->oneTimeCheck);
    // An empty reference is filled from the controller on the first frame.
    EXPECT_EQ(complete_->controller.get(), ui_->RcPanel.get());
    EXPECT_EQ(complete_->rcccam.get(), ui_->rccam.get());
}

TEST_F(CompleteTest, SetReferencesAreKept) {
    GameObject& own = scene_->CreateObject("LevelControls");
    // The fallback works for each reference separately: this one is kept while the empty rcccam is
    // still filled in.
    complete_->controller = &own;
    e_.Frame(0.02);
    EXPECT_EQ(complete_->controller.get(), &own);
    EXPECT_EQ(complete_->rcccam.get(), ui_->rccam.get());
}

TEST_F(CompleteTest, FirstArrivalHandsOverLaterOnesOnlyLog) {
    GameObject& first = Faller("Player");
    GameObject& second = Faller("Player", 8.0f, 5.0f);  // arrives about half a second later
    Run(1.2);
    EXPECT_EQ(LogCount("SuccessWithTrigger"), 1);
    // The flag is true while the finish is still waiting for its first arrival.
    EXPECT_FALSE(complete_->oneTimeCheck);
    EXPECT_FALSE(ui_->RcPanel->activeSelf());
    EXPECT_FALSE(ui_->rccam->activeSelf());
    EXPECT_TRUE(particles_->activeSelf());
    EXPECT_FLOAT_EQ(first.GetComponent<engine::Rigidbody>()->drag(), 1.0f);

    // Shown again by hand, so that a second hand-over would be caught hiding it.
    ui_->RcPanel->SetActive(true);
    Run(1.0);
    EXPECT_EQ(LogCount("SuccessWithTrigger"), 2);
    EXPECT_TRUE(ui_->RcPanel->activeSelf());
    // The later car passes through without the drag of 1 that the first one received.
    EXPECT_FLOAT_EQ(second.GetComponent<engine::Rigidbody>()->drag(), 0.0f);
    EXPECT_EQ(ui_->backcount, 7);

    // The controller's completion flow is running: four seconds after the hand-over it
    // draws the level reward.
    Run(2.6);  // 3.7 s after the hand-over at about 1.06 s
    EXPECT_EQ(ui_->backcount, 7);
    // This takes the time since the hand-over from about 3.7 to 4.1 s, across the four-second
    // mark.
    Run(0.4);
    EXPECT_EQ(ui_->backcount, 0);
    EXPECT_GE(ui_->CASHNUM, 300);
    EXPECT_LT(ui_->CASHNUM, 1000);
}

TEST_F(CompleteTest, OtherObjectsDoNothing) {
    GameObject& crate = Faller("Untagged");
    // Six seconds reach beyond the contact and the four-second wait, so a hand-over started by
    // mistake would also have reset backcount.
    Run(6.0);
    EXPECT_EQ(LogCount("SuccessWithTrigger"), 0);
    EXPECT_TRUE(complete_->oneTimeCheck);
    EXPECT_TRUE(ui_->RcPanel->activeSelf());
    EXPECT_TRUE(ui_->rccam->activeSelf());
    EXPECT_FALSE(particles_->activeSelf());
    EXPECT_FLOAT_EQ(crate.GetComponent<engine::Rigidbody>()->drag(), 0.0f);
    EXPECT_EQ(ui_->backcount, 7);
}

}  // namespace
