#pragma once

#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"

// A switch volume: the first pass of the car swaps which track objects are shown.
class triggerOn : public engine::Component {
  public:
    using Object = engine::Ref<engine::GameObject>;

    std::vector<Object> ObjsOn;   // hidden until the car passes
    std::vector<Object> ObjsOff;  // shown until the car passes
    std::string CollectSound;     // asset path of the clip
    bool sound = true;

    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;
};
