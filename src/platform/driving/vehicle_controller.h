#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "platform/base/ref.h"
#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace engine {

class GameObject;
class Rigidbody;
class VehicleCamera;
class VehicleRig;

// A car on Bullet's raycast vehicle. The Rigidbody on the same object is the chassis; four
// child objects are the wheels: each wheel object's place is the wheel's centre with the
// spring at rest, and the controller turns and moves them every frame so they can be drawn.
//
// The car drives along its local +Z. Inputs come from the engine's input axes (keyboard,
// gamepad, on-screen controls, scripts) unless `externalControl` is set (an autopilot then
// calls SetInput), or until the class-wide `finishRequest` takes control away for good.
// Every tuning field is read on each physics substep, so a value written at run time acts at
// once; a kinematic chassis is left alone.
class VehicleController : public Component {
  public:
    VehicleController();
    ~VehicleController() override;

    // --- read and written by game code and scripts ---
    float maxEngineRPM = 7000.0f;
    float engineTorque = 2500.0f;  // N m at the driven wheels
    float maxSpeed = 180.0f;       // km/h
    // km/h: the chassis' current speed. Writing it sets the chassis moving at that speed the way
    // it is already going (straight ahead when it stands still), so a volume can slow the car
    // down; a kinematic chassis is held where it is and keeps standing.
    float speed() const;
    void SetSpeed(float kmh);
    // Rear left, front left, rear right, front right; refreshed every frame.
    std::array<bool, 4> wheelGrounded{};
    // Pulls the chase camera in: see the camera-reverse step in the .cpp.
    bool cameraReverse = false;
    Ref<VehicleCamera> camera;  // the chase camera; empty: the one that follows this car
    // One shot for every car: on its next frame each controller takes the controls away from
    // the player, holds every input at 1 and lowers the flag.
    static bool finishRequest;

    // --- inputs: gas, brake, handbrake, boost 0..1, steer -1 (left) .. 1 (right) ---
    float gasInput = 0.0f;
    float brakeInput = 0.0f;
    float steerInput = 0.0f;
    float handbrakeInput = 0.0f;
    float boostInput = 0.0f;
    bool externalControl = false;  // inputs come only through SetInput
    bool controlTaken = false;     // set by finishRequest: inputs are frozen at 1
    void SetInput(float gas, float brake, float steer, float handbrake = 0.0f, float boost = 0.0f);

    // --- wheels, named in data ---
    Ref<GameObject> wheelFL, wheelFR, wheelRL, wheelRR;

    // --- tuning ---
    float engineRPM = 0.0f;  // current, for gauges and sound
    float idleRPM = 900.0f;
    float gearRatio = 4.0f;
    int driveType = 2;  // 0 rear, 1 front, 2 all four wheels
    float reverseTorqueShare = 0.5f;
    float maxReverseSpeed = 35.0f;    // km/h
    float brakeTorque = 9000.0f;      // N m over all four wheels
    float handbrakeTorque = 5000.0f;  // N m per rear wheel
    float handbrakeGrip = 0.6f;       // rear grip share while the handbrake is held
    float coastDeceleration = 0.8f;   // m/s^2 of engine braking with no pedal pressed
    float boostAcceleration = 8.0f;   // m/s^2 added while boost is held, up to maxSpeed

    float wheelRadius = 0.38f;
    float suspensionRestLength = 0.3f;   // m from the mount to the wheel centre, unloaded
    float suspensionTravel = 0.22f;      // m of compression before the bump stop
    float suspensionStiffness = 30.0f;   // per unit of chassis mass (1/s^2), per wheel
    float suspensionCompression = 2.6f;  // damping while compressing (1/s)
    float suspensionRelaxation = 3.6f;   // damping while extending (1/s)
    float bumpStopStiffness = 250.0f;    // per unit of mass (1/s^2), near the end of travel
    float frontGrip = 2.4f;              // tyre friction coefficient
    float rearGrip = 2.4f;
    float rollInfluence = 0.1f;   // how much of the tyres' side force rolls the body
    float antiRoll = 25.0f;       // per unit of mass (1/s^2): resists one side compressing
    float downforce = 0.3f;       // extra pull, in g, at 100 km/h, grows with speed squared
    float maxSteerAngle = 30.0f;  // degrees, at walking pace
    float steerSpeed = 4.0f;      // full lock per 1/steerSpeed seconds
    // In the air the body turns towards level (roll) and half-way to its flight path (pitch),
    // so a jump lands on four wheels; 0 switches it off.
    float airStabilization = 6.0f;          // 1/s^2
    float airDamping = 3.0f;                // 1/s
    Vec3 centerOfMass{0.0f, 0.32f, 0.05f};  // object-local, low for stability

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;
    void FixedUpdate() override;

    // For tests and tools: the rig exists and is stepped with the world.
    bool simulated() const { return static_cast<bool>(rig_); }
    Rigidbody* rigidbody() const;
    float steerAngle() const;  // degrees, current, + to the right

  private:
    friend class VehicleRig;
    void CreateRig();
    void DestroyRig();
    void ReadInputs();
    void ApplyFinishRequest();
    void PullCameraIn();
    VehicleCamera* ChaseCamera() const;

    std::unique_ptr<VehicleRig> rig_;
    // The wheels' resting poses, car-local, taken once: the rig moves the wheel objects.
    struct WheelRest {
        Vec3 position{0.0f};
        Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    };
    std::array<WheelRest, 4> wheelRest_{};
    bool wheelsCaptured_ = false;
    Vec3 appliedCenterOfMass_{0.0f};
};

}  // namespace engine
