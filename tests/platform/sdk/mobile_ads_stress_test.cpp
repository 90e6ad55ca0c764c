// Thousands of ads loaded, shown, clicked and rewarded while helper threads call the ads SDK at
// the same time as the frames run: once on the SDK alone, once through the game's ad manager.
// Every ad is followed from its answer to its close, so a callback lost, doubled or raised on
// the wrong thread fails the test; built with STUNTDRIVE_TSAN, every field the threads share is
// checked as well. The ads have no latency and no length, so the frames do nothing but ads.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ads/admob_ads_manager.h"
#include "helpers/ad_class_state.h"
#include "helpers/temp_dir.h"
#include "platform/config/settings.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene.h"
#include "platform/sdk/consent_sdk.h"
#include "platform/sdk/mobile_ads_sdk.h"

namespace {

using engine::AdError;
using engine::AdErrorCode;
using engine::AdEvent;
using engine::AdFormat;
using engine::AdPosition;
using engine::AdSize;
using engine::BannerView;
using engine::FullScreenAd;
using engine::MobileAdsSdk;

constexpr double kFrame = 0.02;
// Shorter than a frame: a view on screen asks for a new creative at the first round it may.
constexpr double kBannerRefresh = 0.01;

size_t Index(AdFormat format) {
    return static_cast<size_t>(format);
}

std::string Unit(AdFormat format) {
    return std::string("stress-unit/") + engine::ToString(format);
}

nlohmann::json StressSettings() {
    nlohmann::json units;
    for (AdFormat f : engine::kAdFormats) units[engine::ToString(f)] = Unit(f);
    return {{"mobileAds",
             {{"applicationId", "stress-app~0001"},
              {"adUnits", units},
              {"testAdUnits", units},
              {"latencySeconds", 0.0},
              {"adSeconds", 0.0},
              {"bannerRefreshSeconds", kBannerRefresh}}},
            {"consent", {{"status", "notRequired"}, {"latencySeconds", 0.0}}}};
}

void StopBannerRefreshes(MobileAdsSdk& sdk) {
    engine::MobileAdsBehaviour b = sdk.behaviour();
    b.bannerRefreshSeconds = 0.0;
    sdk.SetBehaviour(b);
}

// Helper threads that do their share of work once a frame, while the next frame runs, so they
// meet the SDK thread and the main thread at every step without flooding the SDK's queue.
class FrameWorkers {
  public:
    ~FrameWorkers() { StopAndJoin(); }

    // `perFrame` runs on a thread of its own after each Tick until StopAndJoin; `first` runs
    // there before any frame (Spawn returns once it has), `last` after the last.
    void Spawn(std::function<void()> perFrame, std::function<void()> first = {},
               std::function<void()> last = {}) {
        std::promise<void> started;
        std::future<void> running = started.get_future();
        threads_.emplace_back([this, started = std::move(started), perFrame = std::move(perFrame),
                               first = std::move(first), last = std::move(last)]() mutable {
            if (first) first();
            started.set_value();
            for (std::uint64_t seen = 0; NextFrame(seen);) perFrame();
            if (last) last();
        });
        running.wait();
    }
    void Tick() {
        {
            std::lock_guard lock(mutex_);
            ++frame_;
        }
        ticked_.notify_all();
    }
    void StopAndJoin() {
        {
            std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        ticked_.notify_all();
        for (std::thread& t : threads_)
            if (t.joinable()) t.join();
    }

  private:
    bool NextFrame(std::uint64_t& seen) {
        std::unique_lock lock(mutex_);
        ticked_.wait(lock, [&] { return stopped_ || frame_ > seen; });
        seen = frame_;
        return !stopped_;
    }

    std::mutex mutex_;
    std::condition_variable ticked_;
    std::uint64_t frame_ = 0;
    bool stopped_ = false;
    std::vector<std::thread> threads_;
};

// ---------------------------------------------------------------- the SDK alone

// One full-screen ad from its answer to its close.
struct FollowedAd {
    FollowedAd(AdFormat f, std::shared_ptr<FullScreenAd> a) : format(f), ad(std::move(a)) {}
    const AdFormat format;
    const std::shared_ptr<FullScreenAd> ad;
    std::atomic<int> opened{0}, closed{0}, clicked{0}, refused{0}, otherFailures{0};
    std::atomic<int> rewards{0}, rewardsOffMain{0}, rewardsAfterClose{0};
};

// Full-screen ads loaded and shown from any thread. An ad kept for the screen waits for a show;
// one refused because another ad is on screen waits again; every other ad is destroyed as soon
// as it arrives.
class AdTraffic {
  public:
    explicit AdTraffic(MobileAdsSdk& sdk) : sdk_(sdk) {}

    void Load(AdFormat format, bool keep) {
        ++issued_[Index(format)];
        if (keep) ++inPlay_;
        const auto done = [this, format, keep](std::shared_ptr<FullScreenAd> ad,
                                               std::optional<AdError> error) {
            Arrived(format, keep, std::move(ad), error);
        };
        switch (format) {
            case AdFormat::Interstitial:
                engine::InterstitialAd::Load(sdk_, Unit(format), {}, done);
                break;
            case AdFormat::Rewarded:
                engine::RewardedAd::Load(sdk_, Unit(format), engine::AdRequest::NonPersonalised(),
                                         done);
                break;
            default:
                engine::AppOpenAd::Load(sdk_, Unit(format), {}, done);
                break;
        }
    }
    // Shows the ad that has waited longest; false when none waits.
    bool ShowNext() {
        FollowedAd* f = nullptr;
        {
            std::lock_guard lock(mutex_);
            if (waiting_.empty()) return false;
            f = waiting_.front();
            waiting_.pop_front();
        }
        switch (f->format) {
            case AdFormat::Rewarded:
                std::static_pointer_cast<engine::RewardedAd>(f->ad)->Show(
                    [this, f](const engine::Reward&) {
                        f->rewardsOffMain += std::this_thread::get_id() != main_;
                        f->rewardsAfterClose += f->closed > 0;
                        ++f->rewards;
                    });
                break;
            case AdFormat::Interstitial:
                std::static_pointer_cast<engine::InterstitialAd>(f->ad)->Show();
                break;
            default:
                std::static_pointer_cast<engine::AppOpenAd>(f->ad)->Show();
                break;
        }
        return true;
    }
    // Subscribes to and unsubscribes from the latest ad's events while the SDK may raise them.
    void Churn() {
        std::shared_ptr<FullScreenAd> ad;
        {
            std::lock_guard lock(mutex_);
            if (followed_.empty()) return;
            ad = followed_.back()->ad;
        }
        const int paid = ad->paid.Add([](const engine::AdValue&) {});
        const int opened = ad->opened.Add([] {});
        ad->paid.Remove(paid);
        ad->opened.Remove(opened);
    }

    int inPlay() const { return inPlay_; }
    int issued(AdFormat f) const { return issued_[Index(f)]; }
    int answered(AdFormat f) const { return answered_[Index(f)]; }
    int errors(AdFormat f) const { return errors_[Index(f)]; }
    bool Settled() const {
        for (AdFormat f : kFullScreen)
            if (answered(f) != issued(f)) return false;
        return inPlay_ == 0;
    }
    // Once settled: the ads kept for the screen, in the order they arrived.
    const std::deque<std::unique_ptr<FollowedAd>>& followed() const { return followed_; }

    static constexpr std::array<AdFormat, 3> kFullScreen = {AdFormat::Interstitial,
                                                            AdFormat::Rewarded, AdFormat::AppOpen};

  private:
    // On the SDK's callback thread.
    void Arrived(AdFormat format, bool keep, std::shared_ptr<FullScreenAd> ad,
                 std::optional<AdError> error) {
        ++answered_[Index(format)];
        if (error || !ad) {
            ++errors_[Index(format)];
            if (keep) --inPlay_;
            return;
        }
        if (!keep) {
            ad->Destroy();
            return;
        }
        auto owned = std::make_unique<FollowedAd>(format, ad);
        FollowedAd* f = owned.get();
        ad->opened.Add([f] { ++f->opened; });
        ad->clicked.Add([f] { ++f->clicked; });
        ad->closed.Add([this, f] {
            ++f->closed;
            --inPlay_;
        });
        ad->failedToShow.Add([this, f](const AdError& e) {
            if (e.code != AdErrorCode::AnotherAdShowing) {
                ++f->otherFailures;
                return;
            }
            ++f->refused;
            std::lock_guard lock(mutex_);
            waiting_.push_back(f);
        });
        std::lock_guard lock(mutex_);
        followed_.push_back(std::move(owned));
        waiting_.push_back(f);
    }

    MobileAdsSdk& sdk_;
    const std::thread::id main_ = std::this_thread::get_id();
    std::array<std::atomic<int>, engine::kAdFormats.size()> issued_{}, answered_{}, errors_{};
    std::atomic<int> inPlay_{0};  // kept for the screen and not yet closed
    mutable std::mutex mutex_;
    std::deque<std::unique_ptr<FollowedAd>> followed_;
    std::deque<FollowedAd*> waiting_;
};

// A banner view with its events counted.
struct CountedBanner {
    CountedBanner(MobileAdsSdk& sdk, AdFormat format)
        : view(BannerView::Create(sdk, Unit(format),
                                  format == AdFormat::Banner
                                      ? AdSize::AnchoredAdaptive(AdSize::kFullWidth)
                                      : AdSize::MediumRectangle(),
                                  AdPosition::Top)) {
        view->loaded.Add([this] { ++loaded; });
        view->failedToLoad.Add([this](const AdError&) { ++failed; });
        view->impressionRecorded.Add([this] { ++impressions; });
        view->clicked.Add([this] { ++clicked; });
    }
    std::shared_ptr<BannerView> view;
    std::atomic<int> loaded{0}, failed{0}, impressions{0}, clicked{0}, clicks{0};
};

TEST(MobileAdsStress, EveryAdLoadedFromAnyThreadIsShownOnceAndEveryRewardPaidOnceOnTheMainThread) {
    engine::Engine e({});
    e.settings().Merge(StressSettings());
    MobileAdsSdk& sdk = e.AddService<MobileAdsSdk>(e);
    sdk.Initialize(nullptr);
    e.Frame(kFrame);
    ASSERT_TRUE(sdk.initialized());

    AdTraffic traffic(sdk);
    CountedBanner banner(sdk, AdFormat::Banner), mrec(sdk, AdFormat::MediumRectangle);
    for (CountedBanner* b : {&banner, &mrec}) {
        b->view->LoadAd({});
        b->view->Show();
    }

    // A few ads in play at once, so shows from two threads keep meeting an ad on screen.
    constexpr int kInPlay = 4;
    constexpr std::array<AdFormat, 4> kKept = {AdFormat::Rewarded, AdFormat::Interstitial,
                                               AdFormat::Rewarded, AdFormat::AppOpen};
    std::atomic<unsigned> nextKept{0}, nextDropped{0};
    std::atomic<int> clicks{0};
    FrameWorkers workers;
    for (int loader = 0; loader < 2; ++loader)
        workers.Spawn([&] {
            while (traffic.inPlay() < kInPlay) traffic.Load(kKept[nextKept++ % kKept.size()], true);
            for (int i = 0; i < 3; ++i)
                traffic.Load(AdTraffic::kFullScreen[nextDropped++ % 3], false);
        });
    for (int shower = 0; shower < 2; ++shower) workers.Spawn([&] { traffic.ShowNext(); });
    workers.Spawn([&, frame = 0]() mutable {
        ++frame;
        clicks += sdk.ClickShowingAd();
        (void)sdk.showingAd();
        (void)sdk.bannerLayouts({1280, 720});
        (void)sdk.requestCounts(AdFormat::Rewarded);
        traffic.Churn();
        for (CountedBanner* b : {&banner, &mrec}) {
            // Off screen one frame in three, when its refresh waits for the next turn.
            if (frame % 3 == 0)
                b->view->Hide();
            else
                b->view->Show();
            if (frame % 5 == 0)
                b->view->SetPosition(frame % 2 ? AdPosition::Bottom : AdPosition::Center);
            else
                b->view->SetPosition(frame % 300, frame % 200);
            b->clicks += b->view->Click();
        }
    });

    constexpr int kFrames = 3000;
    for (int frame = 0; frame < kFrames; ++frame) {
        e.Frame(kFrame);
        workers.Tick();
    }
    workers.StopAndJoin();

    // What is still in play is shown from here, one ad at a time.
    StopBannerRefreshes(sdk);
    for (CountedBanner* b : {&banner, &mrec}) b->view->Show();
    for (int frame = 0; frame < 1000 && !(traffic.Settled() && sdk.pendingJobs() == 0); ++frame) {
        if (!sdk.showingAd()) traffic.ShowNext();
        e.Frame(kFrame);
    }
    ASSERT_TRUE(traffic.Settled()) << traffic.inPlay() << " ads never closed";
    EXPECT_EQ(sdk.pendingJobs(), 0u);
    EXPECT_EQ(sdk.pendingMainThreadActions(), 0u);

    for (AdFormat f : AdTraffic::kFullScreen) {
        SCOPED_TRACE(engine::ToString(f));
        EXPECT_EQ(traffic.errors(f), 0);
        EXPECT_EQ(sdk.requestCounts(f).total(), traffic.issued(f));
    }
    EXPECT_EQ(sdk.requestCounts(AdFormat::Rewarded).nonPersonalised,
              traffic.issued(AdFormat::Rewarded));

    int wrong = 0, rewards = 0, refused = 0, clicked = 0;
    std::string first;
    for (const auto& f : traffic.followed()) {
        const int wantRewards = f->format == AdFormat::Rewarded ? 1 : 0;
        if (f->opened != 1 || f->closed != 1 || f->rewards != wantRewards ||
            f->rewardsOffMain != 0 || f->rewardsAfterClose != 0 || f->otherFailures != 0) {
            if (!wrong++)
                first = std::string(engine::ToString(f->format)) +
                        " opened=" + std::to_string(f->opened) +
                        " closed=" + std::to_string(f->closed) +
                        " rewards=" + std::to_string(f->rewards) +
                        " offMain=" + std::to_string(f->rewardsOffMain) +
                        " afterClose=" + std::to_string(f->rewardsAfterClose) +
                        " failures=" + std::to_string(f->otherFailures);
        }
        rewards += f->rewards;
        refused += f->refused;
        clicked += f->clicked;
    }
    EXPECT_EQ(wrong, 0) << "first: " << first;
    EXPECT_GE(rewards, 400);
    EXPECT_GT(refused, 100) << "shows from two threads must meet an ad on screen";
    EXPECT_EQ(clicked, clicks) << "every click on a showing ad is heard once";
    EXPECT_GT(clicks, 100);

    for (CountedBanner* b : {&banner, &mrec}) {
        SCOPED_TRACE(engine::ToString(b->view->format()));
        EXPECT_EQ(b->failed, 0);
        EXPECT_GT(b->view->refreshes(), 500);
        EXPECT_EQ(b->loaded, 1 + b->view->refreshes()) << "the first load, then each refresh";
        EXPECT_GE(b->impressions, 1);
        EXPECT_LE(b->impressions, b->loaded);
        EXPECT_EQ(b->clicked, b->clicks);
    }
}

// ---------------------------------------------------------------- through the ad manager

// The manager's three class-wide events, each heard by one counting handler.
struct EventCounts {
    std::array<AdEvent<>*, 3> events = {&AdmobAdsManager::SM_ShowEvent,
                                        &AdmobAdsManager::MRec_ShowEvent,
                                        &AdmobAdsManager::RewardVideoLoadedEvent};
    std::array<std::atomic<int>, 3> heard{};
    std::array<int, 3> ids{};

    void Subscribe() {
        for (size_t i = 0; i < events.size(); ++i)
            ids[i] = events[i]->Add([this, i] { ++heard[i]; });
    }
    void Unsubscribe() {
        for (size_t i = 0; i < events.size(); ++i) events[i]->Remove(ids[i]);
    }
};

class AdManagerStress : public ::testing::Test {
  protected:
    AdManagerStress() {
        ResetAdClassWideState();
        e.settings().Merge(StressSettings());
        e.AddService<engine::ConsentSdk>(e);
        sdk = &e.AddService<MobileAdsSdk>(e);
        e.device().SetSystemMemoryMB(4096);
    }
    ~AdManagerStress() override {
        mainCounts.Unsubscribe();
        ResetAdClassWideState();
    }

    test_helpers::TempDir dir;
    engine::Engine e{engine::Engine::Options{
        .dataDir = dir.path(), .assetsDir = {}, .seed = 1, .openStore = true}};
    MobileAdsSdk* sdk = nullptr;
    EventCounts mainCounts;
};

TEST_F(AdManagerStress, EveryRewardIsPaidOnceAndEveryLoadHeardOnceWhileOtherThreadsSubscribe) {
    engine::GameObject& holder = e.CreateEmptyScene("menu").CreateObject("AdsManager");
    AdmobAdsManager& ads = holder.AddComponent<AdmobAdsManager>();
    for (int i = 0; i < 25; ++i) e.Frame(kFrame);
    ASSERT_TRUE(ads.isAdmobInitialized);
    ASSERT_TRUE(ads.IsInterstitialAdReady());

    mainCounts.Subscribe();  // after Start, which resets the events to the manager's own
    // Threads that hold a handler on each event from before the first show to after the last,
    // and meanwhile add and remove others.
    std::array<EventCounts, 3> listenerCounts;
    FrameWorkers workers;
    for (EventCounts& counts : listenerCounts)
        workers.Spawn(
            [&counts] {
                // A raise that copied the list just before a Remove still calls the handler,
                // so what it holds must not live on this thread's stack.
                for (int i = 0; i < 8; ++i)
                    for (AdEvent<>* event : counts.events) {
                        auto hits = std::make_shared<std::atomic<int>>(0);
                        event->Remove(event->Add([hits] { ++*hits; }));
                    }
            },
            [&counts] { counts.Subscribe(); }, [&counts] { counts.Unsubscribe(); });
    std::atomic<int> readyAtOnce{0};
    workers.Spawn([&] {
        // What the screens read of the manager from wherever they run.
        readyAtOnce +=
            AdmobAdsManager::isSmallBannerLoaded && AdmobAdsManager::isMediumBannerLoaded;
        (void)MediationHandler::iAdStatus.load();
        (void)MediationHandler::rAdStatus.load();
        (void)MediationHandler::aoAdStatus.load();
        (void)AdmobAdsManager::InterstitialShowd.load();
        (void)AdmobAdsManager::NotifyReward();
        (void)ads.isAdmobInitialized.load();
        (void)sdk->showingAd();
        (void)sdk->bannerLayouts({1280, 720});
    });

    ads.LoadRewardedVideo();
    ads.LoadAppOpenAd();
    ads.LoadSmallBanner();
    ads.LoadMediumBanner();
    ads.ShowSmallBanner();
    ads.ShowMediumBanner();

    // Whatever is ready goes on screen as soon as the screen is free, the three formats in turn.
    const std::thread::id main = std::this_thread::get_id();
    std::deque<int> paid;  // per rewarded show; written by the reward, which runs on main
    std::atomic<int> paidOffMain{0};
    std::array<int, engine::kAdFormats.size()> shows{};
    constexpr int kFrames = 3000;
    for (int frame = 0; frame < kFrames; ++frame) {
        for (int k = 0; k < 3 && !sdk->showingAd(); ++k) {
            switch ((frame + k) % 3) {
                case 0:
                    if (!ads.IsRewardedAdReady()) break;
                    paid.push_back(0);
                    ads.ShowRewardedVideo([&, show = paid.size() - 1] {
                        paidOffMain += std::this_thread::get_id() != main;
                        ++paid[show];
                    });
                    break;
                case 1:
                    ads.ShowInterstitial();
                    break;
                case 2:
                    ads.ShowAppOpenAd();
                    break;
            }
            if (const auto showing = sdk->showingAd()) ++shows[Index(showing->format)];
        }
        e.Frame(kFrame);
        workers.Tick();
    }
    workers.StopAndJoin();
    const std::array<int, 3> heardMeanwhile = {mainCounts.heard[0], mainCounts.heard[1],
                                               mainCounts.heard[2]};

    StopBannerRefreshes(*sdk);
    for (int i = 0; i < 50; ++i) e.Frame(kFrame);
    EXPECT_FALSE(sdk->showingAd());
    EXPECT_EQ(sdk->pendingJobs(), 0u);

    // Each rewarded show paid its own caller once, on the main thread, and the next video came.
    EXPECT_EQ(shows[Index(AdFormat::Rewarded)], static_cast<int>(paid.size()));
    EXPECT_GE(paid.size(), 300u);
    int wronglyPaid = 0;
    for (int times : paid) wronglyPaid += times != 1;
    EXPECT_EQ(wronglyPaid, 0);
    EXPECT_EQ(paidOffMain, 0);
    for (AdFormat f : AdTraffic::kFullScreen) {
        SCOPED_TRACE(engine::ToString(f));
        EXPECT_GE(shows[Index(f)], 300);
        EXPECT_EQ(sdk->requestCounts(f).total(), shows[Index(f)] + 1)
            << "each close asks for the next ad, and the last is ready";
    }
    EXPECT_TRUE(ads.IsRewardedAdReady());
    EXPECT_TRUE(ads.IsInterstitialAdReady());
    EXPECT_TRUE(ads.appopenLoaded);

    // Every loaded video and every banner answer reached the events once, and through them the
    // manager's own handlers.
    const int rewardedLoads = sdk->requestCounts(AdFormat::Rewarded).total();
    EXPECT_EQ(mainCounts.heard[2], rewardedLoads);
    int readyLines = 0;
    for (const engine::LogLine& line : e.log().Lines())
        readyLines += line.text == "RewardVideoReady";
    EXPECT_EQ(readyLines, rewardedLoads);
    ASSERT_TRUE(ads.SmallBanner && ads.MediumBanner);
    EXPECT_GT(ads.SmallBanner->refreshes(), 1000);
    EXPECT_GT(ads.MediumBanner->refreshes(), 1000);
    EXPECT_EQ(mainCounts.heard[0], 1 + ads.SmallBanner->refreshes());
    EXPECT_EQ(mainCounts.heard[1], 1 + ads.MediumBanner->refreshes());
    EXPECT_GT(readyAtOnce, 0);
    EXPECT_TRUE(AdmobAdsManager::isSmallBannerShowing && AdmobAdsManager::isMRecShowing);

    // The listeners heard what the main thread's handler heard while they were there, and they
    // left nothing behind: the manager's handler and the main thread's remain.
    for (const EventCounts& counts : listenerCounts)
        for (size_t i = 0; i < heardMeanwhile.size(); ++i)
            EXPECT_EQ(counts.heard[i], heardMeanwhile[i]) << "event " << i;
    for (AdEvent<>* event : mainCounts.events) EXPECT_EQ(event->Handlers().size(), 2u);

    int errors = 0;
    std::string firstError;
    for (const engine::LogLine& line : e.log().Lines())
        if (line.level == engine::LogLevel::Error && !errors++) firstError = line.text;
    EXPECT_EQ(errors, 0) << "first: " << firstError;
}

}  // namespace
