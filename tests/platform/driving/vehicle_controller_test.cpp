/*
 * Drives cars through whole simulated runs and checks what comes out: speed, heading, tilt, wheel
 * contact and wheel rotation. A typical test spawns a car that has come to rest, holds input axes
 * or calls SetInput, steps frames, and then reads the controller and the rigidbody. Held axes
 * persist between steps, so tests that loop over several cars release them and destroy the car
 * before the next pass. Limits are bands rather than exact values, since the results come from
 * physics. finishRequest is static and therefore shared by the cars, unlike the other controller
 * state used here.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "driving_test_support.h"
#include "platform/assets/registry.h"
#include "platform/driving/vehicle_controller.h"

namespace engine::drivingtest {
namespace {

using DrivingTest = DrivingWorld;

TEST_F(DrivingTest, GasDrivesTheCarAlongItsOwnForwardAndSpeedReadsItsVelocity) {
    // Three headings show that thrust follows the car's own forward direction and not a world
    // axis.
    for (float yaw : {0.0f, 90.0f, -135.0f}) {
        SCOPED_TRACE(yaw);
        GameObject* car = SettledCar("prefabs/cars/car_05.json", {0.0f, 0.05f, 0.0f}, yaw);
        ASSERT_NE(car, nullptr);
        const Vec3 start = car->transform().position();
        const Vec3 forward = car->transform().forward();
        Hold(DriveAxis::Gas, 1.0f);
        Run(3.0);
        ReleaseAll();

        const Vec3 v = Body(car).velocity();
        const Vec3 moved = car->transform().position() - start;
        EXPECT_GT(glm::dot(moved, forward), 20.0f);
        // The forward part must be at least 98% of the speed, which limits sideways slip to about
        // 11 degrees.
        EXPECT_GT(glm::dot(v, forward), 0.98f * glm::length(v));  // straight ahead, no crabbing
        // The remainder folds the difference into -180 to 180, so a heading of 225 against a yaw
        // of -135 counts as 0 and not 360.
        EXPECT_LT(std::abs(std::remainder(Heading(*car) - yaw, 360.0f)), 1.0f);
        // Velocity is in metres per second and speed() in km/h, hence the factor 3.6.
        EXPECT_NEAR(Controller(car).speed(), glm::length(v) * 3.6f, 0.5f);
        EXPECT_GT(Controller(car).speed(), 50.0f);
        EXPECT_GT(Controller(car).engineRPM, Controller(car).idleRPM);
        // The next pass spawns at the same spot, so the old car is removed and a frame is run
        // first.
        engine_.Destroy(*car);
        Run(kFrame);
    }
}

TEST_F(DrivingTest, TopSpeedIsHeldAtMaxSpeed) {
    GameObject* car = SettledCar("prefabs/cars/car_11.json");
    ASSERT_NE(car, nullptr);
    Controller(car).maxSpeed = 90.0f;
    Hold(DriveAxis::Gas, 1.0f);
    float fastest = 0.0f;
    for (int i = 0; i < 12 * 60; ++i) {
        engine_.Frame(kFrame);
        // The peak is sampled every frame, so a brief overshoot counts even if the car has settled
        // back by the end.
        fastest = std::max(fastest, SpeedKmh(car));
    }
    EXPECT_LE(fastest, 91.0f);
    EXPECT_GT(SpeedKmh(car), 85.0f);
    // Boost does not break through the limit either.
    Hold(DriveAxis::Boost, 1.0f);
    Run(3.0);
    EXPECT_LE(SpeedKmh(car), 91.0f);
}

TEST_F(DrivingTest, BrakeStopsTheCarThenBacksItUp) {
    GameObject* car = SettledCar();
    Hold(DriveAxis::Gas, 1.0f);
    // RunUntil gives the time at which the condition came true; a result that isn't above zero
    // means the time limit ran out, and the test stops because the later checks need that speed.
    ASSERT_GT(RunUntil(15.0, [&] { return SpeedKmh(car) > 100.0f; }), 0.0);
    Hold(DriveAxis::Gas, 0.0f);
    Hold(DriveAxis::Brake, 1.0f);
    const Vec3 brakingAt = car->transform().position();
    const double stopTime = RunUntil(8.0, [&] { return ForwardSpeed(car) < 0.3f; });
    ASSERT_GT(stopTime, 0.0) << "still at " << SpeedKmh(car) << " km/h";
    // From 100 km/h: a firm stop, not a wall and not a slow coast.
    EXPECT_GT(stopTime, 1.0);
    // 100 km/h is 27.8 m/s, so stopping within 1 to 4.5 seconds means an average deceleration
    // between about 6 and 28 m/s².
    EXPECT_LT(stopTime, 4.5);
    EXPECT_LT(glm::length(car->transform().position() - brakingAt), 70.0f);
    EXPECT_GT(Upright(*car), 0.98f);

    // Held on after the stop, the brake reverses, slowly.
    Run(4.0);
    // The sign gives the direction: below -2 means rolling backwards at more than 2 m/s.
    EXPECT_LT(ForwardSpeed(car), -2.0f);
    EXPECT_LE(SpeedKmh(car), Controller(car).maxReverseSpeed + 1.0f);
    // Gas while rolling backwards brakes the car first and then drives it forward again.
    Hold(DriveAxis::Brake, 0.0f);
    Hold(DriveAxis::Gas, 1.0f);
    Run(3.0);
    EXPECT_GT(ForwardSpeed(car), 2.0f);
}

TEST_F(DrivingTest, ReleasingTheGasSlowsTheCarGently) {
    GameObject* car = SettledCar();
    Hold(DriveAxis::Gas, 1.0f);
    ASSERT_GT(RunUntil(15.0, [&] { return SpeedKmh(car) > 80.0f; }), 0.0);
    ReleaseAll();
    Run(2.0);
    EXPECT_LT(SpeedKmh(car), 80.0f);
    // Losing less than about 25 km/h in two seconds keeps the coasting deceleration near or below
    // 3.5 m/s², well short of braking.
    EXPECT_GT(SpeedKmh(car), 55.0f);
}

TEST_F(DrivingTest, SteeringTurnsTheCarTheWayItIsSteered) {
    for (float steer : {1.0f, -1.0f}) {
        SCOPED_TRACE(steer);
        GameObject* car = SettledCar();
        Hold(DriveAxis::Gas, 1.0f);
        ASSERT_GT(RunUntil(10.0, [&] { return SpeedKmh(car) > 40.0f; }), 0.0);
        // The gas stays down through the turn, so this cap keeps the car from speeding up and
        // widening its curve.
        Controller(car).maxSpeed = 45.0f;
        const float before = Heading(*car);
        Hold(DriveAxis::Steer, steer);
        Run(2.0);
        // Folding the difference handles the wrap: from 170 to -130 is -300, which becomes a right
        // turn of 60. This holds only while the car turns less than half a circle in the two
        // seconds.
        const float turned = std::remainder(Heading(*car) - before, 360.0f);
        // Multiplying by the steer sign lets one check serve both sides: steer -1 with a turn of
        // -60 gives +60.
        EXPECT_GT(turned * steer, 45.0f);  // + is to the right
        EXPECT_GT(Controller(car).steerAngle() * steer, 5.0f);
        EXPECT_GT(Upright(*car), 0.95f);
        EXPECT_GT(SpeedKmh(car), 20.0f);
        ReleaseAll();
        engine_.Destroy(*car);
        Run(kFrame);
    }
}

TEST_F(DrivingTest, StraightRunAt200KmhStaysSteady) {
    GameObject* car = SettledCar("prefabs/cars/car_11.json");
    Controller(car).maxSpeed = 200.0f;
    Hold(DriveAxis::Gas, 1.0f);
    ASSERT_GT(RunUntil(20.0, [&] { return SpeedKmh(car) > 198.0f; }), 0.0);
    const float heading = Heading(*car);
    const float x = car->transform().position().x;
    // The slowest speed starts at a huge value so that the first sample replaces it.
    float worstHeading = 0.0f, worstRoll = 0.0f, worstPitch = 0.0f, slowest = 1e9f;
    for (int i = 0; i < 5 * 60; ++i) {
        engine_.Frame(kFrame);
        worstHeading =
            std::max(worstHeading, std::abs(std::remainder(Heading(*car) - heading, 360.0f)));
        worstRoll = std::max(worstRoll, std::abs(Roll(*car)));
        worstPitch = std::max(worstPitch, std::abs(Pitch(*car)));
        slowest = std::min(slowest, SpeedKmh(car));
        // The check runs on every frame, since a single wheel hop would be missed by looking only
        // at the end. The assert ends the whole test at the first failure.
        for (bool grounded : Controller(car).wheelGrounded) ASSERT_TRUE(grounded) << "frame " << i;
    }
    EXPECT_LT(worstHeading, 0.5f);
    EXPECT_LT(worstRoll, 1.0f);
    EXPECT_LT(worstPitch, 2.0f);
    EXPECT_GT(slowest, 195.0f);
    // The car runs along z, so x measures sideways drift; 0.5 is allowed over roughly 278 m.
    EXPECT_LT(std::abs(car->transform().position().x - x), 0.5f);
}

TEST_F(DrivingTest, WheelsReportGroundContactOnTheGroundAndNotInTheAir) {
    GameObject* car = SettledCar();
    for (bool grounded : Controller(car).wheelGrounded) EXPECT_TRUE(grounded);

    car->transform().SetPosition({0.0f, 8.0f, -900.0f});
    // The old velocity is cleared so that the car simply drops. With ordinary gravity it falls
    // about 0.2 m in the first 0.2 seconds and needs about 1.3 seconds for 8 m, which leaves time
    // to settle in the second run.
    Body(car).SetVelocity(Vec3(0.0f));
    Run(0.2);
    for (bool grounded : Controller(car).wheelGrounded) EXPECT_FALSE(grounded);
    Run(2.5);
    for (bool grounded : Controller(car).wheelGrounded) EXPECT_TRUE(grounded);
}

TEST_F(DrivingTest, WheelGroundedFollowsTheWheelOrderRearLeftFrontLeftRearRightFrontRight) {
    // A ledge under one side of the car only: the wheels beyond its edge hang in the air for
    // the first moments, before the car tips off.
    for (bool ledgeOnLeft : {true, false}) {
        SCOPED_TRACE(ledgeOnLeft);
        GameObject& ledge = scene_->CreateObject("Ledge");
        // The box is 2 high and centred at y = 1, so its top is at y = 2. Centred at x = -2 with a
        // width of 3.4, it spans -3.7 to -0.3.
        ledge.transform().SetPosition({ledgeOnLeft ? -2.0f : 2.0f, 1.0f, 0.0f});
        ledge.AddComponent<BoxCollider>().size = {3.4f, 2.0f, 10.0f};  // its edge at x = -/+0.3
        // The car is spawned without waiting for it to settle, because by then it would have
        // tipped off the ledge. Three frames are enough for contact on the supported side.
        GameObject* car = SpawnCar("prefabs/cars/car_05.json", {0.0f, 1.95f, 0.0f});
        Run(3.0 * kFrame);
        const auto g = Controller(car).wheelGrounded;
        EXPECT_EQ(g[0], ledgeOnLeft);   // rear left
        EXPECT_EQ(g[1], ledgeOnLeft);   // front left
        EXPECT_EQ(g[2], !ledgeOnLeft);  // rear right
        EXPECT_EQ(g[3], !ledgeOnLeft);  // front right
        engine_.Destroy(*car);
        engine_.Destroy(ledge);
        Run(kFrame);
    }
}

TEST_F(DrivingTest, WheelObjectsSpinWhenRollingAndTurnWithTheSteering) {
    GameObject* car = SettledCar();
    auto& vc = Controller(car);
    Transform& fl = vc.wheelFL->transform();
    Transform& rl = vc.wheelRL->transform();
    // Taking the wheel's up axis into the car's space removes the car's own pitch, roll and
    // heading, so only the mounting, steering and spin of the wheel remain.
    const Vec3 axleAtRest = glm::inverse(car->transform().rotation()) * (rl.rotation() * kUp);
    EXPECT_NEAR(std::abs(axleAtRest.x), 1.0f, 1e-3f);  // the cylinder's axis is across the car

    Hold(DriveAxis::Gas, 1.0f);
    Run(1.0);
    const Quat a = rl.localRotation();
    Run(0.1);
    // The absolute dot product of two rotations is the cosine of half the angle between them, and
    // the sign is dropped because q and -q are the same rotation. Below 0.9999 means the wheel
    // turned by more than about 1.6 degrees.
    EXPECT_LT(std::abs(glm::dot(a, rl.localRotation())), 0.9999f);  // spinning
    const Vec3 axle = glm::inverse(car->transform().rotation()) * (rl.rotation() * kUp);
    EXPECT_NEAR(std::abs(axle.x), 1.0f, 1e-3f);  // spinning about its axle

    Hold(DriveAxis::Steer, 1.0f);
    Run(0.5);
    const Vec3 frontAxle = glm::inverse(car->transform().rotation()) * (fl.rotation() * kUp);
    // Steering swings the axle out of the car's x axis, and a z part above 0.1 is a turn of at
    // least about 6 degrees. The rear axle below must show none.
    EXPECT_GT(std::abs(frontAxle.z), 0.1f);  // the front wheel is turned
    const Vec3 rearAxle = glm::inverse(car->transform().rotation()) * (rl.rotation() * kUp);
    EXPECT_LT(std::abs(rearAxle.z), 1e-3f);
    // Wheels stay where they belong, under the body.
    const Vec3 local = car->transform().InverseTransformPoint(fl.position());
    EXPECT_NEAR(local.x, -0.85f, 0.05f);
    EXPECT_NEAR(local.z, 1.35f, 0.05f);
}

TEST_F(DrivingTest, HandbrakeLocksTheRearWheelsAndSlowsTheCar) {
    GameObject* car = SettledCar();
    Hold(DriveAxis::Gas, 1.0f);
    ASSERT_GT(RunUntil(15.0, [&] { return SpeedKmh(car) > 80.0f; }), 0.0);
    Hold(DriveAxis::Gas, 0.0f);
    Hold(DriveAxis::Handbrake, 1.0f);
    Transform& rl = Controller(car).wheelRL->transform();
    // The wheels get half a second to stop before the first sample is taken.
    Run(0.5);
    const Quat a = rl.localRotation();
    Run(0.2);
    // Above 0.99999 the rotation changed by no more than about half a degree in 0.2 seconds.
    EXPECT_GT(std::abs(glm::dot(a, rl.localRotation())), 0.99999f);  // locked
    EXPECT_LT(SpeedKmh(car), 70.0f);
    EXPECT_GT(Upright(*car), 0.95f);
}

TEST_F(DrivingTest, BoostPushesHarderThanTheEngineAlone) {
    float gained[2] = {};
    // The loop index serves as the boost input, the spawn offset and the result slot, so the two
    // runs differ only in boost and in their place on the ground.
    for (int boost = 0; boost < 2; ++boost) {
        GameObject* car = SettledCar("prefabs/cars/car_00.json", {boost * 20.0f, 0.05f, -900.0f});
        Hold(DriveAxis::Gas, 1.0f);
        Hold(DriveAxis::Boost, static_cast<float>(boost));
        Run(2.0);
        gained[boost] = SpeedKmh(car);
        ReleaseAll();
        engine_.Destroy(*car);
        Run(kFrame);
    }
    EXPECT_GT(gained[1], gained[0] + 20.0f);
}

TEST_F(DrivingTest, FinishRequestTakesEveryCarAndIsCleared) {
    GameObject* player = SettledCar("prefabs/cars/car_05.json", {0.0f, 0.05f, -900.0f});
    GameObject* robot = SettledCar("prefabs/cars/car_00.json", {10.0f, 0.05f, -900.0f});
    auto& a = Controller(player);
    auto& b = Controller(robot);
    b.externalControl = true;
    // With external control on, the axes don't reach this car: it keeps 0.3 while the player's car
    // reads 0.5 from the gas axis.
    b.SetInput(0.3f, 0.0f, -0.2f);
    Hold(DriveAxis::Gas, 0.5f);
    Run(kFrame);
    EXPECT_FLOAT_EQ(a.gasInput, 0.5f);
    EXPECT_FLOAT_EQ(b.gasInput, 0.3f);

    VehicleController::finishRequest = true;
    Run(kFrame);
    EXPECT_FALSE(VehicleController::finishRequest);
    for (VehicleController* c : {&a, &b}) {
        EXPECT_TRUE(c->controlTaken);
        // The takeover sets all five inputs to full, brakes as well as gas. Steering goes to full
        // right and not to zero.
        for (float input :
             {c->gasInput, c->brakeInput, c->steerInput, c->handbrakeInput, c->boostInput})
            EXPECT_FLOAT_EQ(input, 1.0f);
    }
    // Neither the player nor the autopilot gets the car back.
    Hold(DriveAxis::Gas, 0.0f);
    Hold(DriveAxis::Steer, -1.0f);
    // This call comes after the takeover, so it shows that SetInput no longer changes the car's
    // inputs either.
    b.SetInput(0.0f, 0.0f, 0.0f);
    Run(1.0);
    for (VehicleController* c : {&a, &b}) {
        EXPECT_FLOAT_EQ(c->gasInput, 1.0f);
        EXPECT_FLOAT_EQ(c->steerInput, 1.0f);
    }
    // All pedals down: the cars come to a stop and stay upright.
    Run(4.0);
    EXPECT_LT(SpeedKmh(player), 3.0f);
    EXPECT_GT(Upright(*player), 0.95f);
}

TEST_F(DrivingTest, FinishRequestRaisedDuringAFrameReachesCarsThatAlreadyUpdated) {
    GameObject* first = SettledCar("prefabs/cars/car_05.json", {0.0f, 0.05f, -900.0f});
    struct Raiser : Component {
        bool raise = false;
        void Update() override {
            // The flag goes up for a single update, because the raiser switches itself off in the
            // same statement.
            if (raise) VehicleController::finishRequest = true, raise = false;
        }
    };
    // The creation order matters: the raiser sits between the two cars, so the first has updated
    // before the flag goes up and the second has not. The flag must therefore outlive this frame
    // and still be down after the next.
    Raiser& raiser = scene_->CreateObject("Finish").AddComponent<Raiser>();
    GameObject* second = SettledCar("prefabs/cars/car_00.json", {10.0f, 0.05f, -900.0f});
    raiser.raise = true;
    Run(kFrame);  // the second car sees it in this frame; the first one in the next
    Run(kFrame);
    EXPECT_TRUE(Controller(first).controlTaken);
    EXPECT_TRUE(Controller(second).controlTaken);
    EXPECT_FALSE(VehicleController::finishRequest);
}

TEST_F(DrivingTest, KinematicCarStaysFrozenAndDrivesOnAfterwards) {
    GameObject* car = SettledCar();
    Hold(DriveAxis::Gas, 1.0f);
    Run(2.0);
    Body(car).SetKinematic(true);
    // The reference pose is taken one frame after the switch, so any movement left in that step
    // isn't counted as drift.
    Run(kFrame);
    const Vec3 frozenAt = car->transform().position();
    const Quat frozenRot = car->transform().rotation();
    Run(2.0);
    EXPECT_LT(glm::length(car->transform().position() - frozenAt), 1e-4f);
    EXPECT_GT(std::abs(glm::dot(frozenRot, car->transform().rotation())), 0.99999f);
    EXPECT_LT(Controller(car).speed(), 0.01f);

    Body(car).SetKinematic(false);
    Run(3.0);
    // The gas was held the whole time, so the car must pull away again without new input, measured
    // along its own forward direction.
    EXPECT_GT(glm::dot(car->transform().position() - frozenAt, car->transform().forward()), 10.0f);
    EXPECT_GT(Upright(*car), 0.98f);
    EXPECT_LT(std::abs(Roll(*car)), 2.0f);
    for (bool grounded : Controller(car).wheelGrounded) EXPECT_TRUE(grounded);
}

TEST_F(DrivingTest, RuntimeRetuneTakesEffectAtOnce) {
    GameObject* car = SettledCar("prefabs/cars/car_00.json");
    auto& vc = Controller(car);
    vc.maxSpeed = 60.0f;
    Hold(DriveAxis::Gas, 1.0f);
    Run(8.0);
    EXPECT_LT(SpeedKmh(car), 61.0f);

    // The values the game writes on its hardest levels.
    vc.maxEngineRPM = 10000.0f;
    vc.engineTorque = 6000.0f;
    vc.maxSpeed = 200.0f;
    Body(car).SetMass(3000.0f);
    const float before = SpeedKmh(car);
    Run(2.0);
    const float heavyGain = SpeedKmh(car) - before;
    // Gaining 25 km/h in two seconds takes about 3.5 m/s², which the 3000 kg car reaches only if
    // the new torque and limits are already in use.
    EXPECT_GT(heavyGain, 25.0f);

    // The same power in a light car: mass acts at once too.
    Body(car).SetMass(1000.0f);
    const float before2 = SpeedKmh(car);
    Run(1.0);
    // One second in the light car must beat two in the heavy one, which is more than twice the
    // average acceleration.
    EXPECT_GT(SpeedKmh(car) - before2, heavyGain);
}

TEST_F(DrivingTest, EngineRpmLimitsSpeedBelowMaxSpeed) {
    GameObject* car = SettledCar("prefabs/cars/car_11.json");
    auto& vc = Controller(car);
    vc.maxEngineRPM = 2500.0f;
    Hold(DriveAxis::Gas, 1.0f);
    Run(10.0);
    // rpm = wheel turns per minute x gear ratio: 2500 rpm is about 90 km/h on these wheels.
    const float rpmLimitKmh =
        2500.0f / vc.gearRatio / 60.0f * 2.0f * 3.14159265f * vc.wheelRadius * 3.6f;
    // Dividing engine rpm by the gear ratio gives wheel turns per minute, by 60 turns per second;
    // the circumference then gives m/s and 3.6 km/h. The upper check proves that the limit holds,
    // the lower one that the car actually gets near it.
    EXPECT_LT(SpeedKmh(car), rpmLimitKmh + 1.0f);
    EXPECT_GT(SpeedKmh(car), rpmLimitKmh * 0.8f);
    EXPECT_LE(vc.engineRPM, 2500.0f + 30.0f);
}

TEST_F(DrivingTest, ExternalControlIgnoresTheInputAxes) {
    GameObject* car = SettledCar();
    auto& vc = Controller(car);
    vc.externalControl = true;
    Hold(DriveAxis::Gas, 1.0f);
    Run(1.0);
    EXPECT_LT(SpeedKmh(car), 1.0f);
    vc.SetInput(1.0f, 0.0f, 0.0f);
    Run(2.0);
    EXPECT_GT(SpeedKmh(car), 20.0f);
    // Out-of-range and broken values are clamped, not passed on.
    vc.SetInput(5.0f, -1.0f, NAN, 2.0f, -3.0f);
    EXPECT_FLOAT_EQ(vc.gasInput, 1.0f);
    EXPECT_FLOAT_EQ(vc.brakeInput, 0.0f);
    EXPECT_FLOAT_EQ(vc.steerInput, 0.0f);
    EXPECT_FLOAT_EQ(vc.handbrakeInput, 1.0f);
    EXPECT_FLOAT_EQ(vc.boostInput, 0.0f);
}

TEST_F(DrivingTest, SmallBumpsDoNotUpsetTheCar) {
    for (int i = 0; i < 12; ++i) {
        GameObject& bump = scene_->CreateObject("Bump");
        // The bumps alternate between left and right, so each lifts one side. They are 9 apart
        // from z = -820 to -721, with their tops at 0.04 + 0.06 = 0.10.
        bump.transform().SetPosition({(i % 2) ? 0.8f : -0.8f, 0.04f, -820.0f + 9.0f * i});
        bump.AddComponent<BoxCollider>().size = {1.0f, 0.12f, 0.5f};
    }
    GameObject* car = SettledCar("prefabs/cars/car_05.json", {0.0f, 0.05f, -880.0f});
    Controller(car).maxSpeed = 110.0f;
    Hold(DriveAxis::Gas, 1.0f);
    float worstRoll = 0.0f;
    for (int i = 0; i < 8 * 60; ++i) {
        engine_.Frame(kFrame);
        worstRoll = std::max(worstRoll, std::abs(Roll(*car)));
    }
    ASSERT_GT(car->transform().position().z, -700.0f);  // it drove over all of them
    EXPECT_LT(worstRoll, 12.0f);
    EXPECT_LT(std::abs(std::remainder(Heading(*car), 360.0f)), 5.0f);
    EXPECT_GT(Upright(*car), 0.98f);
}

// A ramp of the given angle built from the wedge mesh, its foot at z = `foot`.
GameObject& Ramp(Scene& scene, float angleDegrees, float foot, float height) {
    GameObject& ramp = scene.CreateObject("Ramp");
    // Dividing by kRadToDeg turns degrees into radians. A 2.5 high ramp at 20 degrees is 2.5 /
    // 0.364, about 6.87 long.
    const float length = height / std::tan(angleDegrees / kRadToDeg);
    ramp.transform().SetPosition({0.0f, 0.0f, foot + 0.5f * length});
    // The scale gives the size directly, and the centre lies half a length past the foot, so the
    // wedge mesh has to be one unit in size and centred along z.
    ramp.transform().SetLocalScale({8.0f, height, length});
    auto& mesh = ramp.AddComponent<MeshCollider>();
    mesh.mesh = "wedge";
    return ramp;
}

struct JumpCase {
    const char* car;
    float speedKmh;
};

TEST_F(DrivingTest, TwentyDegreeRampJumpsLandOnFourWheels) {
    const JumpCase cases[] = {{"prefabs/cars/car_00.json", 80.0f},
                              {"prefabs/cars/car_05.json", 100.0f},
                              {"prefabs/cars/car_11.json", 130.0f},
                              {"prefabs/cars/car_03_other.json", 90.0f},
                              {"prefabs/cars/car_11.json", 160.0f}};
    Ramp(*scene_, 20.0f, -700.0f, 2.5f);
    int clean = 0;
    for (const JumpCase& c : cases) {
        SCOPED_TRACE(std::string(c.car) + " at " + std::to_string(c.speedKmh));
        GameObject* car = SettledCar(c.car, {0.0f, 0.05f, -880.0f});
        // The cap sets the take-off speed: the car has 180 m of run-up before the foot of the ramp
        // at z = -700.
        Controller(car).maxSpeed = c.speedKmh;
        Hold(DriveAxis::Gas, 1.0f);
        bool flew = false, landed = false;
        float worstRoll = 0.0f, lowestUp = 1.0f;
        for (int i = 0; i < 25 * 60 && !landed; ++i) {
            engine_.Frame(kFrame);
            const auto& g = Controller(car).wheelGrounded;
            const bool air = std::none_of(g.begin(), g.end(), [](bool b) { return b; });
            // Losing contact before the ramp isn't a jump, so only positions past its foot count.
            if (air && car->transform().position().z > -700.0f) flew = true;
            if (flew) {
                worstRoll = std::max(worstRoll, std::abs(Roll(*car)));
                lowestUp = std::min(lowestUp, Upright(*car));
                // The first contact of any wheel after take-off counts as the landing. Roll and
                // tilt are tracked up to that frame; the 1.5 seconds after it are judged by the
                // final pose alone.
                if (!air) {
                    Run(1.5);  // let the landing play out
                    landed = true;
                }
            }
        }
        ASSERT_TRUE(flew);
        ASSERT_TRUE(landed);
        const auto& g = Controller(car).wheelGrounded;
        const bool four = std::all_of(g.begin(), g.end(), [](bool b) { return b; });
        EXPECT_GT(Upright(*car), 0.97f);
        EXPECT_LT(worstRoll, 15.0f);
        EXPECT_GT(lowestUp, 0.6f);
        EXPECT_LT(std::abs(std::remainder(Heading(*car), 360.0f)), 10.0f);
        // A clean landing needs all four wheels down as well as an upright car, and the final
        // count must match the number of cases.
        if (four && Upright(*car) > 0.97f) ++clean;
        ReleaseAll();
        engine_.Destroy(*car);
        Run(kFrame);
    }
    EXPECT_EQ(clean, static_cast<int>(std::size(cases)));
}

TEST_F(DrivingTest, DisablingTheControllerTakesTheCarOutOfTheWorldCleanly) {
    GameObject* car = SettledCar();
    auto& vc = Controller(car);
    ASSERT_TRUE(vc.simulated());
    vc.SetEnabled(false);
    EXPECT_FALSE(vc.simulated());
    Hold(DriveAxis::Gas, 1.0f);
    Run(1.0);
    EXPECT_LT(SpeedKmh(car), 1.0f);  // no engine without the controller
    vc.SetEnabled(true);
    EXPECT_TRUE(vc.simulated());
    Run(2.0);
    EXPECT_GT(SpeedKmh(car), 20.0f);

    // Gone mid-drive, with the world still stepping: nothing dangles.
    car->SetActive(false);
    Run(0.5);
    car->SetActive(true);
    Run(0.5);
    engine_.Destroy(*car);
    Run(1.0);
    // The car had the only body in this world, so the count shows that none was left behind.
    EXPECT_EQ(world_->rigidbodyCount(), 0u);
}

TEST_F(DrivingTest, ACarWithoutWheelsOrBodyIsReportedNotDriven) {
    GameObject& bare = scene_->CreateObject("Bare");
    bare.AddComponent<Rigidbody>();
    bare.AddComponent<BoxCollider>();
    auto& vc = bare.AddComponent<VehicleController>();
    Run(kFrame);
    EXPECT_FALSE(vc.simulated());
    // One log line must hold all three: the error level, the object's name and the missing part.
    bool reported = false;
    for (const auto& line : engine_.log().Lines())
        reported |= line.level == LogLevel::Error && line.text.find("Bare") != std::string::npos &&
                    line.text.find("wheel") != std::string::npos;
    EXPECT_TRUE(reported);

    GameObject& ghost = scene_->CreateObject("Ghost");
    auto& lone = ghost.AddComponent<VehicleController>();
    Run(1.0);
    EXPECT_FALSE(lone.simulated());
    EXPECT_FLOAT_EQ(lone.speed(), 0.0f);
}

TEST(VehicleControllerRegistration, TheGameAndScriptsFindTheFieldsByName) {
    const TypeDescriptor* type = TypeRegistry::Global().Find("VehicleController");
    ASSERT_NE(type, nullptr);
    // These strings must match the registered names exactly, so renaming a field there breaks
    // lookups made by name.
    for (const char* name : {"maxEngineRPM", "engineTorque", "maxSpeed", "speed", "wheelGrounded",
                             "cameraReverse", "finishRequest", "camera", "externalControl",
                             "wheelFL", "wheelFR", "wheelRL", "wheelRR", "gasInput"})
        EXPECT_NE(type->FindField(name), nullptr) << name;
    EXPECT_TRUE(type->FindField("finishRequest")->isStatic());
}

}  // namespace
}  // namespace engine::drivingtest
