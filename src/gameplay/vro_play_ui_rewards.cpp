// The double-reward and revive offers. Their waits count real time: the game is all but frozen
// while they are on screen.
#include <string>

#include "ads/admob_ads_manager.h"
#include "core/coins.h"
#include "core/progress.h"
#include "core/store_keys.h"
#include "gameplay/scene_objects.h"
#include "gameplay/vro_play_ui.h"
#include "platform/audio/audio_listener.h"
#include "platform/driving/vehicle_camera.h"
#include "platform/engine/engine.h"
#include "vehicle/vro_display_timer.h"

namespace {
// An unset text gives an empty Object, so callers need no check of their own before they
// dereference the component.
VRO_PlayUI::Object ObjectOf(const engine::Ref<engine::Text>& text) {
    return text ? VRO_PlayUI::Object(&text->gameObject()) : VRO_PlayUI::Object{};
}

// The bonus for the doubled reward: twice the reward, on top of the reward already paid.
void PayDoubleReward(int reward) {
    // AddCoins is applied twice instead of once with reward * 2, so the int multiplication, which
    // could overflow, never happens and both additions go through the same helper.
    Progress().SetInt(keys::cash,
                      AddCoins(AddCoins(Progress().GetInt(keys::cash), reward), reward));
}
}  // namespace

// The flags must be cleared before the sequence starts. videoReward reads RewardVideoShowed
// without resetting it, so a true left from an earlier video would send it down the branch that
// pays nothing itself.
void VRO_PlayUI::watchVideo() {
    AdmobAdsManager::RewardVideoShowed = false;
    AdmobAdsManager::InterstitialShowd = false;
    StartSequence(videoReward());
}

// Without a network the offer costs nothing: spinner and notice take two real seconds each, then
// the button returns and the player can try again. With a network, the coins come either from
// GiveCoins, called back by the ad, or from the fallback branch below.
engine::Sequence VRO_PlayUI::videoReward() {
    Show(RewardButton, false);
    if (!engine::Engine::Current().device().NetworkReachable()) {
        Show(loadCircle, true);
        co_await engine::WaitRealtime(2.0);
        Show(loadCircle, false);
        Show(internetprob, true);
        engine::Engine::Current().log().Debug("Error. Check internet connection!");
        co_await engine::WaitRealtime(2.0);
        Show(internetprob, false);
        Show(RewardButton, true);
        co_return;
    }
    Show(loadCircle, true);
    Show(watchVideoOBj, true);
    if (AdmobAdsManager* ads = AdManager()) {
        // The callback may run after this component is gone, so it holds a Ref and checks it
        // instead of capturing a raw this.
        const engine::Ref<VRO_PlayUI> self(this);
        ads->ShowRewardedVideo([self] {
            if (VRO_PlayUI* ui = self.get()) ui->GiveCoins();
        });
    }
    co_await engine::WaitRealtime(1.5);
    // Nothing is paid in this branch, since GiveCoins pays when the ad calls back. Adding a
    // payment here would pay the bonus a second time.
    if (AdmobAdsManager::RewardVideoShowed) {
        Show(loadCircle, false);
        Show(ObjectOf(levelReward), false);
        co_await engine::WaitRealtime(0.5);
    } else {
        // No video came: one interstitial attempt, and the reward all the same.
        if (AdmobAdsManager* ads = AdManager()) ads->ShowInterstitial();
        PayDoubleReward(CASHNUM);
        co_await engine::WaitRealtime(2.0);
        if (AdmobAdsManager* ads = AdManager()) ads->LoadInterstitial();
        AdmobAdsManager::InterstitialShowd = false;
        co_await engine::WaitRealtime(0.5);
    }
    Show(loadCircle, false);
    Show(ObjectOf(levelReward), false);
    Show(ObjectOf(NewReward), true);
}

// Sets the same final widgets as the end of videoReward, so the screen comes out the same
// whichever of the two runs last.
void VRO_PlayUI::GiveCoins() {
    Show(loadCircle, false);
    Show(ObjectOf(levelReward), false);
    Show(ObjectOf(NewReward), true);
    PayDoubleReward(CASHNUM);
}

void VRO_PlayUI::ReviveCarVideoFun() {
    if (engine::Engine::Current().device().NetworkReachable())
        StartSequence(ReviveCar());
    else
        Show(internetprobRevive, true);
}

// Both outcomes end on PlayPanel. With a video, the callback runs LevelSelection. Without one, the
// sequence tries an interstitial, loads the next and waits about four more real seconds. The game
// stays almost stopped until RevivePlay sets the time scale back to 1.
engine::Sequence VRO_PlayUI::ReviveCar() {
    AdmobAdsManager::RewardVideoShowed = false;
    Revive = true;
    Show(WatchViseoForRevive, false);
    Show(LoadingforRevive, true);
    Show(ObjectOf(revivetext), false);
    Show(watchVideoOBj, true);
    if (AdmobAdsManager* ads = AdManager()) {
        const engine::Ref<VRO_PlayUI> self(this);
        ads->ShowRewardedVideo([self] {
            if (VRO_PlayUI* ui = self.get()) ui->LevelSelection();
        });
    }
    co_await engine::WaitRealtime(1.5);
    if (!AdmobAdsManager::RewardVideoShowed) {
        if (AdmobAdsManager* ads = AdManager()) ads->ShowInterstitial();
        co_await engine::WaitRealtime(2.0);
        if (AdmobAdsManager* ads = AdManager()) ads->LoadInterstitial();
        AdmobAdsManager::InterstitialShowd = false;
        co_await engine::WaitRealtime(2.0);
        engine::Time::SetTimeScale(0.001f);
    }
    Show(PlayPanel, true);
    Show(RevivePanel, false);
    // Puts the offer's own widgets back as they were before the sequence, so that RevivePanel is
    // ready for the next time it is shown.
    Show(WatchViseoForRevive, true);
    Show(LoadingforRevive, false);
}

// Undoes the frozen state: time, chase camera, driving controls and sound all come back. Once the
// stage and car are loaded, LevelSelection does not load them again but moves the current car back
// to its start.
void VRO_PlayUI::RevivePlay() {
    engine::Time::SetTimeScale(1.0f);
    if (engine::GameObject* cam = rccam.get())
        if (auto* chase = cam->GetComponent<engine::VehicleCamera>()) chase->SetEnabled(true);
    Show(RcPanel, true);
    Show(PlayPanel, false);
    LevelSelection();
    engine::AudioListener::SetVolume(1.0f);
    if (VRO_DisplayTimer* timer = VRO_DisplayTimer::ins.get()) timer->currTime = 0.0f;
}

void VRO_PlayUI::adsSuccess() {
    if (AdmobAdsManager* ads = AdManager()) {
        ads->ShowInterstitial();
        ads->ShowSmallBanner();
        ads->ShowMediumBanner();
    }
}

void VRO_PlayUI::showMediumRect() {
    if (AdmobAdsManager* ads = AdManager()) ads->ShowMediumBanner();
}

void VRO_PlayUI::LateshowInterstitial() {
    if (AdmobAdsManager* ads = AdManager()) ads->ShowInterstitial();
}
