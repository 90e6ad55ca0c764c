#pragma once

#include "ads/admob_ads_manager.h"

// An ad manager whose answers a test chooses: whether an interstitial is ready, and whether
// showing one reaches the screen (it then reports back through InterstitialShowd).
class ScriptedAds : public AdmobAdsManager {
  public:
    bool interstitialReady = false;
    bool showReachesScreen = false;
    int shows = 0, loads = 0, mediumHides = 0;

    // A test installs it as the instance itself; it starts nothing of the real manager's.
    void Awake() override {}
    void Start() override {}
    void OnApplicationPause(bool) override {}

    bool IsRewardedAdReady() override { return false; }
    bool IsMediumBannerReady() override { return true; }
    bool IsSmallBannerReady() override { return true; }
    bool IsInterstitialAdReady() override { return interstitialReady; }
    void LoadSmallBanner() override {}
    void LoadMediumBanner() override {}
    void LoadInterstitial() override { ++loads; }
    void LoadRewardedVideo() override {}
    void LoadAppOpenAd() override {}
    void ShowInterstitial() override {
        ++shows;
        if (showReachesScreen) InterstitialShowd = true;
    }
    void ShowSmallBanner(int) override {}
    void ShowMediumBanner(int) override {}
    void ShowSmallBanner() override {}
    void ShowMediumBanner() override {}
    void HideSmallBannerEvent() override {}
    void HideMediumBannerEvent() override { ++mediumHides; }
    void ShowRewardedVideo(RewardUserDelegate) override {}
    void ShowAppOpenAd() override {}
    void SHowBannerAfterAppOpenAd() override {}
    void showLoading() override {}
};
