// The player car's tag table, revive countdown and obstacle check on the real gameplay scene.
#include "vehicle/vro_player_car.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>

#include "core/store_keys.h"
#include "gameplay/vro_play_ui.h"
#include "helpers/hosted_game.h"
#include "platform/driving/vehicle_controller.h"
#include "platform/physics/collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/rigidbody.h"
#include "platform/store/progress_store.h"

namespace {

using engine::RigidbodyConstraints;

// Starts level 9 through the hosted game and takes the car that the controller placed there. Most
// tests call the car's trigger and collision handlers directly, so the order of volumes is exact
// and no driving is needed.
class PlayerCarTest : public HostedGameTest {
  protected:
    PlayerCarTest() : HostedGameTest(3, AdManager::Removed) {}

    void SetUp() override {
        HostedGameTest::SetUp();
        ui_ = &Play(9);
        ASSERT_TRUE(ui_->CurrentCar);
        car_ = ui_->CurrentCar->GetComponent<VRO_player_Car>();
        ASSERT_NE(car_, nullptr);
        e().Frame(1.0 / 60);  // the car component starts
    }

    // A volume with that tag, entered by the car.
    void Enter(const std::string& tag) {
        engine::GameObject& volume = e().activeScene()->CreateObject("Volume_" + tag);
        volume.SetTag(tag);
        auto& box = volume.AddComponent<engine::BoxCollider>();
        box.isTrigger = true;
        // Calls the handler directly, so the result can be read on the next line without running a
        // frame. The volume stays in the scene afterwards.
        car_->OnTriggerEnter(box);
    }
    // The constraints are a bit mask: 0 leaves the body free, and frozen axes are joined with a
    // bitwise or.
    int Constraints() { return car_->m_Rigidbody->constraints(); }
    void RunReal(double seconds) { Run(seconds); }

    VRO_PlayUI* ui_ = nullptr;
    VRO_player_Car* car_ = nullptr;
};

// The calls form one sequence and cannot be reordered, because each volume acts on the state that
// the earlier ones left behind.
TEST_F(PlayerCarTest, StuntAndBoostVolumesSetTimeScaleConstraintsAndEngine) {
    const int y = static_cast<int>(RigidbodyConstraints::FreezeRotationY);
    const int z = static_cast<int>(RigidbodyConstraints::FreezeRotationZ);
    Enter("End_stunt");  // without a stunt before it: still advances and restores
    EXPECT_EQ(car_->switcher, 1);
    EXPECT_EQ(Constraints(), 0);
    EXPECT_FLOAT_EQ(e().clocks().timeScale(), 1.0f);
    Enter("start_stunt");
    EXPECT_TRUE(car_->checker);
    EXPECT_FLOAT_EQ(e().clocks().timeScale(), 0.3f);
    EXPECT_EQ(Constraints(), y | z);
    Enter("End_stunt");
    Enter("stuntpos");
    EXPECT_TRUE(car_->speed);
    EXPECT_EQ(Constraints(), y);
    auto* vehicle = ui_->CurrentCar->GetComponent<engine::VehicleController>();
    EXPECT_FLOAT_EQ(vehicle->maxEngineRPM, 1000000.0f);
    EXPECT_FLOAT_EQ(vehicle->engineTorque, 12000.0f);
    EXPECT_FLOAT_EQ(vehicle->maxSpeed, 1000.0f);
    Enter("start_stunt");
    // The same tag gave 0.3 before. Since then the car has passed another End_stunt and a
    // stuntpos, so the slow motion depends on the volumes already met.
    EXPECT_FLOAT_EQ(e().clocks().timeScale(), 0.7f);
    Enter("stuntposend");
    EXPECT_FALSE(car_->speed);
    EXPECT_EQ(Constraints(), 0);
    EXPECT_FLOAT_EQ(vehicle->maxEngineRPM, 12000.0f);
    EXPECT_FLOAT_EQ(vehicle->engineTorque, 8000.0f);
    EXPECT_FLOAT_EQ(vehicle->maxSpeed, 250.0f);
    Enter("finish");
    EXPECT_TRUE(engine::VehicleController::finishRequest);
    // The request is a static flag that lasts until the next frame clears it, so it has to be read
    // before this call.
    e().Frame(1.0 / 60);
    EXPECT_FALSE(engine::VehicleController::finishRequest);
}

TEST_F(PlayerCarTest, RotationResetVolumesSetTheCarStraightAlongTheLevel) {
    ASSERT_TRUE(car_->position) << "every car carries its reference";
    engine::Transform& t = car_->transform();
    // Landed crooked: nose up, rolled, and turned off the level's heading. A reference that
    // turned with the car would leave it so.
    t.SetRotation(engine::QuatFromEuler({12.0f, 35.0f, -8.0f}));
    // Gives a reference that follows the car's rotation the chance to do so before it is used.
    e().Frame(1.0 / 60);
    const engine::Vec3 where = t.position();
    Enter("pos");
    // A dot product of 1 between unit vectors means the same direction: the nose along +Z here,
    // the roof straight up below.
    EXPECT_NEAR(glm::dot(t.forward(), engine::Vec3(0, 0, 1)), 1.0f, 1e-5f);
    EXPECT_NEAR(glm::dot(t.rotation() * engine::kUp, engine::kUp), 1.0f, 1e-5f);
    EXPECT_LT(glm::length(t.position() - where), 1e-4f) << "it stays where it is";
    EXPECT_FALSE(e().log().Contains("Position is Not Pass"));

    // The reference goes when the car goes.
    const engine::Ref<engine::GameObject> reference = car_->position;
    // The reference was copied out first because car_ must not be used once its object is
    // destroyed. The copy then turns false by itself when the object it names is gone.
    e().Destroy(*ui_->CurrentCar);
    Run(2.0 / 60);
    EXPECT_FALSE(reference) << "left behind in the scene";
}

TEST_F(PlayerCarTest, ACarWithoutItsReferenceOnlySaysSo) {
    car_->position = {};
    const engine::Vec3 forward = car_->transform().forward();
    Enter("pos");
    EXPECT_TRUE(e().log().Contains("Position is Not Pass"));
    EXPECT_EQ(car_->transform().forward(), forward);
}

// Here physics reports the entry, not a direct call, so the volume has to lie in the car's path
// and be wide enough to meet it.
TEST_F(PlayerCarTest, TheVolumeBeforeTheBaySlowsARollingCarToWalkingPace) {
    auto* vehicle = ui_->CurrentCar->GetComponent<engine::VehicleController>();
    engine::Rigidbody& body = *car_->m_Rigidbody;
    const engine::Vec3 forward = car_->transform().forward();
    engine::GameObject& volume = e().activeScene()->CreateObject("SlowDown");
    volume.SetTag("finish2");
    volume.transform().SetPosition(car_->transform().position() + forward * 12.0f);
    auto& box = volume.AddComponent<engine::BoxCollider>();
    box.isTrigger = true;
    box.size = {20.0f, 8.0f, 2.0f};
    // Speeds on the vehicle are in km/h and body velocities in m/s, hence 60 / 3.6, about 16.7
    // m/s.
    body.SetVelocity(forward * (60.0f / 3.6f));
    e().Frame(1.0 / 60);
    EXPECT_NEAR(vehicle->speed(), 60.0f, 3.0f);
    // Stops at the first slow frame. The cap of 60 frames is one second, enough for about 16.7 m
    // at the starting speed and so past the volume 12 m ahead.
    for (int i = 0; i < 60 && vehicle->speed() > 20.0f; ++i) e().Frame(1.0 / 60);
    EXPECT_NEAR(vehicle->speed(), 5.0f, 1.5f);
    EXPECT_GT(glm::dot(body.velocity(), forward), 0.0f) << "still rolling on, the way it went";
    Run(0.25);
    EXPECT_LT(vehicle->speed(), 8.0f) << "and it stays slow";
}

TEST_F(PlayerCarTest, AFallCountsDownInRealTimeThenFailsOnce) {
    Enter("Fail");
    Enter("Fail");  // a second volume before the flag is re-armed starts nothing more
    EXPECT_TRUE(ui_->RevivePanel->activeSelf());
    EXPECT_EQ(ui_->revivetext->text, "6");
    EXPECT_FLOAT_EQ(e().clocks().timeScale(), 0.001f);
    EXPECT_TRUE(car_->m_Rigidbody->isKinematic());
    EXPECT_FALSE(ui_->RcPanel->activeSelf());
    // Game time runs at a thousandth here, so a countdown on scaled time would need 6000 s. On
    // real time three seconds take the text from 6 to 3.
    RunReal(3.05);
    EXPECT_EQ(ui_->revivetext->text, "3");
    RunReal(3.0);
    EXPECT_EQ(ui_->revivetext->text, "0");
    // Zero is still on screen at about 6.05 s; the panel closes, and the fail begins, within the
    // next half second.
    EXPECT_TRUE(ui_->RevivePanel->activeSelf());
    RunReal(0.5);
    EXPECT_FALSE(ui_->RevivePanel->activeSelf());
    EXPECT_TRUE(ui_->failtextForCar->activeSelf());
    EXPECT_TRUE(ui_->FailPanel->activeSelf());  // no ad manager: the fail flow ends at once
    EXPECT_FLOAT_EQ(e().clocks().timeScale(), 0.00001f);
}

TEST_F(PlayerCarTest, AnAcceptedReviveKeepsItsWindowOpenForEightSeconds) {
    Enter("Fail");
    // Set while the countdown is still running, so that its end finds the revive accepted and
    // skips the fail panel.
    ui_->Revive = true;
    RunReal(6.6);
    EXPECT_FALSE(ui_->RevivePanel->activeSelf());
    EXPECT_FALSE(ui_->FailPanel->activeSelf());
    // The eight seconds run from the end of the countdown near 6.5 s, not from the fall, so the
    // window shuts near 14.5 s. The checks stand at 14.4 s and 14.7 s.
    RunReal(7.8);
    EXPECT_TRUE(ui_->Revive);
    RunReal(0.3);
    EXPECT_FALSE(ui_->Revive);
}

TEST_F(PlayerCarTest, TwoObstacleHitsInARowCountOnce) {
    engine::GameObject& block = e().activeScene()->CreateObject("Block");
    block.SetTag("hurdel");
    engine::Collision hit;
    hit.collider = &block.AddComponent<engine::BoxCollider>();
    car_->OnCollisionEnter(hit);
    // The first hit disarms the flag, so this one costs neither a count nor a second star.
    car_->OnCollisionEnter(hit);
    EXPECT_EQ(ui_->failXCount, 1);
    EXPECT_FALSE(ui_->stars[0]->activeSelf());
    EXPECT_TRUE(ui_->stars[1]->activeSelf());
    ui_->LevelSelection();  // re-arms the flag
    car_->OnCollisionEnter(hit);
    EXPECT_EQ(ui_->failXCount, 2);
}

}  // namespace
