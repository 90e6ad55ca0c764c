#pragma once

#include "platform/engine/component.h"

// The ad manager's bindable operations for the buttons of later scenes. The manager lives in
// the first scene and outlives it, so a scene's buttons cannot reference it in the scene's
// data; they bind to this component of their own scene, which passes each press on to the
// process's manager (and says so in the engine log when there is none).
class AdManagerControls : public engine::Component {
  public:
    void ShowRewardVideo2x(bool ShowMediumBannerAfterVideo);
    void ShowRewardedVideoBtnEvent();
    void CheckGDPRConsentObtained();
};
