#pragma once

#include "platform/engine/component.h"

// Picks the graphics quality level from the device's memory size when it starts.
class SystemCompatability : public engine::Component {
  public:
    void Start() override;

    // Level 0 below 2000 MB, 1 up to 4000 MB, 2 up to 6000 MB, 3 above.
    void BestGraphics();
};
