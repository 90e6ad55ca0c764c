/*
 * Finds the nearest object that a wheel's ray meets. castRay builds a short-lived visitor and
 * passes it to the broadphase, which calls process for candidate objects; compound shapes are
 * unfolded down to their children, boxes are tested here and other shapes by Bullet. The tests
 * share one fraction, 0 at the ray's start and 1 at its end, which only shrinks as hits are taken,
 * so the result does not hang on the order of visiting.
 */
#include "platform/driving/wheel_raycaster.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Visits what the broadphase finds along the ray and keeps the nearest hit.
struct NearestHit final : btBroadphaseRayCallback {
    // Fills the base class's ray fields, which the broadphase reads while it walks its tree. The
    // two ends must differ, as the direction between them is normalized.
    NearestHit(const btCollisionObject& self, const btVector3& a, const btVector3& b)
        : self(self), from(a), to(b) {
        const btVector3 dir = (b - a).normalized();
        for (int i = 0; i < 3; ++i) {
            // A zero component gets a huge inverse instead of a division by zero: straight down,
            // (0, -1, 0), gives an inverse of -1 and a set sign on y only.
            m_rayDirectionInverse[i] = dir[i] == 0.0f ? BT_LARGE_FLOAT : 1.0f / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0.0f;
        }
        m_lambda_max = dir.dot(b - a);
    }

    bool process(const btBroadphaseProxy* proxy) override {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (object == &self || !object->hasContactResponse() ||
            btGhostObject::upcast(object) != nullptr)
            return true;
        Shape(object, object->getCollisionShape(), object->getWorldTransform());
        return true;
    }

    void Shape(const btCollisionObject* object, const btCollisionShape* shape,
               const btTransform& frame) {
        if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
            Box(object, static_cast<const btBoxShape&>(*shape), frame);
        } else if (shape->isCompound()) {
            const auto& compound = static_cast<const btCompoundShape&>(*shape);
            for (int i = 0; i < compound.getNumChildShapes(); ++i)
                Shape(object, compound.getChildShape(i), frame * compound.getChildTransform(i));
        } else {
            btCollisionWorld::ClosestRayResultCallback closest(from, to);
            // Starting from the best fraction so far lets Bullet drop anything farther away.
            closest.m_closestHitFraction = fraction;
            btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from),
                                            btTransform(btQuaternion::getIdentity(), to),
                                            const_cast<btCollisionObject*>(object), shape, frame,
                                            closest);
            if (closest.hasHit() && closest.m_closestHitFraction < fraction)
                Take(object, closest.m_closestHitFraction, closest.m_hitNormalWorld);
        }
    }

    // Slab test in the box's own frame; a ray that starts inside a box does not hit it.
    void Box(const btCollisionObject* object, const btBoxShape& box, const btTransform& frame) {
        const btTransform inverse = frame.inverse();
        const btVector3 a = inverse * from;
        const btVector3 d = inverse.getBasis() * (to - from);
        const btVector3 half = box.getHalfExtentsWithMargin();
        // The ray is inside the box between enter and leave. With a half height of 0.5 and a ray
        // from y = 2 to y = 0, the y slab gives 0.75 and 1.25, so the top face is hit at 0.75.
        btScalar enter = 0.0f, leave = 1.0f;
        int axis = -1;
        for (int i = 0; i < 3; ++i) {
            if (std::abs(d[i]) < 1e-12f) {
                // A ray parallel to this slab has no crossing to divide for: it misses if it runs
                // outside, otherwise the other axes decide.
                if (a[i] < -half[i] || a[i] > half[i]) return;
                continue;
            }
            btScalar t0 = (-half[i] - a[i]) / d[i];
            btScalar t1 = (half[i] - a[i]) / d[i];
            if (t0 > t1) std::swap(t0, t1);
            if (t0 > enter) enter = t0, axis = i;
            leave = std::min(leave, t1);
            if (enter > leave) return;
        }
        if (axis < 0 || enter >= fraction) return;
        btVector3 n(0, 0, 0);
        // The face entered looks against the ray, so a ray going down gets an upward normal.
        n[axis] = d[axis] > 0.0f ? -1.0f : 1.0f;
        Take(object, enter, frame.getBasis() * n);
    }

    void Take(const btCollisionObject* object, btScalar f, const btVector3& n) {
        hit = object;
        fraction = f;
        normal = n.length2() > 0.0f ? n.normalized() : btVector3(0, 1, 0);
    }

    const btCollisionObject& self;
    btVector3 from, to;
    const btCollisionObject* hit = nullptr;
    btScalar fraction = 1.0f;
    btVector3 normal{0, 1, 0};
};

}  // namespace

// Null means no hit, and result is then left untouched.
void* WheelRaycaster::castRay(const btVector3& from, const btVector3& to,
                              btVehicleRaycasterResult& result) {
    NearestHit search(self_, from, to);
    world_.getBroadphase()->rayTest(from, to, search);
    if (!search.hit) return nullptr;
    result.m_hitPointInWorld = from.lerp(to, search.fraction);
    result.m_hitNormalInWorld = search.normal;
    result.m_distFraction = search.fraction;
    return const_cast<btCollisionObject*>(search.hit);
}

}  // namespace engine
