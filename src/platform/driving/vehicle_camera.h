#pragma once

#include "platform/base/ref.h"
#include "platform/engine/component.h"

namespace engine {

class GameObject;

// The chase camera: after everything else has moved, it swings in behind its target and
// above it, looking at it, easing height and heading separately so turns and jumps are
// followed softly. Disabled, it leaves the camera where it is (stunt views, fails).
class VehicleCamera : public Component {
  public:
    Ref<GameObject> target;        // empty: the active object tagged "Player", once there is one
    float distance = 15.0f;        // behind the target, on the ground plane
    float height = 5.0f;           // above the target
    float heightDamping = 2.0f;    // per second
    float rotationDamping = 3.0f;  // per second
    float lookAtHeight = 1.0f;     // the point looked at, above the target's origin

    void LateUpdate() override;
};

}  // namespace engine
