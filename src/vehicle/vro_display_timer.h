#pragma once

#include <string>

#include "platform/engine/component.h"
#include "platform/ui/text.h"

// The level clock: scaled game time since the level started (or since a revive reset it),
// shown as minutes, seconds and hundredths.
class VRO_DisplayTimer : public engine::Component {
  public:
    engine::Ref<engine::Text> timer;
    float currTime = 0.0f;

    static engine::Ref<VRO_DisplayTimer> ins;

    void Start() override;
    void Update() override;
    void resettime() { currTime = 0.0f; }

    // "M:SS:HH": whole minutes (any number of digits), seconds and hundredths with two digits.
    static std::string FormatTime(float time);
};
