#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/ref.h"
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/sequence.h"

// A chaser light over two rows of objects: ObjsOn[i] is the lit look of light i, ObjsOff[i]
// its dark look. Two fronts `half` lights apart sweep along the rows turning them on, then two
// more sweep turning them off, for as long as the object stays active.
class ONOFF : public engine::Component {
  public:
    bool check = true;  // the next sweep turns the lights on
    std::vector<engine::Ref<engine::GameObject>> ObjsOn;
    std::vector<engine::Ref<engine::GameObject>> ObjsOff;
    std::int32_t half = 0;

    void Start() override;

  private:
    engine::Sequence Cycle();
    // Lights i and i + half as one step of a sweep; false once the rows no longer fit it.
    bool Step(std::int64_t i, bool on);
    std::int64_t StepsPerSweep() const;
    std::string FirstGap() const;
};
