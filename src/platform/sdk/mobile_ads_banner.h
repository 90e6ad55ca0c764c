#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "platform/sdk/mobile_ads_event.h"
#include "platform/sdk/mobile_ads_types.h"

namespace engine {

class MobileAdsSdk;
struct MobileAdsCore;

// A banner view: an adaptive banner, a 320 × 50 banner or a 300 × 250 medium rectangle at a
// position on the screen. It starts hidden and empty. A load brings a creative (loaded) or an
// error (failedToLoad); from the first creative on the view refreshes itself every
// "bannerRefreshSeconds" while it is shown, raising the same two events each time, and a failed
// refresh keeps the creative it had. A creative on screen records one impression (with its
// paid event). Events come on the SDK's callback thread; every call is safe from any thread.
class BannerView : public std::enable_shared_from_this<BannerView> {
  public:
    static std::shared_ptr<BannerView> Create(MobileAdsSdk& sdk, std::string adUnitId, AdSize size,
                                              AdPosition position);
    BannerView(const BannerView&) = delete;
    BannerView& operator=(const BannerView&) = delete;

    AdEvent<> loaded;
    AdEvent<AdError> failedToLoad;
    AdEvent<> impressionRecorded;
    AdEvent<> clicked;
    AdEvent<AdValue> paid;

    // A later load replaces one still on its way, whose answer is then never heard.
    void LoadAd(const AdRequest& request);
    void Show();
    void Hide();
    void SetPosition(AdPosition position);
    // Top-left corner in screen pixels.
    void SetPosition(int x, int y);
    // Hides the view for good and drops every handler.
    void Destroy();
    // The player touches the banner; false unless it is on screen.
    bool Click();

    // Where and how the renderer draws the view on a screen of this size.
    BannerLayout Layout(ScreenSize screen) const;
    AdFormat format() const;
    const AdSize& size() const { return size_; }
    const std::string& adUnitId() const { return adUnitId_; }
    AdPosition position() const;
    bool destroyed() const;
    // Refreshes the view has made by itself so far.
    int refreshes() const;
    std::string responseInfo() const;

  private:
    BannerView(std::weak_ptr<MobileAdsCore> core, std::string adUnitId, AdSize size,
               AdPosition position);

    void Answer(MobileAdsCore& core, std::uint64_t generation);
    void ArmRefresh(MobileAdsCore& core, std::uint64_t generation);
    void Refresh(MobileAdsCore& core, std::uint64_t generation);
    void RecordImpression(MobileAdsCore& core);

    const std::weak_ptr<MobileAdsCore> core_;
    const std::string adUnitId_;
    const AdSize size_;

    mutable std::mutex mutex_;
    AdPosition position_;
    int x_ = 0;
    int y_ = 0;
    bool visible_ = false;  // the game wants it on screen
    bool hasCreative_ = false;
    bool impressionDue_ = false;  // the creative has not been seen yet
    bool destroyed_ = false;
    std::uint64_t generation_ = 0;  // answers and refreshes of older loads are ignored
    int refreshes_ = 0;
    std::string responseInfo_;
};

}  // namespace engine
