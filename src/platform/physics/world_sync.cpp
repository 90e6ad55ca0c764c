// Bringing Bullet up to date with the scene before a step: which colliders belong to which
// body, their shapes, the bodies' settings, and transforms that game code moved.

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/base/log.h"
#include "platform/engine/game_object.h"
#include "platform/physics/world_impl.h"

namespace engine {

// Walks from the collider's own object up to the root, so the nearest Rigidbody wins. One whose
// world_ is not this world's owner is passed over and the search goes on above it. A null result
// makes the collider a fixed part of the scene.
Rigidbody* PhysicsWorldImpl::FindHost(const Collider& c) const {
    for (Transform* t = &c.transform(); t; t = t->parent())
        if (auto* rb = t->gameObject().GetComponent<Rigidbody>(); rb && rb->world_ == &owner)
            return rb;
    return nullptr;
}

// Lists the local transforms from the collider up to the host, leaving the host out. Moving the
// body as a whole therefore leaves the chain unchanged, while moving the collider or a parent
// between the two changes it. It is empty without a host or when both sit on one object.
std::vector<ChainLink> PhysicsWorldImpl::Chain(const Collider& c, const Rigidbody* host) const {
    std::vector<ChainLink> links;
    if (!host) return links;
    for (Transform* t = &c.transform(); t && t != &host->transform(); t = t->parent())
        links.push_back({t->localPosition(), t->localRotation(), t->localScale()});
    return links;
}

bool PhysicsWorldImpl::Differs(const Collider& c) const {
    ColliderState& st = *c.state_;
    if (c.isTrigger != st.trigger || c.center.get() != st.center || c.friction != st.friction ||
        c.bounciness != st.bounciness || c.transform().parent() != st.parent)
        return true;
    if (!c.HasShape(st.shapeData)) return true;
    // Scale and chain come from the transforms, which say when they change.
    const std::uint64_t version = c.transform().version();
    if (version == st.checkedVersion) return false;
    if (c.transform().lossyScale() != st.scale) return true;
    if (st.host && Chain(c, st.host) != st.chain) return true;
    st.checkedVersion = version;
    return false;
}

void PhysicsWorldImpl::SyncStructure(bool stepStart) {
    if (hostsDirty) {
        // A body came or went (rare): any collider may belong to another one now.
        for (size_t i = 0; i < colliders.size(); ++i) {
            Collider& c = *colliders[i];
            Rigidbody* host = FindHost(c);
            if (!c.state_->placed || host != c.state_->host || Differs(c)) {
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
    // Settings and transforms changed by game code take effect as a step begins.
    if (stepStart) SyncQueued();
    for (Rigidbody* rb : bodies) {
        if (rb->state_->rebuild)
            RebuildBody(*rb);
        else if (rb->state_->dampingStep != stepLength)
            ApplyBodyParams(*rb, world.getGravity(), stepLength);
    }
}

void PhysicsWorldImpl::QueueCollider(Collider& c, bool requeryHost) {
    ColliderState& st = *c.state_;
    st.requeryHost = st.requeryHost || requeryHost;
    if (st.queued) return;
    st.queued = true;
    queued.push_back(&c);
}

void PhysicsWorldImpl::SyncQueued() {
    // By index: placing only reads transforms, but whatever joins the list gets its turn too.
    for (size_t i = 0; i < queued.size(); ++i) {
        Collider* c = queued[i];
        ColliderState& st = *c->state_;
        st.queued = false;
        const bool requery = std::exchange(st.requeryHost, false);
        if (c->world_ != &owner || !st.placed) continue;  // placed with what it has now
        Rigidbody* host = requery || c->transform().parent() != st.parent ? FindHost(*c) : st.host;
        if (host != st.host || Differs(*c)) {
            Unplace(*c);
            Place(*c, host);
            continue;
        }
        if (!st.object || st.host) continue;
        // A collider of its own that game code moved: Bullet's copy follows.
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
    queued.clear();
}

ColliderWatch::ColliderWatch(PhysicsWorldImpl& world, Collider& collider, Transform& transform,
                             bool own)
    : world(world), collider(collider), watched(&transform), own(own) {
    transform.AddListener(*this);
}

ColliderWatch::~ColliderWatch() {
    if (watched) watched->RemoveListener(*this);
}

void ColliderWatch::TransformChanged(Transform&, unsigned change) {
    const bool inherited = (change & kInherited) != 0;
    const bool structural = (change & (kScale | kParent)) != 0;
    if (own) {
        // A collider on a body moves with it (Bullet moves it, nothing to push), and so does
        // one on the body's own object however that moves.
        const Rigidbody* host = collider.state_->host;
        if (host && !structural && (inherited || watched == &host->transform())) return;
    } else if (inherited) {
        return;  // the collider's own transform hears of it
    }
    world.QueueCollider(collider, (change & kParent) != 0);
}

void ColliderWatch::TransformDestroyed(Transform&) {
    watched = nullptr;
}

void PhysicsWorldImpl::Watch(Collider& c) {
    ColliderState& st = *c.state_;
    st.watches.clear();
    st.watches.push_back(std::make_unique<ColliderWatch>(*this, c, c.transform(), true));
    if (!st.host) return;
    for (Transform* t = c.transform().parent(); t && t != &st.host->transform(); t = t->parent())
        st.watches.push_back(std::make_unique<ColliderWatch>(*this, c, *t, false));
}

// Bullet takes a body's origin as its centre of mass, so the frame is the object's position
// shifted by comOffset. That offset already includes the scale and only needs turning.
btTransform PhysicsWorldImpl::BodyFrame(const Rigidbody& rb) const {
    const Transform& t = rb.transform();
    const Quat q = t.rotation();
    return ToBt(t.position() + q * rb.state_->comOffset, q);
}

// The centre goes through the full transform, scale included, but the frame itself carries no
// scale: BuildShape was given that.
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
    st.checkedVersion = ~std::uint64_t{0};
    Watch(c);

    const ShapeSpec shapeData = c.shape();
    const Vec3 scale = c.transform().lossyScale();
    // Bullet has no moving concave shapes; a mesh on a body becomes its hull.
    const bool hull =
        shapeData.kind == ShapeSpec::Kind::Mesh && (shapeData.convex || host != nullptr);
    if (!st.built || !(shapeData == st.shapeData) || scale != st.scale || hull != st.hull) {
        st.built = true;
        st.broken = false;
        st.shapeData = shapeData;
        st.scale = scale;
        st.hull = hull;
        st.shape.reset();
        st.edges.reset();
        st.triangles.reset();
        try {
            BuiltShape built = BuildShape(c, shapeData, scale, hull);
            st.shape = std::move(built.shape);
            st.triangles = std::move(built.triangles);
            st.edges = std::move(built.edges);
            st.volume = built.volume;
            if (hull && !shapeData.convex)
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
    st.watches.clear();
    st.tag = {};
}

void PhysicsWorldImpl::RemoveBody(Rigidbody& rb) {
    RigidbodyState& s = *rb.state_;
    if (!s.inWorld) return;
    world.removeRigidBody(s.body.get());
    s.inWorld = false;
}

// Puts the body where its Transform is and adds it to the world. It must be out of the world when
// this is called, as it is after RemoveBody.
void PhysicsWorldImpl::InsertBody(Rigidbody& rb) {
    RigidbodyState& s = *rb.state_;
    btRigidBody& body = *s.body;
    const btTransform frame = BodyFrame(rb);
    body.setWorldTransform(frame);
    body.setInterpolationWorldTransform(frame);
    // The world-space inertia depends on the orientation just set.
    body.updateInertiaTensor();
    world.addRigidBody(&body, kSolidGroup, kSolidMask);
    // A kinematic body never falls asleep. A dynamic one starts awake with its sleep timer at
    // zero, so it reacts to its new surroundings.
    if (rb.isKinematic_) {
        body.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        body.forceActivationState(ACTIVE_TAG);
        body.setDeactivationTime(0);
    }
    // Comes after adding, because addRigidBody can itself give a body the world's gravity.
    body.setGravity(rb.useGravity_ ? world.getGravity() : btVector3(0, 0, 0));
    s.inWorld = true;
    // Remembered so that PushTransforms does not take this placement for a move by game code.
    s.lastPosition = rb.transform().position();
    s.lastRotation = rb.transform().rotation();
    for (Collider* c : s.triggers)
        if (c->state_->object) c->state_->object->setWorldTransform(frame * c->state_->local);
}

// Builds the compound afresh from the solids. The order matters: the centre of mass comes first,
// since the child frames, the inertia and the trigger offsets are all measured from it, and the
// body is added last, with its settings in place.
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
        // The tiny lower limit on the volume keeps the total above zero, so the divisions below
        // hold even for flat shapes.
        Part part{c, inverse * (t.TransformPoint(c->center) - origin), inverse * t.rotation(),
                  std::max(cs.volume, 1e-12)};
        total += part.volume;
        weighted += part.position * static_cast<float>(part.volume);
        parts.push_back(part);
    }
    // Turns world units into the object's local units, leaving axes with almost no scale alone.
    const auto unscale = [&](Vec3 v) {
        for (int i = 0; i < 3; ++i)
            if (std::abs(scale[i]) > 1e-12f) v[i] /= scale[i];
        return v;
    };
    // The volume-weighted mean of the part positions. With volumes 1 and 3 at x = 0 and x = 4 it
    // is 12 / 4 = 3; at an x scale of 2, autoCenter.x is 1.5 and comOffset.x is 3 again. An
    // explicit centre is in the same local units and takes its place.
    s.autoCenter = total > 0.0 ? unscale(weighted / static_cast<float>(total)) : Vec3(0.0f);
    s.comOffset = s.explicitCenter.value_or(s.autoCenter) * scale;

    btMatrix3x3 inertia(0, 0, 0, 0, 0, 0, 0, 0, 0);
    for (const Part& part : parts) {
        const btTransform frame(ToBt(part.rotation), ToBt(part.position - s.comOffset));
        btCollisionShape* shape = part.collider->state_->shape.get();
        compound.addChildShape(frame, shape);
        part.collider->state_->local = frame;
        // Each part counts by its share of the volume, 0.25 and 0.75 for volumes 1 and 3, so the
        // sum is the inertia of a body of mass 1. ApplyBodyParams multiplies it by the real mass.
        inertia += ShapeInertia(*shape, frame, static_cast<btScalar>(part.volume / total));
    }
    if (parts.empty()) {
        // A solid ball of mass 1 and radius 0.5 has 0.4 * 0.5 * 0.5 = 0.1.
        s.unitInertia = Vec3(0.1f);  // a 1 m ball
        s.friction = 0.6f;
        s.bounciness = 0.0f;
    } else {
        // Only the diagonal is kept. The lower limit matters because Bullet reads a zero as an
        // axis that cannot turn.
        s.unitInertia = glm::max(Vec3(inertia[0][0], inertia[1][1], inertia[2][2]), Vec3(1e-6f));
        // A Bullet body has one friction and one restitution, so the first solid in the list
        // decides for all of them.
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
        // The distance from the centre of mass to the nearest face of the bounding box, times 0.8:
        // a box reaching 0.5, 1 and 2 m from it gives 0.4. A centre outside the box gives a
        // negative distance, which becomes 0.
        s.ccdRadius =
            std::max(std::min({-lo.x(), -lo.y(), -lo.z(), hi.x(), hi.y(), hi.z()}), 0.0f) * 0.8f;
    }

    const btTransform frame = BodyFrame(rb);
    for (Collider* c : s.triggers) c->state_->local = frame.inverse() * ColliderFrame(*c);

    ApplyBodyParams(rb, world.getGravity(), stepLength);
    s.rebuild = false;
    InsertBody(rb);
}

// Copies the Rigidbody's settings to the Bullet body, whether or not it is in the world. It uses
// unitInertia, friction and bounciness as RebuildBody last left them.
void PhysicsWorldImpl::ApplyBodyParams(Rigidbody& rb, const btVector3& gravity, float step) {
    RigidbodyState& s = *rb.state_;
    btRigidBody& body = *s.body;
    const int c = rb.constraints_;
    const bool kinematic = rb.isKinematic_;
    // Bits 2, 4 and 8 freeze movement along x, y and z; 16, 32 and 64 freeze rotation about them,
    // and 112 is those three together.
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
    // This factor works along world axes, unlike the inertia above, which belongs to the body's
    // own axes.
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
        // With drag 1 and a step of 0.02 s, d = 1 - 1.02^-50, about 0.63. Over the whole step the
        // speed is multiplied by 0.37^0.02, about 0.98, which is 1 / 1.02.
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
    // With a rebuild pending, RebuildBody will take the body out and add it again anyway, so the
    // settings alone are enough.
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
}

}  // namespace engine
