#pragma once

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/math.h"

// A showcase camera that circles its target slowly (18 degrees per second).
class camorbit : public engine::Component {
  public:
    engine::Ref<engine::GameObject> target;
    float speedMod = 0.9f;
    engine::Vec3 point{0.0f};  // the orbit centre, the target's position when it starts

    void Start() override;
    void Update() override;
};
