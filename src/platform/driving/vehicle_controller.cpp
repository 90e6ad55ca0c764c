/*
 * Gathers driving input into fields that the rig reads on its physics substeps, and copies the
 * rig's wheel contacts and rpm back for game code. The rig lives at most as long as the component
 * stays enabled: Start or a later enable makes it, disabling or destroying drops it. Each frame
 * keeps one order: the finish request, the inputs, the camera pull-in, and last the rig, which is
 * left out while the chassis is kinematic.
 */
#include "platform/driving/vehicle_controller.h"

#include <algorithm>
#include <cmath>

#include "platform/assets/registry.h"
#include "platform/driving/scene_lookup.h"
#include "platform/driving/vehicle_camera.h"
#include "platform/driving/vehicle_rig.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/input.h"
#include "platform/engine/time.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace engine {

namespace {

// Camera pull-in after a camera-reverse request: metres per second of scaled time, down to
// the distance at which the request is done.
constexpr float kCameraPullSpeed = 7.0f;
constexpr float kCameraPulledIn = 11.0f;

constexpr float kStandingStill = 0.5f;  // m/s

// std::clamp would let NaN through, so a value that is not finite counts as a released pedal.
float Clamp01(float v) {
    return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}

}  // namespace

bool VehicleController::finishRequest = false;

// Constructor and destructor are defined here because the unique_ptr member needs the complete
// VehicleRig type to delete it, and the header only declares that type.
VehicleController::VehicleController() = default;
VehicleController::~VehicleController() = default;

Rigidbody* VehicleController::rigidbody() const {
    return gameObject().GetComponent<Rigidbody>();
}

// Uses the whole velocity, so falling counts and reversing reads as positive: 10 m/s in any
// direction gives 36 km/h.
float VehicleController::speed() const {
    const Rigidbody* body = rigidbody();
    return body ? glm::length(body->velocity()) * 3.6f : 0.0f;
}

void VehicleController::SetSpeed(float kmh) {
    Rigidbody* body = rigidbody();
    if (!body || body->isKinematic() || !std::isfinite(kmh)) return;
    const Vec3 velocity = body->velocity();
    const float now = glm::length(velocity);
    // Below walking pace the velocity's direction is mostly noise from the springs.
    const Vec3 direction = now > kStandingStill ? velocity / now : transform().forward();
    // A negative request acts as 0. A car sliding at 20 m/s that is asked for 36 km/h keeps its
    // direction and continues at 10 m/s.
    body->SetVelocity(direction * (std::max(0.0f, kmh) / 3.6f));
}

float VehicleController::steerAngle() const {
    return rig_ ? rig_->steerAngle() * 57.2957795f : 0.0f;
}

// The values last only under externalControl; otherwise the next ReadInputs replaces them with the
// input axes.
void VehicleController::SetInput(float gas, float brake, float steer, float handbrake,
                                 float boost) {
    if (controlTaken) return;
    gasInput = Clamp01(gas);
    brakeInput = Clamp01(brake);
    steerInput = std::isfinite(steer) ? std::clamp(steer, -1.0f, 1.0f) : 0.0f;
    handbrakeInput = Clamp01(handbrake);
    boostInput = Clamp01(boost);
}

void VehicleController::Start() {
    CreateRig();
}

void VehicleController::OnEnable() {
    // Before the first Start the wheel fields may still be unset (components built in code);
    // Start makes the rig then.
    if (started()) CreateRig();
}

void VehicleController::OnDisable() {
    DestroyRig();
}

void VehicleController::OnDestroy() {
    DestroyRig();
}

void VehicleController::CreateRig() {
    // An existing rig is kept, along with its wheel spin and steering state.
    if (rig_) return;
    PhysicsWorld* world = PhysicsWorld::Find(engine());
    Rigidbody* body = rigidbody();
    std::string error;
    if (!world)
        error = "no physics world is running";
    else if (!body)
        error = "the car has no Rigidbody";
    if (error.empty()) {
        // The centre of mass must be set before the rig is made, because the rig measures its
        // wheel mounts from it.
        body->SetCenterOfMass(centerOfMass);
        appliedCenterOfMass_ = centerOfMass;
        rig_ = VehicleRig::Create(*this, *world, *body, error);
    }
    // After a failure the component stays enabled without a rig: inputs are still read, but Update
    // stops before the physics part. The next attempt comes when the component is enabled again.
    if (!rig_)
        engine().log().Error("VehicleController on '" + gameObject().Path() +
                             "': cannot drive: " + error);
}

void VehicleController::DestroyRig() {
    // The rig's destructor takes its action out of the physics world. wheelRest_ stays behind, so
    // a later rig starts from the wheels' resting poses and not from where this one moved them.
    rig_.reset();
}

// Taken control wins over externalControl, and externalControl wins over the axes.
void VehicleController::ReadInputs() {
    if (controlTaken) {
        gasInput = brakeInput = steerInput = handbrakeInput = boostInput = 1.0f;
        return;
    }
    if (externalControl) return;
    gasInput = Input::GetAxis(DriveAxis::Gas);
    brakeInput = Input::GetAxis(DriveAxis::Brake);
    steerInput = Input::GetAxis(DriveAxis::Steer);
    handbrakeInput = Input::GetAxis(DriveAxis::Handbrake);
    boostInput = Input::GetAxis(DriveAxis::Boost);
}

// The first controller to see the request takes the controls of every live car in the same
// frame and lowers the flag, so no car misses it however the updates are ordered.
void VehicleController::ApplyFinishRequest() {
    if (!finishRequest) return;
    finishRequest = false;
    driving::FindComponentWhere<VehicleController>(engine(), [](VehicleController& car) {
        // Cars that are disabled now are passed over, and since the flag is already down, enabling
        // them later does not take their controls.
        if (car.isActiveAndEnabled()) {
            car.controlTaken = true;
            // Reading at once puts the inputs at 1 in this frame even for a car whose Update has
            // already run.
            car.ReadInputs();
        }
        // Returning false keeps the search going, which turns it into a loop over all the cars.
        return false;
    });
}

VehicleCamera* VehicleController::ChaseCamera() const {
    // A camera set in the field is used even if it is disabled; only the search asks for an
    // enabled one.
    if (VehicleCamera* c = camera.get()) return c;
    const GameObject* self = &gameObject();
    return driving::FindComponentWhere<VehicleCamera>(engine(), [self](VehicleCamera& c) {
        return c.isActiveAndEnabled() && c.target.get() == self;
    });
}

// The camera-reverse request pulls the chase camera in at a steady rate, and is done once
// the camera is close.
void VehicleController::PullCameraIn() {
    if (!cameraReverse) return;
    VehicleCamera* chase = ChaseCamera();
    // With no camera found the request stays raised and is tried again next frame.
    if (!chase) return;
    // From a distance of 15 at 7 m/s, reaching 11 takes about 0.57 s. The camera stays at the
    // shorter distance afterwards.
    chase->distance -= kCameraPullSpeed * Time::deltaTime();
    if (chase->distance <= kCameraPulledIn) cameraReverse = false;
}

// The rig's substeps read the input fields, so they are refreshed on the fixed step too and not
// just once a frame.
void VehicleController::FixedUpdate() {
    ReadInputs();
}

void VehicleController::Update() {
    ApplyFinishRequest();
    ReadInputs();
    PullCameraIn();
    Rigidbody* body = rigidbody();
    // On this return wheelGrounded and engineRPM keep their last values.
    if (!rig_ || !body || body->isKinematic()) return;
    // Compares with the value last applied here, so the body is touched only when the field
    // changes. The rig works out its mounts again on each substep and needs no rebuilding.
    if (centerOfMass != appliedCenterOfMass_) {
        body->SetCenterOfMass(centerOfMass);
        appliedCenterOfMass_ = centerOfMass;
    }
    rig_->SyncFrame(Time::deltaTime());
    const auto grounded = rig_->grounded();
    // The rig lists its wheels as rear left, front left, rear right, front right, the same order
    // wheelGrounded uses, so a plain copy is enough.
    std::copy(grounded.begin(), grounded.end(), wheelGrounded.begin());
    engineRPM = rig_->engineRPM();
}

STUNTDRIVE_REGISTER_COMPONENT(VehicleController, [](TypeInfo<VehicleController>& t) {
    using V = VehicleController;
    t.Field("maxEngineRPM", &V::maxEngineRPM)
        .Field("engineTorque", &V::engineTorque)
        .Field("maxSpeed", &V::maxSpeed);
    // Speed is computed from the body and has no field behind it, so it is registered with a
    // getter and a setter. A negative number is refused here, while SetSpeed called from code
    // treats it as 0.
    AddProperty(t, "speed", &V::speed, [](V& car, float kmh) {
        if (!(RequireFinite(kmh) >= 0.0f)) throw DataError("expected a speed of at least 0");
        car.SetSpeed(kmh);
    });
    t.Field("wheelGrounded", &V::wheelGrounded)
        .Field("cameraReverse", &V::cameraReverse)
        .Field("camera", &V::camera)
        .Static("finishRequest", &V::finishRequest)
        .Field("gasInput", &V::gasInput)
        .Field("brakeInput", &V::brakeInput)
        .Field("steerInput", &V::steerInput)
        .Field("handbrakeInput", &V::handbrakeInput)
        .Field("boostInput", &V::boostInput)
        .Field("externalControl", &V::externalControl)
        .Field("controlTaken", &V::controlTaken)
        .Field("wheelFL", &V::wheelFL)
        .Field("wheelFR", &V::wheelFR)
        .Field("wheelRL", &V::wheelRL)
        .Field("wheelRR", &V::wheelRR)
        .Field("engineRPM", &V::engineRPM)
        .Field("idleRPM", &V::idleRPM)
        .Field("gearRatio", &V::gearRatio)
        .Field("driveType", &V::driveType)
        .Field("reverseTorqueShare", &V::reverseTorqueShare)
        .Field("maxReverseSpeed", &V::maxReverseSpeed)
        .Field("brakeTorque", &V::brakeTorque)
        .Field("handbrakeTorque", &V::handbrakeTorque)
        .Field("handbrakeGrip", &V::handbrakeGrip)
        .Field("coastDeceleration", &V::coastDeceleration)
        .Field("boostAcceleration", &V::boostAcceleration)
        .Field("wheelRadius", &V::wheelRadius)
        .Field("suspensionRestLength", &V::suspensionRestLength)
        .Field("suspensionTravel", &V::suspensionTravel)
        .Field("suspensionStiffness", &V::suspensionStiffness)
        .Field("suspensionCompression", &V::suspensionCompression)
        .Field("suspensionRelaxation", &V::suspensionRelaxation)
        .Field("bumpStopStiffness", &V::bumpStopStiffness)
        .Field("frontGrip", &V::frontGrip)
        .Field("rearGrip", &V::rearGrip)
        .Field("rollInfluence", &V::rollInfluence)
        .Field("antiRoll", &V::antiRoll)
        .Field("downforce", &V::downforce)
        .Field("maxSteerAngle", &V::maxSteerAngle)
        .Field("steerSpeed", &V::steerSpeed)
        .Field("airStabilization", &V::airStabilization)
        .Field("airDamping", &V::airDamping)
        .Field("centerOfMass", &V::centerOfMass);
});

}  // namespace engine
