#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/sdk/mobile_ads_banner.h"
#include "platform/sdk/mobile_ads_behaviour.h"
#include "platform/sdk/mobile_ads_full_screen.h"
#include "platform/sdk/mobile_ads_full_screen_slot.h"
#include "platform/sdk/mobile_ads_types.h"

namespace engine {

struct MobileAdsCore;

// Local stand-in for the mobile advertising SDK: initialisation with per-adapter status,
// banner views (mobile_ads_banner.h), interstitial, rewarded and app-open ads
// (mobile_ads_full_screen.h) and the SDK's main-thread dispatcher. It behaves as the
// "mobileAds" settings block says, read when the service starts (and by ReloadSettings):
//
//   "mobileAds": {
//     "applicationId": "...",          the application's identifier; without one the MobileAds
//                                      adapter is never ready
//     "adUnits": {...}, "testAdUnits": {...}
//                                      ad-unit identifiers per format ("banner",
//                                      "mediumRectangle", "interstitial", "rewarded", "appOpen");
//                                      a load from an ad unit configured for another format
//                                      fails as an invalid request
//     "fill": {"banner": true, ...},   whether a load of that format finds an ad
//     "latencySeconds": 0.3,           real seconds before a load or an initialisation answers
//     "callbackThread": "sdk",         "sdk": callbacks and ad events on the SDK's own thread;
//                                      "caller": on the main thread that drives the SDK
//     "failToShow": false,             every show fails (the ad stays showable)
//     "adapterReady": true,            the MobileAds adapter at the next initialisation
//     "otherAdapters": {},             further adapters to report: name -> ready
//     "offline": false,                every load fails with a network error
//     "adSeconds": 5.0,                real seconds a full-screen ad runs
//     "closesByItself": true,          a full-screen ad closes once it has run (headless); a
//                                      window front-end turns it off and offers a close control
//     "bannerRefreshSeconds": 60,      a loaded banner on screen refreshes this often; 0: never
//     "reward": {"type": "Reward", "amount": 10},
//     "impressionValue": {"micros": 1000, "currency": "USD"}
//   }
//
// Every value can also be changed at run time (SetBehaviour and the setters below).
//
// Time is the engine's real time, so a frozen game still hears its ads. Once a frame, between
// frames, the service first runs what the dispatcher holds, then raises on the SDK thread (the
// main thread waiting meanwhile) or on the main thread every answer and event that is due. A
// callback raised on the SDK thread that hands work to the main thread through
// ExecuteOnMainThread therefore sees it run at the start of the next frame's step. Nothing is
// ever answered inside the call that asked for it. The reward of a rewarded ad always comes on
// the main thread.
//
// Every call is safe from any thread but ReloadSettings (main thread only); a call made off the
// main thread counts its latency from the latest round. Handlers running on the SDK thread must
// not wait for the main thread, which is waiting for them.
class MobileAdsSdk final : public EngineService {
  public:
    using InitializationCallback = std::function<void(const InitializationStatus& status)>;

    explicit MobileAdsSdk(Engine& engine);
    ~MobileAdsSdk() override;
    MobileAdsSdk(const MobileAdsSdk&) = delete;
    MobileAdsSdk& operator=(const MobileAdsSdk&) = delete;

    // ---------------------------------------------------------------- start-up
    // `done` hears every adapter's state after the latency. Loads fail until an initialisation
    // has found the MobileAds adapter ready.
    void Initialize(InitializationCallback done);
    bool initialized() const;

    // ---------------------------------------------------------------- behaviour
    MobileAdsBehaviour behaviour() const;
    // Negative or non-finite lengths of time are refused (logged) and the old ones kept.
    void SetBehaviour(MobileAdsBehaviour behaviour);
    void SetFill(AdFormat format, bool fills);
    void SetLatency(double seconds);
    void SetCallbackThread(CallbackThread thread);
    void SetFailToShow(bool fail);
    void SetAdapterReady(bool ready);
    void SetOffline(bool offline);
    void SetClosesByItself(bool closes);
    // Reads the settings block again; what the setters changed is replaced. Main thread.
    void ReloadSettings();
    MobileAdsIdentifiers identifiers() const;

    // ---------------------------------------------------------------- main-thread dispatcher
    // Runs `action` on the main thread at the start of the service's next step between frames.
    // Any thread. Dropped after shutdown.
    void ExecuteOnMainThread(std::function<void()> action);

    // ---------------------------------------------------------------- the full-screen ad
    // The ad on screen, if any, from its show until its closed event.
    std::optional<ShowingAd> showingAd() const;
    // The player (or a script) closes it; a rewarded ad closed before its end grants nothing.
    // False when nothing is on screen or it is already closing.
    bool CloseShowingAd();
    bool ClickShowingAd();

    // ---------------------------------------------------------------- banners
    // Every live banner view as a renderer draws it, in creation order.
    std::vector<BannerLayout> bannerLayouts(ScreenSize screen) const;
    // Whether a visible banner covers the point: a touch there is the banner's, not the
    // game's. ClickBannerAt also touches it (the topmost, the last created).
    bool BannerAt(ScreenSize screen, int x, int y) const;
    bool ClickBannerAt(ScreenSize screen, int x, int y);

    // ---------------------------------------------------------------- for tests
    // Loads asked for, per format and kind; a banner's own refreshes are not counted.
    RequestCounts requestCounts(AdFormat format) const;
    // Answers and events not yet raised, and actions waiting for the main thread.
    size_t pendingJobs() const;
    size_t pendingMainThreadActions() const;
    // The thread callbacks come on in the "sdk" mode.
    std::thread::id sdkThread() const;

    void BetweenFrames() override;
    // Everything still on its way is dropped and the SDK thread ends; ads and views the game
    // still holds do nothing from then on.
    void Shutdown() override;

    // For the SDK's own banner views and ads.
    const std::shared_ptr<MobileAdsCore>& core() const { return core_; }

  private:
    // One behaviour value changed, the rest kept.
    template <class Change>
    void Adjust(Change&& change);

    std::shared_ptr<MobileAdsCore> core_;
};

}  // namespace engine
