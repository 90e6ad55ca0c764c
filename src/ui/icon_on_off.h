#pragma once

#include <vector>

#include "platform/base/ref.h"
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"

// Swaps icons with its panel: while the panel shows, On is shown and Off hidden; when it goes
// away, NewOn is shown and NewOff hidden. Either half can be switched off.
class IconOnOff : public engine::Component {
  public:
    bool Enable = true;
    std::vector<engine::Ref<engine::GameObject>> On;
    std::vector<engine::Ref<engine::GameObject>> Off;
    bool Disable = true;
    std::vector<engine::Ref<engine::GameObject>> NewOn;
    std::vector<engine::Ref<engine::GameObject>> NewOff;

    void OnEnable() override;
    void OnDisable() override;
};
