/*
 * Drives the menu scene from start-up to the jump into gameplay. Awake publishes the instance and
 * seeds the first coins, OnEnable refreshes the daily reward, and Start resets time and sound and
 * brings the stored unlock progress up to date. Update then does two jobs a frame: while isloading
 * is set it fills the bar and finally starts Onload, which loads the gameplay scene, and it hands
 * the back key to BackKey. What must outlive the scene sits in Progress() and in statics such as
 * VRO_PlayUI::isnextClick, which both Start and Onload read.
 */
#include "menu/vro_hci.h"

#include <string>

#include "ads/admob_ads_manager.h"
#include "core/progress.h"
#include "core/scene_names.h"
#include "core/store_keys.h"
#include "gameplay/vro_play_ui.h"
#include "garage/vro_main_menu.h"
#include "platform/assets/registry.h"
#include "platform/audio/audio_listener.h"
#include "platform/engine/engine.h"
#include "platform/engine/input.h"
#include "rewards/check_daily_reward.h"

engine::Ref<VRO_HCI> VRO_HCI::inst;
int VRO_HCI::numb = 0;
int VRO_HCI::temp = 0;

namespace {

// Three units a second: at time scale 1 the bar reaches 20 in about 6.7 s.
constexpr float kLoadingRate = 3.0f;
constexpr float kLoadingFull = 20.0f;

// False for an unset reference as well as for an object hidden through a parent, so BackKey can
// ask about panels the scene may not have.
bool Active(const VRO_HCI::Object& object) {
    return object && object->activeInHierarchy();
}

}  // namespace

// An unset reference is skipped, so callers switch panels without first checking that the scene
// has them.
void VRO_HCI::Show(const Object& object, bool shown) const {
    if (engine::GameObject* o = object.get()) o->SetActive(shown);
}

void VRO_HCI::ShowCash() {
    if (engine::Text* text = Cashin.get())
        text->text = std::to_string(Progress().GetInt(keys::cash));
}

void VRO_HCI::Awake() {
    inst = engine::Ref<VRO_HCI>(this);
    // The flag is stored before the gift, so later menu loads skip this whole block, its ShowCash
    // call included.
    if (Progress().GetInt(keys::SetUser) == 0) {
        Progress().SetInt(keys::SetUser, 1);
        // A player who went straight into a level (--level) before ever seeing the menu has
        // coins already; the welcome gift must not take them away.
        if (!Progress().HasKey(keys::cash)) Progress().SetInt(keys::cash, 10);
        ShowCash();
    }
}

void VRO_HCI::OnEnable() {
    engine::GameObject* panel = DailRewardPanel.get();
    if (!panel) return;
    if (auto* calendar = panel->GetComponent<Check_Daily_Reward>()) {
        // Must run before the flag below is read. When no reward is due, this method leaves the
        // panel's own state alone.
        calendar->checkreward();
        if (Check_Daily_Reward::DailyRewardAvailable) panel->SetActive(true);
    }
}

void VRO_HCI::Start() {
    if (AdmobAdsManager* ads = AdManager()) {
        ads->hideMediumBanner();
        ads->ShowSmallBanner();
    }
    // The loading bar advances by deltaTime, so a time scale of 0 carried over from earlier would
    // keep it from ever filling.
    engine::Time::SetTimeScale(1.0f);
    engine::AudioListener::SetVolume(1.0f);
    const int level = Progress().GetInt(keys::level_number);
    // The stored value only rises here: compare 4 with level_number 7 becomes 7, while replaying
    // level 2 afterwards leaves it at 7.
    if (Progress().GetInt(keys::compare) < level) Progress().SetInt(keys::compare, level);
    const int compare = Progress().GetInt(keys::compare);
    temp = compare;
    numb = compare;
    // The bound is inclusive: compare 7 opens the eight buttons 0 to 7, if the list has that many.
    UnlockLevels(compare);
    // Goes straight to the level list instead of the main panel. The flag stays set here, and
    // Onload reads it again to decide on the interstitial.
    if (VRO_PlayUI::isnextClick) {
        Show(MainPanel, false);
        Show(LevelPanal, true);
        Show(SelectionPanel, false);
        Show(quitbtnn, false);
        if (VRO_MainMenu* garage = VRO_MainMenu::inst.get()) Show(garage->levlback, true);
    }
    controllerfun(Progress().GetInt(keys::control));
}

void VRO_HCI::Update() {
    if (isloading) {
        if (engine::Slider* bar = loadingbar.get()) {
            // The slider's own value is the progress counter, so a bar that starts at 5 needs only
            // 15 more units, about 5 s at time scale 1.
            bar->SetValue(bar->value() + kLoadingRate * engine::Time::deltaTime());
            if (bar->value() >= kLoadingFull) {
                // Cleared before the sequence starts; left set, each later frame would start
                // another Onload.
                isloading = false;
                StartSequence(Onload());
            }
        } else {
            // A scene without a bar would never leave the loading screen.
            isloading = false;
            StartSequence(Onload());
        }
    }
    if (engine::Input::GetBackKeyDown()) BackKey();
}

// One press does one step: the first active panel in this order takes it, and the quit dialog
// comes up for consideration only when none of the others is open. While the daily reward or the
// loading panel shows, the key is ignored.
void VRO_HCI::BackKey() {
    if (Active(DailRewardPanel) || Active(LoadingPanel)) return;
    VRO_MainMenu* garage = VRO_MainMenu::inst.get();
    if (Active(LevelPanal)) {
        // Without a garage the press still ends here and does not fall through to quitting.
        if (garage) garage->levelBack();
    } else if (garage && Active(garage->EnvirementSlctPanel)) {
        garage->envBack();
    } else if (Active(SelectionPanel) || Active(SettingPanel)) {
        allbackbtnfun();
    } else if (Active(RateUsPanel)) {
        Show(RateUsPanel, false);
    } else if (Active(QuitPanel)) {
        OnQuitNo();
    } else {
        OnQuit();
    }
}

// Control returns to the engine at each co_await, so the scene is requested only after the last
// wait: nominally 0.001 s, or 1.001 s when isnextClick is set.
engine::Sequence VRO_HCI::Onload() {
    engine::Time::SetTimeScale(1.0f);
    co_await engine::WaitSeconds(0.001);
    if (VRO_PlayUI::isnextClick) {
        if (AdmobAdsManager* ads = AdManager()) ads->ShowInterstitial();
        // This wait applies even when there is no ad manager.
        co_await engine::WaitSeconds(1.0);
    }
    engine::SceneManager::LoadScene(scenes::kGamePlay);
}

// The field strings are the keys that scene and prefab files use: PrefabParser rejects a component
// key its type does not know, so renaming one here means changing the data as well.
// ShowInterstitial and CloseobjAfter are overloaded, and the casts pick the form to register.
STUNTDRIVE_REGISTER_COMPONENT(VRO_HCI, [](engine::TypeInfo<VRO_HCI>& t) {
    using P = VRO_HCI;
    t.Field("UserPanel", &P::UserPanel)
        .Field("MainPanel", &P::MainPanel)
        .Field("LevelPanal", &P::LevelPanal)
        .Field("LoadingPanel", &P::LoadingPanel)
        .Field("QuitPanel", &P::QuitPanel)
        .Field("SelectionPanel", &P::SelectionPanel)
        .Field("SettingPanel", &P::SettingPanel)
        .Field("DailRewardPanel", &P::DailRewardPanel)
        .Field("garagebckbtnimg", &P::garagebckbtnimg)
        .Field("RateUsPanel", &P::RateUsPanel)
        .Field("quitbtnn", &P::quitbtnn)
        .Field("backbtnn", &P::backbtnn)
        .Field("playbtnn", &P::playbtnn)
        .Field("warnigprofile", &P::warnigprofile)
        .Field("cam", &P::cam)
        .Field("soundon", &P::soundon)
        .Field("comelater", &P::comelater)
        .Field("malebtn", &P::malebtn)
        .Field("femalebtn", &P::femalebtn)
        .Field("isloading", &P::isloading)
        .Field("loadingbar", &P::loadingbar)
        .Field("LevelNum", &P::LevelNum)
        .Field("Cashin", &P::Cashin)
        .Field("UserName", &P::UserName)
        .Field("userage", &P::userage)
        .Field("name", &P::name)
        .Field("age", &P::age)
        .Field("stars", &P::stars)
        .Field("selectorcontrolls", &P::selectorcontrolls)
        .Field("selectorlevels", &P::selectorlevels)
        .Field("lvllockimgs", &P::lvllockimgs)
        .Field("levelScrol", &P::levelScrol)
        .Field("LoadingFPSDecider", &P::LoadingFPSDecider)
        .Field("AdsLoadingDelay", &P::AdsLoadingDelay)
        .Static("inst", &P::inst)
        .Static("numb", &P::numb)
        .Static("temp", &P::temp)
        .Operation("EdituserProfile", &P::EdituserProfile)
        .Operation("SaveProfile", &P::SaveProfile)
        .Operation("genderfun", &P::genderfun)
        .Operation("OnPlay", &P::OnPlay)
        .Operation("Play", &P::Play)
        .Operation("LevelBackbtn", &P::LevelBackbtn)
        .Operation("settingfun", &P::settingfun)
        .Operation("garageFunction", &P::garageFunction)
        .Operation("garagebackfun", &P::garagebackfun)
        .Operation("rewardfun", &P::rewardfun)
        .Operation("allbackbtnfun", &P::allbackbtnfun)
        .Operation("colorfun", &P::colorfun)
        .Operation("colorhide", &P::colorhide)
        .Operation("controllerfun", &P::controllerfun)
        .Operation("soudfun", &P::soudfun)
        .Operation("laterfun", &P::laterfun)
        .Operation("OnQuit", &P::OnQuit)
        .Operation("OnQuitYes", &P::OnQuitYes)
        .Operation("OnQuitNo", &P::OnQuitNo)
        .Operation("onExitAds", &P::onExitAds)
        .Operation("rateUs", &P::rateUs)
        .Operation("CloseRateUsPanel", &P::CloseRateUsPanel)
        .Operation("ShowRateUs", &P::ShowRateUs)
        .Operation("Rateuslink", &P::Rateuslink)
        .Operation("moreApps", &P::moreApps)
        .Operation("PrivacyPolicy", &P::PrivacyPolicy)
        .Operation("mypaly", &P::mypaly)
        .Operation("timezero", &P::timezero)
        .Operation("timeok", &P::timeok)
        .Operation("ShowInterstitial", static_cast<void (P::*)()>(&P::ShowInterstitial))
        .Operation("delayad", &P::delayad)
        .Operation("CloseobjAfter", static_cast<void (P::*)(const std::string&)>(&P::CloseobjAfter))
        .Operation("LevelSelection", &P::LevelSelection)
        .Operation("starsfun", &P::starsfun)
        .Operation("SetValue", &P::SetValue);
});
