#pragma once

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"

// On the car panel: while the player looks at the cars, the camera turns the other way round
// and a little faster.
class Carpanels : public engine::Component {
  public:
    engine::Ref<engine::GameObject> cam;

    void OnEnable() override;
};
