#pragma once

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/ui/button.h"

// The mode panel's locks: the city opens after the fourth level, the desert after the eleventh,
// and once opened they stay open.
class EnvirementSelection : public engine::Component {
  public:
    engine::Ref<engine::Button> Env1;
    engine::Ref<engine::Button> Env2;
    engine::Ref<engine::Button> Env3;
    engine::Ref<engine::GameObject> Env1Lock;
    engine::Ref<engine::GameObject> Env2Lock;
    engine::Ref<engine::GameObject> Env3Lock;

    void Start() override;
};
