/*
 * Lets the main thread and the SDK thread work on one set of ads state. Settings, identifiers,
 * request counts, banners and held trace lines share one mutex, and the getters return copies, so
 * callers work on them without holding it. After() turns a delay into a due time on the queue, and
 * LoadError() gives the verdict on a load. Trace lines from other threads wait here until the main
 * thread flushes them.
 */
#include "platform/sdk/mobile_ads_core.h"

namespace engine {

namespace {

// The format an ad unit is configured for, among production and test units.
std::optional<AdFormat> ConfiguredFormat(const MobileAdsIdentifiers& ids, const std::string& unit) {
    // If one id is configured for several formats, the first in kAdFormats order wins.
    for (AdFormat format : kAdFormats)
        if (unit == ids.adUnit(format, false) || unit == ids.adUnit(format, true)) return format;
    return std::nullopt;
}

// Lets a banner unit serve a medium rectangle and the reverse, since one view class shows both.
bool BannerFormats(AdFormat a, AdFormat b) {
    const auto banner = [](AdFormat f) {
        return f == AdFormat::Banner || f == AdFormat::MediumRectangle;
    };
    return banner(a) && banner(b);
}

}  // namespace

// Must run on the main thread: mainThread is taken from the constructing thread, and Now() and
// Trace() choose their path by it.
MobileAdsCore::MobileAdsCore(Engine& e) : engine(e) {}

MobileAdsBehaviour MobileAdsCore::Behaviour() const {
    std::lock_guard lock(mutex_);
    return behaviour_;
}

void MobileAdsCore::SetBehaviour(MobileAdsBehaviour behaviour) {
    std::lock_guard lock(mutex_);
    behaviour_ = std::move(behaviour);
}

MobileAdsIdentifiers MobileAdsCore::Identifiers() const {
    std::lock_guard lock(mutex_);
    return identifiers_;
}

void MobileAdsCore::SetIdentifiers(MobileAdsIdentifiers identifiers) {
    std::lock_guard lock(mutex_);
    identifiers_ = std::move(identifiers);
}

void MobileAdsCore::CountRequest(AdFormat format, const AdRequest& request) {
    std::lock_guard lock(mutex_);
    RequestCounts& counts = requests_[static_cast<size_t>(format)];
    ++(request.nonPersonalised() ? counts.nonPersonalised : counts.personalised);
}

RequestCounts MobileAdsCore::Requests(AdFormat format) const {
    std::lock_guard lock(mutex_);
    return requests_[static_cast<size_t>(format)];
}

void MobileAdsCore::AddBanner(std::weak_ptr<BannerView> banner) {
    std::lock_guard lock(mutex_);
    // Views that have gone are cleared out here, so the list does not grow with each banner ever
    // created.
    std::erase_if(banners_, [](const auto& b) { return b.expired(); });
    banners_.push_back(std::move(banner));
}

std::vector<std::shared_ptr<BannerView>> MobileAdsCore::Banners() const {
    std::lock_guard lock(mutex_);
    std::vector<std::shared_ptr<BannerView>> live;
    // Locking each entry keeps the returned views alive while the caller uses them.
    for (const auto& b : banners_)
        if (auto banner = b.lock()) live.push_back(std::move(banner));
    return live;
}

double MobileAdsCore::Now() const {
    // A job on the SDK thread thus counts its next delay from the time of the current round, and
    // does not touch the engine's clocks.
    return onMainThread() ? engine.clocks().realtimeSinceStartup() : queue.clock();
}

void MobileAdsCore::After(double delay, MobileAdsTimedQueue::Job job) {
    queue.Schedule(Now() + delay, std::move(job));
}

std::optional<AdError> MobileAdsCore::LoadError(AdFormat format,
                                                const std::string& adUnitId) const {
    // One copy serves the whole check, so the offline and fill answers come from the same
    // settings.
    const MobileAdsBehaviour b = Behaviour();
    // The order decides which error is reported when several apply: a bad ad unit comes before
    // missing initialisation, then the network, then no fill. Offline with fill off gives Network.
    if (adUnitId.empty()) return AdError{AdErrorCode::InvalidRequest, "The ad unit ID is empty."};
    const std::optional<AdFormat> configured = ConfiguredFormat(Identifiers(), adUnitId);
    // A unit that is not configured at all passes this test; only one known to belong to another
    // format is refused.
    if (configured && *configured != format && !BannerFormats(*configured, format))
        return AdError{AdErrorCode::InvalidRequest, "The ad unit " + MaskIdentifier(adUnitId) +
                                                        " is for " + ToString(*configured) +
                                                        " ads, not " + ToString(format) + " ads."};
    if (!initialized)
        return AdError{AdErrorCode::Internal, "The mobile ads SDK is not initialised."};
    if (b.offline) return AdError{AdErrorCode::Network, "The network is not reachable."};
    if (!b.fills(format)) return AdError{AdErrorCode::NoFill, "No ad to show."};
    return std::nullopt;
}

std::string MobileAdsCore::NextResponseInfo(AdFormat format, const std::string& adUnitId) {
    nlohmann::ordered_json info;
    // The atomic counter keeps ids distinct across threads without the core's lock, so a banner
    // can call this while holding its own.
    info["responseId"] = "stand-in-" + std::to_string(++responses);
    info["adapter"] = InitializationStatus::kSdkAdapter;
    info["format"] = ToString(format);
    info["adUnit"] = MaskIdentifier(adUnitId);
    return info.dump();
}

void MobileAdsCore::Trace(const char* what, nlohmann::json fields) {
    fields["event"] = what;
    if (!onMainThread()) {
        std::lock_guard lock(mutex_);
        heldTrace_.push_back(std::move(fields));
        return;
    }
    // Held lines go out first, so that they stand before this later one.
    FlushTrace();
    if (engine.trace().active()) engine.trace().Emit("mobileAds", std::move(fields));
}

void MobileAdsCore::FlushTrace() {
    std::vector<nlohmann::json> held;
    {
        std::lock_guard lock(mutex_);
        // Swapped out so that other threads can go on adding lines during the emitting. With the
        // trace inactive the held lines are dropped, which keeps them from piling up.
        held.swap(heldTrace_);
    }
    if (!engine.trace().active()) return;
    for (nlohmann::json& fields : held) engine.trace().Emit("mobileAds", std::move(fields));
}

}  // namespace engine
