/*
 * Reports presses of the pause, success and fail panels' buttons. Start attaches a listener to the
 * button on the same object; a press then runs OnClick, which calls the role's operation, and that
 * passes its event prefix to Report.
 */
#include "gameplay/panel_button_events.h"

#include "core/analytics_events.h"
#include "core/kx_ad_ids.h"
#include "platform/assets/registry.h"
#include "platform/engine/engine.h"

void PanelButtonEvent::Start() {
    // Replaces whatever reference the scene data put in this field with the button on the
    // component's own object.
    RateUSButton = engine::Ref<engine::Button>(gameObject().GetComponent<engine::Button>());
    if (engine::Button* button = RateUSButton.get()) {
        // The listener is held by the button, so it captures a Ref instead of a bare pointer and
        // does nothing once the component is gone.
        const engine::Ref<PanelButtonEvent> self(this);
        button->AddListener([self] {
            if (PanelButtonEvent* me = self.get()) me->OnClick();
        });
    }
}

void PanelButtonEvent::Report(std::string_view prefix) {
    const std::string name = CurrentLevelEvent(prefix);
    if (KX_AdIDs::Check_Analytics) LogAnalyticsEvent(name);
    engine::Engine::Current().log().Debug(name);
}

void pause_resume::pauseresume() {
    Report(analytics::kPauseResumeLevel);
}
void pause_restart::pauserestart() {
    Report(analytics::kPauseRestartLevel);
}
void pause_Home::pausemain() {
    Report(analytics::kPauseHomeLevel);
}
void Success_Next::SuccessNext() {
    Report(analytics::kSuccessNextLevel);
}
void Success_Restart::SuccessRestart() {
    Report(analytics::kSuccessRestartLevel);
}
void Success_Home::SuccessHome() {
    Report(analytics::kSuccessHomeLevel);
}
void Fail_Restart::FailRestart() {
    Report(analytics::kFailRestartLevel);
}
void Fail_Home::FailHome() {
    Report(analytics::kFailHomeLevel);
}

// #Op turns the method's name into its registered name, so renaming a method also renames the
// operation, such as "pauseresume".
#define STUNTDRIVE_REGISTER_PANEL_BUTTON(Type, Op)                              \
    STUNTDRIVE_REGISTER_COMPONENT(Type, [](engine::TypeInfo<Type>& t) {         \
        t.Field("RateUSButton", &Type::RateUSButton).Operation(#Op, &Type::Op); \
    })

STUNTDRIVE_REGISTER_PANEL_BUTTON(pause_resume, pauseresume);
STUNTDRIVE_REGISTER_PANEL_BUTTON(pause_restart, pauserestart);
STUNTDRIVE_REGISTER_PANEL_BUTTON(pause_Home, pausemain);
STUNTDRIVE_REGISTER_PANEL_BUTTON(Success_Next, SuccessNext);
STUNTDRIVE_REGISTER_PANEL_BUTTON(Success_Restart, SuccessRestart);
STUNTDRIVE_REGISTER_PANEL_BUTTON(Success_Home, SuccessHome);
STUNTDRIVE_REGISTER_PANEL_BUTTON(Fail_Restart, FailRestart);
STUNTDRIVE_REGISTER_PANEL_BUTTON(Fail_Home, FailHome);
