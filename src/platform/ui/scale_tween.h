#pragma once

#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace engine {

// A looping "press me" pulse on the object's local scale. While enabled it swells from the
// scale it had when it was switched on (its rest scale) to rest × scaleTo and back, once every
// `duration` seconds of scaled time; switched off (or its object hidden) it puts the rest scale
// back, so a button never stays caught half-swollen.
class ScaleTween : public Component {
  public:
    float scaleTo = 1.1f;   // the peak, as a factor of the rest scale
    float duration = 1.0f;  // seconds of scaled time for one swell and return

    void OnEnable() override;
    void Update() override;
    void OnDisable() override;

    const Vec3& restScale() const { return rest_; }

  private:
    Vec3 rest_{1.0f};
    double phase_ = 0.0;  // seconds into the current cycle
    bool reportedBadTuning_ = false;
};

}  // namespace engine
