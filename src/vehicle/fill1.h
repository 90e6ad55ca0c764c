#pragma once

#include "platform/base/ref.h"
#include "platform/engine/component.h"
#include "platform/ui/image.h"

// A bar that fills at a steady rate and starts over once full.
class fill1 : public engine::Component {
  public:
    engine::Ref<engine::Image> my1;
    float Speed = 0.0f;  // fill per second

    void Update() override;
};
