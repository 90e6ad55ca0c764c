#pragma once

#include <memory>

#include "platform/engine/component.h"
#include "platform/engine/math.h"

class btRigidBody;

namespace engine {

class PhysicsWorld;
struct RigidbodyState;  // the Bullet side, private to the physics package

// How AddForce and friends act. All four act on the next physics step (velocity() shows them
// after it), the same however many substeps it takes.
//   Force           newtons, spread over the step:        dv = F * dt / m
//   Acceleration    mass-independent force:               dv = a * dt
//   Impulse         newton-seconds, as the step begins:   dv = J / m
//   VelocityChange  mass-independent impulse:             dv = v
enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

// Bit flags; position freezes are world axes, rotation freezes the body's own local axes
// (FreezeRotationY | FreezeRotationZ leaves only the roll about the body's X axis).
enum class RigidbodyConstraints : int {
    None = 0,
    FreezePositionX = 2,
    FreezePositionY = 4,
    FreezePositionZ = 8,
    FreezeRotationX = 16,
    FreezeRotationY = 32,
    FreezeRotationZ = 64,
    FreezePosition = 14,
    FreezeRotation = 112,
    FreezeAll = 126,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr int operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<int>(a) & static_cast<int>(b);
}

// A simulated body. Colliders on its object and on children without a Rigidbody of their own
// make up its shape. The Bullet body exists from construction to destruction (body() never
// changes); it is in the world while the component is live. Every setter works at any time.
//
// The Bullet body's frame is the object's frame moved to the centre of mass: its origin is
// transform().TransformPoint(centerOfMass()), its rotation the object's rotation. Points given
// to Bullet in the body's frame (wheel mounts) are object-local points minus
// centerOfMass() * lossyScale.
class Rigidbody : public Component {
  public:
    Rigidbody();
    ~Rigidbody() override;

    float mass() const { return mass_; }
    void SetMass(float mass);  // kilograms, at least 1e-7
    // Linear damping per second: each step v *= 1 / (1 + drag * dt).
    float drag() const { return drag_; }
    void SetDrag(float drag);
    float angularDrag() const { return angularDrag_; }
    void SetAngularDrag(float drag);
    bool useGravity() const { return useGravity_; }
    void SetUseGravity(bool use);
    // A kinematic body is moved by game code only; switching it on stops the body where it is
    // (zero velocity), switching it off lets it fall from there.
    bool isKinematic() const { return isKinematic_; }
    void SetKinematic(bool kinematic);
    int constraints() const { return constraints_; }
    void SetConstraints(int flags);
    void SetConstraints(RigidbodyConstraints flags) { SetConstraints(static_cast<int>(flags)); }
    // Object-local. Until one is set it follows the colliders (volume-weighted centre).
    Vec3 centerOfMass() const;
    void SetCenterOfMass(const Vec3& local);
    void ResetCenterOfMass();
    Vec3 worldCenterOfMass() const;

    Vec3 velocity() const;
    void SetVelocity(const Vec3& v);
    Vec3 angularVelocity() const;  // radians per second, world axes
    void SetAngularVelocity(const Vec3& w);
    Vec3 GetPointVelocity(const Vec3& worldPoint) const;

    void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(const Vec3& localForce, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
    void AddRelativeTorque(const Vec3& localTorque, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(const Vec3& force, const Vec3& worldPoint,
                            ForceMode mode = ForceMode::Force);

    // A dynamic body is put there at the next step (keeping its velocity); a kinematic one
    // travels there during the next step, so what it pushes is pushed smoothly.
    void MovePosition(const Vec3& position);
    void MoveRotation(const Quat& rotation);

    void Sleep();
    void WakeUp();
    bool IsSleeping() const;

    // The Bullet body, for the vehicle package: never null, the same pointer for the
    // component's whole life. While the component is live it is in the world with its shape
    // (asking for it builds a body that is due). Forces applied to it directly between steps
    // last one internal substep only; use AddForce, or apply them from a substep callback or
    // a btActionInterface. Its user pointer and user index are the physics package's.
    btRigidBody* body() const;

    void OnEnable() override;
    void OnDisable() override;

  private:
    friend class PhysicsWorld;
    friend struct PhysicsWorldImpl;
    void Refresh(bool kind);  // settings changed: pass them to the Bullet body

    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    int constraints_ = 0;
    std::unique_ptr<RigidbodyState> state_;
    PhysicsWorld* world_ = nullptr;  // the world it is registered with while live
};

}  // namespace engine
