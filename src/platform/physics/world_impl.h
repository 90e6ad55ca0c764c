#pragma once

// The physics world's Bullet objects and bookkeeping. Private to the physics package.

#include <cstdint>
#include <functional>
#include <map>
#include <unordered_map>
#include <vector>

#include "platform/physics/collision.h"
#include "platform/physics/physics_internal.h"
#include "platform/physics/physics_world.h"

namespace engine {

class Scene;

// Which pairs Bullet looks at: never two parts of one body, never two colliders without a
// body; a trigger with anything else; solids only when one of them is dynamic.
class PairFilter final : public btOverlapFilterCallback {
  public:
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override;
};

struct PairKey {
    Collider* a;  // the lower address first
    Collider* b;
    bool operator==(const PairKey&) const = default;
};
struct PairKeyHash {
    size_t operator()(const PairKey& k) const {
        const auto a = reinterpret_cast<std::uintptr_t>(k.a);
        const auto b = reinterpret_cast<std::uintptr_t>(k.b);
        return std::hash<std::uintptr_t>()(a * 0x9E3779B97F4A7C15ull ^ b);
    }
};

// One pair of colliders Bullet reported touching.
struct ContactPair {
    bool trigger = false;
    bool active = false;          // touching as of the last delivery
    bool announced = false;       // a trigger pair whose enter went out and whose exit has not
    bool touched = false;         // touching at some substep of this step
    bool final = false;           // overlapping after the step
    bool captured = false;        // relativeVelocity/contacts hold the first touch of this step
    Vec3 relativeVelocity{0.0f};  // a's velocity minus b's
    std::vector<ContactPoint> contacts;  // normals towards a
};

struct PhysicsWorldImpl {
    PhysicsWorldImpl(PhysicsWorld& owner, Engine& engine);
    ~PhysicsWorldImpl();

    PhysicsWorld& owner;
    Engine& engine;
    PairFilter filter;  // before the world, which uses it until it is gone
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

    std::vector<Collider*> colliders;  // registered (live)
    std::vector<Rigidbody*> bodies;
    std::vector<Collider*> unplaced;  // registered since the last sync
    std::vector<Collider*> queued;    // placed ones whose settings or transforms changed
    bool hostsDirty = false;          // a body came or went: colliders may change hands
    size_t triggerCount = 0;
    std::uint64_t nextSerial = 1;

    std::unordered_map<PairKey, ContactPair, PairKeyHash> pairs;
    bool delivering = false;
    bool silent = false;  // shutting down: contacts end without calls
    struct PendingExit {
        Collider* live;
        Collider* gone;
    };
    std::vector<PendingExit> pendingExits;

    std::map<int, std::function<void(float)>> substepCallbacks;
    int nextCallbackId = 1;
    float stepLength = 0.02f;
    int substep = 0;  // of the step running now
    int substepCount = 1;

    // --- registration (from the components' OnEnable/OnDisable) ---
    void Add(Collider& c);
    void Remove(Collider& c);
    void Add(Rigidbody& rb);
    void Remove(Rigidbody& rb);

    // --- bringing Bullet up to date ---
    void SyncStructure(bool full);
    void QueueCollider(Collider& c, bool requeryHost);
    void SyncQueued();
    void Watch(Collider& c);
    void PushTransforms();
    Rigidbody* FindHost(const Collider& c) const;
    bool Differs(const Collider& c) const;
    void Place(Collider& c, Rigidbody* host);
    void Unplace(Collider& c);
    void RebuildBody(Rigidbody& rb);
    // Mass, drag, gravity, constraints and kind onto the Bullet body; needs no world.
    static void ApplyBodyParams(Rigidbody& rb, const btVector3& gravity, float step);
    // A body's settings changed; `kind` when it turned kinematic or back.
    void BodyChanged(Rigidbody& rb, bool kind);
    void InsertBody(Rigidbody& rb);
    void RemoveBody(Rigidbody& rb);
    btTransform BodyFrame(const Rigidbody& rb) const;
    btTransform ColliderFrame(const Collider& c) const;
    std::vector<ChainLink> Chain(const Collider& c, const Rigidbody* host) const;
    void SetGravity(const Vec3& g);

    // --- one step ---
    void Step(float dt, int substeps);
    static void PreTick(btDynamicsWorld* bullet, btScalar h);
    static void PostTick(btDynamicsWorld* bullet, btScalar h);
    void BeforeSubstep(float h, int k, int n);
    void ClampFastMotion();
    void WriteBack();
    void MoveFollowers();

    // --- contacts ---
    Collider* Resolve(const BodyTag& tag, int index) const;
    void ScanContacts(bool final);
    void DeliverContacts();
    void EndContacts(Collider& gone);
    void DrainPendingExits();
    void DropContactsOf(const Scene& scene);
    void Receivers(Collider& side, std::vector<GameObject*>& out) const;
    template <class Fn>
    void DeliverTo(Collider& side, Fn&& call);
};

}  // namespace engine
