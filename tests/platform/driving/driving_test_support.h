#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "platform/assets/asset_system.h"
#include "platform/driving/vehicle_controller.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/input.h"
#include "platform/engine/scene.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace engine::drivingtest {

inline constexpr double kFrame = 1.0 / 60.0;
inline constexpr float kRadToDeg = 57.2957795f;

// Heading of the car's nose on the ground plane, degrees, + to the right of +Z.
inline float Heading(const GameObject& car) {
    const Vec3 f = car.transform().forward();
    return std::atan2(f.x, f.z) * kRadToDeg;
}
// Bank of the body, degrees, from the height of its right side.
inline float Roll(const GameObject& car) {
    return std::asin(std::clamp(car.transform().right().y, -1.0f, 1.0f)) * kRadToDeg;
}
inline float Pitch(const GameObject& car) {
    return std::asin(std::clamp(car.transform().forward().y, -1.0f, 1.0f)) * kRadToDeg;
}
inline float Upright(const GameObject& car) {
    return car.transform().up().y;
}

// A flat, static ground 400 m wide and 2 km long with its top at y = 0, physics, and the
// game's own assets folder to take cars from.
class DrivingWorld : public ::testing::Test {
  protected:
    DrivingWorld() : engine_(Options()) {
        world_ = &engine_.AddService<PhysicsWorld>(engine_);
        assets_ = &engine_.AddService<AssetSystem>(
            engine_, std::make_unique<FileAssetSource>(STUNTDRIVE_SOURCE_ASSETS));
        scene_ = &engine_.CreateEmptyScene("driving");
        VehicleController::finishRequest = false;
        GameObject& ground = scene_->CreateObject("Ground");
        ground.transform().SetPosition({0.0f, -0.5f, 0.0f});
        ground.AddComponent<BoxCollider>().size = {400.0f, 1.0f, 2000.0f};
    }
    ~DrivingWorld() override { VehicleController::finishRequest = false; }

    static Engine::Options Options() {
        Engine::Options o;
        o.openStore = false;
        return o;
    }

    // A car prefab set down at `position` facing `yaw` degrees.
    GameObject* SpawnCar(const std::string& prefab, const Vec3& position, float yaw = 0.0f) {
        std::string error;
        GameObject* car = assets_->InstantiateNow({prefab}, &error);
        EXPECT_NE(car, nullptr) << error;
        if (!car) return nullptr;
        car->transform().SetPositionAndRotation(position, QuatFromEuler({0.0f, yaw, 0.0f}));
        return car;
    }
    // A car settled on the ground, at rest.
    GameObject* SettledCar(const std::string& prefab = "prefabs/cars/car_05.json",
                           const Vec3& position = {0.0f, 0.05f, -900.0f}, float yaw = 0.0f) {
        GameObject* car = SpawnCar(prefab, position, yaw);
        Run(1.0);
        return car;
    }

    void Run(double seconds) {
        const int frames = static_cast<int>(std::lround(seconds / kFrame));
        for (int i = 0; i < frames; ++i) engine_.Frame(kFrame);
    }
    // Steps frames until `done` holds or `seconds` pass; the time it took, or -1.
    template <class Done>
    double RunUntil(double seconds, Done&& done) {
        const int frames = static_cast<int>(std::lround(seconds / kFrame));
        for (int i = 1; i <= frames; ++i) {
            engine_.Frame(kFrame);
            if (done()) return i * kFrame;
        }
        return -1.0;
    }
    void Hold(DriveAxis axis, float value) { engine_.input().SetAxis(axis, value); }
    void ReleaseAll() {
        for (DriveAxis a : {DriveAxis::Gas, DriveAxis::Brake, DriveAxis::Steer,
                            DriveAxis::Handbrake, DriveAxis::Boost})
            Hold(a, 0.0f);
    }

    static VehicleController& Controller(GameObject* car) {
        return *car->GetComponent<VehicleController>();
    }
    static Rigidbody& Body(GameObject* car) { return *car->GetComponent<Rigidbody>(); }
    static float SpeedKmh(GameObject* car) { return glm::length(Body(car).velocity()) * 3.6f; }
    static float ForwardSpeed(GameObject* car) {
        return glm::dot(Body(car).velocity(), car->transform().forward());
    }

    Engine engine_;
    PhysicsWorld* world_ = nullptr;
    AssetSystem* assets_ = nullptr;
    Scene* scene_ = nullptr;
};

}  // namespace engine::drivingtest
