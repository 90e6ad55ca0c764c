/*
 * Ties colliders to the physics world and to scene data. Enabling a collider registers it with its
 * engine's world, and disabling or destroying it takes it out; in between, a write to a setting
 * queues it for the next step. shape() copies a collider's fields into plain data to build from,
 * while HasShape compares the same fields in place. The registrations at the end expose the
 * settings by name and check numbers before assigning them.
 */
#include "platform/physics/collider.h"

#include <cmath>

#include "platform/assets/registry.h"
#include "platform/engine/game_object.h"
#include "platform/physics/physics_internal.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/world_impl.h"

namespace engine {

// Defined here because ColliderState is incomplete in the header. The contact code reads state_
// without a null check, so it exists from construction on.
Collider::Collider() : state_(std::make_unique<ColliderState>()) {}

Collider::~Collider() {
    // The world and its contact pairs hold raw pointers to colliders, so one destroyed while still
    // registered has to leave first.
    if (world_) world_->Unregister(*this);
}

void Collider::OnEnable() {
    // With no world for this engine the collider stays unregistered, and later setting writes only
    // store their values.
    if (PhysicsWorld* world = PhysicsWorld::Find(engine())) world->Register(*this);
}

void Collider::OnDisable() {
    if (world_) world_->Unregister(*this);
}

void NoteColliderSettingChanged(Collider& c) {
    if (c.world_) c.world_->impl_->QueueCollider(c, false);
}

Rigidbody* Collider::attachedRigidbody() const {
    // The search starts at the collider's own object, and a disabled body does not end it: a
    // collider on a wheel whose own Rigidbody is disabled gets the enabled one on the car above.
    for (Transform* t = &transform(); t; t = t->parent())
        if (auto* rb = t->gameObject().GetComponent<Rigidbody>(); rb && rb->isActiveAndEnabled())
            return rb;
    return nullptr;
}

ShapeSpec BoxCollider::shape() const {
    ShapeSpec s;
    // Only the box's fields are set. The rest keep their defaults (radius 0.5, height 2, direction
    // 1) because ShapeSpec's equality compares every field.
    s.kind = ShapeSpec::Kind::Box;
    s.size = size;
    return s;
}

ShapeSpec SphereCollider::shape() const {
    ShapeSpec s;
    s.kind = ShapeSpec::Kind::Sphere;
    s.radius = radius;
    return s;
}

ShapeSpec CapsuleCollider::shape() const {
    ShapeSpec s;
    s.kind = ShapeSpec::Kind::Capsule;
    s.radius = radius;
    s.height = height;
    s.direction = direction;
    return s;
}

ShapeSpec MeshCollider::shape() const {
    ShapeSpec s;
    s.kind = ShapeSpec::Kind::Mesh;
    s.mesh = mesh;
    s.convex = convex;
    return s;
}

// Each compares what its shape() would set and the defaults shape() leaves, so that HasShape
// agrees with shape() == wanted.
namespace {
const ShapeSpec kUnset;
}  // namespace

// A field added to ShapeSpec must be compared here and in the three below, or HasShape would miss
// a difference that comparing shape() finds.
bool BoxCollider::HasShape(const ShapeSpec& s) const {
    const ShapeSpec& d = kUnset;
    return s.kind == ShapeSpec::Kind::Box && s.size == size.get() && s.radius == d.radius &&
           s.height == d.height && s.direction == d.direction && s.mesh.empty() && !s.convex;
}

bool SphereCollider::HasShape(const ShapeSpec& s) const {
    const ShapeSpec& d = kUnset;
    return s.kind == ShapeSpec::Kind::Sphere && s.radius == radius.get() && s.size == d.size &&
           s.height == d.height && s.direction == d.direction && s.mesh.empty() && !s.convex;
}

bool CapsuleCollider::HasShape(const ShapeSpec& s) const {
    const ShapeSpec& d = kUnset;
    return s.kind == ShapeSpec::Kind::Capsule && s.radius == radius.get() &&
           s.height == height.get() && s.direction == direction.get() && s.size == d.size &&
           s.mesh.empty() && !s.convex;
}

bool MeshCollider::HasShape(const ShapeSpec& s) const {
    const ShapeSpec& d = kUnset;
    // The mesh name is compared in place, where shape() would copy the string.
    return s.kind == ShapeSpec::Kind::Mesh && s.mesh == mesh.get() && s.convex == convex.get() &&
           s.size == d.size && s.radius == d.radius && s.height == d.height &&
           s.direction == d.direction;
}

namespace {

// Sizes in data must be real, non-negative numbers.
float Extent(float v) {
    // NaN < 0 is false, so the sign test alone would let a NaN through. Zero is accepted.
    RequireFinite(v);
    if (v < 0.0f) throw DataError("expected a number of at least 0");
    return v;
}

}  // namespace

STUNTDRIVE_REGISTER_COMPONENT(Collider, [](TypeInfo<Collider>& t) {
    AddProperty(
        t, "isTrigger", [](const Collider& c) { return c.isTrigger.get(); },
        [](Collider& c, bool v) { c.isTrigger = v; });
    AddProperty(
        t, "center", [](const Collider& c) { return c.center.get(); },
        [](Collider& c, Vec3 v) {
            // Unlike a size, an offset may be negative.
            c.center = {RequireFinite(v.x), RequireFinite(v.y), RequireFinite(v.z)};
        });
    AddProperty(
        t, "friction", [](const Collider& c) { return c.friction.get(); },
        [](Collider& c, float v) { c.friction = Extent(v); });
    AddProperty(
        t, "bounciness", [](const Collider& c) { return c.bounciness.get(); },
        [](Collider& c, float v) { c.bounciness = Extent(v); });
});

STUNTDRIVE_REGISTER_COMPONENT(BoxCollider, [](TypeInfo<BoxCollider>& t) {
    t.Base<Collider>();
    AddProperty(
        t, "size", [](const BoxCollider& c) { return c.size.get(); },
        [](BoxCollider& c, Vec3 v) {
            // All three parts are checked before the single assignment, so a bad z leaves the old
            // size whole and a good vector notifies the physics once.
            c.size = {Extent(v.x), Extent(v.y), Extent(v.z)};
        });
});

STUNTDRIVE_REGISTER_COMPONENT(SphereCollider, [](TypeInfo<SphereCollider>& t) {
    t.Base<Collider>();
    AddProperty(
        t, "radius", [](const SphereCollider& c) { return c.radius.get(); },
        [](SphereCollider& c, float v) { c.radius = Extent(v); });
});

STUNTDRIVE_REGISTER_COMPONENT(CapsuleCollider, [](TypeInfo<CapsuleCollider>& t) {
    t.Base<Collider>();
    AddProperty(
        t, "radius", [](const CapsuleCollider& c) { return c.radius.get(); },
        [](CapsuleCollider& c, float v) { c.radius = Extent(v); });
    AddProperty(
        t, "height", [](const CapsuleCollider& c) { return c.height.get(); },
        [](CapsuleCollider& c, float v) { c.height = Extent(v); });
    AddProperty(
        t, "direction", [](const CapsuleCollider& c) { return c.direction.get(); },
        [](CapsuleCollider& c, int v) {
            // Only values from data are checked here: 3 throws and keeps the old axis, while code
            // that assigns direction directly skips this test.
            if (v < 0 || v > 2)
                throw DataError("expected 0, 1 or 2 (X, Y or Z), found " + std::to_string(v));
            c.direction = v;
        });
});

STUNTDRIVE_REGISTER_COMPONENT(MeshCollider, [](TypeInfo<MeshCollider>& t) {
    t.Base<Collider>();
    // The name is stored without a lookup; a missing mesh shows up when the shape is built.
    AddProperty(
        t, "mesh", [](const MeshCollider& c) { return c.mesh.get(); },
        [](MeshCollider& c, std::string v) { c.mesh = std::move(v); });
    AddProperty(
        t, "convex", [](const MeshCollider& c) { return c.convex.get(); },
        [](MeshCollider& c, bool v) { c.convex = v; });
});

}  // namespace engine
