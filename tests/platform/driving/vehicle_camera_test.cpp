/*
 * Checks two follow cameras against a simulated car: VehicleCamera, which trails at a set distance
 * and height, and SmoothFollow, which trails a car but yields when something else moves the
 * camera. Each test builds a car and a camera in the shared world, steps frames, then compares the
 * camera's transform with a point computed from the car's pose. The distance also has a second
 * writer, the car's controller, which shortens it while its cameraReverse flag is up. That pull
 * needs a camera already following the car, so targets are acquired or assigned before the flag is
 * raised.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "driving_test_support.h"
#include "platform/driving/smooth_follow.h"
#include "platform/driving/vehicle_camera.h"

namespace engine::drivingtest {
namespace {

using CameraTest = DrivingWorld;

GameObject& CameraObject(Scene& scene, const Vec3& at = {0.0f, 6.0f, -12.0f}) {
    GameObject& cam = scene.CreateObject("Camera");
    cam.transform().SetPosition(at);
    return cam;
}

// Where the chase camera should settle: `distance` behind on the ground plane, `height` up.
void ExpectBehind(const GameObject& cam, const GameObject& car, float distance, float height,
                  float tolerance) {
    // The backward direction is flattened before it is normalized, so a car pitched by its
    // suspension doesn't shift the expected point. A car pointing straight up or down would leave
    // a zero vector here and a meaningless result.
    const Vec3 carPos = car.transform().position();
    Vec3 back = -car.transform().forward();
    back.y = 0.0f;
    back = glm::normalize(back);
    const Vec3 expected = carPos + back * distance + Vec3(0.0f, height, 0.0f);
    EXPECT_LT(glm::length(cam.transform().position() - expected), tolerance)
        << "camera at " << cam.transform().position().x << " " << cam.transform().position().y
        << " " << cam.transform().position().z;
    const Vec3 look = glm::normalize(carPos + Vec3(0, 1, 0) - cam.transform().position());
    // The aim point is one unit above the car's origin; a dot product above 0.999 allows about 2.6
    // degrees of error.
    EXPECT_GT(glm::dot(cam.transform().forward(), look), 0.999f);
}

TEST_F(CameraTest, ChaseCameraFindsThePlayerAndSettlesBehindAndAbove) {
    GameObject* car = SettledCar("prefabs/cars/car_05.json", {0.0f, 0.05f, -900.0f}, 90.0f);
    auto& chase = CameraObject(*scene_).AddComponent<VehicleCamera>();
    EXPECT_FLOAT_EQ(chase.distance, 15.0f);
    EXPECT_FLOAT_EQ(chase.height, 5.0f);
    Run(4.0);
    // The test assigns no target, so the camera must have found the car itself.
    ASSERT_EQ(chase.target.get(), car);
    ExpectBehind(chase.gameObject(), *car, 15.0f, 5.0f, 0.3f);

    // Driving and turning, it keeps swinging in behind.
    Hold(DriveAxis::Gas, 1.0f);
    Hold(DriveAxis::Steer, 0.6f);
    Run(2.0);
    Hold(DriveAxis::Steer, 0.0f);
    Controller(car).maxSpeed = 60.0f;
    Run(6.0);
    // The tolerance is ten times the one at rest, because an eased camera trails a car that is
    // still moving.
    ExpectBehind(chase.gameObject(), *car, 15.0f, 5.0f, 3.0f);
}

TEST_F(CameraTest, ChaseCameraEasesWithScaledTimeAndStopsWhenDisabled) {
    GameObject* car = SettledCar();
    GameObject& cam = CameraObject(*scene_, {30.0f, 20.0f, -900.0f});
    auto& chase = cam.AddComponent<VehicleCamera>();
    chase.target = car;
    engine_.clocks().SetTimeScale(0.0f);
    Run(1.0);
    EXPECT_NEAR(cam.transform().position().y, 20.0f, 1e-3f);  // no scaled time, no easing

    engine_.clocks().SetTimeScale(1.0f);
    // One frame may cover less than 1 unit of the drop from 20 towards the height of 5 above the
    // car.
    Run(kFrame);
    const float y = cam.transform().position().y;
    EXPECT_LT(y, 20.0f);
    EXPECT_GT(y, 19.0f);  // eased, not snapped

    chase.SetEnabled(false);
    const Vec3 kept = cam.transform().position();
    Hold(DriveAxis::Gas, 1.0f);
    Run(2.0);
    EXPECT_LT(glm::length(cam.transform().position() - kept), 1e-5f);
}

TEST_F(CameraTest, CameraReverseShortensTheFollowDistanceAtSevenPerSecond) {
    GameObject* car = SettledCar();
    GameObject& cam = CameraObject(*scene_);
    auto& chase = cam.AddComponent<VehicleCamera>();
    Run(kFrame);  // the camera picks up the car
    ASSERT_EQ(chase.target.get(), car);
    auto& vc = Controller(car);
    vc.cameraReverse = true;
    int frames = 0;
    // The controller lowers the flag itself once the distance is 11 or less; the 200-frame cap
    // ends the loop if that never happens.
    while (vc.cameraReverse && frames < 200) {
        const float before = chase.distance;
        Run(kFrame);
        ++frames;
        EXPECT_NEAR(before - chase.distance, 7.0f / 60.0f, 1e-4f);
    }
    // 15 -> 11 at 7/s is 4/7 s: the 35th frame at 1/60 s reaches 10.92.
    EXPECT_EQ(frames, 35);
    EXPECT_FALSE(vc.cameraReverse);
    EXPECT_LE(chase.distance, 11.0f);
    const float settled = chase.distance;
    Run(1.0);
    EXPECT_FLOAT_EQ(chase.distance, settled);

    // In slow motion the pull follows scaled time.
    chase.distance = 15.0f;
    engine_.clocks().SetTimeScale(0.5f);
    vc.cameraReverse = true;
    Run(kFrame);
    // Half speed halves the step: 7 * 0.5 / 60 is about 0.058, so 15 becomes about 14.942.
    EXPECT_NEAR(chase.distance, 15.0f - 7.0f * 0.5f / 60.0f, 1e-4f);
}

TEST_F(CameraTest, CameraReverseUsesTheAssignedCameraEvenWhenItIsDisabled) {
    GameObject* car = SettledCar();
    GameObject* rival = SettledCar("prefabs/cars/car_00.json", {10.0f, 0.05f, -900.0f});
    // Both cameras follow the same car and the enabled one was created first, so only the explicit
    // assignment can make the controller choose the disabled one.
    auto& other = CameraObject(*scene_).AddComponent<VehicleCamera>();
    auto& assigned = CameraObject(*scene_).AddComponent<VehicleCamera>();
    other.target = car;
    assigned.target = car;
    assigned.SetEnabled(false);
    auto& vc = Controller(car);
    vc.camera = &assigned;
    vc.cameraReverse = true;
    Run(kFrame);
    EXPECT_LT(assigned.distance, 15.0f);
    EXPECT_FLOAT_EQ(other.distance, 15.0f);

    // Without one assigned, the first enabled camera following this car is pulled in; a
    // camera following another car is not.
    vc.camera.reset();
    // This camera comes before the new one and stays enabled, so its target is the only thing that
    // rules it out.
    other.target = rival;
    auto& mine = CameraObject(*scene_).AddComponent<VehicleCamera>();
    mine.target = car;
    vc.cameraReverse = true;
    Run(kFrame);
    EXPECT_FLOAT_EQ(other.distance, 15.0f);
    EXPECT_LT(mine.distance, 15.0f);
}

TEST_F(CameraTest, SmoothFollowAcquiresThePlayerFollowsAndGivesWayToTheGame) {
    GameObject& cam = CameraObject(*scene_, {0.0f, 30.0f, -850.0f});
    auto& follow = cam.AddComponent<SmoothFollow>();
    Run(0.5);  // nothing to follow yet
    EXPECT_FALSE(follow.target);
    GameObject* car = SettledCar();
    // No frame is run here after the spawn, so the target is picked up during the frames that
    // SettledCar steps.
    ASSERT_EQ(follow.target.get(), car);
    Run(5.0);
    // The offset is in the car's local space, so the wanted point turns with the car.
    const Vec3 wanted = car->transform().TransformPoint({0.0f, follow.height, -follow.distance});
    EXPECT_LT(glm::length(cam.transform().position() - wanted), 0.5f);

    // The game places the camera itself every frame (a stunt view): it stays where put.
    struct Placer : Component {
        Vec3 at{0.0f};
        void Update() override { transform().SetPosition(at); }
    };
    auto& placer = cam.AddComponent<Placer>();
    placer.at = car->transform().position() + Vec3(6.0f, 2.0f, 8.0f);
    Run(1.0);
    // The tolerance leaves no room for even a small easing step on top of the placed position.
    EXPECT_LT(glm::length(cam.transform().position() - placer.at), 1e-4f);

    // A target it was given is kept.
    GameObject& other = scene_->CreateObject("Other");
    follow.target = &other;
    // With the placer off, the follower is free to act again, and the player's car is still there
    // to be wrongly picked up.
    placer.SetEnabled(false);
    Run(kFrame);
    EXPECT_EQ(follow.target.get(), &other);
}

}  // namespace
}  // namespace engine::drivingtest
