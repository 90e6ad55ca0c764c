#pragma once

#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/sequence.h"

// A breakable box: the car smashes it and the game drops into a short slow motion.
class boxdetector : public engine::Component {
  public:
    using Object = engine::Ref<engine::GameObject>;

    std::vector<Object> boxpieces;  // the intact box
    Object particles;
    std::string CollectSound;  // asset path; empty: silent

    void OnTriggerEnter(engine::Collider& other) override;
    // Real time, so the slow motion lasts the same on the wall clock whatever the scale.
    engine::Sequence close();
};
