#pragma once

#include <string_view>

#include "platform/engine/component.h"
#include "platform/ui/button.h"

// A panel button that reports its press: the analytics event of its role (when analytics is
// on) and, always, the same name in the debug log. One small component per role, so the scene
// data names the role by the component it puts on the button.
class PanelButtonEvent : public engine::Component {
  public:
    engine::Ref<engine::Button> RateUSButton;

    void Start() override;

  protected:
    void Report(std::string_view prefix);

  private:
    virtual void OnClick() = 0;
};

#define STUNTDRIVE_PANEL_BUTTON(Type, Op)  \
    class Type : public PanelButtonEvent { \
      public:                              \
        void Op();                         \
                                           \
      private:                             \
        void OnClick() override { Op(); }  \
    };

STUNTDRIVE_PANEL_BUTTON(pause_resume, pauseresume)
STUNTDRIVE_PANEL_BUTTON(pause_restart, pauserestart)
STUNTDRIVE_PANEL_BUTTON(pause_Home, pausemain)
STUNTDRIVE_PANEL_BUTTON(Success_Next, SuccessNext)
STUNTDRIVE_PANEL_BUTTON(Success_Restart, SuccessRestart)
STUNTDRIVE_PANEL_BUTTON(Success_Home, SuccessHome)
STUNTDRIVE_PANEL_BUTTON(Fail_Restart, FailRestart)
STUNTDRIVE_PANEL_BUTTON(Fail_Home, FailHome)

#undef STUNTDRIVE_PANEL_BUTTON
