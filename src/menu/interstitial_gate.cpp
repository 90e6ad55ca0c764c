#include "menu/interstitial_gate.h"

#include "ads/admob_ads_manager.h"

engine::Sequence MenuInterstitialGate(MenuGateWaits waits) {
    if (!AdManager()) co_return;
    AdmobAdsManager::InterstitialShowd = false;
    AdManager()->ShowSmallBanner();
    AdManager()->ShowMediumBanner();
    if (AdManager()->IsInterstitialAdReady()) {
        co_await engine::WaitSeconds(waits.ready);
        // The manager lives for the whole process, but a test or a shutdown may take it away
        // during a wait: every step looks again.
        if (AdmobAdsManager* ads = AdManager()) {
            ads->ShowInterstitial();
            ads->hideMediumBanner();
        }
        co_await engine::WaitSeconds(waits.afterShow);
    } else {
        co_await engine::WaitSeconds(waits.notReady);
    }
    if (AdmobAdsManager::InterstitialShowd) {
        if (AdmobAdsManager* ads = AdManager()) ads->hideMediumBanner();
        co_return;
    }
    if (AdmobAdsManager* ads = AdManager()) ads->LoadInterstitial();
    co_await engine::WaitSeconds(waits.afterReload);
    if (AdmobAdsManager* ads = AdManager()) ads->ShowInterstitial();
    co_await engine::WaitSeconds(waits.afterRetry);
    for (int i = 0; i < waits.closingHides; ++i)
        if (AdmobAdsManager* ads = AdManager()) ads->hideMediumBanner();
}
