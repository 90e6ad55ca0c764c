// App-open ads, the hooks of the rewarded-video waiting overlay, and the house interstitial.
#include <chrono>
#include <string>

#include "ads/admob_ads_manager.h"
#include "ads/logging.h"
#include "ads/xrq_ad_ids.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene.h"
#include "platform/engine/time.h"
#include "platform/sdk/mobile_ads_sdk.h"
#include "rewards/reward_video_loading.h"

namespace {

using Manager = AdmobAdsManager;

engine::Log& EngineLog() {
    return engine::Engine::Current().log();
}

// An app-open ad older than this is not worth holding on to when a new one is asked for.
constexpr std::chrono::hours kAppOpenAdLifetime{4};

}  // namespace

// ------------------------------------------------------------------------------ app-open

bool AdmobAdsManager::IsAppOpenAdAvailable() const {
    // The age counts only while appopenLoaded is set, and the limit itself is excluded: an ad
    // loaded at 10:00 is available at 13:59 and no longer at 14:00. With the flag down, any held
    // ad counts as available, whatever its age, so an ad that is finished with must be released
    // before a new load is tried.
    return appOpenAd &&
           (!appopenLoaded ||
            engine::Engine::Current().clocks().utcNow() - AppOpenAdloadTime < kAppOpenAdLifetime);
}

// Works with or without a held ad, and the status is reset in both cases. appopenLoaded is left as
// it was, so that flag alone does not prove that an ad is held.
void AdmobAdsManager::DestroyAd() {
    if (appOpenAd) {
        EngineLog().Info("Destroying app open ad.");
        appOpenAd->Destroy();
        appOpenAd.reset();
    }
    aoAdStatus = AdLoadingStatus::NotLoaded;
}

void AdmobAdsManager::LoadAppOpenAd() {
    // The Loading test keeps a second request from starting while one is unanswered. NoInventory
    // does not block, so a later call can try again after a failure.
    if (!isAdmobInitialized || IsAppOpenAdAvailable() || aoAdStatus == AdLoadingStatus::Loading ||
        !canShowAppOpen) {
        EngineLog().Info("Returning from loading app open ad");
        return;
    }
    if (!Online()) return;
    engine::MobileAdsSdk* sdk = Sdk();
    if (!sdk) return;
    // An ad still held at this point has failed the availability test above, which means it has
    // reached the age limit.
    if (appOpenAd) DestroyAd();
    Logging::Log("ZV >> Admob:App oppen ad:LoadRequest");
    // Set before the request goes out, so that a call arriving before the answer is turned away by
    // the check at the top.
    aoAdStatus = AdLoadingStatus::Loading;
    engine::AppOpenAd::Load(
        *sdk, ADMOB_ID.ADMOB_APPOPEN_AD_ID, Request(),
        [hop = Hop()](std::shared_ptr<engine::AppOpenAd> ad, std::optional<engine::AdError> error) {
            // A failure only records the status; no retry is scheduled here, and the next
            // LoadAppOpenAd call makes the new attempt.
            if (error) {
                hop([](Manager&) {
                    aoAdStatus = AdLoadingStatus::NoInventory;
                    Logging::Log("ZV >> Admob: AppOpenAd:NoInventory ");
                });
                return;
            }
            if (!ad) {
                hop([](Manager&) {
                    aoAdStatus = AdLoadingStatus::NotLoaded;
                    Logging::Log("ZV >> Admob: AppOpen is null Error ");
                    EngineLog().Error(
                        "Unexpected error: App open ad load event fired with  null ad and null "
                        "error.");
                });
                return;
            }
            // The closure holds a shared pointer, which keeps the ad alive until the main thread
            // takes it over. If the manager is gone by then, the step is skipped and that
            // reference is simply released.
            hop([ad](Manager& m) {
                EngineLog().Info("App open ad loaded with response : " + ad->responseInfo());
                m.appOpenAd = ad;
                m.AppOpenAdloadTime = engine::Engine::Current().clocks().utcNow();
                aoAdStatus = AdLoadingStatus::Loaded;
                Logging::Log("ZV >> Admob:aoad:Loaded_");
                m.appopenLoaded = true;
                // Registered in the same main-thread step that publishes the ad, so a
                // ShowAppOpenAd call on that thread cannot come before the handlers are in place.
                m.RegisterAppOpenEvents(ad);
            });
        });
}

void AdmobAdsManager::RegisterAppOpenEvents(const std::shared_ptr<engine::AppOpenAd>& ad) {
    const MainThreadHop hop = Hop();
    ad->paid.Add([hop](const engine::AdValue& value) {
        // The text is built inside the callback because value is only a reference. The amount is
        // in millionths of the currency unit: 1500000 with "USD" means 1.50 dollars.
        hop([line = "App open ad paid " + std::to_string(value.valueMicros) + " " +
                    value.currencyCode + "."](Manager&) { EngineLog().Info(line); });
    });
    ad->impressionRecorded.Add(
        [hop] { hop([](Manager&) { EngineLog().Info("App open ad recorded an impression."); }); });
    ad->clicked.Add([hop] { hop([](Manager&) { EngineLog().Info("App open ad was clicked."); }); });
    ad->opened.Add([hop] {
        // The status is written straight from the callback, whereas isShowingAppOpenAd is a plain
        // bool and has to wait for the main thread.
        aoAdStatus = AdLoadingStatus::NoInventory;
        hop([](Manager& m) {
            EngineLog().Info("App open ad full screen content opened.");
            m.isShowingAppOpenAd = true;
        });
    });
    // The handlers are stored in the ad itself, so a shared pointer captured here would make the
    // ad own itself and never be freed.
    const std::weak_ptr<engine::AppOpenAd> shown = ad;
    const auto finished = [shown](Manager& m) {
        if (auto gone = shown.lock()) {
            gone->Destroy();
            // The manager lets go only if it still holds this very ad; a newer one that has taken
            // its place stays.
            if (m.appOpenAd == gone) m.appOpenAd.reset();
        }
    };
    ad->closed.Add([hop, finished] {
        hop([finished](Manager& m) {
            EngineLog().Info("App open ad full screen content closed.");
            // The ad has to be released before LoadAppOpenAd below. Once appopenLoaded is false,
            // an ad still held would count as available and the reload would return without a
            // request.
            finished(m);
            m.isShowingAppOpenAd = false;
            Logging::Log("ZV >> Admob:aoad:Closed_");
            aoAdStatus = AdLoadingStatus::NotLoaded;
            m.appopenLoaded = false;
            m.LoadAppOpenAd();
        });
    });
    ad->failedToShow.Add([hop, finished](const engine::AdError& error) {
        // The error is turned into text here because the reference may not outlive the callback.
        // The step then follows the same order as closing: release the ad, clear the flag, ask for
        // the next one.
        hop([finished, text = error.ToString()](Manager& m) {
            finished(m);
            aoAdStatus = AdLoadingStatus::NotLoaded;
            Logging::Log("ZV >> Admob:aoad:FailedToShow");
            m.appopenLoaded = false;
            m.LoadAppOpenAd();
            EngineLog().Error("App open ad failed to open full screen content with error : " +
                              text);
        });
    });
}

void AdmobAdsManager::ShowAppOpenAd() {
    // Both the flag and the pointer are tested because DestroyAd clears only the pointer. After an
    // old ad was dropped and its replacement failed to load, the flag can still be true with
    // nothing to show.
    if (!isAdmobInitialized || !Online() || isShowingAppOpenAd || !canShowAppOpen ||
        !appopenLoaded || !appOpenAd)
        return;
    Logging::Log("ZV >> Admob:aoad:ShowCall_H_Ecpm");
    Logging::Log("ZV >> Admob:aoad:WillDisplay_H_Ecpm");
    appOpenAd->Show();
}

void AdmobAdsManager::SHowBannerAfterAppOpenAd() {
    ShowSmallBanner();
}

void AdmobAdsManager::showLoading() {}

// ------------------------------------------------------------------------------ the overlay

void AdmobAdsManager::ShowRewardVideo2x(bool ShowMediumBannerAfterVideo) {
    if (ShowMediumBannerAfterVideo) hideMediumBanner();
    if (engine::GameObject* panel = RewardLoadingPanel.get()) panel->SetActive(true);
    // Leaves a note for CloseRewardVideoNotification to bring the medium banner back. A call with
    // false does not withdraw a note left earlier.
    if (ShowMediumBannerAfterVideo) Reward_Video_Loading::ShowMRECAfterVideo = true;
}

void AdmobAdsManager::CloseRewardVideoNotification() {
    if (Reward_Video_Loading* overlay = Reward_Video_Loading::ins.get())
        if (engine::GameObject* message = overlay->MessagePanel.get()) message->SetActive(false);
    if (Reward_Video_Loading::ShowMRECAfterVideo) {
        ShowMediumBanner();
        // Cleared once used, so closing the message again does not show the medium banner a second
        // time.
        Reward_Video_Loading::ShowMRECAfterVideo = false;
    }
}

void AdmobAdsManager::RewardAdReadytoShow() {
    EngineLog().Info("RewardVideoReady");
    // Without a waiting overlay the event has no effect beyond the log line.
    if (Reward_Video_Loading* overlay = Reward_Video_Loading::ins.get()) {
        EngineLog().Info("RewardVideoReady///");
        overlay->Loading_Time = 0.5f;
    }
}

// ------------------------------------------------------------------------------ house interstitial

void AdmobAdsManager::ShowCrossPermotion_Interstitial() {
    if (!XRQ_AdIDs::UseCrossPermotion) return;
    if (CPInterstitial.empty()) {
        Logging::Log("No CP_Interstitial available.");
        return;
    }
    // Must come before the two lines below: it reads the showing flags that they clear.
    HideAllBannersOn_CpInterstitial();
    // House banners give up their showing flags while the interstitial is up; the isCP flags stay
    // set, and Close_CP_Interstitial restores the showing flags from them.
    if (isCP_MRec_Showing) isMRecShowing = false;
    if (isCP_SM_Showing) isSmallBannerShowing = false;
    // Starts from -1, which gives index 0 on the first call. The index is stored even if that
    // slot's object is missing, so the next call moves on instead of trying the same slot again.
    const std::int32_t next =
        NextCrossPromotionIndex(CP_Interstitial_lastShownIndex, CPInterstitial.size());
    if (engine::GameObject* item = CPInterstitial[static_cast<size_t>(next)].get())
        item->SetActive(true);
    CP_Interstitial_lastShownIndex = next;
    // Time scale 0 stops scaled game time behind the ad; Close_CP_Interstitial sets it to 1,
    // whatever it was before.
    engine::Time::SetTimeScale(0.0f);
}

void AdmobAdsManager::HideAllBannersOn_CpInterstitial() {
    // Hides only the SDK's own banners and leaves isSmallBannerShowing and isMRecShowing set,
    // which is how closing knows what to bring back.
    if (isSmallBannerShowing && !isCP_SM_Showing && SmallBanner) SmallBanner->Hide();
    if (isMRecShowing && !isCP_MRec_Showing && MediumBanner) MediumBanner->Hide();
}

void AdmobAdsManager::Close_CP_Interstitial(const std::string& panelPath) {
    // The first loaded scene that has the path wins, and the pointer overload does the actual
    // closing.
    for (engine::Scene* scene : engine::Engine::Current().loadedScenes()) {
        if (engine::GameObject* panel = scene->Find(panelPath)) {
            Close_CP_Interstitial(panel);
            return;
        }
    }
    EngineLog().Error("Close_CP_Interstitial: no object '" + panelPath + "'");
}

void AdmobAdsManager::Close_CP_Interstitial(engine::GameObject* Panel) {
    // A null panel skips only this step; time and banners are still restored.
    if (Panel) Panel->SetActive(false);
    engine::Time::SetTimeScale(1.0f);
    // Tested before the house flags are restored below: ShowCrossPermotion_Interstitial cleared
    // this flag for a house banner, so a true value here normally stands for an SDK banner. Moving
    // the restore up would call ShowSmallBanner for house banners as well.
    if (isSmallBannerShowing) ShowSmallBanner();
    if (isCP_MRec_Showing) isMRecShowing = true;
    if (isCP_SM_Showing) isSmallBannerShowing = true;
    // After the restore above, isMRecShowing is true for house ads too, so isCP_MRec_Showing has
    // to be ruled out before the SDK's banner is shown.
    if (isMRecShowing && !isCP_MRec_Showing && MediumBanner) {
        MediumBanner->Show();
        MediumBanner->SetPosition(engine::AdPosition::BottomLeft);
    }
}
