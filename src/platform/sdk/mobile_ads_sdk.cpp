/*
 * Fronts a shared core that holds the settings, timed queue, main-thread dispatcher, full-screen
 * slot and banners, so most methods forward to it. Initialisation is answered by a delayed job,
 * and the behaviour setters change a copy that passes one check before it is stored. Once a frame
 * the main thread runs the dispatched actions, then one round of the queue. Shutdown raises a flag
 * in the core that the entry points which start work or touch the full-screen ad test first.
 */
#include "platform/sdk/mobile_ads_sdk.h"

#include <cmath>

#include "platform/config/settings.h"
#include "platform/sdk/mobile_ads_core.h"

namespace engine {

namespace {

// NaN and both infinities fail the finite test; zero passes.
bool IsLength(double seconds) {
    return std::isfinite(seconds) && seconds >= 0.0;
}

// A missing application identifier is tested first, so it decides the SDK adapter's state even
// when adapterReady is true. Further adapters are reported as configured and have no part in
// whether the SDK counts as initialised.
InitializationStatus Statuses(const MobileAdsBehaviour& b, const MobileAdsIdentifiers& ids) {
    InitializationStatus status;
    AdapterStatus& sdk = status.adapters[InitializationStatus::kSdkAdapter];
    if (ids.applicationId.empty())
        sdk = {AdapterState::NotReady, "No application identifier is set."};
    else if (!b.adapterReady)
        sdk = {AdapterState::NotReady, "The adapter did not start."};
    else
        sdk = {AdapterState::Ready, "Ready"};
    for (const auto& [name, ready] : b.otherAdapters)
        status.adapters[name] = ready ? AdapterStatus{AdapterState::Ready, "Ready"}
                                      : AdapterStatus{AdapterState::NotReady, "Timeout"};
    return status;
}

}  // namespace

// The core must exist before the settings are read, since ReloadSettings reaches the engine
// through it.
MobileAdsSdk::MobileAdsSdk(Engine& engine) : core_(std::make_shared<MobileAdsCore>(engine)) {
    if (!core_->queue.hasThread())
        engine.log().Error(
            "mobile ads: no thread could be started; callbacks come on the main thread");
    ReloadSettings();
}

// Harmless after an explicit Shutdown, because the second call returns at the flag.
MobileAdsSdk::~MobileAdsSdk() {
    Shutdown();
}

// ---------------------------------------------------------------- start-up

void MobileAdsSdk::Initialize(InitializationCallback done) {
    MobileAdsCore& core = *core_;
    if (core.shutDown) return;
    const MobileAdsIdentifiers ids = core.Identifiers();
    if (ids.applicationId.empty())
        core.engine.log().Error(
            "mobile ads: no application identifier is set (/mobileAds/applicationId); the "
            "MobileAds adapter will not be ready");
    else
        core.engine.log().Info("mobile ads: initialising for application " +
                               MaskIdentifier(ids.applicationId));
    core.Trace("initialize", {});
    // The latency is read now, but the behaviour and identifiers are read again when the answer is
    // due. An adapter switched off while the answer is on its way is therefore reported as not
    // ready.
    core.After(core.Behaviour().latencySeconds, [c = &core, done = std::move(done)] {
        const InitializationStatus status = Statuses(c->Behaviour(), c->Identifiers());
        const bool ready =
            status.adapters.at(InitializationStatus::kSdkAdapter).state == AdapterState::Ready;
        // Set before the callback runs, so a handler already sees the new state. A later
        // initialisation that finds the adapter not ready sets it back to false.
        c->initialized = ready;
        c->Trace("initialized", {{"ready", ready}});
        if (done) c->Guarded("initialisation", [&] { done(status); });
    });
}

bool MobileAdsSdk::initialized() const {
    return core_->initialized;
}

// ---------------------------------------------------------------- behaviour

MobileAdsBehaviour MobileAdsSdk::behaviour() const {
    return core_->Behaviour();
}

void MobileAdsSdk::SetBehaviour(MobileAdsBehaviour b) {
    const MobileAdsBehaviour old = core_->Behaviour();
    // Works on a reference into the new behaviour, so a refused length is replaced in place and
    // the other values still apply. With latencySeconds at 0.3, a new value of -1 is logged and
    // 0.3 stays.
    const auto keep = [&](double& seconds, double previous, const char* name) {
        if (IsLength(seconds)) return;
        core_->engine.log().Error(std::string("mobile ads: ") + name +
                                  " must be 0 or more, found " + std::to_string(seconds) +
                                  "; it stays " + std::to_string(previous));
        seconds = previous;
    };
    keep(b.latencySeconds, old.latencySeconds, "latencySeconds");
    keep(b.adSeconds, old.adSeconds, "adSeconds");
    keep(b.bannerRefreshSeconds, old.bannerRefreshSeconds, "bannerRefreshSeconds");
    core_->SetBehaviour(std::move(b));
}

// Storing through SetBehaviour gives the single-value setters the same check: SetLatency(-1) logs
// an error and changes nothing.
template <class Change>
void MobileAdsSdk::Adjust(Change&& change) {
    MobileAdsBehaviour b = behaviour();
    change(b);
    SetBehaviour(std::move(b));
}

void MobileAdsSdk::SetFill(AdFormat format, bool fills) {
    // The format's number is the index into the fill settings: Interstitial, for example, is entry
    // 2.
    Adjust([&](MobileAdsBehaviour& b) { b.fill[static_cast<size_t>(format)] = fills; });
}

void MobileAdsSdk::SetLatency(double seconds) {
    Adjust([&](MobileAdsBehaviour& b) { b.latencySeconds = seconds; });
}

void MobileAdsSdk::SetCallbackThread(CallbackThread thread) {
    Adjust([&](MobileAdsBehaviour& b) { b.callbackThread = thread; });
}

void MobileAdsSdk::SetFailToShow(bool fail) {
    Adjust([&](MobileAdsBehaviour& b) { b.failToShow = fail; });
}

void MobileAdsSdk::SetAdapterReady(bool ready) {
    Adjust([&](MobileAdsBehaviour& b) { b.adapterReady = ready; });
}

void MobileAdsSdk::SetOffline(bool offline) {
    Adjust([&](MobileAdsBehaviour& b) { b.offline = offline; });
}

void MobileAdsSdk::SetClosesByItself(bool closes) {
    Adjust([&](MobileAdsBehaviour& b) { b.closesByItself = closes; });
}

void MobileAdsSdk::ReloadSettings() {
    Engine& engine = core_->engine;
    core_->SetBehaviour(ReadMobileAdsBehaviour(engine.settings(), engine.log()));
    core_->SetIdentifiers(ReadMobileAdsIdentifiers(engine.settings()));
}

MobileAdsIdentifiers MobileAdsSdk::identifiers() const {
    return core_->Identifiers();
}

// ---------------------------------------------------------------- dispatcher and screen

void MobileAdsSdk::ExecuteOnMainThread(std::function<void()> action) {
    core_->ToMainThread(std::move(action));
}

std::optional<ShowingAd> MobileAdsSdk::showingAd() const {
    return core_->slot.Snapshot(core_->Now());
}

bool MobileAdsSdk::CloseShowingAd() {
    if (core_->shutDown) return false;
    const bool closing = core_->slot.Close(*core_);
    // Traced only when the slot accepted the close, so repeated requests for a closing ad leave no
    // entry.
    if (closing) core_->Trace("closeRequested", {});
    return closing;
}

bool MobileAdsSdk::ClickShowingAd() {
    return !core_->shutDown && core_->slot.Click(*core_);
}

std::vector<BannerLayout> MobileAdsSdk::bannerLayouts(ScreenSize screen) const {
    std::vector<BannerLayout> layouts;
    for (const auto& banner : core_->Banners())
        if (!banner->destroyed()) layouts.push_back(banner->Layout(screen));
    return layouts;
}

namespace {
// The right and bottom edges are exclusive: a banner at x 10 with width 320 covers 10 to 329, so
// banners side by side never share a pixel.
bool Covers(const BannerLayout& b, int x, int y) {
    return b.visible && x >= b.x && x < b.x + b.width && y >= b.y && y < b.y + b.height;
}
}  // namespace

bool MobileAdsSdk::BannerAt(ScreenSize screen, int x, int y) const {
    for (const BannerLayout& b : bannerLayouts(screen))
        if (Covers(b, x, y)) return true;
    return false;
}

// Walks from the last created banner back, as that one lies on top. The first hit decides the
// result; a banner beneath it is not tried even if the click returns false.
bool MobileAdsSdk::ClickBannerAt(ScreenSize screen, int x, int y) {
    const auto banners = core_->Banners();
    for (auto it = banners.rbegin(); it != banners.rend(); ++it)
        if (!(*it)->destroyed() && Covers((*it)->Layout(screen), x, y)) return (*it)->Click();
    return false;
}

// ---------------------------------------------------------------- for tests

RequestCounts MobileAdsSdk::requestCounts(AdFormat format) const {
    return core_->Requests(format);
}

size_t MobileAdsSdk::pendingJobs() const {
    return core_->queue.pending();
}

size_t MobileAdsSdk::pendingMainThreadActions() const {
    return core_->dispatcher.pending();
}

std::thread::id MobileAdsSdk::sdkThread() const {
    return core_->queue.threadId();
}

// ---------------------------------------------------------------- the frame

void MobileAdsSdk::BetweenFrames() {
    MobileAdsCore& core = *core_;
    if (core.shutDown) return;
    // Actions run before the round, so work that a callback hands over during the round waits for
    // the next frame.
    for (auto& action : core.dispatcher.TakeAll()) {
        if (core.shutDown) return;  // an action may shut the SDK down
        core.Guarded("main-thread action", [&] { action(); });
    }
    // Read after the actions, so one that changes the callback thread already affects this frame's
    // round.
    const bool onSdkThread = core.Behaviour().callbackThread == CallbackThread::Sdk;
    core.queue.RunRound(core.engine.clocks().realtimeSinceStartup(), onSdkThread);
    core.FlushTrace();
}

void MobileAdsSdk::Shutdown() {
    MobileAdsCore& core = *core_;
    // The exchange lets just one caller through, even when two threads shut down at once.
    if (core.shutDown.exchange(true)) return;
    // Stopping the queue first means no job on the SDK thread is still using the dispatcher or
    // slot while they are emptied, unless a job itself asked for the shutdown.
    core.queue.Stop();
    core.dispatcher.Close();
    core.slot.Clear();
    if (core.onMainThread()) core.FlushTrace();
}

}  // namespace engine
