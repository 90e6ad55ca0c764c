#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ads/consent_flow.h"
#include "ads/mediation_handler.h"
#include "platform/base/ref.h"
#include "platform/engine/game_object.h"
#include "platform/sdk/consent_sdk.h"
#include "platform/sdk/mobile_ads_banner.h"
#include "platform/sdk/mobile_ads_event.h"
#include "platform/sdk/mobile_ads_full_screen.h"
#include "platform/sdk/mobile_ads_types.h"

namespace engine {
class MobileAdsSdk;
}

// The identifiers of the game's ad units. They come from the settings, never from code.
struct AdmobId {
    std::string ADMOB_APP_ID;
    std::string ADMOB_INTERTITIAL_AD_ID;
    std::string ADMOB_BANNER_AD_ID;
    std::string ADMOB_MEDIUMBANNER_AD_ID;
    std::string ADMOB_REWARDED_AD_ID;
    std::string ADMOB_APPOPEN_AD_ID;
};

// The game's ad manager on the mediation SDK: banners and medium rectangles with house ads in
// their place until they load, interstitials, rewarded videos and app-open ads, the consent
// sequence and the return to the foreground. One lives for the whole process from the first
// scene on and is reached through Instance (see AdManager below).
//
// The SDK answers on a thread of its own. What runs there touches only the atomic statuses and
// flags; everything else is handed to the main thread through the SDK's dispatcher.
class AdmobAdsManager : public MediationHandler {
  public:
    using Object = engine::Ref<engine::GameObject>;
    using SM_Showdelegate = std::function<void()>;
    using MRec_Showdelegate = std::function<void()>;
    using RewardAdLoaded = std::function<void()>;

    static engine::Ref<AdmobAdsManager> Instance;

    // Set when a full-screen ad has been shown, so the screen behind it knows on its return;
    // written from the SDK's callback threads.
    static std::atomic<bool> InterstitialShowd;
    static std::atomic<bool> RewardVideoShowed;
    static std::atomic<bool> ForeGroundedAD;

    static std::atomic<bool> isSmallBannerLoaded;
    static std::atomic<bool> isSmallBannerShowing;
    static std::atomic<bool> isMediumBannerLoaded;
    static std::atomic<bool> isMRecShowing;
    // Subscribed and unsubscribed from any thread.
    static engine::AdEvent<> SM_ShowEvent;
    static engine::AdEvent<> MRec_ShowEvent;
    static engine::AdEvent<> RewardVideoLoadedEvent;

    // The callback of the last ShowRewardedVideo call; a later reward goes to it.
    static void SetNotifyReward(RewardUserDelegate callback);
    static RewardUserDelegate NotifyReward();

    // --- set in the scene ---
    bool enableTestAds = true;
    std::vector<Object> CPSmallBanner;
    std::vector<Object> CPMRec;
    std::vector<Object> CPInterstitial;
    Object RewardLoadingPanel;

    // --- instance state ---
    AdmobId AndroidAdmob_ID;
    AdmobId TestAdmob_ID;
    AdmobId ADMOB_ID;
    std::shared_ptr<engine::InterstitialAd> interstitial;
    std::shared_ptr<engine::BannerView> SmallBanner;
    std::shared_ptr<engine::BannerView> MediumBanner;
    std::shared_ptr<engine::RewardedAd> rewardBasedVideo;
    std::shared_ptr<engine::AppOpenAd> appOpenAd;
    bool isShowingAppOpenAd = false;
    std::chrono::system_clock::time_point AppOpenAdloadTime{};
    bool canShowAppOpen = true;
    // An app-open ad has loaded and not yet been shown (set on the main thread).
    bool appopenLoaded = false;
    std::atomic<bool> isAdmobInitialized{false};
    bool trytoInitializeOnceMore = true;
    bool isCP_SM_Showing = false;
    bool isCP_MRec_Showing = false;
    std::int32_t CP_SM_lastShownIndex = -1;
    std::int32_t CP_MRec_lastShownIndex = -1;
    std::int32_t CP_Interstitial_lastShownIndex = -1;
    std::shared_ptr<engine::ConsentForm> _consentForm;

    // --- lifecycle ---
    void Awake() override;
    void Start() override;
    void OnApplicationPause(bool paused) override;

    // --- start-up and consent ---
    void Init();
    void initAdmob();
    void TryingtoInitializedAgain();
    void CanTryAgain();
    void MediationAdapterConsent(const std::string& AdapterClassname);
    void GetGDPR_Consent() { consent_.GetGDPR_Consent(); }
    void CheckGDPRConsentObtained();
    void hideLoading();

    // --- banners ---
    bool IsSmallBannerReady() override;
    bool IsMediumBannerReady() override;
    void LoadSmallBanner() override;
    void LoadMediumBanner() override;
    using MediationHandler::ShowMediumBanner;
    using MediationHandler::ShowSmallBanner;
    virtual void ShowSmallBanner();
    virtual void ShowMediumBanner();
    void ShowSmallBanner(int position) override;
    void ShowMediumBanner(int position) override;
    void HideSmallBannerEvent() override;
    void HideMediumBannerEvent() override;
    void Create_SmallBannerView();
    void Create_MediumBannerView();
    void BindSmallBannerEvents();
    void BindMediumBannerEvents();
    void SmallBanner_HandleOnAdLoaded();
    void SmallBanner_HandleOnAdFailedToLoad(const engine::AdError& error);
    void MediumBanner_HandleOnAdLoaded();
    void MediumBanner_HandleOnAdFailedToLoad(const engine::AdError& error);
    void ShowCrossPermotion_SmallBanner();
    void ShowCrossPermotion_MediumBanner();
    void Hide_CP_SmallBanner();
    void Hide_CP_MediumBanner();

    // --- interstitial and rewarded ---
    bool IsInterstitialAdReady() override;
    void LoadInterstitial() override;
    void ShowInterstitial() override;
    void DestroyInterAd();
    bool IsRewardedAdReady() override;
    void LoadRewardedVideo() override;
    void ShowRewardedVideo(RewardUserDelegate _delegate) override;
    void ShowRewardedVideoBtnEvent();
    void EventGiveReward();
    void DestroyRewardAd();

    // --- app-open ---
    bool IsAppOpenAdAvailable() const;
    void LoadAppOpenAd() override;
    void ShowAppOpenAd() override;
    void DestroyAd();
    void SHowBannerAfterAppOpenAd() override;
    void showLoading() override;

    // --- the overlays and the house interstitial ---
    void ShowRewardVideo2x(bool ShowMediumBannerAfterVideo);
    void CloseRewardVideoNotification();
    void RewardAdReadytoShow();
    void ShowCrossPermotion_Interstitial();
    void HideAllBannersOn_CpInterstitial();
    void Close_CP_Interstitial(const std::string& panelPath);
    void Close_CP_Interstitial(engine::GameObject* Panel);

  protected:
    // The SDK, or null where none runs (then nothing loads).
    static engine::MobileAdsSdk* Sdk();
    // Until consent is obtained or found not required, every request is non-personalised.
    static engine::AdRequest Request();
    static bool Online();
    // Hands work from the SDK's thread to the main one: made on the main thread, called on
    // any, it runs its step there at the next frame if the manager still exists then.
    struct MainThreadHop {
        engine::MobileAdsSdk* sdk = nullptr;
        engine::Ref<AdmobAdsManager> manager;
        void operator()(std::function<void(AdmobAdsManager&)> step) const;
    };
    MainThreadHop Hop();

  private:
    void RegisterInterstitialEvents(const std::shared_ptr<engine::InterstitialAd>& ad);
    void RegisterRewardedEvents(const std::shared_ptr<engine::RewardedAd>& ad);
    void RegisterAppOpenEvents(const std::shared_ptr<engine::AppOpenAd>& ad);
    void CheckDeviceMemory();
    // The house ad after `lastIndex` among `count` (the first when none was shown).
    static std::int32_t NextCrossPromotionIndex(std::int32_t lastIndex, size_t count);
    static void ShowNextCrossPromotion(std::vector<Object>& items, std::int32_t& lastIndex,
                                       bool& showing, const char* noneText);
    static void HideCrossPromotion(std::vector<Object>& items, bool& showing);

    ConsentFlow consent_{*this, _consentForm, {.recordNotRequired = true, .reportUnknown = true}};
    static std::mutex notifyMutex_;
    static RewardUserDelegate notifyReward_;
};

// The running ad manager, or null when there is none:
//   if (auto* ads = AdManager()) ads->LoadInterstitial();
inline AdmobAdsManager* AdManager() {
    return AdmobAdsManager::Instance.get();
}
