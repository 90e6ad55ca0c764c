#pragma once

#include "platform/engine/component.h"
#include "platform/engine/math.h"

// Spins its object about the world vertical at 100 degrees per second, keeping the tilt it
// was placed with.
class Rotate : public engine::Component {
  public:
    engine::Vec3 angle{0.0f};  // world Euler angles, taken when it starts

    void Start() override;
    void Update() override;
};
