#pragma once

#include <vector>

#include "platform/engine/math.h"

namespace engine {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

// One point where two colliders touch, in world space. The normal points from the other
// collider towards the one receiving the Collision.
struct ContactPoint {
    Vec3 point{0.0f};
    Vec3 normal{0.0f};
    float separation = 0.0f;  // negative while the two overlap
};

// What OnCollisionEnter hands to each side: everything describes the OTHER side, so a
// component compares `collision.gameObject().tag()` with what it is looking for.
struct Collision {
    Collider* collider = nullptr;    // the other collider, never null when delivered
    Rigidbody* rigidbody = nullptr;  // the other's body, null for a static collider
    // This side's velocity minus the other's, as the two met (before the impact was resolved),
    // so its length is the impact speed.
    Vec3 relativeVelocity{0.0f};
    std::vector<ContactPoint> contacts;

    GameObject& gameObject() const;  // the other collider's object
    Transform& transform() const;
};

}  // namespace engine
