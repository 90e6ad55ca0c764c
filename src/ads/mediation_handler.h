#pragma once

#include <atomic>
#include <functional>

#include "ads/ad_loading_status.h"
#include "platform/engine/component.h"

// Where a banner sits on screen, as the ShowSmallBanner/ShowMediumBanner position argument.
struct AdPosition {
    enum Value : int {
        Top = 0,
        Bottom = 1,
        TopLeft = 2,
        TopRight = 3,
        BottomLeft = 4,
        BottomRight = 5,
        Center = 6,
    };
};

// What the game asks of whichever ad mediation it runs on. The statuses are class-wide because
// every screen reads them, and atomic because the SDK's callbacks write them from its threads.
class MediationHandler : public engine::Component {
  public:
    using RewardUserDelegate = std::function<void()>;

    static std::atomic<AdLoadingStatus> iAdStatus;
    static std::atomic<AdLoadingStatus> smallBannerStatus;
    static std::atomic<AdLoadingStatus> mediumBannerStatus;
    static std::atomic<AdLoadingStatus> rAdStatus;
    static std::atomic<AdLoadingStatus> aoAdStatus;

    virtual bool IsRewardedAdReady() = 0;
    virtual bool IsMediumBannerReady() = 0;
    virtual bool IsSmallBannerReady() = 0;
    virtual bool IsInterstitialAdReady() = 0;
    virtual void LoadSmallBanner() = 0;
    virtual void LoadMediumBanner() = 0;
    virtual void LoadInterstitial() = 0;
    virtual void LoadRewardedVideo() = 0;
    virtual void LoadAppOpenAd() = 0;
    virtual void ShowInterstitial() = 0;
    virtual void ShowSmallBanner(int pos) = 0;
    virtual void ShowMediumBanner(int pos) = 0;
    virtual void HideSmallBannerEvent() = 0;
    virtual void HideMediumBannerEvent() = 0;
    virtual void ShowRewardedVideo(RewardUserDelegate _delegate) = 0;
    virtual void ShowAppOpenAd() = 0;
    virtual void SHowBannerAfterAppOpenAd() = 0;
    virtual void showLoading() = 0;

    // The short names screens and buttons use.
    void ShowSbanner(int pos) { ShowSmallBanner(pos); }
    void ShowMbanner(int pos) { ShowMediumBanner(pos); }
    void hideSmallBanner() { HideSmallBannerEvent(); }
    void hideMediumBanner() { HideMediumBannerEvent(); }
};
