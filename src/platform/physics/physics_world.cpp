/*
 * Puts the engine's rigid bodies, colliders and ray casts on top of a Bullet world. PhysicsWorld
 * is a thin front: it checks its arguments and hands the work to PhysicsWorldImpl, which holds the
 * Bullet world and the lists of live components. A component's world_ pointer says which world
 * holds it, and both sides rely on it. Registering mostly records the component; its place in
 * Bullet is settled later by SyncStructure, which Raycast also calls so that it sees recent
 * changes. PairFilter then decides which objects may form contacts at all.
 */
#include "platform/physics/physics_world.h"

#include <algorithm>
#include <cmath>

#include "platform/base/log.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"
#include "platform/physics/world_impl.h"

namespace engine {

namespace {

// Two materials meet at their average, as the game's numbers were tuned for; Bullet's own rule
// multiplies them, which makes every default contact far more slippery.
btScalar AverageFriction(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getFriction() + b->getFriction()) * btScalar(0.5);
}
// Averaging lets one bouncy side count on its own: restitution 1.0 against 0.0 gives 0.5, where a
// product would give 0.
btScalar AverageRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getRestitution() + b->getRestitution()) * btScalar(0.5);
}
// Called by Bullet for contacts with triangle meshes flagged for it: moves contact normals
// at a mesh's internal edges onto the faces, so nothing catches on the seams of a ramp.
bool SmoothMeshEdges(btManifoldPoint& point, const btCollisionObjectWrapper* w0, int, int,
                     const btCollisionObjectWrapper* w1, int part1, int index1) {
    // Bullet's convex-against-mesh contacts always have the mesh second.
    if (w1->getCollisionShape()->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE)
        btAdjustInternalEdgeContacts(point, w1, w0, part1, index1);
    return true;
}

// These hooks are Bullet globals, shared by every world in the process. Setting them again for a
// second world stores the same pointers and changes nothing.
void UseBulletCallbacks() {
    gCalculateCombinedFrictionCallback = &AverageFriction;
    gCalculateCombinedRestitutionCallback = &AverageRestitution;
    gContactAddedCallback = &SmoothMeshEdges;
}

// The cast also matches derived types, so T = Collider picks up each concrete collider class.
// Naming T explicitly is what selects the right overload when the caller passes
// &PhysicsWorld::Register.
template <class T>
void RegisterLive(PhysicsWorld& world, Scene& scene, void (PhysicsWorld::*add)(T&)) {
    for (const auto& object : scene.objects())
        for (const auto& component : object->components())
            if (auto* t = dynamic_cast<T*>(component.get());
                t && t->awoken() && t->isActiveAndEnabled())
                (world.*add)(*t);
}

}  // namespace

PhysicsWorld::PhysicsWorld(Engine& engine)
    : engine_(engine), impl_(std::make_unique<PhysicsWorldImpl>(*this, engine)) {
    UseBulletCallbacks();
    // Components that went live before the world existed join it now.
    for (Scene* scene : engine.loadedScenes()) {
        RegisterLive<Rigidbody>(*this, *scene, &PhysicsWorld::Register);
        RegisterLive<Collider>(*this, *scene, &PhysicsWorld::Register);
    }
}

// Defined here, where PhysicsWorldImpl is a complete type; the header only forward-declares it,
// and unique_ptr cannot delete an incomplete type.
PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld* PhysicsWorld::Find(Engine& engine) {
    return engine.service<PhysicsWorld>();
}

PhysicsWorld* PhysicsWorld::Find() {
    Engine* engine = Engine::TryCurrent();
    return engine ? Find(*engine) : nullptr;
}

void PhysicsWorld::SetGravity(const Vec3& g) {
    // A NaN or infinite component would spread into every body's velocity, so such a call is
    // ignored and the old gravity stays.
    if (!std::isfinite(g.x) || !std::isfinite(g.y) || !std::isfinite(g.z)) return;
    gravity_ = g;
    impl_->SetGravity(g);
}

void PhysicsWorld::SetSubsteps(int substeps) {
    // Out-of-range counts are pulled in, not refused: 0 becomes 1 and 100 becomes 64. The new
    // count is read by the next FixedStep.
    substeps_ = std::clamp(substeps, 1, 64);
}

void PhysicsWorld::FixedStep(float dt) {
    // With the default 4 substeps, a dt of 0.02 is simulated as four steps of 0.005.
    impl_->Step(dt, substeps_);
}

void PhysicsWorld::BeforeSceneUnload(Scene& scene) {
    impl_->DropContactsOf(scene);
}

// Only contact records go here. Bodies and colliders stay registered until they are removed or the
// world is destroyed.
void PhysicsWorld::Shutdown() {
    impl_->silent = true;
    impl_->pairs.clear();
    impl_->pendingExits.clear();
}

btDiscreteDynamicsWorld& PhysicsWorld::bullet() {
    return impl_->world;
}

int PhysicsWorld::AddSubstepCallback(std::function<void(float)> callback) {
    // Ids come from a counter that removal does not touch, so an old id cannot remove a newer
    // callback. Removing an unknown id does nothing.
    const int id = impl_->nextCallbackId++;
    impl_->substepCallbacks.emplace(id, std::move(callback));
    return id;
}

void PhysicsWorld::RemoveSubstepCallback(int id) {
    impl_->substepCallbacks.erase(id);
}

size_t PhysicsWorld::rigidbodyCount() const {
    return impl_->bodies.size();
}
size_t PhysicsWorld::colliderCount() const {
    return impl_->colliders.size();
}

void PhysicsWorld::Register(Collider& c) {
    // Registering twice is harmless. A component leaves its previous world first, because its
    // state has room for one list index only.
    if (c.world_ == this) return;
    if (c.world_) c.world_->Unregister(c);
    impl_->Add(c);
}
void PhysicsWorld::Unregister(Collider& c) {
    // The check matters: Remove uses the index stored in the collider's state, which means
    // something only in the world that holds it.
    if (c.world_ == this) impl_->Remove(c);
}
void PhysicsWorld::Register(Rigidbody& rb) {
    if (rb.world_ == this) return;
    if (rb.world_) rb.world_->Unregister(rb);
    impl_->Add(rb);
}
void PhysicsWorld::Unregister(Rigidbody& rb) {
    if (rb.world_ == this) impl_->Remove(rb);
}

namespace {

// Ray hits, skipping triggers unless asked and one body if asked, and noting which part of a
// compound was hit.
struct RayCallback final : btCollisionWorld::ClosestRayResultCallback {
    RayCallback(const btVector3& from, const btVector3& to, bool triggers, const Rigidbody* ignore)
        : ClosestRayResultCallback(from, to), triggers(triggers), ignore(ignore) {
        // Bullet's base test wants the object's mask to accept the ray's group and the ray's mask
        // to accept the object's group. The ray's mask accepts everything, so the group chosen
        // here and the tag checks below do the selecting.
        m_collisionFilterGroup = triggers ? (kSolidGroup | kTriggerGroup) : kSolidGroup;
        m_collisionFilterMask = btBroadphaseProxy::AllFilter;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (!ClosestRayResultCallback::needsCollision(proxy)) return false;
        const BodyTag* tag = TagOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        // Objects without a tag, such as those put into the Bullet world directly, can still be
        // hit; Raycast then reports no collider for them.
        if (!tag) return true;
        if (tag->trigger && !triggers) return false;
        // A collider without a body has a null rigidbody, so it never matches a non-null ignore.
        return !ignore || tag->rigidbody != ignore;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result,
                             bool normalInWorld) override {
        // Bullet reports a hit only when it is nearer than the best so far, so the value left at
        // the end belongs to the nearest hit.
        part = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestRayResultCallback::addSingleResult(result, normalInWorld);
    }
    bool triggers;
    const Rigidbody* ignore;
    int part = -1;
};

}  // namespace

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                           RaycastHit& hit, bool hitTriggers, const Rigidbody* ignore) {
    const float length = glm::length(direction);
    // The negated comparisons also reject NaN, which a plain "length <= 1e-9f" would let through.
    if (!(length > 1e-9f) || !std::isfinite(length) || !(maxDistance > 0.0f)) return false;
    if (!std::isfinite(origin.x) || !std::isfinite(origin.y) || !std::isfinite(origin.z))
        return false;
    // Colliders that went live since the last step are found too.
    impl_->SyncStructure(false);
    // An infinite maxDistance passes the check above; the cap keeps the ray's end point finite.
    maxDistance = std::min(maxDistance, 1e6f);
    const Vec3 dir = direction / length;
    const btVector3 from = ToBt(origin);
    const btVector3 to = ToBt(origin + dir * maxDistance);
    RayCallback callback(from, to, hitTriggers, ignore);
    impl_->world.rayTest(from, to, callback);
    // On a miss the caller's hit is left untouched.
    if (!callback.hasHit()) return false;
    const BodyTag* tag = TagOf(callback.m_collisionObject);
    hit.point = ToVec(callback.m_hitPointWorld);
    hit.normal = ToVec(callback.m_hitNormalWorld.normalized());
    // The fraction runs along the normalized ray, so the length of direction has no effect:
    // direction (0, 0, 2) with maxDistance 10 and fraction 0.25 gives a distance of 2.5.
    hit.distance = callback.m_closestHitFraction * maxDistance;
    hit.collider = tag ? impl_->Resolve(*tag, callback.part) : nullptr;
    return true;
}

Rigidbody* RaycastHit::rigidbody() const {
    return collider ? collider->attachedRigidbody() : nullptr;
}

// ---------------------------------------------------------------- the implementation

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    const BodyTag* a = TagOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
    const BodyTag* b = TagOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
    // Without a tag on both sides there are no engine rules to apply, so Bullet's usual group and
    // mask test decides.
    if (!a || !b)
        return (p0->m_collisionFilterGroup & p1->m_collisionFilterMask) != 0 &&
               (p1->m_collisionFilterGroup & p0->m_collisionFilterMask) != 0;
    // A body's solid and trigger parts must not meet each other.
    if (a->rigidbody && a->rigidbody == b->rigidbody) return false;
    // Two colliders without a body never pair, even if one is a trigger.
    if (!a->rigidbody && !b->rigidbody) return false;
    if (a->trigger || b->trigger) return true;
    // A kinematic platform pairs with a dynamic box, but not with a static floor or another
    // kinematic body.
    return a->dynamic || b->dynamic;
}

PhysicsWorldImpl::PhysicsWorldImpl(PhysicsWorld& owner, Engine& engine)
    : owner(owner), engine(engine) {
    // The owner is still being constructed here. Its gravity_ is declared before impl_, so it
    // already has its default value; moving it below impl_ would make this read garbage.
    world.setGravity(ToBt(owner.gravity()));
    world.getPairCache()->setOverlapFilterCallback(&filter);
    // Static colliders sleep and are only refreshed when game code moves them.
    world.setForceUpdateAllAabbs(false);
    // Push overlaps apart by position only: Bullet's default turns shallow overlap into
    // velocity, which makes a landing box hop and a resting car creep.
    world.getSolverInfo().m_splitImpulsePenetrationThreshold = 0;
}

PhysicsWorldImpl::~PhysicsWorldImpl() {
    // Set before anything is taken down. The loops clear world_ so that a component outliving the
    // world does not unregister from it later, and they avoid Remove(), which would shrink the
    // lists being walked.
    silent = true;
    for (Collider* c : colliders) {
        Unplace(*c);
        c->world_ = nullptr;
    }
    for (Rigidbody* rb : bodies) {
        RemoveBody(*rb);
        rb->world_ = nullptr;
    }
}

// ---------------------------------------------------------------- registration

void PhysicsWorldImpl::Add(Collider& c) {
    ColliderState& st = *c.state_;
    // The index is the collider's slot in the list and changes when Remove moves it; the serial is
    // given once per registration.
    st.index = colliders.size();
    st.serial = nextSerial++;
    colliders.push_back(&c);
    unplaced.push_back(&c);
    c.world_ = &owner;
}

void PhysicsWorldImpl::Remove(Collider& c) {
    EndContacts(c);
    Unplace(c);
    ColliderState& st = *c.state_;
    // The last entry fills the gap, so removal needs no shifting: with five colliders, removing
    // slot 1 moves slot 4 there and sets its index to 1. If c is itself the last, it is written
    // over itself and then popped.
    Collider* last = colliders.back();
    colliders[st.index] = last;
    last->state_->index = st.index;
    colliders.pop_back();
    std::erase(unplaced, &c);
    if (st.queued) {
        std::erase(queued, &c);
        st.queued = false;
    }
    c.world_ = nullptr;
    // Comes last, when the lists are consistent and c is fully out. During a delivery the exits
    // wait for it to finish.
    if (!delivering) DrainPendingExits();
}

void PhysicsWorldImpl::Add(Rigidbody& rb) {
    RigidbodyState& s = *rb.state_;
    s.index = bodies.size();
    bodies.push_back(&rb);
    rb.world_ = &owner;
    // The shape is not built yet. These flags make the next sync build it and work out again which
    // body each collider belongs to.
    s.rebuild = true;
    hostsDirty = true;
    // While unregistered the body was set up with a default gravity; this world's gravity and step
    // length replace it.
    ApplyBodyParams(rb, world.getGravity(), stepLength);
}

void PhysicsWorldImpl::Remove(Rigidbody& rb) {
    RigidbodyState& s = *rb.state_;
    RemoveBody(rb);
    // Its colliders stay live and become static at the next step.
    std::vector<Collider*> parts = s.solids;
    parts.insert(parts.end(), s.triggers.begin(), s.triggers.end());
    // The loop walks a copy, so it does not depend on what Unplace does to the body's own lists.
    // The colliders keep their slots in the collider list; only their placement is redone.
    for (Collider* c : parts) {
        Unplace(*c);
        unplaced.push_back(c);
    }
    Rigidbody* last = bodies.back();
    bodies[s.index] = last;
    last->state_->index = s.index;
    bodies.pop_back();
    rb.world_ = nullptr;
    s.rebuild = true;
    hostsDirty = true;
}

}  // namespace engine
