#pragma once

#include "platform/engine/component.h"
#include "platform/engine/math.h"

// A decorative spinner that turns about its own axes.
class rotate : public engine::Component {
  public:
    engine::Vec3 axis{0.0f};  // degrees per second about the object's own x, y, z

    // After everything else has moved this frame, so a spinner on a moving part follows it.
    void LateUpdate() override;
};
