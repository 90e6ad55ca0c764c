#pragma once

// The state that the mobile ads service, its banner views and its full-screen ads share. Only
// the stand-in's own files include this header.

#include <array>
#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/sdk/mobile_ads_behaviour.h"
#include "platform/sdk/mobile_ads_dispatcher.h"
#include "platform/sdk/mobile_ads_event.h"
#include "platform/sdk/mobile_ads_full_screen_slot.h"
#include "platform/sdk/mobile_ads_timed_queue.h"
#include "platform/sdk/mobile_ads_types.h"

namespace engine {

class BannerView;

struct MobileAdsCore {
    explicit MobileAdsCore(Engine& engine);
    // Stops the SDK thread before anything its jobs refer to goes.
    ~MobileAdsCore() { queue.Stop(); }
    MobileAdsCore(const MobileAdsCore&) = delete;
    MobileAdsCore& operator=(const MobileAdsCore&) = delete;

    Engine& engine;
    const std::thread::id mainThread = std::this_thread::get_id();
    MobileAdsTimedQueue queue;
    MobileAdsDispatcher dispatcher;
    FullScreenSlot slot;
    std::atomic<bool> shutDown{false};
    std::atomic<bool> initialized{false};  // the latest initialisation found MobileAds ready
    std::atomic<std::uint64_t> responses{0};

    // ---------------------------------------------------------------- behind one lock, any thread
    MobileAdsBehaviour Behaviour() const;
    void SetBehaviour(MobileAdsBehaviour behaviour);
    MobileAdsIdentifiers Identifiers() const;
    void SetIdentifiers(MobileAdsIdentifiers identifiers);
    void CountRequest(AdFormat format, const AdRequest& request);
    RequestCounts Requests(AdFormat format) const;
    void AddBanner(std::weak_ptr<BannerView> banner);
    std::vector<std::shared_ptr<BannerView>> Banners() const;

    // ---------------------------------------------------------------- time and threads
    bool onMainThread() const { return std::this_thread::get_id() == mainThread; }
    // The engine's real time on the main thread; elsewhere the SDK clock (the latest round's).
    double Now() const;
    // Runs `job` on the SDK's timed queue `delay` real seconds from now.
    void After(double delay, MobileAdsTimedQueue::Job job);
    void ToMainThread(MobileAdsDispatcher::Action action) { dispatcher.Enqueue(std::move(action)); }

    // ---------------------------------------------------------------- what loads answer
    // Why a load of `format` from `adUnitId` fails now, or nothing when it fills.
    std::optional<AdError> LoadError(AdFormat format, const std::string& adUnitId) const;
    // The text a loaded ad reports about where it came from; the ad unit is masked.
    std::string NextResponseInfo(AdFormat format, const std::string& adUnitId);

    // ---------------------------------------------------------------- calling the game
    // The game's handler must not take the SDK thread or the frame down with it.
    template <class Fn>
    void Guarded(const std::string& what, Fn&& fn) {
        try {
            fn();
        } catch (const std::exception& e) {
            engine.log().Error("mobile ads: " + what + " handler failed: " + e.what());
        } catch (...) {
            engine.log().Error("mobile ads: " + what + " handler failed");
        }
    }
    template <class... Args, class... Values>
    void Raise(const AdEvent<Args...>& event, const char* what, const Values&... values) {
        if (shutDown) return;
        for (const auto& handler : event.Handlers()) Guarded(what, [&] { handler(values...); });
    }

    // ---------------------------------------------------------------- the trace
    // Emitted at once on the main thread; from the SDK thread kept until the round has ended,
    // since the trace stamps lines with the main thread's clocks.
    void Trace(const char* what, nlohmann::json fields);
    void FlushTrace();

  private:
    mutable std::mutex mutex_;
    MobileAdsBehaviour behaviour_;
    MobileAdsIdentifiers identifiers_;
    std::array<RequestCounts, kAdFormats.size()> requests_{};
    std::vector<std::weak_ptr<BannerView>> banners_;
    std::vector<nlohmann::json> heldTrace_;
};

}  // namespace engine
