/*
 * Loads and shows the three full-screen ad formats. A load takes one common path: it is counted,
 * waits out the latency, asks the core for an error and, if there is none, has the format's own
 * `make` build the ad. A show goes through ShowWith, which sets a flag on the ad and then asks the
 * core's slot for the screen; from there the slot raises the events, and only failedToShow is
 * raised here. An ad holds its core weakly, so it locks that reference before each use and does
 * nothing once the core is gone.
 */
#include "platform/sdk/mobile_ads_full_screen.h"

#include "platform/sdk/mobile_ads_core.h"
#include "platform/sdk/mobile_ads_sdk.h"

namespace engine {

FullScreenAd::FullScreenAd(std::weak_ptr<MobileAdsCore> core, AdFormat format, std::string adUnitId,
                           std::string responseInfo)
    : core_(std::move(core)),
      format_(format),
      adUnitId_(std::move(adUnitId)),
      responseInfo_(std::move(responseInfo)) {}

// Says nothing about the screen itself: while ad A is showing, an unshown ad B still answers true
// here, and its Show then fails with AnotherAdShowing.
bool FullScreenAd::CanShowAd() const {
    auto core = core_.lock();
    return core && !core->shutDown && !shown_ && !destroyed_;
}

void FullScreenAd::Destroy() {
    destroyed_ = true;
    opened.Clear();
    closed.Clear();
    failedToShow.Clear();
    impressionRecorded.Clear();
    clicked.Clear();
    paid.Clear();
    // The slot holds its own copy of the reward handler, which clearing the events above does not
    // reach.
    if (auto core = core_.lock()) core->slot.Orphan(*this);
}

void FullScreenAd::Load(MobileAdsSdk& sdk, AdFormat format, const std::string& adUnitId,
                        const AdRequest& request, Make make, LoadDone done) {
    const std::shared_ptr<MobileAdsCore>& core = sdk.core();
    // After shutdown a load is neither counted nor traced, and `done` is not called.
    if (core->shutDown) return;
    core->CountRequest(format, request);
    core->Trace("load",
                {{"format", ToString(format)}, {"nonPersonalised", request.nonPersonalised()}});
    const double latency = core->Behaviour().latencySeconds;
    core->After(latency, [c = core.get(), weak = std::weak_ptr<MobileAdsCore>(core), format,
                          adUnitId, make = std::move(make), done = std::move(done)] {
        // The outcome is decided when the answer is due, so a behaviour changed during the latency
        // can still alter it. On an error `ad` stays null and no response info is drawn.
        std::optional<AdError> error = c->LoadError(format, adUnitId);
        std::shared_ptr<FullScreenAd> ad;
        if (!error) ad = make(weak, c->NextResponseInfo(format, adUnitId));
        c->Trace("loaded", {{"format", ToString(format)},
                            {"error", error ? nlohmann::json(error->ToString()) : nullptr}});
        if (done) c->Guarded(std::string(ToString(format)) + " load", [&] { done(ad, error); });
    });
}

void FullScreenAd::ShowWith(Reward reward, std::function<void(const Reward&)> onReward) {
    auto core = core_.lock();
    if (!core || core->shutDown) return;
    std::optional<AdError> error;
    if (destroyed_) {
        error = AdError{AdErrorCode::Destroyed, "The ad has been destroyed."};
    } else if (shown_.exchange(true)) {
        // exchange sets the flag and returns its old value in one step, so when two threads show
        // the same ad at once, the later one lands here while the first attempt stands.
        error = AdError{AdErrorCode::AlreadyShown, "The ad has already been shown."};
    } else {
        const MobileAdsBehaviour b = core->Behaviour();
        if (b.failToShow)
            error = AdError{AdErrorCode::Internal, "The ad failed to show full-screen content."};
        else
            error = core->slot.Begin(*core, shared_from_this(), b.adSeconds, std::move(reward),
                                     std::move(onReward));
        if (error) shown_ = false;  // a show that never reached the screen leaves it showable
    }
    core->Trace("show", {{"format", ToString(format_)},
                         {"error", error ? nlohmann::json(error->ToString()) : nullptr}});
    if (!error) return;
    // The job holds the ad, so it lives until the event is raised even if the game lets go of it
    // right after Show.
    core->After(0.0, [c = core.get(), ad = shared_from_this(), error = *error] {
        c->Raise(ad->failedToShow, "failed-to-show", error);
    });
}

// ---------------------------------------------------------------- the three formats

void InterstitialAd::Load(MobileAdsSdk& sdk, const std::string& adUnitId, const AdRequest& request,
                          LoadCallback done) {
    FullScreenAd::Load(
        sdk, AdFormat::Interstitial, adUnitId, request,
        [adUnitId](std::weak_ptr<MobileAdsCore> core, std::string info) {
            // The constructor is not public, so std::make_shared could not call it; a lambda
            // inside a member function can.
            return std::shared_ptr<FullScreenAd>(
                new InterstitialAd(std::move(core), AdFormat::Interstitial, adUnitId, info));
        },
        [done = std::move(done)](std::shared_ptr<FullScreenAd> ad, std::optional<AdError> error) {
            // The cast is sound because the `make` above builds nothing but an InterstitialAd; a
            // null ad stays null.
            if (done) done(std::static_pointer_cast<InterstitialAd>(ad), std::move(error));
        });
}

void InterstitialAd::Show() {
    ShowWith({}, nullptr);
}

RewardedAd::RewardedAd(std::weak_ptr<MobileAdsCore> core, std::string adUnitId,
                       std::string responseInfo, Reward reward)
    : FullScreenAd(std::move(core), AdFormat::Rewarded, std::move(adUnitId),
                   std::move(responseInfo)),
      reward_(std::move(reward)) {}

void RewardedAd::Load(MobileAdsSdk& sdk, const std::string& adUnitId, const AdRequest& request,
                      LoadCallback done) {
    FullScreenAd::Load(
        sdk, AdFormat::Rewarded, adUnitId, request,
        [adUnitId](std::weak_ptr<MobileAdsCore> core, std::string info) {
            // The reward is fixed when the load is answered and stays with the ad, so a later
            // change of behaviour reaches only ads answered after it.
            const auto c = core.lock();
            Reward reward = c ? c->Behaviour().reward : Reward{};
            return std::shared_ptr<FullScreenAd>(
                new RewardedAd(std::move(core), adUnitId, std::move(info), std::move(reward)));
        },
        [done = std::move(done)](std::shared_ptr<FullScreenAd> ad, std::optional<AdError> error) {
            if (done) done(std::static_pointer_cast<RewardedAd>(ad), std::move(error));
        });
}

void RewardedAd::Show(RewardCallback earned) {
    // Passes a copy, so reward() still answers after the show.
    ShowWith(reward_, std::move(earned));
}

void AppOpenAd::Load(MobileAdsSdk& sdk, const std::string& adUnitId, const AdRequest& request,
                     LoadCallback done) {
    FullScreenAd::Load(
        sdk, AdFormat::AppOpen, adUnitId, request,
        [adUnitId](std::weak_ptr<MobileAdsCore> core, std::string info) {
            return std::shared_ptr<FullScreenAd>(
                new AppOpenAd(std::move(core), AdFormat::AppOpen, adUnitId, info));
        },
        [done = std::move(done)](std::shared_ptr<FullScreenAd> ad, std::optional<AdError> error) {
            if (done) done(std::static_pointer_cast<AppOpenAd>(ad), std::move(error));
        });
}

void AppOpenAd::Show() {
    // The slot hands out a reward for the Rewarded format alone, so the empty one given here goes
    // unused.
    ShowWith({}, nullptr);
}

}  // namespace engine
