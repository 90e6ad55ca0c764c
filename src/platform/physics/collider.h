#pragma once

#include <memory>
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace engine {

class PhysicsWorld;
class Rigidbody;
struct ColliderState;  // the Bullet side, private to the physics package

// The shape a collider asks for, as plain data, so the world can build it and tell when a
// field changed since it was built.
struct ShapeSpec {
    enum class Kind { Box, Sphere, Capsule, Mesh };
    Kind kind = Kind::Box;
    Vec3 size{1.0f};      // box
    float radius = 0.5f;  // sphere, capsule
    float height = 2.0f;  // capsule, end to end
    int direction = 1;    // capsule axis: 0 X, 1 Y, 2 Z
    std::string mesh;     // mesh name; empty: the MeshFilter on the same object
    bool convex = false;  // mesh: convex hull instead of triangles
    bool operator==(const ShapeSpec&) const = default;
};

// A solid or trigger volume on an object. Without a Rigidbody on its object or a parent it is
// static. Shapes scale with the object's lossyScale. Field changes take effect at the next
// physics step; disabling the component (or deactivating its object) takes it out of the world
// at once, and enabling it puts it back.
class Collider : public Component {
  public:
    ~Collider() override;

    bool isTrigger = false;
    Vec3 center{0.0f};  // in the object's local space
    float friction = 0.6f;
    float bounciness = 0.0f;

    // The live Rigidbody on this object or the nearest parent carrying one, or null.
    Rigidbody* attachedRigidbody() const;

    virtual ShapeSpec shape() const = 0;

    void OnEnable() override;
    void OnDisable() override;

  protected:
    Collider();

  private:
    friend class PhysicsWorld;
    friend struct PhysicsWorldImpl;
    std::unique_ptr<ColliderState> state_;
    PhysicsWorld* world_ = nullptr;  // the world it is registered with while live
};

class BoxCollider : public Collider {
  public:
    Vec3 size{1.0f};
    ShapeSpec shape() const override;
};

class SphereCollider : public Collider {
  public:
    float radius = 0.5f;
    ShapeSpec shape() const override;
};

class CapsuleCollider : public Collider {
  public:
    float radius = 0.5f;
    float height = 2.0f;  // end to end, along `direction`
    int direction = 1;    // 0 X, 1 Y, 2 Z
    ShapeSpec shape() const override;
};

// Triangles from the MeshLibrary. `convex` builds a convex hull (needed on dynamic bodies; a
// non-convex mesh under a dynamic body is built as its hull, with a log line). Non-convex meshes
// are for static track pieces: ramps, loops, roads.
class MeshCollider : public Collider {
  public:
    std::string mesh;  // empty: the MeshFilter on the same object
    bool convex = false;
    ShapeSpec shape() const override;
};

}  // namespace engine
