#pragma once

#include "platform/engine/component.h"
#include "platform/ui/image.h"

// A fill-bar timer: from the moment its panel shows, the bar fills in TimeDelay seconds, and
// then the panel closes itself (when AutoClose). panelDelay counts game time, which stands
// nearly still under the gameplay's frozen panels; panelDelayRealTime counts real time.
class panelDelay : public engine::Component {
  public:
    bool check = false;
    engine::Ref<engine::Image> Bar;
    float TimeDelay = 1.0f;
    bool AutoClose = true;

    void OnEnable() override;
    void Update() override;

  protected:
    virtual float FrameSeconds() const;

  private:
    float fill_ = 0.0f;  // kept here too, so a panel without a bar still closes
};

class panelDelayRealTime : public panelDelay {
  protected:
    float FrameSeconds() const override;
};
