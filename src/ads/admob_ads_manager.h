#pragma once

#include <atomic>

#include "ads/mediation_handler.h"
#include "platform/engine/ref.h"

// The game's ad manager on the mediation SDK. It survives scene loads and is reached through
// Instance (see AdManager below).
class AdmobAdsManager : public MediationHandler {
  public:
    static engine::Ref<AdmobAdsManager> Instance;

    // Set when a full-screen ad has been shown, so the screen behind it knows on its return;
    // written from the SDK's callback threads.
    static std::atomic<bool> InterstitialShowd;
    static std::atomic<bool> RewardVideoShowed;
    static std::atomic<bool> ForeGroundedAD;

    // An app-open ad has loaded and not yet been shown (set on the main thread).
    bool appopenLoaded = false;

    // Banners at the manager's own configured positions. The position-taking versions stay
    // visible next to them.
    using MediationHandler::ShowMediumBanner;
    using MediationHandler::ShowSmallBanner;
    virtual void ShowSmallBanner() = 0;
    virtual void ShowMediumBanner() = 0;
};

// The running ad manager, or null when there is none:
//   if (auto* ads = AdManager()) ads->LoadInterstitial();
inline AdmobAdsManager* AdManager() {
    return AdmobAdsManager::Instance.get();
}
