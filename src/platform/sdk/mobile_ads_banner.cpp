/*
 * Runs a banner's life as jobs on the core's timed queue, so its events are not raised inside the
 * game's own calls. LoadAd schedules Answer, which keeps the creative or reports the error and
 * arms a timer; Refresh leads back to Answer, and the cycle goes on while the generation still
 * matches. State that changes sits behind mutex_, which is released before events are raised so
 * that a handler can call back into the view. Jobs hold the view weakly, and the view holds the
 * core weakly, so neither keeps the other alive.
 */
#include "platform/sdk/mobile_ads_banner.h"

#include "platform/sdk/mobile_ads_core.h"
#include "platform/sdk/mobile_ads_sdk.h"

namespace engine {

std::shared_ptr<BannerView> BannerView::Create(MobileAdsSdk& sdk, std::string adUnitId, AdSize size,
                                               AdPosition position) {
    // The view must be owned by a shared_ptr, because its jobs reach it through weak_from_this().
    // The private constructor rules out std::make_shared.
    std::shared_ptr<BannerView> view(
        new BannerView(sdk.core(), std::move(adUnitId), size, position));
    // The core keeps a weak reference only: once the caller drops the returned pointer the view is
    // gone and its queued jobs do nothing.
    sdk.core()->AddBanner(view);
    sdk.core()->Trace("bannerCreated", {{"format", ToString(view->format())}});
    return view;
}

BannerView::BannerView(std::weak_ptr<MobileAdsCore> core, std::string adUnitId, AdSize size,
                       AdPosition position)
    : core_(std::move(core)), adUnitId_(std::move(adUnitId)), size_(size), position_(position) {}

AdFormat BannerView::format() const {
    return size_.isMediumRectangle() ? AdFormat::MediumRectangle : AdFormat::Banner;
}

void BannerView::LoadAd(const AdRequest& request) {
    auto core = core_.lock();
    if (!core || core->shutDown) return;
    std::uint64_t generation = 0;
    {
        std::lock_guard lock(mutex_);
        if (destroyed_) return;
        // Makes earlier answers and timers stale. After a second load the counter is 2, so a job
        // that captured 1 returns without raising anything.
        generation = ++generation_;
    }
    core->CountRequest(format(), request);
    core->Trace("load",
                {{"format", ToString(format())}, {"nonPersonalised", request.nonPersonalised()}});
    core->After(core->Behaviour().latencySeconds,
                [weak = weak_from_this(), c = core.get(), generation] {
                    if (auto view = weak.lock()) view->Answer(*c, generation);
                });
}

void BannerView::Answer(MobileAdsCore& core, std::uint64_t generation) {
    // Decided when the answer is due, not when the load was asked for, so going offline or
    // finishing initialisation in between counts. It takes the core's lock, so it comes before
    // mutex_ is held.
    const std::optional<AdError> error = core.LoadError(format(), adUnitId_);
    bool hadCreative = false;
    {
        std::lock_guard lock(mutex_);
        if (destroyed_ || generation != generation_) return;
        hadCreative = hasCreative_;
        if (!error) {
            hasCreative_ = true;
            impressionDue_ = true;
            responseInfo_ = core.NextResponseInfo(format(), adUnitId_);
        }
    }
    // "refresh" is true when a creative was already there, whether the timer or another LoadAd
    // brought this answer.
    core.Trace("loaded", {{"format", ToString(format())},
                          {"refresh", hadCreative},
                          {"error", error ? nlohmann::json(error->ToString()) : nullptr}});
    if (error)
        core.Raise(failedToLoad, "banner load-failed", *error);
    else
        core.Raise(loaded, "banner loaded");
    // Refreshing starts with the first creative; a failed refresh keeps the creative and the
    // timer, a failed first load neither.
    if (!error || hadCreative) ArmRefresh(core, generation);
    // Covers a creative that arrives while the view is already shown; Show() covers the opposite
    // order. It follows the loaded event, so a handler that calls Hide() there leaves the
    // impression due.
    if (!error) RecordImpression(core);
}

// Each timer fires once and is armed again by Answer or by a hidden Refresh, so a changed interval
// applies from the next arming, and 0 ends the chain until another load. With the defaults, an
// answer at 0.3 s leads to a refresh at 60.3 s and its answer at 60.6 s.
void BannerView::ArmRefresh(MobileAdsCore& core, std::uint64_t generation) {
    const double seconds = core.Behaviour().bannerRefreshSeconds;
    if (seconds <= 0.0) return;
    core.After(seconds, [weak = weak_from_this(), c = &core, generation] {
        if (auto view = weak.lock()) view->Refresh(*c, generation);
    });
}

void BannerView::Refresh(MobileAdsCore& core, std::uint64_t generation) {
    bool visible = false;
    {
        std::lock_guard lock(mutex_);
        if (destroyed_ || generation != generation_) return;
        visible = visible_;
        // Counted as the refresh starts, so one that then fails to load counts too.
        if (visible) ++refreshes_;
    }
    // As on a phone, a view off the screen does not refresh; its timer goes on.
    if (!visible) {
        ArmRefresh(core, generation);
        return;
    }
    core.After(core.Behaviour().latencySeconds, [weak = weak_from_this(), c = &core, generation] {
        if (auto view = weak.lock()) view->Answer(*c, generation);
    });
}

void BannerView::RecordImpression(MobileAdsCore& core) {
    {
        std::lock_guard lock(mutex_);
        if (destroyed_ || !visible_ || !hasCreative_ || !impressionDue_) return;
        // Cleared under the lock, so one creative cannot be recorded twice when Show() and Answer
        // both lead here. Each refreshed creative sets it again.
        impressionDue_ = false;
    }
    core.Raise(impressionRecorded, "banner impression");
    core.Raise(paid, "banner paid", core.Behaviour().impressionValue);
}

void BannerView::Show() {
    auto core = core_.lock();
    if (!core || core->shutDown) return;
    {
        std::lock_guard lock(mutex_);
        if (destroyed_) return;
        visible_ = true;
    }
    core->Trace("bannerShown", {{"format", ToString(format())}});
    // Queued even without a delay, so the impression events come from the queue. If no creative
    // has arrived yet the job does nothing, and Answer records the impression later.
    core->After(0.0, [weak = weak_from_this(), c = core.get()] {
        if (auto view = weak.lock()) view->RecordImpression(*c);
    });
}

void BannerView::Hide() {
    std::lock_guard lock(mutex_);
    // The creative, the refresh timer and an impression still due all survive, ready for the next
    // Show().
    visible_ = false;
}

void BannerView::SetPosition(AdPosition position) {
    std::lock_guard lock(mutex_);
    // The stored coordinates stay, so passing Custom here brings back the last ones, or 0, 0 if
    // none were set.
    position_ = position;
}

void BannerView::SetPosition(int x, int y) {
    std::lock_guard lock(mutex_);
    position_ = AdPosition::Custom;
    x_ = x;
    y_ = y;
}

void BannerView::Destroy() {
    {
        std::lock_guard lock(mutex_);
        // A queued Answer or Refresh stops at this flag, which ends the refresh cycle. Nothing
        // sets it back.
        destroyed_ = true;
        visible_ = false;
    }
    loaded.Clear();
    failedToLoad.Clear();
    impressionRecorded.Clear();
    clicked.Clear();
    paid.Clear();
}

bool BannerView::Click() {
    auto core = core_.lock();
    if (!core || core->shutDown) return false;
    {
        std::lock_guard lock(mutex_);
        if (destroyed_ || !visible_ || !hasCreative_) return false;
    }
    core->After(0.0, [weak = weak_from_this(), c = core.get()] {
        if (auto view = weak.lock()) c->Raise(view->clicked, "banner clicked");
    });
    return true;
}

BannerLayout BannerView::Layout(ScreenSize screen) const {
    const AdSize size = size_.On(screen);
    std::lock_guard lock(mutex_);
    BannerLayout layout;
    layout.visible = visible_ && hasCreative_ && !destroyed_;
    layout.width = size.width;
    layout.height = size.height;
    layout.label = "Test ad " + std::to_string(size.width) + "x" + std::to_string(size.height);
    // The space left beside and below the banner. A 320 x 50 banner on a 1080 x 1920 screen leaves
    // 760 and 1870, so Bottom gives 380, 1870 and Center 380, 935. A banner wider than the screen
    // gives a negative x and overhangs both sides when centred.
    const int right = screen.width - size.width;
    const int bottom = screen.height - size.height;
    switch (position_) {
        case AdPosition::Top:
            layout.x = right / 2;
            break;
        case AdPosition::Bottom:
            layout.x = right / 2;
            layout.y = bottom;
            break;
        case AdPosition::TopLeft:
            break;
        case AdPosition::TopRight:
            layout.x = right;
            break;
        case AdPosition::BottomLeft:
            layout.y = bottom;
            break;
        case AdPosition::BottomRight:
            layout.x = right;
            layout.y = bottom;
            break;
        case AdPosition::Center:
            layout.x = right / 2;
            layout.y = bottom / 2;
            break;
        case AdPosition::Custom:
            layout.x = x_;
            layout.y = y_;
            break;
    }
    return layout;
}

AdPosition BannerView::position() const {
    std::lock_guard lock(mutex_);
    return position_;
}

bool BannerView::destroyed() const {
    std::lock_guard lock(mutex_);
    return destroyed_;
}

int BannerView::refreshes() const {
    std::lock_guard lock(mutex_);
    return refreshes_;
}

std::string BannerView::responseInfo() const {
    std::lock_guard lock(mutex_);
    return responseInfo_;
}

}  // namespace engine
