/*
 * Holds the one full-screen ad on screen and takes it from opening to close. Begin stores the show
 * under a new serial and schedules two jobs, one for the opening events and one, after the ad's
 * length, for RunToEnd. The later steps carry that serial and compare it under the lock, so a job
 * left over from an ad closed early cannot touch its successor. Closing has two stages:
 * MarkClosing claims the show, then Finish empties the slot and raises the closed event. Events
 * and reward handlers run with the lock released.
 */
#include "platform/sdk/mobile_ads_full_screen_slot.h"

#include <algorithm>
#include <utility>

#include "platform/sdk/mobile_ads_core.h"
#include "platform/sdk/mobile_ads_full_screen.h"

namespace engine {

namespace {
const char* Label(AdFormat format) {
    switch (format) {
        case AdFormat::Rewarded:
            return "Test rewarded ad";
        case AdFormat::AppOpen:
            return "Test app-open ad";
        default:
            return "Test interstitial ad";
    }
}
}  // namespace

std::optional<AdError> FullScreenSlot::Begin(MobileAdsCore& core, std::shared_ptr<FullScreenAd> ad,
                                             double lengthSeconds, Reward reward,
                                             RewardHandler onReward) {
    std::uint64_t serial = 0;
    {
        std::lock_guard lock(mutex_);
        if (showing_)
            return AdError{AdErrorCode::AnotherAdShowing,
                           "Another full-screen ad is already showing."};
        // Say show 1 lasts 5 s but is closed at 2 s, and show 2 begins at 3 s: at 5 s the job of
        // serial 1 finds serial 2 and returns, and show 2 runs to its own end at 8 s.
        serial = ++lastSerial_;
        showing_ =
            Showing{ad, serial, core.Now(), lengthSeconds, std::move(reward), std::move(onReward)};
    }
    core.After(0.0, [&core, ad] {
        core.Trace("opened", {{"format", ToString(ad->format())}});
        core.Raise(ad->opened, "opened");
        core.Raise(ad->impressionRecorded, "impression");
        core.Raise(ad->paid, "paid", core.Behaviour().impressionValue);
    });
    core.After(lengthSeconds, [this, &core, serial] { RunToEnd(core, serial); });
    return std::nullopt;
}

void FullScreenSlot::RunToEnd(MobileAdsCore& core, std::uint64_t serial) {
    const bool closes = core.Behaviour().closesByItself;
    Reward reward;
    RewardHandler onReward;
    bool rewarded = false;
    {
        std::lock_guard lock(mutex_);
        // A show that is already closing when its length runs out grants no reward: the close came
        // first.
        if (!showing_ || showing_->serial != serial || showing_->closing) return;
        showing_->watchedToEnd = true;
        rewarded = showing_->ad->format() == AdFormat::Rewarded;
        reward = showing_->reward;
        onReward = showing_->onReward;
    }
    if (!rewarded) {
        // Finishes within this job; the rewarded path continues on the main thread and so queues
        // its Finish through CloseShow.
        if (closes && MarkClosing(serial)) Finish(core, serial);
        return;
    }
    // The game's reward handlers change its panels and its save, so the reward always comes on
    // the main thread; the close follows it, so the game hears the reward first.
    core.ToMainThread([this, &core, serial, closes, reward, onReward] {
        core.Trace("reward", {{"type", reward.type}, {"amount", reward.amount}});
        if (onReward) core.Guarded("reward", [&] { onReward(reward); });
        // If the player closed the ad while the reward was waiting, MarkClosing refuses in
        // CloseShow and no second close is queued.
        if (closes) CloseShow(core, serial);
    });
}

bool FullScreenSlot::Close(MobileAdsCore& core) {
    std::uint64_t serial = 0;
    {
        std::lock_guard lock(mutex_);
        if (!showing_) return false;
        // Only the serial leaves the lock, as MarkClosing takes the same mutex again. Should
        // another ad take the screen in between, the serial no longer matches and that ad stays.
        serial = showing_->serial;
    }
    return CloseShow(core, serial);
}

// Tests and sets under one lock, so of several attempts to close a show just one gets true, and
// that caller must see that Finish runs.
bool FullScreenSlot::MarkClosing(std::uint64_t serial) {
    std::lock_guard lock(mutex_);
    if (!showing_ || showing_->serial != serial || showing_->closing) return false;
    showing_->closing = true;
    return true;
}

bool FullScreenSlot::CloseShow(MobileAdsCore& core, std::uint64_t serial) {
    if (!MarkClosing(serial)) return false;
    core.After(0.0, [this, &core, serial] { Finish(core, serial); });
    return true;
}

void FullScreenSlot::Finish(MobileAdsCore& core, std::uint64_t serial) {
    std::shared_ptr<FullScreenAd> ad;
    {
        std::lock_guard lock(mutex_);
        if (!showing_ || showing_->serial != serial) return;
        ad = std::move(showing_->ad);
        // The slot is free before the closed event is raised, so a handler of that event can show
        // the next ad at once.
        showing_.reset();
    }
    core.Trace("closed", {{"format", ToString(ad->format())}});
    core.Raise(ad->closed, "closed");
}

bool FullScreenSlot::Click(MobileAdsCore& core) {
    std::shared_ptr<FullScreenAd> ad;
    {
        std::lock_guard lock(mutex_);
        if (!showing_ || showing_->closing) return false;
        ad = showing_->ad;
    }
    core.After(0.0, [&core, ad] { core.Raise(ad->clicked, "clicked"); });
    return true;
}

std::optional<ShowingAd> FullScreenSlot::Snapshot(double now) const {
    std::lock_guard lock(mutex_);
    if (!showing_) return std::nullopt;
    const Showing& s = *showing_;
    // An ad waiting for its close control stops counting at its end: 7 s into a 5 s ad this
    // reports 5.
    return ShowingAd{s.ad->format(), Label(s.ad->format()),
                     std::clamp(now - s.startedAt, 0.0, s.lengthSeconds), s.lengthSeconds,
                     s.watchedToEnd};
}

void FullScreenSlot::Orphan(const FullScreenAd& ad) {
    RewardHandler leaving;  // let go outside the lock
    std::lock_guard lock(mutex_);
    if (showing_ && showing_->ad.get() == &ad) leaving = std::exchange(showing_->onReward, nullptr);
}

void FullScreenSlot::Clear() {
    // Declared before the lock and so destroyed after its release: letting go of the ad or its
    // handler may run destructors that call back into the slot.
    std::optional<Showing> leaving;
    std::lock_guard lock(mutex_);
    leaving.swap(showing_);
}

}  // namespace engine
