#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/sdk/mobile_ads_types.h"

namespace engine {

class FullScreenAd;
struct MobileAdsCore;

// What the player sees of the full-screen ad on screen: what a renderer draws and a script asks.
struct ShowingAd {
    AdFormat format = AdFormat::Interstitial;
    std::string label;  // "Test interstitial ad"
    double elapsedSeconds = 0.0;
    double lengthSeconds = 0.0;
    bool watchedToEnd = false;  // a rewarded ad has granted its reward by then
};

// The screen that full-screen ads take, one at a time, from their show to their close.
//
// A show raises opened, impression and paid at once; after the ad's length it has been watched
// to the end: a rewarded ad then hands its reward to the main thread, and when ads close by
// themselves (headless) the ad closes after that. Closing earlier (the player's close control,
// a script) ends it without a reward.
class FullScreenSlot {
  public:
    using RewardHandler = std::function<void(const Reward&)>;

    // Takes the screen for `ad`, or says why it cannot.
    std::optional<AdError> Begin(MobileAdsCore& core, std::shared_ptr<FullScreenAd> ad,
                                 double lengthSeconds, Reward reward, RewardHandler onReward);
    // The player closes the ad on screen; false when none is on screen or it is closing.
    bool Close(MobileAdsCore& core);
    // The player touches the ad on screen.
    bool Click(MobileAdsCore& core);
    std::optional<ShowingAd> Snapshot(double now) const;
    // A destroyed ad stays on screen until it is closed, as the player is in the middle of it,
    // but nobody hears from it again: no event, no reward.
    void Orphan(const FullScreenAd& ad);
    void Clear();

  private:
    struct Showing {
        std::shared_ptr<FullScreenAd> ad;  // kept alive until it has closed
        std::uint64_t serial = 0;
        double startedAt = 0.0;
        double lengthSeconds = 0.0;
        Reward reward;
        RewardHandler onReward;
        bool watchedToEnd = false;
        bool closing = false;
    };

    void RunToEnd(MobileAdsCore& core, std::uint64_t serial);
    // False when that show has ended or is already closing.
    bool MarkClosing(std::uint64_t serial);
    bool CloseShow(MobileAdsCore& core, std::uint64_t serial);
    void Finish(MobileAdsCore& core, std::uint64_t serial);

    mutable std::mutex mutex_;
    std::optional<Showing> showing_;
    std::uint64_t lastSerial_ = 0;
};

}  // namespace engine
