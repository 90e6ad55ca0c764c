#pragma once

#include "platform/base/ref.h"
#include "platform/engine/component.h"
#include "platform/ui/image.h"

// A full-screen waiting overlay that gives a loaded app-open ad a moment to come up: its bar
// fills in a second of real time (half a second offline), then the ad is offered and the
// overlay closes itself.
class AppOpen_Loading : public engine::Component {
  public:
    engine::Ref<engine::Image> Bar;
    float Loading_Time = 8.0f;
    bool check = false;

    // The overlay most recently opened.
    static engine::Ref<AppOpen_Loading> ins;

    void OnEnable() override;
    void Update() override;
};
