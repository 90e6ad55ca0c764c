// Interstitials and rewarded videos: one ad of each at a time, loaded when a caller asks and
// shown when a caller asks. Nothing here times anything; the screens decide when.
#include <sstream>
#include <string>

#include "ads/admob_ads_manager.h"
#include "ads/logging.h"
#include "ads/xrq_ad_ids.h"
#include "core/progress.h"
#include "core/store_keys.h"
#include "platform/engine/engine.h"
#include "platform/sdk/mobile_ads_sdk.h"

namespace {

using Manager = AdmobAdsManager;

engine::Log& EngineLog() {
    return engine::Engine::Current().log();
}

// The amount is printed in micros, millionths of the currency unit, without conversion: 5000 in
// USD reads "paid 5000 USD."
std::string Paid(const char* what, const engine::AdValue& value) {
    return std::string(what) + " paid " + std::to_string(value.valueMicros) + " " +
           value.currencyCode + ".";
}

}  // namespace

// ------------------------------------------------------------------------------ interstitial

bool AdmobAdsManager::IsInterstitialAdReady() {
    // Holding an ad is not enough: one that was already shown may still be in the slot, so the ad
    // itself is asked as well.
    return interstitial && interstitial->CanShowAd();
}

// Destroy releases the SDK's side before our pointer is dropped. Calling this with an empty slot
// does nothing.
void AdmobAdsManager::DestroyInterAd() {
    if (!interstitial) return;
    EngineLog().Info("Destroying interstitial ad.");
    interstitial->Destroy();
    interstitial.reset();
}

void AdmobAdsManager::LoadInterstitial() {
    // An ad that can still be shown is kept, and a request under way is not doubled. Both switches
    // must be on, the same pair ShowInterstitial tests.
    if (!isAdmobInitialized || IsInterstitialAdReady() || iAdStatus == AdLoadingStatus::Loading ||
        !XRQ_AdIDs::IfUseInetstitial || !XRQ_AdIDs::IfUseInterinsidegameplay || !Online())
        return;
    engine::MobileAdsSdk* sdk = Sdk();
    if (!sdk) return;
    // Past the guard, whatever is in the slot can no longer be shown, so it is cleared before its
    // replacement is requested.
    DestroyInterAd();
    // Set before Load, because the callback may write the outcome from another thread; set
    // afterwards, it could overwrite that outcome and leave the status stuck at Loading.
    iAdStatus = AdLoadingStatus::Loading;
    engine::InterstitialAd::Load(
        *sdk, ADMOB_ID.ADMOB_INTERTITIAL_AD_ID, Request(),
        [hop = Hop()](std::shared_ptr<engine::InterstitialAd> ad,
                      std::optional<engine::AdError> error) {
            // The atomic status is written at once on the callback's thread, while the engine's
            // log is reached through the hop. The text is made here so that the hopped work owns
            // it.
            if (error) {
                iAdStatus = AdLoadingStatus::NoInventory;
                hop([text = error->ToString()](Manager&) {
                    EngineLog().Error("Interstitial ad failed to load an ad with error : " + text);
                });
                return;
            }
            if (!ad) {
                iAdStatus = AdLoadingStatus::NotLoaded;
                hop([](Manager&) {
                    EngineLog().Error(
                        "Unexpected error: Interstitial load event fired with null ad and null "
                        "error.");
                });
                return;
            }
            // The slot is taken on the main thread, with its status, so a caller never sees
            // it loaded without its ad.
            hop([ad](Manager& m) {
                EngineLog().Info("Interstitial ad loaded with response : " + ad->responseInfo());
                m.interstitial = ad;
                // The handlers are attached before the status says Loaded, so no one acting on
                // that status can show the ad without them.
                m.RegisterInterstitialEvents(ad);
                iAdStatus = AdLoadingStatus::Loaded;
            });
        });
}

void AdmobAdsManager::RegisterInterstitialEvents(
    const std::shared_ptr<engine::InterstitialAd>& ad) {
    const MainThreadHop hop = Hop();
    ad->paid.Add(
        [](const engine::AdValue& value) { Logging::Log(Paid("Interstitial ad", value)); });
    ad->impressionRecorded.Add([] { Logging::Log("Interstitial ad recorded an impression."); });
    ad->clicked.Add([] { Logging::Log("Interstitial ad was clicked."); });
    // An ad serves for one showing, so its status drops as soon as it opens, without waiting for
    // the main thread.
    ad->opened.Add([hop] {
        iAdStatus = AdLoadingStatus::NotLoaded;
        hop([](Manager&) { Logging::Log("ZV >> Admob:iad:Displayed"); });
    });
    // The handler is stored in the ad itself, so a shared pointer in it would make the ad own
    // itself and never be freed. The weak one lets it go.
    const std::weak_ptr<engine::InterstitialAd> shown = ad;
    ad->closed.Add([hop, shown] {
        hop([shown](Manager& m) {
            iAdStatus = AdLoadingStatus::NotLoaded;
            if (auto gone = shown.lock()) {
                gone->Destroy();
                // Empties the slot only if it still holds the ad that closed; an ad put there
                // since then stays.
                if (m.interstitial == gone) m.interstitial.reset();
            }
            Logging::Log("ZV >> Admob:iad:Closed");
            // Asks for the next ad straight away, through the usual guards, so nothing is sent
            // while offline or switched off.
            m.LoadInterstitial();
        });
    });
    ad->failedToShow.Add([hop](const engine::AdError& error) {
        hop([text = error.ToString()](Manager&) {
            EngineLog().Error("Interstitial ad failed to open full screen content with error : " +
                              text);
            // The ad breaks read the flag as "an interstitial was on screen" and skip their
            // retry on it, and the game never left the foreground: neither claim holds now.
            InterstitialShowd = false;
            ForeGroundedAD = false;
        });
    });
}

void AdmobAdsManager::ShowInterstitial() {
    if (!isAdmobInitialized) {
        // The call only tries the set-up again and shows nothing; the caller has to ask once more
        // later.
        TryingtoInitializedAgain();
        return;
    }
    if (!XRQ_AdIDs::IfUseInetstitial || !XRQ_AdIDs::IfUseInterinsidegameplay) return;
    if (!interstitial) {
        Logging::Log("Interstitial in null");
        return;
    }
    if (!interstitial->CanShowAd()) {
        Logging::Log("Interstitial Not Loaded");
        return;
    }
    Logging::Log("ZV >> Admob:iad:WillDisplay");
    // Raised before Show, so it is already set if the ad covers the game during that call. The
    // failedToShow handler takes it back together with InterstitialShowd.
    ForeGroundedAD = true;
    interstitial->Show();
    InterstitialShowd = true;
}

// ------------------------------------------------------------------------------ rewarded

bool AdmobAdsManager::IsRewardedAdReady() {
    return rewardBasedVideo && rewardBasedVideo->CanShowAd();
}

void AdmobAdsManager::DestroyRewardAd() {
    if (!rewardBasedVideo) return;
    EngineLog().Info("Destroying rewarded ad.");
    rewardBasedVideo->Destroy();
    rewardBasedVideo.reset();
}

void AdmobAdsManager::LoadRewardedVideo() {
    // Unlike the interstitial, this has no XRQ_AdIDs switch to pass; only set-up, network and an
    // ad ready or on its way decide.
    if (!isAdmobInitialized || IsRewardedAdReady() || rAdStatus == AdLoadingStatus::Loading ||
        !Online())
        return;
    engine::MobileAdsSdk* sdk = Sdk();
    if (!sdk) return;
    Logging::Log("ZV >> Admob:rad:LoadRequest");
    DestroyRewardAd();
    // Goes ahead of Load for the same reason as iAdStatus: the callback's result must be the last
    // write.
    rAdStatus = AdLoadingStatus::Loading;
    engine::RewardedAd::Load(
        *sdk, ADMOB_ID.ADMOB_REWARDED_AD_ID, Request(),
        [hop = Hop()](std::shared_ptr<engine::RewardedAd> ad,
                      std::optional<engine::AdError> error) {
            if (error) {
                hop([](Manager&) { Logging::Log("Reward video Failed to Load. No Fill"); });
                rAdStatus = AdLoadingStatus::NoInventory;
                return;
            }
            if (!ad) {
                rAdStatus = AdLoadingStatus::NotLoaded;
                hop([](Manager&) {
                    EngineLog().Error(
                        "Unexpected error: Rewarded load event fired with null ad and null error.");
                });
                return;
            }
            hop([ad](Manager& m) {
                Logging::Log("ZV >> Admob:rad:Loaded");
                m.rewardBasedVideo = ad;
                m.RegisterRewardedEvents(ad);
                rAdStatus = AdLoadingStatus::Loaded;
                // Comes last, so that a handler that asks IsRewardedAdReady or shows the ad at
                // once finds the slot, the events and the status all in place.
                for (const auto& handler : RewardVideoLoadedEvent.Handlers()) handler();
            });
        });
}

void AdmobAdsManager::RegisterRewardedEvents(const std::shared_ptr<engine::RewardedAd>& ad) {
    const MainThreadHop hop = Hop();
    // The line is built before the hop, since the value is a reference into the SDK's callback and
    // may be gone by the time the main thread logs it.
    ad->paid.Add([hop](const engine::AdValue& value) {
        hop([line = Paid("Rewarded ad", value)](Manager&) { EngineLog().Info(line); });
    });
    ad->impressionRecorded.Add(
        [hop] { hop([](Manager&) { EngineLog().Info("Rewarded ad recorded an impression."); }); });
    ad->clicked.Add([hop] { hop([](Manager&) { EngineLog().Info("Rewarded ad was clicked."); }); });
    ad->opened.Add([hop] {
        rAdStatus = AdLoadingStatus::NotLoaded;
        hop([](Manager&) { Logging::Log("ZV >> Admob:RewardVideo :Displayed"); });
    });
    ad->closed.Add([hop] {
        rAdStatus = AdLoadingStatus::NotLoaded;
        Logging::Log("ZV >> Admob:rad:Closed_H_Ecpm");
        // The closed ad is still in the slot here. LoadRewardedVideo destroys it once CanShowAd
        // turns false, which is why this handler, unlike the interstitial's, does no clearing
        // itself.
        hop([](Manager& m) { m.LoadRewardedVideo(); });
    });
    // Only the status changes and the error is logged; no new load is started from here, so the
    // next one waits for a caller.
    ad->failedToShow.Add([hop](const engine::AdError& error) {
        rAdStatus = AdLoadingStatus::NotLoaded;
        Logging::Log("ZV >> Admob:rad:FailedToShow");
        hop([text = error.ToString()](Manager&) {
            EngineLog().Error("Rewarded ad failed to open full screen content with error : " +
                              text);
        });
    });
}

void AdmobAdsManager::ShowRewardedVideo(RewardUserDelegate _delegate) {
    Logging::Log("ZV >> Admob:rad:ShowCall");
    // Stored before the readiness test, so a call that shows nothing still replaces the earlier
    // delegate. The reward goes to whichever was stored last when it is granted.
    SetNotifyReward(std::move(_delegate));
    if (!rewardBasedVideo || !rewardBasedVideo->CanShowAd()) {
        Logging::Log("Rewarded ad is not ready yet.");
        return;
    }
    Logging::Log("ZV >> Admob:rad:WillDisplay");
    ForeGroundedAD = true;
    // The SDK grants the reward on the main thread, where the screens that pay it live.
    rewardBasedVideo->Show([](const engine::Reward& reward) {
        // Works on a local copy, so a delegate that stores a new one while it runs does not
        // destroy itself. An empty delegate is skipped.
        if (RewardUserDelegate notify = NotifyReward()) notify();
        std::ostringstream amount;
        amount << reward.amount;  // 10, not 10.000000
        EngineLog().Info("Rewarded ad granted a reward: " + amount.str() + " " + reward.type);
    });
    // Says that Show was called, not that the reward was earned; the grant is reported only by the
    // callback above.
    RewardVideoShowed = true;
    engine::ProgressStore& store = Progress();
    // Takes the mark down once a video has been started, and writes to the store only if it was
    // set. The early return above leaves it alone.
    if (store.GetInt(keys::Showing2XRewarded) == 1) store.SetInt(keys::Showing2XRewarded, 0);
}

void AdmobAdsManager::ShowRewardedVideoBtnEvent() {
    // The delegate may run long after this call, so it holds an engine reference instead of this.
    // If the manager is gone by then, get() gives null and nothing happens.
    const engine::Ref<AdmobAdsManager> self(this);
    ShowRewardedVideo([self] {
        if (AdmobAdsManager* m = self.get()) m->EventGiveReward();
    });
}

void AdmobAdsManager::EventGiveReward() {
    Logging::Log("Reward Successfully Given!");
}
