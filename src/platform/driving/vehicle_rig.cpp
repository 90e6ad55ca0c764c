#include "platform/driving/vehicle_rig.h"

#include <algorithm>
#include <cmath>

#include "platform/driving/drive_model.h"
#include "platform/driving/vehicle_controller.h"
#include "platform/driving/wheel_raycaster.h"
#include "platform/engine/game_object.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace engine {

namespace {

constexpr float kGravity = 9.81f;
constexpr float kDegToRad = 0.0174532925f;
constexpr float kKmh = 3.6f;
constexpr float kSpeed100 = 100.0f / 3.6f;
// A wheel carries at most this many times the car's weight, so a hard landing is absorbed
// instead of being clipped (Bullet's default clip is a fixed 6 kN, a light car's weight).
constexpr float kMaxWheelLoad = 6.0f;
// A driven wheel pushes with at most this share of what its tyre grips, so full throttle
// never spins a wheel and takes its side grip away.
constexpr float kTractionShare = 1.0f;
// The bump stops: where in the spring's travel they begin, and their damping (1/s).
constexpr float kBumpStart = 0.6f;
constexpr float kBumpDamping = 15.0f;

btVector3 ToBt(const Vec3& v) {
    return {v.x, v.y, v.z};
}
float Finite(float v, float fallback) {
    return std::isfinite(v) ? v : fallback;
}

}  // namespace

// Bullet calls the action on every internal substep; the rig does its part around the
// vehicle's own update there.
class VehicleRig::Action final : public btRaycastVehicle {
  public:
    Action(VehicleRig& rig, const btVehicleTuning& tuning, btRigidBody* chassis,
           btVehicleRaycaster* raycaster)
        : btRaycastVehicle(tuning, chassis, raycaster), rig_(rig) {}
    void updateAction(btCollisionWorld*, btScalar step) override { rig_.Substep(step); }

  private:
    VehicleRig& rig_;
};

std::unique_ptr<VehicleRig> VehicleRig::Create(VehicleController& owner, PhysicsWorld& world,
                                               Rigidbody& body, std::string& error) {
    const std::array<const Ref<GameObject>*, kWheels> objects{&owner.wheelRL, &owner.wheelFL,
                                                              &owner.wheelRR, &owner.wheelFR};
    const char* names[kWheels] = {"wheelRL", "wheelFL", "wheelRR", "wheelFR"};
    for (int i = 0; i < kWheels; ++i) {
        if (!*objects[i]) {
            error = std::string("no wheel object in '") + names[i] + "'";
            return nullptr;
        }
    }
    std::unique_ptr<VehicleRig> rig(new VehicleRig(owner, world, body));
    const Transform& car = owner.transform();
    const Quat toCar = glm::inverse(car.rotation());
    for (int i = 0; i < kWheels; ++i) {
        Wheel& w = rig->wheels_[i];
        w.object = *objects[i];
        if (!owner.wheelsCaptured_) {
            const Transform& t = w.object->transform();
            owner.wheelRest_[i] = {car.InverseTransformPoint(t.position()), toCar * t.rotation()};
        }
        w.rest = owner.wheelRest_[i].position;
        w.restRotation = owner.wheelRest_[i].rotation;
        w.front = i == FrontLeft || i == FrontRight;
    }
    owner.wheelsCaptured_ = true;

    btRaycastVehicle::btVehicleTuning tuning;
    rig->vehicle_ = std::make_unique<Action>(*rig, tuning, rig->chassis_, rig->raycaster_.get());
    rig->vehicle_->setCoordinateSystem(0, 1, 2);
    // Rest length and radius are set again from the fields on every substep.
    for (const Wheel& w : rig->wheels_)
        rig->vehicle_->addWheel(rig->Mount(w), btVector3(0, -1, 0), btVector3(-1, 0, 0), 0.3f,
                                0.38f, tuning, w.front);
    rig->ApplyTuning(body.mass(), false);
    world.bullet().addAction(rig->vehicle_.get());
    rig->added_ = true;
    return rig;
}

VehicleRig::VehicleRig(VehicleController& owner, PhysicsWorld& world, Rigidbody& body)
    : owner_(owner), world_(world), body_(&body), chassis_(body.body()) {
    raycaster_ = std::make_unique<WheelRaycaster>(world.bullet(), *chassis_);
}

VehicleRig::~VehicleRig() {
    if (added_) world_.bullet().removeAction(vehicle_.get());
}

// Where a wheel's spring is fixed, in the chassis body's frame: the wheel's resting centre,
// one rest length up, measured from the centre of mass.
btVector3 VehicleRig::Mount(const Wheel& wheel) const {
    const Rigidbody* body = body_.get();
    const Vec3 com = body ? body->centerOfMass() : Vec3(0.0f);
    const Vec3 scale = owner_.transform().lossyScale();
    const float rest = std::max(Finite(owner_.suspensionRestLength, 0.3f), 0.01f);
    const Vec3 mount = wheel.rest + Vec3(0.0f, rest, 0.0f);
    return ToBt((mount - com) * scale);
}

bool VehicleRig::Drivable() const {
    const Rigidbody* body = body_.get();
    return body && body->body() == chassis_ && !body->isKinematic() && chassis_->isInWorld() &&
           !chassis_->isStaticOrKinematicObject() && chassis_->getInvMass() > 0.0f;
}

void VehicleRig::ApplyTuning(float mass, bool handbrake) {
    const VehicleController& c = owner_;
    const float rest = std::max(Finite(c.suspensionRestLength, 0.3f), 0.01f);
    for (int i = 0; i < kWheels; ++i) {
        btWheelInfo& info = vehicle_->getWheelInfo(i);
        const Wheel& w = wheels_[i];
        info.m_chassisConnectionPointCS = Mount(w);
        info.m_suspensionRestLength1 = rest;
        info.m_maxSuspensionTravelCm =
            std::clamp(Finite(c.suspensionTravel, 0.2f), 0.0f, rest) * 100.0f;
        info.m_wheelsRadius = std::max(Finite(c.wheelRadius, 0.38f), 0.05f);
        info.m_suspensionStiffness = std::max(Finite(c.suspensionStiffness, 30.0f), 0.0f);
        info.m_wheelsDampingCompression = std::max(Finite(c.suspensionCompression, 2.6f), 0.0f);
        info.m_wheelsDampingRelaxation = std::max(Finite(c.suspensionRelaxation, 3.6f), 0.0f);
        float grip = std::max(Finite(w.front ? c.frontGrip : c.rearGrip, 2.4f), 0.0f);
        if (!w.front && handbrake) grip *= std::clamp(Finite(c.handbrakeGrip, 0.6f), 0.0f, 1.0f);
        info.m_frictionSlip = grip;
        info.m_rollInfluence = std::clamp(Finite(c.rollInfluence, 0.1f), 0.0f, 1.0f);
        info.m_maxSuspensionForce = mass * kGravity * kMaxWheelLoad;
    }
}

void VehicleRig::Substep(float dt) {
    if (!(dt > 0.0f) || !Drivable()) return;
    VehicleController& c = owner_;
    const bool anyInput = c.gasInput > 0.0f || c.brakeInput > 0.0f || c.steerInput != 0.0f ||
                          c.boostInput > 0.0f || c.handbrakeInput > 0.0f;
    // Bullet does not move a sleeping body; a parked car stays asleep until driven (pushing
    // impulses into it meanwhile would wake it with a kick).
    if (!chassis_->isActive()) {
        if (!anyInput) {
            // Asleep is at rest: what the springs' last impulses left must not read as speed.
            chassis_->setLinearVelocity(btVector3(0, 0, 0));
            chassis_->setAngularVelocity(btVector3(0, 0, 0));
            return;
        }
        chassis_->activate(true);
    }
    const float mass = 1.0f / chassis_->getInvMass();
    ApplyTuning(mass, c.handbrakeInput > 0.0f);
    Drive(dt, mass);
    vehicle_->updateVehicle(dt);
    Stabilize(dt, mass);
}

void VehicleRig::Drive(float dt, float mass) {
    VehicleController& c = owner_;
    const btTransform& frame = chassis_->getCenterOfMassTransform();
    const btVector3 forward = frame.getBasis().getColumn(2);
    const btVector3 velocity = chassis_->getLinearVelocity();
    const float forwardSpeed = velocity.dot(forward);
    const float speedKmh = velocity.length() * kKmh;

    drive::Powertrain p;
    p.maxEngineRPM = Finite(c.maxEngineRPM, 0.0f);
    p.idleRPM = Finite(c.idleRPM, 0.0f);
    p.engineTorque = Finite(c.engineTorque, 0.0f);
    p.gearRatio = Finite(c.gearRatio, 1.0f);
    p.wheelRadius = std::max(Finite(c.wheelRadius, 0.38f), 0.05f);
    p.maxSpeedKmh = Finite(c.maxSpeed, 0.0f);
    p.reverseTorqueShare = Finite(c.reverseTorqueShare, 0.0f);
    p.maxReverseSpeedKmh = Finite(c.maxReverseSpeed, 0.0f);
    p.brakeTorque = Finite(c.brakeTorque, 0.0f);
    const drive::DriveCommand cmd = drive::ComputeDrive(
        p, {Finite(c.gasInput, 0.0f), Finite(c.brakeInput, 0.0f)}, forwardSpeed);
    rpm_ = cmd.rpm;

    const bool handbrake = c.handbrakeInput > 0.0f;
    const auto driven = [&](const Wheel& w) {
        if (handbrake && !w.front) return false;  // the locked rear wheels take no drive
        return c.driveType == 0 ? !w.front : c.driveType == 1 ? w.front : true;
    };
    int drivenCount = 0;
    for (const Wheel& w : wheels_) drivenCount += driven(w) ? 1 : 0;
    int grounded = 0;
    for (int i = 0; i < kWheels; ++i)
        grounded += vehicle_->getWheelInfo(i).m_raycastInfo.m_isInContact;

    // Gas released: engine braking, spread over the wheels like a light brake.
    float brakeForce = cmd.brakeForce;
    if (c.gasInput <= 0.0f && c.brakeInput <= 0.0f)
        brakeForce = std::max(brakeForce, mass * std::max(Finite(c.coastDeceleration, 0.0f), 0.0f));
    const float handbrakeForce = std::max(Finite(c.handbrakeTorque, 0.0f), 0.0f) / p.wheelRadius *
                                 std::clamp(c.handbrakeInput, 0.0f, 1.0f);

    for (int i = 0; i < kWheels; ++i) {
        const Wheel& w = wheels_[i];
        btWheelInfo& info = vehicle_->getWheelInfo(i);
        float force = 0.0f;
        if (driven(w) && drivenCount > 0 && info.m_raycastInfo.m_isInContact) {
            const float grip = kTractionShare * info.m_frictionSlip *
                               std::max(info.m_wheelsSuspensionForce, btScalar(0));
            force = std::clamp(cmd.driveForce / static_cast<float>(drivenCount), -grip, grip);
        }
        float brakeImpulse = brakeForce / static_cast<float>(kWheels) * dt;
        if (!w.front) brakeImpulse += handbrakeForce * dt;
        // Bullet ignores a wheel's brake while it has engine force.
        vehicle_->applyEngineForce(force, i);
        vehicle_->setBrake(force != 0.0f ? 0.0f : brakeImpulse, i);
    }

    // Steering: the input follows the stick at the steering rate; the angle it asks for
    // shrinks with speed to what the front tyres can hold.
    const float rate = std::max(Finite(c.steerSpeed, 4.0f), 0.0f) * dt;
    const float target = std::clamp(Finite(c.steerInput, 0.0f), -1.0f, 1.0f);
    steerState_ += std::clamp(target - steerState_, -rate, rate);
    const btVector3 front = Mount(wheels_[FrontLeft]) + Mount(wheels_[FrontRight]);
    const btVector3 rear = Mount(wheels_[RearLeft]) + Mount(wheels_[RearRight]);
    const float wheelbase = std::max(0.5f * (front.z() - rear.z()), 0.5f);
    const float lock = std::clamp(Finite(c.maxSteerAngle, 30.0f), 0.0f, 80.0f) * kDegToRad;
    const float frontGrip = std::max(Finite(c.frontGrip, 2.4f), 0.1f) * kGravity;
    steerAngle_ = steerState_ * drive::SteerLimit(forwardSpeed, wheelbase, frontGrip, lock);
    vehicle_->setSteeringValue(steerAngle_, FrontLeft);
    vehicle_->setSteeringValue(steerAngle_, FrontRight);

    const float maxSpeed = std::max(p.maxSpeedKmh, 0.0f);
    // Boost: straight ahead, up to the top speed.
    if (c.boostInput > 0.0f && forwardSpeed > -0.5f) {
        const float share =
            drive::SpeedLimiter(speedKmh, maxSpeed) * std::clamp(c.boostInput, 0.0f, 1.0f);
        chassis_->applyCentralImpulse(forward *
                                      (mass * Finite(c.boostAcceleration, 0.0f) * share * dt));
    }
    // Over the top speed on the ground (a lowered limit, a steep descent): ease back to it.
    const float excess = speedKmh - maxSpeed - 2.0f;
    if (grounded > 0 && excess > 0.0f && velocity.length2() > 1e-6f) {
        const float decel = std::min(0.5f * excess, 10.0f);
        chassis_->applyCentralImpulse(-velocity.normalized() * (mass * decel * dt));
    }
}

void VehicleRig::Stabilize(float dt, float mass) {
    const VehicleController& c = owner_;
    const btTransform& frame = chassis_->getCenterOfMassTransform();
    const btVector3 up = frame.getBasis().getColumn(1);
    const btVector3 com = chassis_->getCenterOfMassPosition();
    int grounded = 0;
    for (int i = 0; i < kWheels; ++i)
        grounded += vehicle_->getWheelInfo(i).m_raycastInfo.m_isInContact;

    if (grounded > 0) {
        BumpStops(dt, mass);
        // Anti-roll bars: the more compressed side of an axle is held up, the other pulled
        // down, so the body stays flat in corners and on uneven ground.
        const float antiRoll = std::max(Finite(c.antiRoll, 0.0f), 0.0f) * mass;
        for (auto [l, r] : {std::pair{FrontLeft, FrontRight}, std::pair{RearLeft, RearRight}}) {
            const btWheelInfo& left = vehicle_->getWheelInfo(l);
            const btWheelInfo& right = vehicle_->getWheelInfo(r);
            const float rest = left.getSuspensionRestLength();
            const float compL = left.m_raycastInfo.m_isInContact
                                    ? rest - left.m_raycastInfo.m_suspensionLength
                                    : 0.0f;
            const float compR = right.m_raycastInfo.m_isInContact
                                    ? rest - right.m_raycastInfo.m_suspensionLength
                                    : 0.0f;
            const btVector3 impulse = up * (antiRoll * (compL - compR) * dt);
            if (left.m_raycastInfo.m_isInContact)
                chassis_->applyImpulse(impulse, left.m_raycastInfo.m_hardPointWS - com);
            if (right.m_raycastInfo.m_isInContact)
                chassis_->applyImpulse(-impulse, right.m_raycastInfo.m_hardPointWS - com);
        }
        // Downforce grows with speed squared, held at its 200 km/h value beyond that.
        const float s = std::min(chassis_->getLinearVelocity().length() / kSpeed100, 2.0f);
        const float pull = std::max(Finite(c.downforce, 0.0f), 0.0f) * kGravity * mass * s * s;
        chassis_->applyCentralImpulse(-up * (pull * dt));
        return;
    }

    // Airborne: turn the body towards level in roll and half-way to the flight path in
    // pitch, and calm its tumbling, leaving the yaw alone.
    const float k = std::max(Finite(c.airStabilization, 0.0f), 0.0f);
    const float damping = std::max(Finite(c.airDamping, 0.0f), 0.0f);
    if (k <= 0.0f && damping <= 0.0f) return;
    const btVector3 worldUp(0, 1, 0);
    btVector3 desired = worldUp;
    const btVector3 v = chassis_->getLinearVelocity();
    const btVector3 forward = frame.getBasis().getColumn(2);
    if (v.length2() > 9.0f && v.dot(forward) > 0.0f) {
        const btVector3 dir = v.normalized();
        const btVector3 pathUp = worldUp - dir * worldUp.dot(dir);
        if (pathUp.length2() > 0.04f) desired = (worldUp + pathUp.normalized()).normalized();
    }
    btVector3 error = up.cross(desired);
    if (up.dot(desired) < 0.0f && error.length2() > 1e-8f) error = error.normalized();
    btVector3 w = chassis_->getAngularVelocity();
    const btVector3 tumble = w - up * w.dot(up);
    // A fully frozen rotation (the angular factor) stays frozen.
    w += (error * k - tumble * damping) * dt * chassis_->getAngularFactor();
    chassis_->setAngularVelocity(w);
}

// Bullet's springs are linear and stop at full travel, so a heavy load (a hard landing,
// strong downforce) would put the chassis on the road. Past 60 % of the travel a stiffer,
// damped rubber stop joins in and keeps growing beyond the spring's end.
void VehicleRig::BumpStops(float dt, float mass) {
    const VehicleController& c = owner_;
    const float stiffness = std::max(Finite(c.bumpStopStiffness, 0.0f), 0.0f);
    if (stiffness <= 0.0f) return;
    const btVector3 com = chassis_->getCenterOfMassPosition();
    for (int i = 0; i < kWheels; ++i) {
        const btWheelInfo& w = vehicle_->getWheelInfo(i);
        if (!w.m_raycastInfo.m_isInContact) continue;
        const btWheelInfo::RaycastInfo& ray = w.m_raycastInfo;
        const float length =
            (ray.m_contactPointWS - ray.m_hardPointWS).dot(ray.m_wheelDirectionWS) -
            w.m_wheelsRadius;
        const float travel = w.m_maxSuspensionTravelCm * 0.01f;
        const float into = (w.getSuspensionRestLength() - length) - kBumpStart * travel;
        if (into <= 0.0f) continue;
        // Damped both ways, so the stop gives back little of a landing; it only ever pushes.
        const float accel = stiffness * into - kBumpDamping * w.m_suspensionRelativeVelocity;
        const float force = std::clamp(mass * accel, 0.0f, mass * kGravity * kMaxWheelLoad * 2.0f);
        chassis_->applyImpulse(ray.m_contactNormalWS * (force * dt), ray.m_contactPointWS - com);
    }
}

std::array<bool, VehicleRig::kWheels> VehicleRig::grounded() const {
    std::array<bool, kWheels> out{};
    for (int i = 0; i < kWheels; ++i)
        out[i] = vehicle_->getWheelInfo(i).m_raycastInfo.m_isInContact;
    return out;
}

void VehicleRig::SyncFrame(float dt) {
    const Transform& car = owner_.transform();
    const Quat carRotation = car.rotation();
    const Rigidbody* body = body_.get();
    const Vec3 velocity = body ? body->velocity() : Vec3(0.0f);
    const float forwardSpeed = glm::dot(velocity, carRotation * kForward);
    const float radius = std::max(Finite(owner_.wheelRadius, 0.38f), 0.05f);
    const bool handbrake = owner_.handbrakeInput > 0.0f;
    for (int i = 0; i < kWheels; ++i) {
        Wheel& w = wheels_[i];
        GameObject* object = w.object.get();
        if (!object) continue;
        const btWheelInfo& info = vehicle_->getWheelInfo(i);
        const bool contact = info.m_raycastInfo.m_isInContact;
        if (contact)
            w.spinRate = (handbrake && !w.front) ? 0.0f : forwardSpeed / radius;
        else
            w.spinRate *= std::exp(-0.5f * dt);
        w.spin = std::fmod(w.spin + w.spinRate * dt, 6.28318531f);
        const float lift = info.getSuspensionRestLength() - info.m_raycastInfo.m_suspensionLength;
        const Vec3 local = w.rest + Vec3(0.0f, contact ? lift : 0.0f, 0.0f);
        const float yaw = w.front ? steerAngle_ : 0.0f;
        const Quat pose =
            glm::angleAxis(yaw, kUp) * glm::angleAxis(w.spin, kRight) * w.restRotation;
        Transform& t = object->transform();
        if (t.parent() == &car) {
            t.SetLocalPosition(local);
            t.SetLocalRotation(pose);
        } else {
            t.SetPositionAndRotation(car.TransformPoint(local), carRotation * pose);
        }
    }
}

}  // namespace engine
