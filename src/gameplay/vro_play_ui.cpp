/*
 * Holds the play controller's class-wide state and registers its fields, operations and statics
 * under the names that scene data and scripts use. Awake publishes the controller through inst,
 * which is how the autopilot reaches it.
 */
#include "gameplay/vro_play_ui.h"

#include "platform/assets/registry.h"

engine::Ref<VRO_PlayUI> VRO_PlayUI::inst;
// Set by OnNext just before it leaves for the menu; being static, it survives the change of scene.
bool VRO_PlayUI::isnextClick = false;
bool VRO_PlayUI::LevelInstantiated = false;

// The latest controller to wake replaces the earlier one, so readers of inst follow the newest
// scene.
void VRO_PlayUI::Awake() {
    inst = engine::Ref<VRO_PlayUI>(this);
}

// Each entry of the header's field list becomes one data field under its own name.
#define VRO_PLAY_UI_REGISTER_FIELD(type, name, init) t.Field(#name, &P::name);

// Fields come from the header's list, but operations are written out by hand: a new method that
// data must call needs its own entry, and changing a string breaks the data that uses it.
STUNTDRIVE_REGISTER_COMPONENT(VRO_PlayUI, [](engine::TypeInfo<VRO_PlayUI>& t) {
    using P = VRO_PlayUI;
    // The macro relies on the names t and P of this scope; the entry for backcount, for example,
    // becomes t.Field("backcount", &P::backcount).
    VRO_PLAY_UI_FIELDS(VRO_PLAY_UI_REGISTER_FIELD)
    t.Operation("LevelSelection", &P::LevelSelection)
        .Operation("showStars", &P::showStars)
        .Operation("SetControls", &P::SetControls)
        .Operation("EnvirementSet", &P::EnvirementSet)
        .Operation("SelectEnvirementnow", &P::SelectEnvirementnow)
        .Operation("toglee", &P::toglee)
        .Operation("pointerDownnos", &P::pointerDownnos)
        .Operation("cameraReverse", &P::cameraReverse)
        .Operation("textoff", &P::textoff)
        .Operation("settingPanelOn", &P::settingPanelOn)
        .Operation("settingPanelOff", &P::settingPanelOff)
        .Operation("LoadRewardVideo", &P::LoadRewardVideo)
        .Operation("OnPause", &P::OnPause)
        .Operation("OnResume", &P::OnResume)
        .Operation("OnRestart", &P::OnRestart)
        .Operation("OnCompleteRestart", &P::OnCompleteRestart)
        .Operation("OnNext", &P::OnNext)
        .Operation("failcall", &P::failcall)
        .Operation("AddCoin", &P::AddCoin)
        .Operation("watchVideo", &P::watchVideo)
        .Operation("GiveCoins", &P::GiveCoins)
        .Operation("ReviveCarVideoFun", &P::ReviveCarVideoFun)
        .Operation("RevivePlay", &P::RevivePlay)
        .Operation("adsSuccess", &P::adsSuccess)
        .Operation("showMediumRect", &P::showMediumRect)
        .Operation("LateshowInterstitial", &P::LateshowInterstitial)
        .Operation("OnHome", &P::OnHome)
        .Operation("GoMainMenu", &P::GoMainMenu)
        .Static("inst", &P::inst)
        .Static("isnextClick", &P::isnextClick)
        .Static("LevelInstantiated", &P::LevelInstantiated);
});

#undef VRO_PLAY_UI_REGISTER_FIELD
