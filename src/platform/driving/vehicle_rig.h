#pragma once

#include <btBulletDynamicsCommon.h>

#include <array>
#include <memory>
#include <string>

#include "platform/base/ref.h"
#include "platform/engine/math.h"

namespace engine {

class GameObject;
class PhysicsWorld;
class Rigidbody;
class VehicleController;
class WheelRaycaster;

// The Bullet side of one car: a raycast vehicle added to the world as an action, so the
// engine, brakes, steering and stabilisers are worked out on every internal substep with the
// chassis where Bullet has it. Private to the vehicle package.
class VehicleRig {
  public:
    // Wheel slots, in the order the controller reports them.
    enum Slot { RearLeft, FrontLeft, RearRight, FrontRight, kWheels };

    // Null (with the reason in `error`) when the car lacks a wheel object.
    static std::unique_ptr<VehicleRig> Create(VehicleController& owner, PhysicsWorld& world,
                                              Rigidbody& body, std::string& error);
    ~VehicleRig();
    VehicleRig(const VehicleRig&) = delete;
    VehicleRig& operator=(const VehicleRig&) = delete;

    // Once per frame, after the physics: contact flags and the wheel objects' poses.
    void SyncFrame(float dt);
    std::array<bool, kWheels> grounded() const;
    float steerAngle() const { return steerAngle_; }  // radians, + to the right
    // Pedal state from the last substep, for gauges.
    float engineRPM() const { return rpm_; }

  private:
    class Action;
    struct Wheel {
        Ref<GameObject> object;
        Vec3 rest{0.0f};                            // wheel centre at rest, car-local
        Quat restRotation{1.0f, 0.0f, 0.0f, 0.0f};  // relative to the car
        bool front = false;
        float spin = 0.0f;      // radians
        float spinRate = 0.0f;  // radians per second
    };

    VehicleRig(VehicleController& owner, PhysicsWorld& world, Rigidbody& body);
    void Substep(float dt);
    bool Drivable() const;
    void ApplyTuning(float mass, bool handbrake);
    void Drive(float dt, float mass);
    void Stabilize(float dt, float mass);
    void BumpStops(float dt, float mass);
    btVector3 Mount(const Wheel& wheel) const;

    VehicleController& owner_;
    PhysicsWorld& world_;
    Ref<Rigidbody> body_;
    btRigidBody* chassis_;
    std::unique_ptr<WheelRaycaster> raycaster_;
    std::unique_ptr<Action> vehicle_;
    std::array<Wheel, kWheels> wheels_;
    float steerState_ = 0.0f;  // the steering input after the steering rate
    float steerAngle_ = 0.0f;
    float rpm_ = 0.0f;
    bool added_ = false;
};

}  // namespace engine
