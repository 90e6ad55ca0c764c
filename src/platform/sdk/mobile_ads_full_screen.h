#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/sdk/mobile_ads_event.h"
#include "platform/sdk/mobile_ads_types.h"

namespace engine {

class MobileAdsSdk;
struct MobileAdsCore;

// A loaded interstitial, rewarded or app-open ad. It can be shown once. Its events come on the
// SDK's callback thread (see CallbackThread); handlers may be added from any thread. After its
// SDK has shut down it does nothing and raises nothing.
class FullScreenAd : public std::enable_shared_from_this<FullScreenAd> {
  public:
    virtual ~FullScreenAd() = default;
    FullScreenAd(const FullScreenAd&) = delete;
    FullScreenAd& operator=(const FullScreenAd&) = delete;

    AdEvent<> opened;  // full-screen content opened
    AdEvent<> closed;  // full-screen content closed
    AdEvent<AdError> failedToShow;
    AdEvent<> impressionRecorded;
    AdEvent<> clicked;
    AdEvent<AdValue> paid;

    AdFormat format() const { return format_; }
    const std::string& adUnitId() const { return adUnitId_; }
    // Where the ad came from, as text for the game's log; the ad unit in it is masked.
    const std::string& responseInfo() const { return responseInfo_; }
    // Not yet shown, not destroyed, and its SDK still running.
    bool CanShowAd() const;
    // Drops every handler; an ad on screen leaves it without another event. Any thread.
    void Destroy();
    bool destroyed() const { return destroyed_; }

  protected:
    using LoadDone = std::function<void(std::shared_ptr<FullScreenAd>, std::optional<AdError>)>;

    FullScreenAd(std::weak_ptr<MobileAdsCore> core, AdFormat format, std::string adUnitId,
                 std::string responseInfo);
    using Make = std::function<std::shared_ptr<FullScreenAd>(std::weak_ptr<MobileAdsCore> core,
                                                             std::string responseInfo)>;

    // The common load: the answer comes after the configured latency, never inside the call.
    // `make` builds the ad once the load fills.
    static void Load(MobileAdsSdk& sdk, AdFormat format, const std::string& adUnitId,
                     const AdRequest& request, Make make, LoadDone done);
    void ShowWith(Reward reward, std::function<void(const Reward&)> onReward);

    std::weak_ptr<MobileAdsCore> core_;

  private:
    const AdFormat format_;
    const std::string adUnitId_;
    const std::string responseInfo_;
    std::atomic<bool> shown_{false};
    std::atomic<bool> destroyed_{false};
};

class InterstitialAd final : public FullScreenAd {
  public:
    using LoadCallback =
        std::function<void(std::shared_ptr<InterstitialAd> ad, std::optional<AdError> error)>;
    // `done` hears the ad or why none came, on the SDK's callback thread.
    static void Load(MobileAdsSdk& sdk, const std::string& adUnitId, const AdRequest& request,
                     LoadCallback done);
    void Show();

  private:
    using FullScreenAd::FullScreenAd;
};

class RewardedAd final : public FullScreenAd {
  public:
    using LoadCallback =
        std::function<void(std::shared_ptr<RewardedAd> ad, std::optional<AdError> error)>;
    using RewardCallback = std::function<void(const Reward& reward)>;
    static void Load(MobileAdsSdk& sdk, const std::string& adUnitId, const AdRequest& request,
                     LoadCallback done);
    // `earned` is called on the main thread once the ad has been watched to the end, before it
    // closes; never when it is closed earlier.
    void Show(RewardCallback earned);
    const Reward& reward() const { return reward_; }

  private:
    RewardedAd(std::weak_ptr<MobileAdsCore> core, std::string adUnitId, std::string responseInfo,
               Reward reward);
    Reward reward_;
};

class AppOpenAd final : public FullScreenAd {
  public:
    using LoadCallback =
        std::function<void(std::shared_ptr<AppOpenAd> ad, std::optional<AdError> error)>;
    static void Load(MobileAdsSdk& sdk, const std::string& adUnitId, const AdRequest& request,
                     LoadCallback done);
    void Show();

  private:
    using FullScreenAd::FullScreenAd;
};

}  // namespace engine
