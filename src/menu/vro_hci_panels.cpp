// The menu controller's buttons: panels, profile, settings, dialogs, links and the small ad
// operations.
#include <string>

#include "ads/admob_ads_manager.h"
#include "core/analytics_events.h"
#include "core/kx_ad_ids.h"
#include "core/outward_links.h"
#include "core/progress.h"
#include "core/scene_names.h"
#include "core/store_keys.h"
#include "gameplay/vro_play_ui.h"
#include "garage/color_picker.h"
#include "menu/interstitial_gate.h"
#include "menu/vro_hci.h"
#include "platform/audio/audio_listener.h"
#include "platform/engine/engine.h"

namespace {

// The waits of the gate between the main panel and the garage, in scaled time.
constexpr MenuGateWaits kPlayGate{3.5f, 0.7f, 0.7f, 5.0f, 0.7f, 1};

// Switches only the ColorPicker component and leaves the object itself active; without an object
// or a picker it does nothing.
void SetPickerEnabled(const VRO_HCI::Object& cam, bool enabled) {
    if (engine::GameObject* o = cam.get())
        if (auto* picker = o->GetComponent<ColorPicker>()) picker->SetEnabled(enabled);
}

}  // namespace

void VRO_HCI::EdituserProfile() {
    Show(UserPanel, true);
}

// Both fields are required: if either is empty, nothing is stored, the warning appears and the
// panel stays open for another try. The age is kept as a string, like the name.
void VRO_HCI::SaveProfile() {
    const std::string nameText = name ? name->text() : std::string();
    const std::string ageText = age ? age->text() : std::string();
    if (nameText.empty() || ageText.empty()) {
        Show(warnigprofile, true);
        StartSequence(warningclose());
        return;
    }
    Progress().SetString(keys::name, nameText);
    Progress().SetString(keys::age, ageText);
    if (engine::Text* t = UserName.get()) t->text = Progress().GetString(keys::name);
    if (engine::Text* t = userage.get()) t->text = Progress().GetString(keys::age);
    Show(UserPanel, false);
    Show(MainPanel, true);
    Show(quitbtnn, true);
    // Replaces the main panel shown just above with the level list, and clears the flag so that
    // this happens once.
    if (VRO_PlayUI::isnextClick) {
        Show(MainPanel, false);
        Show(LevelPanal, true);
        VRO_PlayUI::isnextClick = false;
    }
}

// Serves both SaveProfile and laterfun, so it hides both notices whichever of them started it.
engine::Sequence VRO_HCI::warningclose() {
    co_await engine::WaitSeconds(3.0);
    Show(warnigprofile, false);
    Show(comelater, false);
}

// 0 shows malebtn and every other number shows femalebtn, so the two are never on together.
// Nothing is stored.
void VRO_HCI::genderfun(int num) {
    Show(malebtn, num == 0);
    Show(femalebtn, num != 0);
}

// Goes straight to the level list, without the ad gate that Play puts before the garage.
void VRO_HCI::OnPlay() {
    Show(MainPanel, false);
    Show(LevelPanal, true);
    Show(quitbtnn, false);
    Show(backbtnn, true);
}

// Only starts the way to the garage: AdsLoadingDelay goes up at once, and PlayAfterAd changes the
// panels when the gate has finished.
void VRO_HCI::Play() {
    if (KX_AdIDs::Check_Analytics) LogAnalyticsEvent(std::string(analytics::kPlay));
    if (AdmobAdsManager* ads = AdManager()) {
        ads->hideMediumBanner();
        ads->ShowSmallBanner();
    }
    Show(AdsLoadingDelay, true);
    StartSequence(PlayAfterAd());
}

engine::Sequence VRO_HCI::PlayAfterAd() {
    co_await MenuInterstitialGate(kPlayGate);
    // The panels are swapped while AdsLoadingDelay is still up, and it is hidden after them.
    Show(MainPanel, false);
    Show(SelectionPanel, true);
    Show(quitbtnn, false);
    Show(AdsLoadingDelay, false);
    if (AdmobAdsManager* ads = AdManager()) ads->LoadInterstitial();
}

// Exact reverse of OnPlay: the same four objects, each switched the other way, so a change to one
// method needs its match in the other.
void VRO_HCI::LevelBackbtn() {
    Show(LevelPanal, false);
    Show(MainPanel, true);
    Show(quitbtnn, true);
    Show(backbtnn, false);
}

void VRO_HCI::settingfun() {
    Show(SettingPanel, true);
    Show(MainPanel, false);
    Show(quitbtnn, false);
    Show(backbtnn, true);
}

// Makes the same panel change as PlayAfterAd, but without the gate.
void VRO_HCI::garageFunction() {
    Show(MainPanel, false);
    Show(SelectionPanel, true);
    Show(quitbtnn, false);
}

void VRO_HCI::garagebackfun() {
    Show(MainPanel, true);
    Show(SelectionPanel, false);
    Show(quitbtnn, true);
    Show(backbtnn, false);
    // The picker sits on cam, not on the garage panel, so hiding the panel would not stop it.
    SetPickerEnabled(cam, false);
    Show(garagebckbtnimg, true);
}

void VRO_HCI::rewardfun() {
    Show(DailRewardPanel, true);
    Show(quitbtnn, false);
    Show(backbtnn, true);
}

// Does not ask which panel is open but sets them all, so it works from any of them. A new panel
// that should close on this button has to be hidden here as well.
void VRO_HCI::allbackbtnfun() {
    SetPickerEnabled(cam, false);
    Show(playbtnn, false);
    Show(backbtnn, false);
    Show(quitbtnn, true);
    Show(MainPanel, true);
    Show(LevelPanal, false);
    Show(SelectionPanel, false);
    Show(SettingPanel, false);
    Show(UserPanel, false);
    Show(DailRewardPanel, false);
    Show(garagebckbtnimg, false);
    // With the flag set, the way back ends at the level list, so some of the switches above are
    // reversed. The flag is cleared here, and the next call ends at the main panel.
    if (VRO_PlayUI::isnextClick) {
        VRO_PlayUI::isnextClick = false;
        Show(MainPanel, false);
        Show(LevelPanal, true);
        Show(quitbtnn, false);
        Show(backbtnn, true);
    }
}

void VRO_HCI::colorfun() {
    if (engine::GameObject* o = cam.get())
        if (auto* picker = o->GetComponent<ColorPicker>()) picker->SetEnabled(!picker->enabled());
}

void VRO_HCI::colorhide() {
    SetPickerEnabled(cam, false);
}

void VRO_HCI::controllerfun(int num) {
    Progress().SetInt(keys::control, num);
    // All markers go off before one is lit, so at most one shows. With three markers, 1 lights the
    // second, while 3 or -1 lights none and is logged.
    for (const Object& marker : selectorcontrolls) Show(marker, false);
    if (num < 0 || num >= static_cast<int>(selectorcontrolls.size())) {
        engine::Engine::Current().log().Error("No control scheme marker " + std::to_string(num));
        return;
    }
    Show(selectorcontrolls[static_cast<size_t>(num)], true);
}

// The listener's volume is the only state: anything but 0 counts as on, so 0.4 becomes 0 and the
// next press gives 1, not 0.4.
void VRO_HCI::soudfun() {
    if (engine::AudioListener::volume() != 0.0f) {
        engine::AudioListener::SetVolume(0.0f);
        Show(soundon, false);
    } else {
        engine::AudioListener::SetVolume(1.0f);
        Show(soundon, true);
    }
}

void VRO_HCI::laterfun() {
    Show(comelater, true);
    StartSequence(warningclose());
}

void VRO_HCI::OnQuit() {
    Show(MainPanel, false);
    Show(QuitPanel, true);
    Show(quitbtnn, false);
}

void VRO_HCI::OnQuitYes() {
    engine::Engine::Current().device().Quit();
}

void VRO_HCI::OnQuitNo() {
    Show(QuitPanel, false);
    Show(MainPanel, true);
    Show(quitbtnn, true);
    // onExitAds may have swapped the small banner for the medium one, so staying in the game swaps
    // them back.
    if (AdmobAdsManager* ads = AdManager()) {
        ads->hideMediumBanner();
        ads->ShowSmallBanner();
    }
    if (KX_AdIDs::Check_Analytics) LogAnalyticsEvent(std::string(analytics::kExitNo));
}

void VRO_HCI::onExitAds() {
    if (AdmobAdsManager* ads = AdManager()) {
        ads->hideSmallBanner();
        ads->ShowMediumBanner();
    }
}

// Only schedules the closing, three seconds ahead; ShowRateUs does the opening.
void VRO_HCI::rateUs() {
    Invoke("CloseRateUsPanel", 3.0f);
}

void VRO_HCI::ShowRateUs() {
    Show(RateUsPanel, true);
}

void VRO_HCI::CloseRateUsPanel() {
    Show(RateUsPanel, false);
}

void VRO_HCI::Rateuslink() {
    OpenOutwardLink("rateUs");
}

void VRO_HCI::moreApps() {
    OpenOutwardLink("moreApps");
}

void VRO_HCI::PrivacyPolicy() {
    OpenOutwardLink("privacyPolicy");
}

// Loads the gameplay scene at once, without the loading bar, waits or ad call on the way through
// Onload.
void VRO_HCI::mypaly() {
    engine::SceneManager::LoadScene(scenes::kGamePlay);
}

// Scaled waits such as the one in warningclose stand still until timeok, while CloseObjAfter
// counts real time and goes on.
void VRO_HCI::timezero() {
    engine::Time::SetTimeScale(0.0f);
}

void VRO_HCI::timeok() {
    engine::Time::SetTimeScale(1.0f);
}

// Shows LoadingFPSDecider first and leaves the ad call to delayad, 0.7 seconds later.
void VRO_HCI::ShowInterstitial() {
    Show(LoadingFPSDecider, true);
    Invoke("delayad", 0.7f);
}

void VRO_HCI::delayad() {
    if (AdmobAdsManager* ads = AdManager()) ads->ShowInterstitial();
}

// Asks for the ad at once, unlike the form without arguments; both numbers are ignored.
void VRO_HCI::ShowInterstitial(int, int) {
    if (AdmobAdsManager* ads = AdManager()) ads->ShowInterstitial();
}

void VRO_HCI::CloseobjAfter(const std::string& objectPath) {
    // The path is looked up now, not when the wait is over, so a wrong one is logged straight
    // away.
    engine::GameObject* object = gameObject().scene().Find(objectPath);
    if (!object) {
        engine::Engine::Current().log().Error("CloseobjAfter: no object '" + objectPath + "'");
        return;
    }
    CloseobjAfter(Object(object));
}

void VRO_HCI::CloseobjAfter(Object obj) {
    StartSequence(CloseObjAfter(std::move(obj), 4.0f));
}

// Obj is taken by value because the sequence outlives its caller, and a reference could dangle
// after the wait.
engine::Sequence VRO_HCI::CloseObjAfter(Object Obj, float Time) {
    co_await engine::WaitRealtime(Time);
    Show(Obj, false);
}
