/*
 * Implements the body component: its setters check and store a value, then Refresh passes it on to
 * the Bullet body, which exists even without a world. Forces and torques are not given to Bullet
 * at once but added up in state_ for the next physics step, as are move targets. Changes to the
 * centre of mass only mark the body for rebuilding, and a getter that needs the result triggers
 * the sync itself. Setters called from code quietly ignore or clamp bad numbers, while the
 * properties registered at the end reject them with a DataError.
 */
#include "platform/physics/rigidbody.h"

#include <algorithm>
#include <cmath>

#include "platform/assets/registry.h"
#include "platform/engine/game_object.h"
#include "platform/physics/world_impl.h"

namespace engine {

namespace {

// Mass must stay above zero, because Bullet treats a body of mass 0 as static.
constexpr float kMinMass = 1e-7f;
// Used while the body belongs to no world and so has no world gravity to take.
const btVector3 kDefaultGravity(0.0f, -9.81f, 0.0f);

bool Finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

// The compound is created first because the body keeps a raw pointer to it. It starts empty, and
// the mass and inertia given here are only starting values. There is no motion state, so Bullet
// does not write transforms back by itself.
RigidbodyState::RigidbodyState() {
    compound = std::make_unique<btCompoundShape>();
    btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, compound.get(),
                                                  btVector3(0.1f, 0.1f, 0.1f));
    body = std::make_unique<btRigidBody>(info);
}

Rigidbody::Rigidbody() : state_(std::make_unique<RigidbodyState>()) {
    // No world is set yet, so this applies the default settings directly to the new Bullet body.
    Refresh(false);
}

Rigidbody::~Rigidbody() {
    // Covers destruction while still registered, which would otherwise leave a dangling pointer in
    // the world's list of bodies.
    if (world_) world_->Unregister(*this);
}

void Rigidbody::OnEnable() {
    // With no world yet this does nothing; the PhysicsWorld constructor later collects the
    // components that are already live.
    if (PhysicsWorld* world = PhysicsWorld::Find(engine())) world->Register(*this);
}

void Rigidbody::OnDisable() {
    if (world_) world_->Unregister(*this);
}

// The flag is true only when the body switches between kinematic and dynamic, which asks more of
// the world than a changed number.
void Rigidbody::Refresh(bool kind) {
    if (world_)
        world_->impl_->BodyChanged(*this, kind);
    else
        PhysicsWorldImpl::ApplyBodyParams(*this, kDefaultGravity, state_->dampingStep);
}

// ---------------------------------------------------------------- settings

void Rigidbody::SetMass(float mass) {
    // NaN has to be caught first: std::max(NaN, kMinMass) returns NaN. A mass of 0 or less becomes
    // 1e-7.
    if (std::isnan(mass)) return;
    mass_ = std::max(mass, kMinMass);
    Refresh(false);
}

void Rigidbody::SetDrag(float drag) {
    if (std::isnan(drag)) return;
    drag_ = std::max(drag, 0.0f);
    Refresh(false);
}

void Rigidbody::SetAngularDrag(float drag) {
    if (std::isnan(drag)) return;
    angularDrag_ = std::max(drag, 0.0f);
    Refresh(false);
}

void Rigidbody::SetUseGravity(bool use) {
    if (useGravity_ == use) return;
    useGravity_ = use;
    // A sleeping body would hang in place when gravity returns, so it is woken. Switching gravity
    // off needs no wake.
    if (use) state_->body->activate(true);
    Refresh(false);
}

void Rigidbody::SetKinematic(bool kinematic) {
    if (isKinematic_ == kinematic) return;
    isKinematic_ = kinematic;
    RigidbodyState& s = *state_;
    s.body->setLinearVelocity(btVector3(0, 0, 0));
    s.body->setAngularVelocity(btVector3(0, 0, 0));
    s.body->clearForces();
    // Forces still waiting for a step are dropped too; otherwise they would act on the body once
    // it is dynamic again. Targets set by MovePosition and MoveRotation are kept.
    s.force = s.torque = s.impulse = s.angularImpulse = Vec3(0.0f);
    s.angularAcceleration = s.angularVelocityChange = Vec3(0.0f);
    s.moving = false;
    Refresh(true);
}

void Rigidbody::SetConstraints(int flags) {
    // Bits outside the known flags are dropped: 5 (1 + 4) is stored as 4, FreezePositionY.
    constraints_ = flags & static_cast<int>(RigidbodyConstraints::FreezeAll);
    Refresh(false);
    // What is frozen from now on stops at once.
    btRigidBody& body = *state_->body;
    // The linear factor is zero on frozen axes, so this must follow Refresh, which passes the new
    // constraints on. Spin goes through SetAngularVelocity, since its freezes are in the body's
    // own axes.
    body.setLinearVelocity(body.getLinearVelocity() * body.getLinearFactor());
    SetAngularVelocity(angularVelocity());
}

Vec3 Rigidbody::centerOfMass() const {
    // Worked out from the colliders when the body is built; build it now if it is due, so a
    // component asking in Start sees the real value.
    if (world_ && state_->rebuild && !state_->explicitCenter) world_->impl_->SyncStructure(false);
    // An explicit centre wins over the one derived from colliders, which is why no build is forced
    // above when one is set.
    return state_->explicitCenter.value_or(state_->autoCenter);
}

void Rigidbody::SetCenterOfMass(const Vec3& local) {
    if (!Finite(local)) return;
    state_->explicitCenter = local;
    state_->rebuild = true;  // the compound's children move relative to the new centre
}

void Rigidbody::ResetCenterOfMass() {
    // From here on centerOfMass() falls back to the derived centre and, in a world, rebuilds
    // before answering.
    state_->explicitCenter.reset();
    state_->rebuild = true;
}

Vec3 Rigidbody::worldCenterOfMass() const {
    return transform().TransformPoint(centerOfMass());
}

// ---------------------------------------------------------------- motion

Vec3 Rigidbody::velocity() const {
    return ToVec(state_->body->getLinearVelocity());
}

void Rigidbody::SetVelocity(const Vec3& v) {
    if (isKinematic_ || !Finite(v)) return;
    btRigidBody& body = *state_->body;
    // Frozen axes are dropped: with FreezePositionY, (3, 4, 5) becomes (3, 0, 5).
    body.setLinearVelocity(ToBt(v) * body.getLinearFactor());
    body.activate(true);
}

Vec3 Rigidbody::angularVelocity() const {
    return ToVec(state_->body->getAngularVelocity());
}

void Rigidbody::SetAngularVelocity(const Vec3& w) {
    if (isKinematic_ || !Finite(w)) return;
    btRigidBody& body = *state_->body;
    // Frozen axes are the body's own: drop the spin about them in its local frame.
    const Quat q = transform().rotation();
    // For a body turned 90 degrees about Y, local X points along world -Z. With FreezeRotationX, a
    // world spin of (0, 0, -2) is (2, 0, 0) locally and is removed entirely.
    Vec3 local = glm::inverse(q) * w;
    // 16, 32 and 64 are FreezeRotationX, FreezeRotationY and FreezeRotationZ.
    if (constraints_ & 16) local.x = 0.0f;
    if (constraints_ & 32) local.y = 0.0f;
    if (constraints_ & 64) local.z = 0.0f;
    body.setAngularVelocity(ToBt(q * local));
    // A zero spin does not wake the body, so SetConstraints can leave a resting one asleep.
    if (w != Vec3(0.0f)) body.activate(true);
}

Vec3 Rigidbody::GetPointVelocity(const Vec3& worldPoint) const {
    // Bullet expects the offset from the centre of mass in world axes and returns v + w x r. At
    // rest with spin (0, 2, 0), a point at offset (0, 0, 1) moves at (2, 0, 0).
    return ToVec(state_->body->getVelocityInLocalPoint(ToBt(worldPoint - worldCenterOfMass())));
}

void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
    if (isKinematic_ || !Finite(force)) return;
    RigidbodyState& s = *state_;
    switch (mode) {
        case ForceMode::Force:
            s.force += force;
            break;
        case ForceMode::Acceleration:
            // Turned into a force with the mass at the time of the call: acceleration 5 on mass 2
            // adds 10. A later SetMass does not rescale it.
            s.force += force * mass_;
            break;
        case ForceMode::Impulse:
            s.impulse += force;
            break;
        case ForceMode::VelocityChange:
            s.impulse += force * mass_;
            break;
    }
    // Adding a zero force every frame does not keep a body awake.
    if (force != Vec3(0.0f)) s.body->activate(true);
}

void Rigidbody::AddRelativeForce(const Vec3& localForce, ForceMode mode) {
    // Only the rotation is applied, not the scale, and it is the rotation at the time of the call.
    AddForce(transform().rotation() * localForce, mode);
}

void Rigidbody::AddTorque(const Vec3& torque, ForceMode mode) {
    if (isKinematic_ || !Finite(torque)) return;
    RigidbodyState& s = *state_;
    switch (mode) {
        case ForceMode::Force:
            s.torque += torque;
            break;
        case ForceMode::Acceleration:
            // Unlike the linear case, this cannot be converted with the mass alone: it depends on
            // the inertia, so it is kept in its own sum until the step.
            s.angularAcceleration += torque;
            break;
        case ForceMode::Impulse:
            s.angularImpulse += torque;
            break;
        case ForceMode::VelocityChange:
            s.angularVelocityChange += torque;
            break;
    }
    if (torque != Vec3(0.0f)) s.body->activate(true);
}

void Rigidbody::AddRelativeTorque(const Vec3& localTorque, ForceMode mode) {
    AddTorque(transform().rotation() * localTorque, mode);
}

void Rigidbody::AddForceAtPosition(const Vec3& force, const Vec3& worldPoint, ForceMode mode) {
    if (isKinematic_ || !Finite(force) || !Finite(worldPoint)) return;
    RigidbodyState& s = *state_;
    const Vec3 arm = worldPoint - worldCenterOfMass();
    switch (mode) {
        case ForceMode::Force:
        case ForceMode::Acceleration: {
            // The mass-independent modes become a real force first, so the torque from the arm
            // grows with the mass as well. A force of (0, 0, 10) at arm (1, 0, 0) adds torque (0,
            // -10, 0).
            const Vec3 f = mode == ForceMode::Force ? force : force * mass_;
            s.force += f;
            s.torque += glm::cross(arm, f);
            break;
        }
        case ForceMode::Impulse:
        case ForceMode::VelocityChange: {
            const Vec3 j = mode == ForceMode::Impulse ? force : force * mass_;
            s.impulse += j;
            s.angularImpulse += glm::cross(arm, j);
            break;
        }
    }
    if (force != Vec3(0.0f)) s.body->activate(true);
}

void Rigidbody::MovePosition(const Vec3& position) {
    // Only stored here; a second call before the step replaces the first target.
    if (Finite(position)) state_->movePosition = position;
}

void Rigidbody::MoveRotation(const Quat& rotation) {
    const float n = glm::length(rotation);
    // Scaled to unit length, so a rotation of length 2 is accepted. One of nearly zero length has
    // no direction and is ignored.
    if (std::isfinite(n) && n > 1e-6f) state_->moveRotation = rotation / n;
}

void Rigidbody::Sleep() {
    if (isKinematic_) return;
    btRigidBody& body = *state_->body;
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
    body.setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
    state_->body->activate(true);
}

bool Rigidbody::IsSleeping() const {
    return state_->body->getActivationState() == ISLAND_SLEEPING;
}

btRigidBody* Rigidbody::body() const {
    // A live body is handed out in the world, with its shape and place.
    if (world_ && state_->rebuild) world_->impl_->SyncStructure(false);
    return state_->body.get();
}

// ---------------------------------------------------------------- data

namespace {

// Data is held to stricter rules than code: SetDrag(-1) quietly gives 0, while the drag property
// throws.
float NonNegative(float v) {
    RequireFinite(v);
    if (v < 0.0f) throw DataError("expected a number of at least 0");
    return v;
}

Vec3 FiniteVector(const Vec3& v) {
    return {RequireFinite(v.x), RequireFinite(v.y), RequireFinite(v.z)};
}

}  // namespace

STUNTDRIVE_REGISTER_COMPONENT(Rigidbody, [](TypeInfo<Rigidbody>& t) {
    AddProperty(t, "mass", &Rigidbody::mass, [](Rigidbody& rb, float v) {
        // Zero is refused here, although SetMass itself would raise it to the minimum.
        if (!(RequireFinite(v) > 0.0f)) throw DataError("expected a mass above 0");
        rb.SetMass(v);
    });
    AddProperty(t, "drag", &Rigidbody::drag,
                [](Rigidbody& rb, float v) { rb.SetDrag(NonNegative(v)); });
    AddProperty(t, "angularDrag", &Rigidbody::angularDrag,
                [](Rigidbody& rb, float v) { rb.SetAngularDrag(NonNegative(v)); });
    AddProperty(t, "useGravity", &Rigidbody::useGravity,
                [](Rigidbody& rb, bool v) { rb.SetUseGravity(v); });
    AddProperty(t, "isKinematic", &Rigidbody::isKinematic,
                [](Rigidbody& rb, bool v) { rb.SetKinematic(v); });
    AddProperty(t, "constraints", &Rigidbody::constraints, [](Rigidbody& rb, int v) {
        // Unknown bits are an error, not dropped as in SetConstraints: 48 (16 + 32) passes, 3 (1 +
        // 2) throws.
        if (v < 0 || (v & ~static_cast<int>(RigidbodyConstraints::FreezeAll)) != 0)
            throw DataError("expected constraint flags (a sum of 2, 4, 8, 16, 32, 64), found " +
                            std::to_string(v));
        rb.SetConstraints(v);
    });
    // A centre written through this property counts as explicit, so it stops following the
    // colliders until ResetCenterOfMass.
    AddProperty(t, "centerOfMass", &Rigidbody::centerOfMass,
                [](Rigidbody& rb, Vec3 v) { rb.SetCenterOfMass(FiniteVector(v)); });
    // On a kinematic body the setter ignores the value, for this property and for angularVelocity.
    AddProperty(t, "velocity", &Rigidbody::velocity,
                [](Rigidbody& rb, Vec3 v) { rb.SetVelocity(FiniteVector(v)); });
    AddProperty(t, "angularVelocity", &Rigidbody::angularVelocity,
                [](Rigidbody& rb, Vec3 v) { rb.SetAngularVelocity(FiniteVector(v)); });
    t.Operation("Sleep", &Rigidbody::Sleep).Operation("WakeUp", &Rigidbody::WakeUp);
});

}  // namespace engine
