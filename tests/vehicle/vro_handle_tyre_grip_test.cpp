#include "vehicle/vro_handle_tyre_grip.h"

#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace {

// A free body in a world without gravity, so every change of velocity is the grip's own.
class TyreGripTest : public ::testing::Test {
  protected:
    TyreGripTest() : e_({}) {
        world_ = &e_.AddService<engine::PhysicsWorld>(e_);
        world_->SetGravity({0.0f, -9.81f, 0.0f});
        auto& scene = e_.CreateEmptyScene("t");
        car_ = &scene.CreateObject("Car");
        body_ = &car_->AddComponent<engine::Rigidbody>();
        body_->SetMass(1000.0f);
        body_->SetUseGravity(false);
        grip_ = &car_->AddComponent<VRO_HandleTyreGrip>();
        e_.Frame(0.02);  // Start
    }

    // One fixed step from a chosen state; the velocity change it caused.
    engine::Vec3 Step(float airTime, int wheels, engine::Vec3 velocity) {
        body_->SetVelocity(velocity);
        grip_->airTime = airTime;
        grip_->tiresOnGround = wheels;
        e_.clocks().SetFixedDeltaTime(0.02f);
        grip_->FixedUpdate();
        world_->FixedStep(0.02f);
        return body_->velocity() - velocity;
    }

    engine::Engine e_;
    engine::PhysicsWorld* world_ = nullptr;
    engine::GameObject* car_ = nullptr;
    engine::Rigidbody* body_ = nullptr;
    VRO_HandleTyreGrip* grip_ = nullptr;
};

TEST_F(TyreGripTest, GripModePushesAgainstTheSlideAndDownInProportionToSpeed) {
    // Airborne for 0.2 s still counts as grip: sideways 2 m/s, forward 30 m/s.
    const engine::Vec3 dv = Step(0.2f, 0, {2.0f, 0.0f, 30.0f});
    EXPECT_FLOAT_EQ(grip_->xVel, 2.0f);
    EXPECT_FLOAT_EQ(grip_->zVel, 30.0f);
    // F = -140000 * 2 * 0.02 N over 0.02 s on 1000 kg; downforce -55000 * 30 * 0.02 N.
    EXPECT_NEAR(dv.x, -140000.0f * 2.0f * 0.02f * 0.02f / 1000.0f, 1e-3f);
    EXPECT_NEAR(dv.y, -55000.0f * 30.0f * 0.02f * 0.02f / 1000.0f, 1e-3f);
}

TEST_F(TyreGripTest, AirModeAfterPointThreeSecondsPullsWithTwiceTheWeight) {
    const engine::Vec3 dv = Step(0.31f, 0, {2.0f, 0.0f, 30.0f});
    EXPECT_NEAR(dv.x, 0.0f, 1e-4f);
    EXPECT_NEAR(dv.y, -9.81f * 2.0f * 0.02f, 1e-3f);
    // Exactly 0.3 s in the air adds nothing at all.
    const engine::Vec3 none = Step(0.3f, 0, {2.0f, 0.0f, 30.0f});
    EXPECT_NEAR(glm::length(none), 0.0f, 1e-4f);
}

TEST_F(TyreGripTest, AWheelOnTheGroundKeepsGripWhateverTheAirTime) {
    const engine::Vec3 dv = Step(5.0f, 1, {1.0f, 0.0f, 0.0f});
    EXPECT_LT(dv.x, 0.0f);
}

TEST_F(TyreGripTest, ADisabledStabiliserAppliesNothingAndKeepsItsCounters) {
    grip_->airTime = 0.7f;
    grip_->xVel = 3.0f;
    grip_->SetEnabled(false);
    body_->SetVelocity({2.0f, 0.0f, 30.0f});
    for (int i = 0; i < 5; ++i) e_.Frame(0.02);
    EXPECT_NEAR(glm::length(body_->velocity() - engine::Vec3(2.0f, 0.0f, 30.0f)), 0.0f, 1e-4f);
    EXPECT_FLOAT_EQ(grip_->airTime, 0.7f);
    grip_->SetEnabled(true);
    e_.Frame(0.02);
    EXPECT_GT(grip_->airTime, 0.7f);  // counts on; no wheels report ground here
}

}  // namespace
