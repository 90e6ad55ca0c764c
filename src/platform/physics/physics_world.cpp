#include "platform/physics/physics_world.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/scene.h"
#include "platform/physics/world_impl.h"

namespace engine {

namespace {

// Two materials meet at their average, as the game's numbers were tuned for; Bullet's own rule
// multiplies them, which makes every default contact far more slippery.
btScalar AverageFriction(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getFriction() + b->getFriction()) * btScalar(0.5);
}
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

void UseBulletCallbacks() {
    gCalculateCombinedFrictionCallback = &AverageFriction;
    gCalculateCombinedRestitutionCallback = &AverageRestitution;
    gContactAddedCallback = &SmoothMeshEdges;
}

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

PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld* PhysicsWorld::Find() {
    Engine* engine = Engine::TryCurrent();
    return engine ? engine->service<PhysicsWorld>() : nullptr;
}

void PhysicsWorld::SetGravity(const Vec3& g) {
    if (!std::isfinite(g.x) || !std::isfinite(g.y) || !std::isfinite(g.z)) return;
    gravity_ = g;
    impl_->SetGravity(g);
}

void PhysicsWorld::SetSubsteps(int substeps) {
    substeps_ = std::clamp(substeps, 1, 64);
}

void PhysicsWorld::FixedStep(float dt) {
    impl_->Step(dt, substeps_);
}

void PhysicsWorld::BeforeSceneUnload(Scene& scene) {
    impl_->DropContactsOf(scene);
}

void PhysicsWorld::Shutdown() {
    impl_->silent = true;
    impl_->pairs.clear();
    impl_->pendingExits.clear();
}

btDiscreteDynamicsWorld& PhysicsWorld::bullet() {
    return impl_->world;
}

int PhysicsWorld::AddSubstepCallback(std::function<void(float)> callback) {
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
    if (c.world_ == this) return;
    if (c.world_) c.world_->Unregister(c);
    impl_->Add(c);
}
void PhysicsWorld::Unregister(Collider& c) {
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
        m_collisionFilterGroup = triggers ? (kSolidGroup | kTriggerGroup) : kSolidGroup;
        m_collisionFilterMask = btBroadphaseProxy::AllFilter;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (!ClosestRayResultCallback::needsCollision(proxy)) return false;
        const BodyTag* tag = TagOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        if (!tag) return true;
        if (tag->trigger && !triggers) return false;
        return !ignore || tag->rigidbody != ignore;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result,
                             bool normalInWorld) override {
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
    if (!(length > 1e-9f) || !std::isfinite(length) || !(maxDistance > 0.0f)) return false;
    if (!std::isfinite(origin.x) || !std::isfinite(origin.y) || !std::isfinite(origin.z))
        return false;
    // Colliders that went live since the last step are found too.
    impl_->SyncStructure(false);
    maxDistance = std::min(maxDistance, 1e6f);
    const Vec3 dir = direction / length;
    const btVector3 from = ToBt(origin);
    const btVector3 to = ToBt(origin + dir * maxDistance);
    RayCallback callback(from, to, hitTriggers, ignore);
    impl_->world.rayTest(from, to, callback);
    if (!callback.hasHit()) return false;
    const BodyTag* tag = TagOf(callback.m_collisionObject);
    hit.point = ToVec(callback.m_hitPointWorld);
    hit.normal = ToVec(callback.m_hitNormalWorld.normalized());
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
    if (!a || !b)
        return (p0->m_collisionFilterGroup & p1->m_collisionFilterMask) != 0 &&
               (p1->m_collisionFilterGroup & p0->m_collisionFilterMask) != 0;
    if (a->rigidbody && a->rigidbody == b->rigidbody) return false;
    if (!a->rigidbody && !b->rigidbody) return false;
    if (a->trigger || b->trigger) return true;
    return a->dynamic || b->dynamic;
}

PhysicsWorldImpl::PhysicsWorldImpl(PhysicsWorld& owner, Engine& engine)
    : owner(owner), engine(engine) {
    world.setGravity(ToBt(owner.gravity()));
    world.getPairCache()->setOverlapFilterCallback(&filter);
    // Static colliders sleep and are only refreshed when game code moves them.
    world.setForceUpdateAllAabbs(false);
    // Push overlaps apart by position only: Bullet's default turns shallow overlap into
    // velocity, which makes a landing box hop and a resting car creep.
    world.getSolverInfo().m_splitImpulsePenetrationThreshold = 0;
}

PhysicsWorldImpl::~PhysicsWorldImpl() {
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
    Collider* last = colliders.back();
    colliders[st.index] = last;
    last->state_->index = st.index;
    colliders.pop_back();
    std::erase(unplaced, &c);
    c.world_ = nullptr;
    if (!delivering) DrainPendingExits();
}

void PhysicsWorldImpl::Add(Rigidbody& rb) {
    RigidbodyState& s = *rb.state_;
    s.index = bodies.size();
    bodies.push_back(&rb);
    rb.world_ = &owner;
    s.rebuild = true;
    hostsDirty = true;
    ApplyBodyParams(rb, world.getGravity(), stepLength);
}

void PhysicsWorldImpl::Remove(Rigidbody& rb) {
    RigidbodyState& s = *rb.state_;
    RemoveBody(rb);
    // Its colliders stay live and become static at the next step.
    std::vector<Collider*> parts = s.solids;
    parts.insert(parts.end(), s.triggers.begin(), s.triggers.end());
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

// ---------------------------------------------------------------- bringing Bullet up to date

Rigidbody* PhysicsWorldImpl::FindHost(const Collider& c) const {
    for (Transform* t = &c.transform(); t; t = t->parent())
        if (auto* rb = t->gameObject().GetComponent<Rigidbody>(); rb && rb->world_ == &owner)
            return rb;
    return nullptr;
}

std::vector<ChainLink> PhysicsWorldImpl::Chain(const Collider& c, const Rigidbody* host) const {
    std::vector<ChainLink> links;
    if (!host) return links;
    for (Transform* t = &c.transform(); t && t != &host->transform(); t = t->parent())
        links.push_back({t->localPosition(), t->localRotation(), t->localScale()});
    return links;
}

bool PhysicsWorldImpl::Differs(const Collider& c) const {
    const ColliderState& st = *c.state_;
    if (c.isTrigger != st.trigger || c.center != st.center || c.friction != st.friction ||
        c.bounciness != st.bounciness || c.transform().parent() != st.parent)
        return true;
    if (!(c.shape() == st.spec) || c.transform().lossyScale() != st.scale) return true;
    return st.host && Chain(c, st.host) != st.chain;
}

void PhysicsWorldImpl::SyncStructure(bool full) {
    full = full || hostsDirty;
    if (full) {
        for (size_t i = 0; i < colliders.size(); ++i) {
            Collider& c = *colliders[i];
            const ColliderState& st = *c.state_;
            Rigidbody* host = (hostsDirty || !st.placed || c.transform().parent() != st.parent)
                                  ? FindHost(c)
                                  : st.host;
            if (!st.placed || host != st.host || Differs(c)) {
                Unplace(c);
                Place(c, host);
            }
        }
        hostsDirty = false;
    } else {
        for (Collider* c : unplaced)
            if (c->world_ == &owner && !c->state_->placed) Place(*c, FindHost(*c));
    }
    unplaced.clear();
    for (Rigidbody* rb : bodies) {
        if (rb->state_->rebuild)
            RebuildBody(*rb);
        else if (rb->state_->dampingStep != stepLength)
            ApplyBodyParams(*rb, world.getGravity(), stepLength);
    }
}

btTransform PhysicsWorldImpl::BodyFrame(const Rigidbody& rb) const {
    const Transform& t = rb.transform();
    const Quat q = t.rotation();
    return ToBt(t.position() + q * rb.state_->comOffset, q);
}

btTransform PhysicsWorldImpl::ColliderFrame(const Collider& c) const {
    const Transform& t = c.transform();
    return ToBt(t.TransformPoint(c.center), t.rotation());
}

void PhysicsWorldImpl::Place(Collider& c, Rigidbody* host) {
    ColliderState& st = *c.state_;
    st.host = host;
    st.trigger = c.isTrigger;
    st.center = c.center;
    st.friction = c.friction;
    st.bounciness = c.bounciness;
    st.parent = c.transform().parent();
    st.chain = Chain(c, host);
    st.placed = true;

    const ShapeSpec spec = c.shape();
    const Vec3 scale = c.transform().lossyScale();
    // Bullet has no moving concave shapes; a mesh on a body becomes its hull.
    const bool hull = spec.kind == ShapeSpec::Kind::Mesh && (spec.convex || host != nullptr);
    if (!st.built || !(spec == st.spec) || scale != st.scale || hull != st.hull) {
        st.built = true;
        st.broken = false;
        st.spec = spec;
        st.scale = scale;
        st.hull = hull;
        st.shape.reset();
        st.edges.reset();
        st.triangles.reset();
        try {
            BuiltShape built = BuildShape(c, spec, scale, hull);
            st.shape = std::move(built.shape);
            st.triangles = std::move(built.triangles);
            st.edges = std::move(built.edges);
            st.volume = built.volume;
            if (hull && !spec.convex)
                engine.log().Info("physics: the MeshCollider on '" + c.gameObject().Path() +
                                  "' belongs to a Rigidbody and is built as its convex hull");
        } catch (const std::exception& e) {
            st.broken = true;
            engine.log().Error("physics: the " + c.TypeName() + " on '" + c.gameObject().Path() +
                               "' cannot be built: " + e.what());
        }
    }
    if (!st.shape) return;

    if (host && !c.isTrigger) {
        host->state_->solids.push_back(&c);
        host->state_->rebuild = true;
        return;
    }
    const Transform& t = c.transform();
    const btTransform frame = ColliderFrame(c);
    st.lastPosition = t.position();
    st.lastRotation = t.rotation();
    if (c.isTrigger) {
        auto object = std::make_unique<btCollisionObject>();
        object->setCollisionShape(st.shape.get());
        object->setCollisionFlags(
            btCollisionObject::CF_NO_CONTACT_RESPONSE |
            (host ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT));
        object->setWorldTransform(frame);
        object->setInterpolationWorldTransform(frame);
        st.tag = {&c, host, true, host && !host->isKinematic()};
        SetTag(*object, &st.tag);
        world.addCollisionObject(object.get(), kTriggerGroup, kTriggerMask);
        object->forceActivationState(host ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
        st.object = std::move(object);
        ++triggerCount;
        if (host) {
            host->state_->triggers.push_back(&c);
            host->state_->rebuild = true;  // works out where it sits on the body
        }
        return;
    }
    btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, st.shape.get());
    info.m_friction = c.friction;
    info.m_restitution = c.bounciness;
    info.m_startWorldTransform = frame;
    auto body = std::make_unique<btRigidBody>(info);
    if (st.edges)
        body->setCollisionFlags(body->getCollisionFlags() |
                                btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    st.tag = {&c, nullptr, false, false};
    SetTag(*body, &st.tag);
    world.addRigidBody(body.get(), kSolidGroup, kSolidMask);
    st.object = std::move(body);
}

void PhysicsWorldImpl::Unplace(Collider& c) {
    ColliderState& st = *c.state_;
    if (!st.placed) return;
    if (st.object) {
        world.removeCollisionObject(st.object.get());
        st.object.reset();
        if (st.trigger) --triggerCount;
    }
    if (Rigidbody* host = st.host) {
        RigidbodyState& hs = *host->state_;
        if (std::erase(hs.solids, &c) > 0) {
            // The compound points at this collider's shape: take the body out and empty it
            // until the next step rebuilds it.
            RemoveBody(*host);
            while (int n = hs.compound->getNumChildShapes())
                hs.compound->removeChildShapeByIndex(n - 1);
        }
        std::erase(hs.triggers, &c);
        hs.rebuild = true;
    }
    st.host = nullptr;
    st.placed = false;
    st.tag = {};
}

void PhysicsWorldImpl::RemoveBody(Rigidbody& rb) {
    RigidbodyState& s = *rb.state_;
    if (!s.inWorld) return;
    world.removeRigidBody(s.body.get());
    s.inWorld = false;
}

void PhysicsWorldImpl::InsertBody(Rigidbody& rb) {
    RigidbodyState& s = *rb.state_;
    btRigidBody& body = *s.body;
    const btTransform frame = BodyFrame(rb);
    body.setWorldTransform(frame);
    body.setInterpolationWorldTransform(frame);
    body.updateInertiaTensor();
    world.addRigidBody(&body, kSolidGroup, kSolidMask);
    if (rb.isKinematic_) {
        body.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        body.forceActivationState(ACTIVE_TAG);
        body.setDeactivationTime(0);
    }
    body.setGravity(rb.useGravity_ ? world.getGravity() : btVector3(0, 0, 0));
    s.inWorld = true;
    s.lastPosition = rb.transform().position();
    s.lastRotation = rb.transform().rotation();
    for (Collider* c : s.triggers)
        if (c->state_->object) c->state_->object->setWorldTransform(frame * c->state_->local);
}

void PhysicsWorldImpl::RebuildBody(Rigidbody& rb) {
    RigidbodyState& s = *rb.state_;
    RemoveBody(rb);
    btCompoundShape& compound = *s.compound;
    while (int n = compound.getNumChildShapes()) compound.removeChildShapeByIndex(n - 1);

    const Transform& bt = rb.transform();
    const Vec3 origin = bt.position();
    const Quat inverse = glm::inverse(bt.rotation());
    const Vec3 scale = bt.lossyScale();
    struct Part {
        Collider* collider;
        Vec3 position;  // from the object's origin, world units, object axes
        Quat rotation;
        double volume;
    };
    std::vector<Part> parts;
    double total = 0.0;
    Vec3 weighted{0.0f};
    for (Collider* c : s.solids) {
        const ColliderState& cs = *c->state_;
        const Transform& t = c->transform();
        Part part{c, inverse * (t.TransformPoint(c->center) - origin), inverse * t.rotation(),
                  std::max(cs.volume, 1e-12)};
        total += part.volume;
        weighted += part.position * static_cast<float>(part.volume);
        parts.push_back(part);
    }
    const auto unscale = [&](Vec3 v) {
        for (int i = 0; i < 3; ++i)
            if (std::abs(scale[i]) > 1e-12f) v[i] /= scale[i];
        return v;
    };
    s.autoCenter = total > 0.0 ? unscale(weighted / static_cast<float>(total)) : Vec3(0.0f);
    s.comOffset = s.explicitCenter.value_or(s.autoCenter) * scale;

    btMatrix3x3 inertia(0, 0, 0, 0, 0, 0, 0, 0, 0);
    for (const Part& part : parts) {
        const btTransform frame(ToBt(part.rotation), ToBt(part.position - s.comOffset));
        btCollisionShape* shape = part.collider->state_->shape.get();
        compound.addChildShape(frame, shape);
        part.collider->state_->local = frame;
        inertia += ShapeInertia(*shape, frame, static_cast<btScalar>(part.volume / total));
    }
    if (parts.empty()) {
        s.unitInertia = Vec3(0.1f);  // a 1 m ball
        s.friction = 0.6f;
        s.bounciness = 0.0f;
    } else {
        s.unitInertia = glm::max(Vec3(inertia[0][0], inertia[1][1], inertia[2][2]), Vec3(1e-6f));
        s.friction = parts.front().collider->friction;
        s.bounciness = parts.front().collider->bounciness;
    }
    s.body->setCollisionShape(&compound);

    // Continuous collision (see ClampFastMotion) sweeps a sphere well inside the shape around
    // the centre of mass.
    s.ccdRadius = 0.0f;
    if (!parts.empty()) {
        btVector3 lo, hi;
        compound.getAabb(btTransform::getIdentity(), lo, hi);
        s.ccdRadius =
            std::max(std::min({-lo.x(), -lo.y(), -lo.z(), hi.x(), hi.y(), hi.z()}), 0.0f) * 0.8f;
    }

    const btTransform frame = BodyFrame(rb);
    for (Collider* c : s.triggers) c->state_->local = frame.inverse() * ColliderFrame(*c);

    ApplyBodyParams(rb, world.getGravity(), stepLength);
    s.rebuild = false;
    InsertBody(rb);
}

void PhysicsWorldImpl::ApplyBodyParams(Rigidbody& rb, const btVector3& gravity, float step) {
    RigidbodyState& s = *rb.state_;
    btRigidBody& body = *s.body;
    const int c = rb.constraints_;
    const bool kinematic = rb.isKinematic_;
    const bool anyRotationFrozen = (c & 112) != 0;
    if (kinematic) {
        body.setMassProps(0, btVector3(0, 0, 0));  // also marks it static, as Bullet wants
        body.setCollisionFlags(body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    } else {
        // Infinite inertia about a frozen local axis: nothing can turn the body about it.
        Vec3 inertia = s.unitInertia * rb.mass_;
        if (c & 16) inertia.x = 0.0f;
        if (c & 32) inertia.y = 0.0f;
        if (c & 64) inertia.z = 0.0f;
        body.setMassProps(rb.mass_, ToBt(inertia));
        body.setCollisionFlags(body.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT |
                                                            btCollisionObject::CF_STATIC_OBJECT));
    }
    body.updateInertiaTensor();
    body.setLinearFactor(btVector3(c & 2 ? 0 : 1, c & 4 ? 0 : 1, c & 8 ? 0 : 1));
    body.setAngularFactor((c & 112) == 112 ? 0.0f : 1.0f);
    // The implicit gyroscopic term inverts the inertia, which a frozen axis makes singular.
    int flags = rb.useGravity_ ? 0 : BT_DISABLE_WORLD_GRAVITY;
    if (!anyRotationFrozen && !kinematic) flags |= BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY;
    body.setFlags(flags);
    body.setGravity(rb.useGravity_ ? gravity : btVector3(0, 0, 0));
    // Bullet damps v *= (1 - d)^h each substep; pick d so a whole step gives 1 / (1 + drag dt).
    const auto damping = [step](float drag) {
        if (!(drag > 0.0f) || !(step > 0.0f)) return 0.0f;
        return 1.0f - std::pow(1.0f + drag * step, -1.0f / step);
    };
    body.setDamping(damping(rb.drag_), damping(rb.angularDrag_));
    s.dampingStep = step;
    body.setFriction(s.friction);
    body.setRestitution(s.bounciness);
    // Bullet's defaults put a body to sleep below 0.8 m/s, which stops slow slides.
    body.setSleepingThresholds(0.05f, 0.05f);
    s.tag = {nullptr, &rb, false, !kinematic};
    SetTag(body, &s.tag);
    for (Collider* t : s.triggers) t->state_->tag.dynamic = !kinematic;
}

void PhysicsWorldImpl::BodyChanged(Rigidbody& rb, bool kind) {
    RigidbodyState& s = *rb.state_;
    if (kind && s.inWorld && !s.rebuild) {
        // Bullet sorts bodies by kind when they are added, and the pair filter decided with
        // the old kind: take it out and put it back.
        RemoveBody(rb);
        ApplyBodyParams(rb, world.getGravity(), stepLength);
        InsertBody(rb);
        return;
    }
    ApplyBodyParams(rb, world.getGravity(), stepLength);
}

void PhysicsWorldImpl::SetGravity(const Vec3& g) {
    world.setGravity(ToBt(g));
    // Bullet only updates awake bodies; a sleeping one would wake with the old gravity.
    for (Rigidbody* rb : bodies)
        if (rb->useGravity_) rb->state_->body->setGravity(ToBt(g));
}

void PhysicsWorldImpl::PushTransforms() {
    for (Rigidbody* rb : bodies) {
        RigidbodyState& s = *rb->state_;
        if (!s.inWorld) continue;
        btRigidBody& body = *s.body;
        Transform& t = rb->transform();
        if (!rb->isKinematic_) {
            // A dynamic body told to move goes there as if game code had put it there.
            if (s.movePosition) t.SetPosition(*s.movePosition);
            if (s.moveRotation) t.SetRotation(*s.moveRotation);
        }
        const Vec3 p = t.position();
        const Quat q = t.rotation();
        if (p != s.lastPosition || q != s.lastRotation) {
            // Game code put the object somewhere else: the body continues from there.
            const btTransform frame = BodyFrame(*rb);
            body.setWorldTransform(frame);
            body.setInterpolationWorldTransform(frame);
            body.updateInertiaTensor();
            if (!rb->isKinematic_) body.activate(true);
            world.updateSingleAabb(&body);
            s.lastPosition = p;
            s.lastRotation = q;
        }
        if (rb->isKinematic_ && (s.movePosition || s.moveRotation)) {
            s.moveFrom = body.getWorldTransform();
            const Vec3 target = s.movePosition.value_or(p);
            const Quat turn = s.moveRotation.value_or(q);
            s.moveTo = ToBt(target + turn * s.comOffset, turn);
            s.moving = true;
        }
        s.movePosition.reset();
        s.moveRotation.reset();
    }
    for (Collider* c : colliders) {
        ColliderState& st = *c->state_;
        if (!st.object || st.host) continue;
        const Transform& t = c->transform();
        const Vec3 p = t.position();
        const Quat q = t.rotation();
        if (p == st.lastPosition && q == st.lastRotation) continue;
        const btTransform frame = ColliderFrame(*c);
        st.object->setWorldTransform(frame);
        st.object->setInterpolationWorldTransform(frame);
        world.updateSingleAabb(st.object.get());
        st.lastPosition = p;
        st.lastRotation = q;
    }
}

// ---------------------------------------------------------------- one step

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
    for (int k = 0; k < substeps; ++k) {
        BeforeSubstep(h, k, substeps);
        world.stepSimulation(h, 0, h);
        ClampFastMotion();
        ScanContacts(false);
    }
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
