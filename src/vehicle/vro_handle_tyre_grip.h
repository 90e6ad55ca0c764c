#pragma once

#include "platform/engine/component.h"

// Keeps the car on the track: against sideways sliding and down onto the road in proportion
// to its forward speed, and, after 0.3 s in the air, a pull of twice its weight so a jump
// comes down instead of floating.
class VRO_HandleTyreGrip : public engine::Component {
  public:
    float airTime = 0.0f;
    int tiresOnGround = 0;
    float xVel = 0.0f;
    float tireGrip = 1000.0f;
    float downforce = 55000.0f;
    float zVel = 0.0f;

    void Start() override;
    void Update() override;
    void FixedUpdate() override;
};
