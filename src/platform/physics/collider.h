#pragma once

#include <memory>
#include <string>
#include <utility>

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

class Collider;
// Tells the collider's world that a setting changed (see ColliderSetting).
void NoteColliderSettingChanged(Collider& collider);

// One setting of a collider: it reads as its value, and a write tells the physics, which
// rebuilds this collider, and only this one, at the next step. The world never has to compare
// every collider's settings to find the one that changed.
template <class T>
class ColliderSetting {
  public:
    ColliderSetting(Collider& owner, T value) : owner_(owner), value_(std::move(value)) {}
    ColliderSetting(const ColliderSetting&) = delete;
    ColliderSetting& operator=(const ColliderSetting&) = delete;

    ColliderSetting& operator=(T value) {
        value_ = std::move(value);
        NoteColliderSettingChanged(owner_);
        return *this;
    }
    operator const T&() const { return value_; }
    const T& get() const { return value_; }
    const T* operator->() const { return &value_; }
    friend bool operator==(const ColliderSetting& a, const T& b) { return a.value_ == b; }

  private:
    Collider& owner_;
    T value_;
};

// A solid or trigger volume on an object. Without a Rigidbody on its object or a parent it is
// static. Shapes scale with the object's lossyScale. Field changes take effect at the next
// physics step; disabling the component (or deactivating its object) takes it out of the world
// at once, and enabling it puts it back.
class Collider : public Component {
  public:
    ~Collider() override;

    ColliderSetting<bool> isTrigger{*this, false};
    ColliderSetting<Vec3> center{*this, Vec3(0.0f)};  // in the object's local space
    ColliderSetting<float> friction{*this, 0.6f};
    ColliderSetting<float> bounciness{*this, 0.0f};

    // The live Rigidbody on this object or the nearest parent carrying one, or null.
    Rigidbody* attachedRigidbody() const;

    virtual ShapeSpec shape() const = 0;
    // shape() == wanted, without building one: the physics asks every step.
    virtual bool HasShape(const ShapeSpec& wanted) const = 0;

    void OnEnable() override;
    void OnDisable() override;

  protected:
    Collider();

  private:
    friend class PhysicsWorld;
    friend struct PhysicsWorldImpl;
    friend struct ColliderWatch;
    friend void NoteColliderSettingChanged(Collider& collider);
    std::unique_ptr<ColliderState> state_;
    PhysicsWorld* world_ = nullptr;  // the world it is registered with while live
};

class BoxCollider : public Collider {
  public:
    ColliderSetting<Vec3> size{*this, Vec3(1.0f)};
    ShapeSpec shape() const override;
    bool HasShape(const ShapeSpec& wanted) const override;
};

class SphereCollider : public Collider {
  public:
    ColliderSetting<float> radius{*this, 0.5f};
    ShapeSpec shape() const override;
    bool HasShape(const ShapeSpec& wanted) const override;
};

class CapsuleCollider : public Collider {
  public:
    ColliderSetting<float> radius{*this, 0.5f};
    ColliderSetting<float> height{*this, 2.0f};  // end to end, along `direction`
    ColliderSetting<int> direction{*this, 1};    // 0 X, 1 Y, 2 Z
    ShapeSpec shape() const override;
    bool HasShape(const ShapeSpec& wanted) const override;
};

// Triangles from the MeshLibrary. `convex` builds a convex hull (needed on dynamic bodies; a
// non-convex mesh under a dynamic body is built as its hull, with a log line). Non-convex meshes
// are for static track pieces: ramps, loops, roads.
class MeshCollider : public Collider {
  public:
    ColliderSetting<std::string> mesh{*this, {}};  // empty: the MeshFilter on the same object
    ColliderSetting<bool> convex{*this, false};
    ShapeSpec shape() const override;
    bool HasShape(const ShapeSpec& wanted) const override;
};

}  // namespace engine
