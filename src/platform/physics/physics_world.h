#pragma once

#include <functional>
#include <memory>

#include "platform/engine/engine.h"
#include "platform/engine/math.h"

class btDiscreteDynamicsWorld;

namespace engine {

class Collider;
class Rigidbody;
struct PhysicsWorldImpl;

struct RaycastHit {
    Vec3 point{0.0f};
    Vec3 normal{0.0f};
    float distance = 0.0f;
    Collider* collider = nullptr;
    Rigidbody* rigidbody() const;  // the collider's attached body, or null
};

// Rigid bodies, colliders, triggers and contacts on Bullet, as an engine service:
//   engine.AddService<PhysicsWorld>(engine);
// Each fixed step: bring Bullet up to date with the scene (new and changed colliders and bodies,
// transforms moved by game code), step it in `substeps()` equal internal steps, write dynamic
// bodies back to their objects, then hand out the contacts that started and ended. No game code
// runs while Bullet is inside a step.
//
// Contacts: OnTriggerEnter/OnTriggerExit(Collider& other) and OnCollisionEnter(Collision&) reach
// every component of both objects, and of the object carrying the Rigidbody when the collider
// sits on a child of it; once per start and once per end of each collider pair. A trigger pair
// needs a Rigidbody (kinematic or not) on one side; a solid pair needs a dynamic body. A trigger
// overlaps while Bullet reports a penetrating contact point (distance < 0); a solid pair touches
// within 1 cm. When a collider leaves the world (its component disabled, its object deactivated
// or destroyed) its contacts end: the other side gets OnTriggerExit at once (after the
// delivery in progress, when that is where it happened) if it is still live, the leaving side
// gets nothing, and enters still waiting to be delivered for it are dropped. A scene unload ends
// its contacts silently.
class PhysicsWorld : public EngineService {
  public:
    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The engine's world, or null. Components find theirs through their own engine(); the
    // form without one is the class-wide lookup for game code and tests.
    static PhysicsWorld* Find(Engine& engine);
    static PhysicsWorld* Find();

    Vec3 gravity() const { return gravity_; }
    void SetGravity(const Vec3& g);
    // Internal Bullet steps per fixed step (1 to 64, default 4).
    int substeps() const { return substeps_; }
    void SetSubsteps(int substeps);

    void FixedStep(float dt) override;
    void BeforeSceneUnload(Scene& scene) override;
    void Shutdown() override;

    // The nearest collider along the ray, within maxDistance. Triggers only when asked;
    // `ignore` skips one body (a car's own chassis).
    bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit,
                 bool hitTriggers = false, const Rigidbody* ignore = nullptr);

    // For the vehicle package. Actions added to it (btActionInterface) run every internal
    // substep. Objects it adds itself take no part in contacts.
    btDiscreteDynamicsWorld& bullet();
    // Runs before every internal substep, with the substep's length, after AddForce forces are
    // applied for it. Game code must not run here. Returns an id for RemoveSubstepCallback.
    int AddSubstepCallback(std::function<void(float)> callback);
    void RemoveSubstepCallback(int id);

    // Bodies and colliders registered (live), for tests and tools.
    size_t rigidbodyCount() const;
    size_t colliderCount() const;

  private:
    friend class Collider;
    friend void NoteColliderSettingChanged(Collider& collider);
    friend class Rigidbody;
    friend struct PhysicsWorldImpl;
    void Register(Collider& c);
    void Unregister(Collider& c);
    void Register(Rigidbody& rb);
    void Unregister(Rigidbody& rb);

    Engine& engine_;
    Vec3 gravity_{0.0f, -9.81f, 0.0f};
    int substeps_ = 4;
    std::unique_ptr<PhysicsWorldImpl> impl_;
};

}  // namespace engine
