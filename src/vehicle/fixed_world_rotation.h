#pragma once

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/math.h"

// An object that keeps one world rotation whatever the object it came with does: the car's
// reference for the track's rotation-reset volumes, which set the car straight along the
// level. A child turns with its parent, so when it starts it lets go of the car and stays
// where it is, turned to `eulerAngles`; it goes when the car goes.
class FixedWorldRotation : public engine::Component {
  public:
    engine::Vec3 eulerAngles{0.0f};  // degrees, world axes

    void Start() override;
    void Update() override;

  private:
    engine::Ref<engine::GameObject> owner_;
    bool hadOwner_ = false;
};
