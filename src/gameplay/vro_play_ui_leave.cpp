// Pausing, the ad break in front of every panel, and leaving for the menu.
#include "ads/admob_ads_manager.h"
#include "core/analytics_events.h"
#include "core/kx_ad_ids.h"
#include "core/scene_names.h"
#include "gameplay/scene_objects.h"
#include "gameplay/vro_play_ui.h"
#include "platform/audio/audio_listener.h"
#include "platform/engine/engine.h"

// The run ends early in two cases: there is no ad manager, or InterstitialShowd is set after the
// first attempt. Otherwise it loads a fresh interstitial and tries once more. The manager is
// fetched again after each wait because a pointer held across a co_await could be stale by then.
engine::Sequence VRO_PlayUI::AdBreak(engine::Clock clock, AdBreakWaits waits) {
    const auto wait = [clock](float seconds) {
        return engine::WaitForClock{clock, static_cast<double>(seconds)};
    };
    if (!AdManager()) co_return;
    // Cleared first, so that the test after the first attempt sees an ad of this break and not one
    // left from an earlier break.
    AdmobAdsManager::InterstitialShowd = false;
    AdManager()->ShowSmallBanner();
    AdManager()->ShowMediumBanner();
    if (AdManager()->IsInterstitialAdReady()) {
        co_await wait(waits.beforeShow);
        // The manager is process-wide, but a test or a shutdown may take it away meanwhile.
        if (AdmobAdsManager* ads = AdManager()) ads->ShowInterstitial();
    }
    co_await wait(waits.afterShow);
    if (AdmobAdsManager::InterstitialShowd) co_return;
    if (AdmobAdsManager* ads = AdManager()) ads->LoadInterstitial();
    co_await wait(waits.afterReload);
    if (AdmobAdsManager* ads = AdManager()) ads->ShowInterstitial();
    co_await wait(waits.afterRetry);
}

void VRO_PlayUI::OnPause() {
    Show(AdsLoadingPanel, true);
    Show(RcPanel, false);
    // Near zero but not zero. At this scale one game second takes 10000 real seconds, which is why
    // the pause sequence must wait on the real clock.
    engine::Time::SetTimeScale(0.0001f);
    engine::AudioListener::SetVolume(0.0f);
    backcount = 0;
    StartSequence(Pause_AfterAd());
    if (KX_AdIDs::Check_Analytics) LogAnalyticsEvent(CurrentLevelEvent(analytics::kPauseLevel));
}

engine::Sequence VRO_PlayUI::Pause_AfterAd() {
    // Real time: the game is all but frozen while the pause ad break runs.
    co_await AdBreak(engine::Clock::Real, {4.0f, 1.0f, 5.0f, 1.0f});
    Show(AdsLoadingPanel, false);
    Show(PausePanel, true);
}

void VRO_PlayUI::OnHome() {
    Show(AdsLoadingPanel, true);
    isnextClick = false;
    GoMainMenu();
    backcount = 0;
    if (AdmobAdsManager* ads = AdManager()) {
        ads->hideMediumBanner();
        ads->LoadInterstitial();
    }
}

// Loadingpanel goes up before the scene change is started. While it is shown, Update ignores the
// back key, so a second press cannot start Mainfun again.
void VRO_PlayUI::GoMainMenu() {
    Show(PausePanel, false);
    Show(CompletePanel, false);
    Show(FailPanel, false);
    Show(RcPanel, false);
    Show(Loadingpanel, true);
    StartSequence(Mainfun());
    backcount = 0;
}

engine::Sequence VRO_PlayUI::Mainfun() {
    co_await engine::WaitRealtime(0.0);
    engine::SceneManager::LoadScene(scenes::kMainMenu);
}
