// One fixed step: substeps of Bullet with the game's forces, continuous collision, and the
// results written back to the objects.

#include <algorithm>
#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/physics/world_impl.h"

namespace engine {

void PhysicsWorldImpl::Step(float dt, int substeps) {
    if (silent || !(dt > 0.0f) || !std::isfinite(dt)) return;
    stepLength = dt;
    SyncStructure(true);
    PushTransforms();
    for (auto& [key, pair] : pairs) {
        pair.touched = pair.final = pair.captured = false;
        pair.contacts.clear();
    }
    const float h = dt / static_cast<float>(substeps);
    // One call into Bullet for the whole step, with the game's work around each internal step
    // in Bullet's tick callbacks: a call per substep would repeat what Bullet does once a call
    // (a pass over every object, static ones included, for kinematic state). Half a substep
    // more than the step, with the count capped at `substeps`, makes Bullet's accumulator run
    // exactly `substeps` steps of h whatever its rounding.
    substep = 0;
    substepCount = substeps;
    world.setInternalTickCallback(&PhysicsWorldImpl::PreTick, this, true);
    world.setInternalTickCallback(&PhysicsWorldImpl::PostTick, this, false);
    world.stepSimulation(dt + 0.5f * h, substeps, h);
    world.setInternalTickCallback(nullptr, nullptr, true);
    world.setInternalTickCallback(nullptr, nullptr, false);
    WriteBack();
    for (Rigidbody* rb : bodies) {
        RigidbodyState& s = *rb->state_;
        s.force = s.torque = s.impulse = s.angularImpulse = Vec3(0.0f);
        s.angularAcceleration = s.angularVelocityChange = Vec3(0.0f);
        s.moving = false;
    }
    if (triggerCount > 0) {
        // Trigger overlap is judged where things are after the step, not where the last
        // substep's narrowphase saw them.
        MoveFollowers();
        world.performDiscreteCollisionDetection();
        ScanContacts(true);
    }
    DeliverContacts();
}

void PhysicsWorldImpl::PreTick(btDynamicsWorld* bullet, btScalar h) {
    auto& self = *static_cast<PhysicsWorldImpl*>(bullet->getWorldUserInfo());
    if (self.substep > 0) {
        // Bullet applies gravity once a call and clears forces after its last internal step;
        // each substep starts from gravity alone, as the game's forces are applied per substep.
        self.world.clearForces();
        self.world.applyGravity();
    }
    self.BeforeSubstep(h, self.substep, self.substepCount);
}

void PhysicsWorldImpl::PostTick(btDynamicsWorld* bullet, btScalar) {
    auto& self = *static_cast<PhysicsWorldImpl*>(bullet->getWorldUserInfo());
    self.ClampFastMotion();
    self.ScanContacts(false);
    ++self.substep;
}

void PhysicsWorldImpl::MoveFollowers() {
    for (Rigidbody* rb : bodies) {
        RigidbodyState& s = *rb->state_;
        if (!s.inWorld) continue;
        for (Collider* c : s.triggers)
            if (c->state_->object)
                c->state_->object->setWorldTransform(s.body->getWorldTransform() *
                                                     c->state_->local);
    }
}

namespace {
// The body's world inertia tensor times v; frozen axes (no inverse inertia) give nothing.
btVector3 InertiaTimes(const btRigidBody& body, const btVector3& v) {
    if (v.fuzzyZero()) return btVector3(0, 0, 0);
    const btMatrix3x3& r = body.getWorldTransform().getBasis();
    const btVector3 inv = body.getInvInertiaDiagLocal();
    btVector3 local = r.transpose() * v;
    for (int i = 0; i < 3; ++i) local[i] = inv[i] != 0 ? local[i] / inv[i] : 0;
    return r * local;
}
}  // namespace

void PhysicsWorldImpl::BeforeSubstep(float h, int k, int n) {
    for (Rigidbody* rb : bodies) {
        RigidbodyState& s = *rb->state_;
        if (!s.inWorld) continue;
        btRigidBody& body = *s.body;
        s.preVelocity = body.getLinearVelocity();
        if (rb->isKinematic_) {
            if (s.moving) {
                // Bullet derives a kinematic body's velocity from how far it moved, so what it
                // pushes is pushed smoothly.
                const btScalar f = btScalar(k + 1) / btScalar(n);
                btTransform step;
                step.setOrigin(s.moveFrom.getOrigin().lerp(s.moveTo.getOrigin(), f));
                step.setRotation(s.moveFrom.getRotation().slerp(s.moveTo.getRotation(), f));
                body.setWorldTransform(step);
                body.saveKinematicState(h);
            }
            continue;
        }
        s.ccdFrom = body.getWorldTransform();
        if (k == 0) {
            if (s.impulse != Vec3(0.0f)) body.applyCentralImpulse(ToBt(s.impulse));
            const btVector3 turn =
                ToBt(s.angularImpulse) + InertiaTimes(body, ToBt(s.angularVelocityChange));
            if (!turn.fuzzyZero()) body.applyTorqueImpulse(turn);
        }
        if (s.force != Vec3(0.0f)) body.applyCentralForce(ToBt(s.force));
        const btVector3 torque = ToBt(s.torque) + InertiaTimes(body, ToBt(s.angularAcceleration));
        if (!torque.fuzzyZero()) body.applyTorque(torque);
        const int c = rb->constraints_;
        if ((c & 112) != 0 && (c & 112) != 112) {
            // Turning about a free axis carries the frozen ones around; keep the spin on the
            // free local axes only.
            const btMatrix3x3& r = body.getWorldTransform().getBasis();
            btVector3 w = r.transpose() * body.getAngularVelocity();
            if (c & 16) w.setX(0);
            if (c & 32) w.setY(0);
            if (c & 64) w.setZ(0);
            body.setAngularVelocity(r * w);
        }
    }
    MoveFollowers();
    for (auto& [id, callback] : substepCallbacks) callback(h);
}

namespace {

// Closest solid a swept sphere runs into, ignoring the body itself and anything it is moving
// away from or along.
struct SweepCallback final : btCollisionWorld::ClosestConvexResultCallback {
    SweepCallback(const btCollisionObject* me, const btVector3& from, const btVector3& to,
                  btScalar allowedPenetration)
        : ClosestConvexResultCallback(from, to),
          me(me),
          motion(to - from),
          allowedPenetration(allowedPenetration) {
        m_collisionFilterGroup = kSolidGroup;
        m_collisionFilterMask = kSolidMask;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (!ClosestConvexResultCallback::needsCollision(proxy)) return false;
        const auto* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return other != me && other->hasContactResponse();
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result,
                             bool normalInWorld) override {
        const btVector3 normal = normalInWorld
                                     ? result.m_hitNormalLocal
                                     : result.m_hitCollisionObject->getWorldTransform().getBasis() *
                                           result.m_hitNormalLocal;
        if (normal.dot(motion) >= -allowedPenetration) return 1;
        return ClosestConvexResultCallback::addSingleResult(result, normalInWorld);
    }
    const btCollisionObject* me;
    btVector3 motion;
    btScalar allowedPenetration;
};

}  // namespace

// Bullet clamps fast motion only for bodies of one convex shape, and every body here is a
// compound, so the clamp is done here the same way: sweep a sphere inside the body along the
// substep's motion, and stop the body where the sphere first meets a solid. The next substep's
// contact then stops it properly, instead of a fast car passing through a thin ramp.
void PhysicsWorldImpl::ClampFastMotion() {
    const btScalar allowed = world.getDispatchInfo().m_allowedCcdPenetration;
    for (Rigidbody* rb : bodies) {
        RigidbodyState& s = *rb->state_;
        if (!s.inWorld || rb->isKinematic_ || !(s.ccdRadius > 0.0f)) continue;
        btRigidBody& body = *s.body;
        const btVector3 from = s.ccdFrom.getOrigin();
        const btVector3 to = body.getWorldTransform().getOrigin();
        const btVector3 motion = to - from;
        const btScalar threshold = s.ccdRadius * btScalar(0.5);
        if (motion.length2() <= threshold * threshold) continue;
        btSphereShape sphere(s.ccdRadius);
        SweepCallback callback(&body, from, to, allowed);
        const btTransform start(btQuaternion::getIdentity(), from);
        const btTransform end(btQuaternion::getIdentity(), to);
        world.convexSweepTest(&sphere, start, end, callback, allowed);
        if (!callback.hasHit() || !(callback.m_closestHitFraction < 1)) continue;
        btTransform clamped = body.getWorldTransform();
        clamped.setOrigin(from + motion * callback.m_closestHitFraction);
        body.setWorldTransform(clamped);
    }
}

void PhysicsWorldImpl::WriteBack() {
    for (Rigidbody* rb : bodies) {
        RigidbodyState& s = *rb->state_;
        if (!s.inWorld) continue;
        const btRigidBody& body = *s.body;
        const bool moved = rb->isKinematic_ ? s.moving : body.isActive();
        if (!moved) continue;
        const btTransform& frame = body.getWorldTransform();
        const Quat q = glm::normalize(ToQuat(frame.getRotation()));
        Transform& t = rb->transform();
        t.SetPositionAndRotation(ToVec(frame.getOrigin()) - q * s.comOffset, q);
        s.lastPosition = t.position();
        s.lastRotation = t.rotation();
    }
}

}  // namespace engine
