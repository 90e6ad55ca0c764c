#pragma once

#include <btBulletDynamicsCommon.h>

namespace engine {

// The ray a wheel casts: it must not see the car's own chassis, trigger volumes or anything
// else that takes no part in contacts. Boxes are hit exactly: Bullet's general convex ray
// cast misses now and then against a large box (a whole road as one box) and lands up to
// decimetres off, which would drop a wheel's contact or jolt its spring. Other shapes go
// through Bullet's own test. Private to the vehicle package.
class WheelRaycaster final : public btVehicleRaycaster {
  public:
    WheelRaycaster(btCollisionWorld& world, const btCollisionObject& self)
        : world_(world), self_(self) {}

    void* castRay(const btVector3& from, const btVector3& to,
                  btVehicleRaycasterResult& result) override;

  private:
    btCollisionWorld& world_;
    const btCollisionObject& self_;
};

}  // namespace engine
