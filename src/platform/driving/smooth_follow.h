#pragma once

#include "platform/base/ref.h"
#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace engine {

class GameObject;

// A softer follow camera that eases towards a point behind and above its target. It shares
// the camera with game code: once something else moves the camera (a scripted stunt view), it
// keeps its hands off until it is next enabled, so the two never fight.
class SmoothFollow : public Component {
  public:
    Ref<GameObject> target;  // empty: the active object tagged "Player", once there is one
    float distance = 10.0f;
    float height = 4.0f;
    float damping = 2.0f;  // per second

    void OnEnable() override;
    void LateUpdate() override;

  private:
    bool placed_ = false;  // it has moved the camera since it was enabled, last to placedAt_
    Vec3 placedAt_{0.0f};
};

}  // namespace engine
