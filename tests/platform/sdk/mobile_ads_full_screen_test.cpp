/*
 * Plays interstitial, app-open and rewarded ads inside a whole Engine and checks the order of
 * their events, when they close and when a reward is granted. A test loads an ad through the
 * fixture, attaches a Timeline that records its events as text, calls Show and steps frames of 0.1
 * s. The SDK holds the one ad on screen, which tests read through showingAd() and end through
 * CloseShowingAd(). Show reports nothing by itself: success and failure alike arrive as events on
 * a later frame.
 */
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/config/settings.h"
#include "platform/sdk/mobile_ads_sdk.h"

namespace engine {
namespace {

constexpr const char* kInterstitialUnit = "units/inter/0003";
constexpr const char* kRewardedUnit = "units/reward/0004";
constexpr const char* kAppOpenUnit = "units/open/0005";

// Every event of the ads a test watches, in the order they came, from whichever thread.
class Timeline {
  public:
    void Add(std::string event) {
        std::lock_guard lock(mutex_);
        events_.push_back(std::move(event));
    }
    std::vector<std::string> events() const {
        std::lock_guard lock(mutex_);
        return events_;
    }
    // Searches a copy from events() and takes no lock of its own; holding the mutex across that
    // call would deadlock, as it is not recursive.
    bool Has(const std::string& event) const {
        const auto all = events();
        return std::find(all.begin(), all.end(), event) != all.end();
    }

    // Call this before Show, or early events are missed. The handlers capture this, so the
    // Timeline must outlive the frames in which the ad can still raise events.
    void Watch(FullScreenAd& ad) {
        ad.opened.Add([this] { Add("opened"); });
        ad.impressionRecorded.Add([this] { Add("impression"); });
        ad.paid.Add([this](const AdValue& v) {
            Add("paid " + std::to_string(v.valueMicros) + " " + v.currencyCode);
        });
        ad.clicked.Add([this] { Add("clicked"); });
        ad.failedToShow.Add([this](const AdError& e) { Add("failed: " + e.ToString()); });
        ad.closed.Add([this] { Add("closed"); });
    }
    RewardedAd::RewardCallback RewardInto() {
        return [this](const Reward& r) {
            // The cast to int drops the fraction, so an amount of 10 reads "10" and the entry
            // becomes "reward Reward 10".
            Add("reward " + r.type + " " + std::to_string(int(r.amount)));
        };
    }

  private:
    mutable std::mutex mutex_;
    std::vector<std::string> events_;
};

class FullScreenAdTest : public ::testing::Test {
  protected:
    FullScreenAdTest() : sdk(Start(e)) {
        sdk.Initialize(nullptr);
        Frames(4);
    }
    static MobileAdsSdk& Start(Engine& engine) {
        engine.settings().Merge({{"mobileAds",
                                  {{"applicationId", "app-0000-1234"},
                                   {"adUnits",
                                    {{"interstitial", kInterstitialUnit},
                                     {"rewarded", kRewardedUnit},
                                     {"appOpen", kAppOpenUnit}}}}}});
        return engine.AddService<MobileAdsSdk>(engine);
    }

    void Frames(int n, double dt = 0.1) {
        for (int i = 0; i < n; ++i) e.Frame(dt);
    }
    // Steps frames until `seconds` of real time have passed since `from`.
    void Until(double from, double seconds) {
        while (e.clocks().realtimeSinceStartup() < from + seconds - 1e-6) e.Frame(0.1);
    }
    double now() { return e.clocks().realtimeSinceStartup(); }

    // The callback writes to a local by reference, so the answer has to come within the four
    // frames stepped here. The error is ignored; a failed load shows as a null pointer. The check
    // is an EXPECT because a gtest ASSERT cannot be used in a function that returns a value.
    template <class Ad>
    std::shared_ptr<Ad> Load(const char* unit) {
        std::shared_ptr<Ad> loaded;
        Ad::Load(sdk, unit, {},
                 [&](std::shared_ptr<Ad> ad, std::optional<AdError>) { loaded = std::move(ad); });
        Frames(4);
        EXPECT_TRUE(loaded);
        return loaded;
    }
    // Each format has its own branch because the unit differs and a rewarded Show also takes the
    // reward callback. No frame is stepped after Show, so a caller that reads now() straight after
    // the return gets the moment of the show.
    std::shared_ptr<FullScreenAd> LoadAndShow(AdFormat format, Timeline& timeline) {
        std::shared_ptr<FullScreenAd> ad;
        if (format == AdFormat::Rewarded) {
            auto rewarded = Load<RewardedAd>(kRewardedUnit);
            timeline.Watch(*rewarded);
            rewarded->Show(timeline.RewardInto());
            ad = rewarded;
        } else if (format == AdFormat::AppOpen) {
            auto open = Load<AppOpenAd>(kAppOpenUnit);
            timeline.Watch(*open);
            open->Show();
            ad = open;
        } else {
            auto inter = Load<InterstitialAd>(kInterstitialUnit);
            timeline.Watch(*inter);
            inter->Show();
            ad = inter;
        }
        return ad;
    }

    Engine e{{}};
    MobileAdsSdk& sdk;
};

TEST_F(FullScreenAdTest, EachFormatOpensAtOnceAndClosesByItselfAfterItsLength) {
    using Events = std::vector<std::string>;
    const Events opening = {"opened", "impression", "paid 1000 USD"};
    struct Case {
        AdFormat format;
        const char* label;
        Events atTheEnd;
        double closedBy;  // seconds after the show
    };
    const Case cases[] = {
        {AdFormat::Interstitial, "Test interstitial ad", {"closed"}, 5.0},
        {AdFormat::AppOpen, "Test app-open ad", {"closed"}, 5.0},
        // The reward comes on the main thread first, the close right after it.
        {AdFormat::Rewarded, "Test rewarded ad", {"reward Reward 10", "closed"}, 5.1},
    };
    // The cases share one engine, so each must end with nothing on screen; an ad still showing
    // would make the next Show fail.
    for (const Case& c : cases) {
        SCOPED_TRACE(ToString(c.format));
        Timeline timeline;
        auto ad = LoadAndShow(c.format, timeline);
        const double shown = now();
        EXPECT_TRUE(timeline.events().empty()) << "never inside the call";
        EXPECT_FALSE(ad->CanShowAd());

        Frames(1);
        EXPECT_EQ(timeline.events(), opening);
        std::optional<ShowingAd> showing = sdk.showingAd();
        ASSERT_TRUE(showing);
        EXPECT_EQ(showing->format, c.format);
        EXPECT_EQ(showing->label, c.label);
        EXPECT_DOUBLE_EQ(showing->lengthSeconds, 5.0);

        // One frame short of the 5 s length, so nothing beyond the opening events may have come.
        Until(shown, 4.9);
        EXPECT_EQ(timeline.events(), opening);
        EXPECT_NEAR(sdk.showingAd()->elapsedSeconds, 4.9, 1e-6);
        Until(shown, c.closedBy);
        Events all = opening;
        all.insert(all.end(), c.atTheEnd.begin(), c.atTheEnd.end());
        // Comparing the whole list also catches a repeated event or a close that comes before the
        // reward.
        EXPECT_EQ(timeline.events(), all);
        EXPECT_FALSE(sdk.showingAd());
        // Six more seconds, longer than the ad itself, leave room for a late or second close to
        // show up.
        Frames(60);
        EXPECT_EQ(timeline.events(), all) << "nothing after the close";
    }
}

TEST_F(FullScreenAdTest, ARewardIsGrantedOnlyWhenTheAdIsWatchedToTheEnd) {
    struct Case {
        const char* name;
        bool closesByItself;
        double closeAt;  // seconds after the show the player closes it; 0: never
        bool rewarded;
    };
    const Case cases[] = {
        {"watched headless", true, 0.0, true},
        {"closed at 2 s", true, 2.0, false},
        {"closed just before the end", true, 4.9, false},
        {"window: watched, then closed", false, 7.0, true},
        {"window: closed early", false, 3.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set afresh for each case, since the value would otherwise carry over from the one
        // before.
        sdk.SetClosesByItself(c.closesByItself);
        Timeline timeline;
        // The returned pointer is dropped at once, yet the reward and the close are still
        // expected: letting go of an ad on screen does not silence it, unlike Destroy.
        LoadAndShow(AdFormat::Rewarded, timeline);
        const double shown = now();
        if (c.closeAt > 0.0) {
            Until(shown, c.closeAt);
            ASSERT_TRUE(sdk.showingAd());
            // An ad lasts 5 s, so closing at 4.9 s is still too early for the reward, while at 7 s
            // the ad has been watched and is merely waiting to be closed.
            EXPECT_EQ(sdk.showingAd()->watchedToEnd, c.closeAt >= 5.0);
            EXPECT_TRUE(sdk.CloseShowingAd());
            EXPECT_FALSE(sdk.CloseShowingAd()) << "already closing";
        }
        Until(shown, 12.0);
        EXPECT_EQ(timeline.Has("reward Reward 10"), c.rewarded);
        EXPECT_TRUE(timeline.Has("closed"));
        EXPECT_FALSE(sdk.showingAd());
    }
}

TEST_F(FullScreenAdTest, InTheWindowAWatchedAdStaysOpenUntilThePlayerClosesIt) {
    sdk.SetClosesByItself(false);
    Timeline timeline;
    LoadAndShow(AdFormat::Interstitial, timeline);
    const double shown = now();
    Until(shown, 30.0);
    ASSERT_TRUE(sdk.showingAd());
    EXPECT_TRUE(sdk.showingAd()->watchedToEnd);
    // The count stops at the ad's length although 30 s have passed.
    EXPECT_DOUBLE_EQ(sdk.showingAd()->elapsedSeconds, 5.0);
    EXPECT_FALSE(timeline.Has("closed"));
    // A click still works after the end. It is made in the same frame as the close, and the events
    // keep the order of the calls.
    EXPECT_TRUE(sdk.ClickShowingAd());
    EXPECT_TRUE(sdk.CloseShowingAd());
    Frames(1);
    EXPECT_EQ(timeline.events(), (std::vector<std::string>{"opened", "impression", "paid 1000 USD",
                                                           "clicked", "closed"}));
    EXPECT_FALSE(sdk.CloseShowingAd());
    EXPECT_FALSE(sdk.ClickShowingAd());
}

TEST_F(FullScreenAdTest, AFailedShowRaisesItsErrorAndLeavesTheAdShowable) {
    sdk.SetFailToShow(true);
    auto ad = Load<InterstitialAd>(kInterstitialUnit);
    Timeline timeline;
    timeline.Watch(*ad);
    ad->Show();
    EXPECT_TRUE(timeline.events().empty());
    Frames(1);
    EXPECT_EQ(
        timeline.events(),
        (std::vector<std::string>{"failed: Code 0: The ad failed to show full-screen content."}));
    EXPECT_FALSE(sdk.showingAd());
    // A failed show does not use the ad up, so the same object can be shown again below without
    // another load.
    EXPECT_TRUE(ad->CanShowAd());

    sdk.SetFailToShow(false);
    ad->Show();
    Frames(1);
    EXPECT_TRUE(timeline.Has("opened"));
}

TEST_F(FullScreenAdTest, AnAdIsShownOnceAndOneAtATime) {
    Timeline first, second;
    auto a = Load<InterstitialAd>(kInterstitialUnit);
    auto b = Load<AppOpenAd>(kAppOpenUnit);
    first.Watch(*a);
    second.Watch(*b);
    a->Show();
    // Refused although no frame has passed since the first Show: that call takes the screen at
    // once, before its opened event is raised.
    b->Show();
    Frames(1);
    EXPECT_EQ(
        second.events(),
        (std::vector<std::string>{"failed: Code 5: Another full-screen ad is already showing."}));
    EXPECT_TRUE(b->CanShowAd());
    Frames(60);
    ASSERT_TRUE(first.Has("closed"));

    // The ad was used up by its first show, so this call fails and does not take the screen, which
    // lets the other ad open in the same frame.
    a->Show();
    b->Show();
    Frames(1);
    EXPECT_EQ(first.events().back(), "failed: Code 4: The ad has already been shown.");
    EXPECT_TRUE(second.Has("opened"));
}

TEST_F(FullScreenAdTest, ADestroyedAdStaysOnScreenButIsNeverHeardFromAgain) {
    Timeline timeline;
    auto ad = LoadAndShow(AdFormat::Rewarded, timeline);
    Frames(1);
    ad->Destroy();
    ad.reset();
    Frames(2);
    EXPECT_TRUE(sdk.showingAd()) << "the player is still watching";
    EXPECT_TRUE(sdk.CloseShowingAd());
    // Eight seconds outlast the whole ad, so a reward or close event would have arrived by now if
    // the destroyed ad could still raise one.
    Frames(80);
    EXPECT_FALSE(sdk.showingAd());
    EXPECT_EQ(timeline.events(),
              (std::vector<std::string>{"opened", "impression", "paid 1000 USD"}));

    auto fresh = Load<InterstitialAd>(kInterstitialUnit);
    fresh->Destroy();
    EXPECT_FALSE(fresh->CanShowAd());
    std::optional<AdError> error;
    // Destroy removes the handlers present at the time, but one added later still hears the error
    // of a Show on the dead ad. Inside the lambda, e is the error and hides the fixture's engine.
    fresh->failedToShow.Add([&](const AdError& e) { error = e; });  // added after the destroy
    fresh->Show();
    Frames(1);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, AdErrorCode::Destroyed);
}

}  // namespace
}  // namespace engine
