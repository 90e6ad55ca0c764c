#pragma once

// The Bullet side of the physics package. Only the package's own sources include this.

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/transform.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"

namespace engine {

struct PhysicsWorldImpl;

inline btVector3 ToBt(const Vec3& v) {
    return {v.x, v.y, v.z};
}
inline Vec3 ToVec(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion ToBt(const Quat& q) {
    return {q.x, q.y, q.z, q.w};
}
inline Quat ToQuat(const btQuaternion& q) {
    return {q.w(), q.x(), q.y(), q.z()};
}
inline btTransform ToBt(const Vec3& p, const Quat& q) {
    return btTransform(ToBt(q), ToBt(p));
}

// Collision filter bits, used by ray and sweep tests only (pairs go through PairFilter). Triggers
// answer only rays that ask for them, so neither Bullet's vehicle raycaster nor continuous
// collision sweeps stop at a trigger.
inline constexpr int kSolidGroup = btBroadphaseProxy::DefaultFilter;
inline constexpr int kSolidMask = btBroadphaseProxy::AllFilter;
inline constexpr int kTriggerGroup = btBroadphaseProxy::SensorTrigger;
inline constexpr int kTriggerMask = btBroadphaseProxy::SensorTrigger;

// What a Bullet object stands for, reached through its user pointer.
struct BodyTag {
    Collider* collider = nullptr;    // an object of its own: a static solid or a trigger
    Rigidbody* rigidbody = nullptr;  // the body it is, belongs to or follows
    bool trigger = false;
    bool dynamic = false;  // part of a non-kinematic body
};

// Marks the Bullet objects this package made, so objects others add (with user pointers of
// their own) are never mistaken for ours.
inline constexpr int kTagMark = 0x5d7a;
inline const BodyTag* TagOf(const btCollisionObject* o) {
    if (!o || o->getUserIndex() != kTagMark) return nullptr;
    return static_cast<const BodyTag*>(o->getUserPointer());
}
inline void SetTag(btCollisionObject& o, BodyTag* tag) {
    o.setUserPointer(tag);
    o.setUserIndex(kTagMark);
}

// The local transforms between a collider's object and its body's object, so a child that
// moves relative to its body is noticed without comparing recomputed world values.
struct ChainLink {
    Vec3 position;
    Quat rotation;
    Vec3 scale;
    bool operator==(const ChainLink&) const = default;
};

// Listens to one transform a placed collider depends on: its own (its pose, for a collider
// without a body, and its scale) and, for a collider on a body, each one between it and the
// body's object (the chain). A change that matters queues the collider for the next step.
struct ColliderWatch final : TransformListener {
    ColliderWatch(PhysicsWorldImpl& world, Collider& collider, Transform& transform, bool own);
    ~ColliderWatch();
    ColliderWatch(const ColliderWatch&) = delete;
    ColliderWatch& operator=(const ColliderWatch&) = delete;

    void TransformChanged(Transform& transform, unsigned change) override;
    void TransformDestroyed(Transform& transform) override;

    PhysicsWorldImpl& world;
    Collider& collider;
    Transform* watched;  // null once it is gone
    bool own;            // the collider's own transform, else one of its chain
};

struct ColliderState {
    size_t index = 0;          // slot in the world's list
    std::uint64_t serial = 0;  // registration order, for a stable order of events

    // What the shape was last built from.
    bool built = false;
    bool broken = false;  // could not be built; logged once for this shapeData
    ShapeSpec shapeData;
    Vec3 scale{1.0f};
    bool hull = false;
    double volume = 1.0;
    std::unique_ptr<btTriangleMesh> triangles;  // storage behind a triangle-mesh shape
    std::unique_ptr<btTriangleInfoMap> edges;   // its edges, to smooth contacts across them
    std::unique_ptr<btCollisionShape> shape;

    // Where it is in the world.
    bool placed = false;
    Rigidbody* host = nullptr;  // the body it belongs to (solid) or follows (trigger)
    bool trigger = false;
    Vec3 center{0.0f};
    float friction = 0.6f;
    float bounciness = 0.0f;
    Transform* parent = nullptr;
    std::vector<ChainLink> chain;               // from its object up to the host's object
    std::unique_ptr<btCollisionObject> object;  // static solids and triggers
    BodyTag tag;
    btTransform local = btTransform::getIdentity();  // in the host body's frame
    Vec3 lastPosition{0.0f};  // the object's pose when last pushed into Bullet
    Quat lastRotation{1.0f, 0.0f, 0.0f, 0.0f};
    // The object's transform version when its scale and chain were last found unchanged.
    std::uint64_t checkedVersion = ~std::uint64_t{0};
    std::vector<std::unique_ptr<ColliderWatch>> watches;  // while placed
    bool queued = false;       // in the world's list of colliders to look at again
    bool requeryHost = false;  // a parent changed somewhere above: the body may be another
};

struct RigidbodyState {
    RigidbodyState();
    size_t index = 0;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;
    BodyTag tag;
    std::vector<Collider*> solids;    // the compound's children, by child index
    std::vector<Collider*> triggers;  // trigger colliders following the body
    bool inWorld = false;
    bool rebuild = true;  // its colliders changed: compound, mass properties, centre of mass

    Vec3 unitInertia{0.1f};  // principal moments for a mass of 1, about the object's axes
    Vec3 autoCenter{0.0f};   // object-local, from the colliders
    std::optional<Vec3> explicitCenter;
    Vec3 comOffset{0.0f};  // centre of mass from the object's origin, world units, object axes
    float friction = 0.6f;
    float bounciness = 0.0f;
    float dampingStep = 0.02f;  // the fixed step drag was last mapped for

    Vec3 force{0.0f};  // world, for the coming step
    Vec3 torque{0.0f};
    Vec3 impulse{0.0f};  // world, applied as the coming step begins
    Vec3 angularImpulse{0.0f};
    // Mass-independent turning, scaled by the inertia the body has when the step runs.
    Vec3 angularAcceleration{0.0f};
    Vec3 angularVelocityChange{0.0f};
    float ccdRadius = 0.0f;  // swept sphere, 0 when the body has no solid shape
    btTransform ccdFrom = btTransform::getIdentity();  // before the substep running now
    std::optional<Vec3> movePosition;
    std::optional<Quat> moveRotation;
    bool moving = false;  // a kinematic body on its way from moveFrom to moveTo
    btTransform moveFrom = btTransform::getIdentity();
    btTransform moveTo = btTransform::getIdentity();

    Vec3 lastPosition{0.0f};  // the object's pose as last written or pushed
    Quat lastRotation{1.0f, 0.0f, 0.0f, 0.0f};
    btVector3 preVelocity{0, 0, 0};  // before the substep running now
};

// Shapes, built from a collider's shapeData at a world scale. Throws DataError with a message when
// the collider cannot be built (a missing mesh).
struct BuiltShape {
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btTriangleMesh> triangles;
    std::unique_ptr<btTriangleInfoMap> edges;
    double volume = 0.0;
};
BuiltShape BuildShape(const Collider& collider, const ShapeSpec& shapeData, const Vec3& scale,
                      bool hull);

// Principal moments (about the given frame's axes) of a shape placed at `frame` in a body whose
// centre of mass is the origin, for the given mass: the shape's own inertia rotated into the
// body plus the parallel-axis term. Returns the full tensor.
btMatrix3x3 ShapeInertia(const btCollisionShape& shape, const btTransform& frame, btScalar mass);

}  // namespace engine
