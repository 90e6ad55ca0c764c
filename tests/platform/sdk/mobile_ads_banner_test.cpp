/*
 * Runs BannerView inside a whole Engine and checks which events a view raises, when it refreshes
 * and where it is laid out. The fixture merges the mobileAds settings, adds the SDK service and
 * initialises it; a test then creates views, attaches a BannerEvents to count what they raise, and
 * steps frames of 0.1 s until an answer is due. Events arrive on a later frame than the call that
 * causes them, so a check straight after a call still expects the old counts. The geometry tests
 * at the end step no frames at all.
 */
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/config/settings.h"
#include "platform/sdk/mobile_ads_sdk.h"

namespace engine {
namespace {

constexpr const char* kBannerUnit = "units/banner/0001";
constexpr const char* kMrecUnit = "units/mrec/0002";

// How often each event of one view came, from whichever thread.
class BannerEvents {
  public:
    // The handlers capture this and are not taken off again, so the object must stay alive for as
    // long as frames can still bring events from the view.
    explicit BannerEvents(BannerView& view) {
        view.loaded.Add([this] { Count(loaded_); });
        view.failedToLoad.Add([this](const AdError& e) {
            Count(failed_);
            // Count has already released the mutex here. std::mutex is not recursive, so locking
            // before the call to Count would deadlock.
            std::lock_guard lock(mutex_);
            lastError_ = e.code;
        });
        view.impressionRecorded.Add([this] { Count(impressions_); });
        view.paid.Add([this](const AdValue&) { Count(paid_); });
        view.clicked.Add([this] { Count(clicks_); });
    }
    int loaded() const { return Read(loaded_); }
    int failed() const { return Read(failed_); }
    int impressions() const { return Read(impressions_); }
    int paid() const { return Read(paid_); }
    int clicks() const { return Read(clicks_); }
    AdErrorCode lastError() const {
        std::lock_guard lock(mutex_);
        return lastError_;
    }

  private:
    void Count(int& n) {
        std::lock_guard lock(mutex_);
        ++n;
    }
    // Takes a reference so that the counter is read under the lock; passed by value, it would be
    // copied before the lock is taken.
    int Read(const int& n) const {
        std::lock_guard lock(mutex_);
        return n;
    }
    mutable std::mutex mutex_;
    int loaded_ = 0, failed_ = 0, impressions_ = 0, paid_ = 0, clicks_ = 0;
    // Starts at a code that no test here expects, so a check for NoFill or Network passes only
    // after a handler has stored it.
    AdErrorCode lastError_ = AdErrorCode::Internal;
};

class BannerViewTest : public ::testing::Test {
  protected:
    BannerViewTest() : sdk(Start(e)) {
        sdk.Initialize(nullptr);
        Frames(4);
    }
    // Static because it runs in the initialiser list, before sdk is bound. The settings are merged
    // first, so they are in place while the service is constructed.
    static MobileAdsSdk& Start(Engine& engine) {
        engine.settings().Merge(
            {{"mobileAds",
              {{"applicationId", "app-0000-1234"},
               {"adUnits", {{"banner", kBannerUnit}, {"mediumRectangle", kMrecUnit}}},
               {"bannerRefreshSeconds", 30}}}});
        return engine.AddService<MobileAdsSdk>(engine);
    }

    void Frames(int n, double dt = 0.1) {
        for (int i = 0; i < n; ++i) e.Frame(dt);
    }
    // The deadline counts from `from`, not from the current time: after Until(start, 30.5),
    // Until(start, 30.6) steps just one frame. The 1e-6 absorbs rounding in the summed 0.1 s
    // steps, which could otherwise cost an extra frame.
    void Until(double from, double seconds) {
        while (e.clocks().realtimeSinceStartup() < from + seconds - 1e-6) e.Frame(0.1);
    }
    double now() { return e.clocks().realtimeSinceStartup(); }

    std::shared_ptr<BannerView> TopBanner() {
        return BannerView::Create(sdk, kBannerUnit, AdSize::AnchoredAdaptive(AdSize::kFullWidth),
                                  AdPosition::Top);
    }

    // Must stay declared before sdk, because members are initialised in this order and Start needs
    // a finished engine.
    Engine e{{}};
    MobileAdsSdk& sdk;
};

TEST_F(BannerViewTest, LoadsHiddenAndRecordsOneImpressionForEachCreativeOnScreen) {
    auto view = TopBanner();
    BannerEvents events(*view);
    const ScreenSize screen{1280, 720};
    view->LoadAd({});
    // An answer takes 0.3 s, so two frames are too few and the third brings it.
    Frames(2);
    EXPECT_EQ(events.loaded(), 0);
    Frames(1);
    EXPECT_EQ(events.loaded(), 1);
    EXPECT_FALSE(view->Layout(screen).visible) << "a view starts hidden";
    EXPECT_EQ(events.impressions(), 0);
    EXPECT_FALSE(view->Click());

    view->Show();
    EXPECT_EQ(events.impressions(), 0) << "never inside the call";
    Frames(1);
    EXPECT_TRUE(view->Layout(screen).visible);
    EXPECT_EQ(events.impressions(), 1);
    EXPECT_EQ(events.paid(), 1);

    view->Hide();
    EXPECT_FALSE(view->Layout(screen).visible);
    view->Show();
    Frames(1);
    EXPECT_EQ(events.impressions(), 1) << "the same creative again";
    EXPECT_TRUE(view->Click());
    Frames(1);
    EXPECT_EQ(events.clicks(), 1);
    EXPECT_FALSE(view->responseInfo().empty());
}

TEST_F(BannerViewTest, RefreshesOnItsOwnTimerWhileItIsOnScreen) {
    auto view = TopBanner();
    BannerEvents events(*view);
    const double start = now();
    view->LoadAd({});
    view->Show();
    Until(start, 0.3);
    ASSERT_EQ(events.loaded(), 1);
    EXPECT_EQ(events.impressions(), 1) << "loaded while wanted on screen";

    // 30 s after the creative came, the view asks for the next one, which comes after the latency.
    Until(start, 30.5);
    // The creative came at 0.3 s, so the next request goes out at 30.3 s and is answered at 30.6
    // s; at 30.5 s it is still on its way.
    EXPECT_EQ(events.loaded(), 1);
    Until(start, 30.6);
    EXPECT_EQ(events.loaded(), 2);
    EXPECT_EQ(view->refreshes(), 1);
    EXPECT_EQ(events.impressions(), 2) << "a new creative on screen";
    EXPECT_EQ(sdk.requestCounts(AdFormat::Banner).total(), 1) << "refreshes are the SDK's own";

    // Off the screen it waits; back on, it refreshes at its next tick.
    view->Hide();
    // On screen, another refresh would have been due at about 60.6 s, so a timer that ran on while
    // hidden would show in the count by now.
    Until(start, 120.0);
    EXPECT_EQ(events.loaded(), 2);
    view->Show();
    Until(start, 120.6);
    EXPECT_EQ(view->refreshes(), 2);
    Until(start, 120.9);
    EXPECT_EQ(events.loaded(), 3);
}

TEST_F(BannerViewTest, AFailedRefreshKeepsTheCreativeAndAFailedFirstLoadNeverRefreshes) {
    auto view = TopBanner();
    BannerEvents events(*view);
    const double start = now();
    view->LoadAd({});
    view->Show();
    Until(start, 0.3);
    // Switched off only after the first load has come, so that the refresh fails and not the load.
    sdk.SetFill(AdFormat::Banner, false);
    Until(start, 30.6);
    EXPECT_EQ(events.failed(), 1);
    EXPECT_EQ(events.lastError(), AdErrorCode::NoFill);
    EXPECT_TRUE(view->Layout({1280, 720}).visible) << "the last creative stays";
    sdk.SetFill(AdFormat::Banner, true);
    // The failed answer at 30.6 s is followed by another 30 s wait: the request goes out at 60.6 s
    // and its creative comes at 60.9 s.
    Until(start, 60.9);
    EXPECT_EQ(events.loaded(), 2);

    sdk.SetOffline(true);
    auto never =
        BannerView::Create(sdk, kMrecUnit, AdSize::MediumRectangle(), AdPosition::BottomLeft);
    BannerEvents nothing(*never);
    never->LoadAd({});
    never->Show();
    Frames(300);
    EXPECT_EQ(nothing.failed(), 1);
    EXPECT_EQ(nothing.lastError(), AdErrorCode::Network);
    EXPECT_EQ(nothing.loaded(), 0);
    EXPECT_EQ(never->refreshes(), 0);
    EXPECT_FALSE(never->Layout({1280, 720}).visible);
}

TEST_F(BannerViewTest, ALaterLoadReplacesOneStillOnItsWay) {
    auto view = TopBanner();
    BannerEvents events(*view);
    view->LoadAd({});
    Frames(1);
    sdk.SetFill(AdFormat::Banner, false);
    view->LoadAd(AdRequest::NonPersonalised());
    // One second is well past the latency of both loads. An answer to the first would show as a
    // loaded event or a second failure, so the two counts together prove that it was dropped.
    Frames(10);
    EXPECT_EQ(events.loaded(), 0) << "the first answer is never heard";
    EXPECT_EQ(events.failed(), 1);
    // The replaced request still counts as made, one of each kind.
    EXPECT_EQ(sdk.requestCounts(AdFormat::Banner).personalised, 1);
    EXPECT_EQ(sdk.requestCounts(AdFormat::Banner).nonPersonalised, 1);
}

TEST_F(BannerViewTest, TheSdkListsEveryLiveViewAndADestroyedOneIsGoneForGood) {
    auto top = TopBanner();
    auto mrec =
        BannerView::Create(sdk, kMrecUnit, AdSize::MediumRectangle(), AdPosition::BottomLeft);
    BannerEvents events(*top);
    for (auto& v : {top, mrec}) {
        v->LoadAd({});
        v->Show();
    }
    {
        auto dropped = TopBanner();  // let go without a destroy
    }
    Frames(4);
    const ScreenSize screen{1280, 720};
    std::vector<BannerLayout> layouts = sdk.bannerLayouts(screen);
    ASSERT_EQ(layouts.size(), 2u);
    // The list follows the order of creation, and a label carries the size worked out for this
    // screen.
    EXPECT_EQ(layouts[0].label, "Test ad 1280x90");
    EXPECT_EQ(layouts[1].label, "Test ad 300x250");
    EXPECT_EQ(mrec->format(), AdFormat::MediumRectangle);
    EXPECT_EQ(top->format(), AdFormat::Banner);

    EXPECT_EQ(events.loaded(), 1);
    top->Destroy();
    EXPECT_TRUE(top->destroyed());
    ASSERT_EQ(sdk.bannerLayouts(screen).size(), 1u);
    EXPECT_EQ(sdk.bannerLayouts(screen)[0].label, "Test ad 300x250");
    top->LoadAd({});
    top->Show();
    // These 40 s cover both the latency of a load and a 30 s refresh, so either would have shown
    // by now.
    Frames(400);
    EXPECT_FALSE(top->Layout(screen).visible);
    EXPECT_EQ(events.loaded(), 1) << "its handlers went with it";
}

TEST_F(BannerViewTest, ATouchOnAVisibleBannerIsTheBannersAndClicksIt) {
    auto top = TopBanner();
    BannerEvents events(*top);
    const ScreenSize screen{1280, 720};
    top->LoadAd({});
    Frames(4);
    EXPECT_FALSE(sdk.BannerAt(screen, 640, 40)) << "hidden, the touch is the game's";
    top->Show();
    Frames(1);
    EXPECT_TRUE(sdk.BannerAt(screen, 640, 40));
    // The banner is 90 high and covers y from 0 to 89, so 90 is the first row outside it.
    EXPECT_FALSE(sdk.BannerAt(screen, 640, 90)) << "just below it";
    EXPECT_FALSE(sdk.ClickBannerAt(screen, 640, 300));
    EXPECT_TRUE(sdk.ClickBannerAt(screen, 10, 10));
    Frames(2);
    EXPECT_EQ(events.clicks(), 1);
}

TEST(BannerGeometry, PlacesTheViewAtEachPosition) {
    struct Case {
        AdPosition position;
        int x, y;
    };
    // A 300 × 250 view on a 1280 × 720 screen.
    const Case cases[] = {
        {AdPosition::Top, 490, 0},        {AdPosition::Bottom, 490, 470},
        {AdPosition::TopLeft, 0, 0},      {AdPosition::TopRight, 980, 0},
        {AdPosition::BottomLeft, 0, 470}, {AdPosition::BottomRight, 980, 470},
        {AdPosition::Center, 490, 235},
    };
    // No settings, Initialize or load are needed here: Layout places a view that has no creative
    // yet.
    Engine e({});
    MobileAdsSdk& sdk = e.AddService<MobileAdsSdk>(e);
    auto view = BannerView::Create(sdk, kMrecUnit, AdSize::MediumRectangle(), AdPosition::Top);
    // Centred x is (1280 - 300) / 2 = 490 and right-aligned x is 1280 - 300 = 980; bottom y is 720
    // - 250 = 470 and centred y is (720 - 250) / 2 = 235.
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.position));
        view->SetPosition(c.position);
        const BannerLayout layout = view->Layout({1280, 720});
        EXPECT_EQ(layout.x, c.x);
        EXPECT_EQ(layout.y, c.y);
        EXPECT_EQ(layout.width, 300);
        EXPECT_EQ(layout.height, 250);
    }
    view->SetPosition(12, 34);
    EXPECT_EQ(view->position(), AdPosition::Custom);
    EXPECT_EQ(view->Layout({1280, 720}).x, 12);
    EXPECT_EQ(view->Layout({1280, 720}).y, 34);
}

TEST(BannerGeometry, AnAdaptiveBannerTakesItsWidthAndAHeightForIt) {
    struct Case {
        AdSize size;
        ScreenSize screen;
        int width, height;
    };
    const Case cases[] = {
        {AdSize::AnchoredAdaptive(AdSize::kFullWidth), {1280, 720}, 1280, 90},  // at most 90
        {AdSize::AnchoredAdaptive(AdSize::kFullWidth), {360, 640}, 360, 56},    // 360 × 50 / 320
        {AdSize::AnchoredAdaptive(AdSize::kFullWidth), {1280, 400}, 1280, 60},  // 15 % of 400
        {AdSize::AnchoredAdaptive(AdSize::kFullWidth), {240, 200}, 240, 50},    // never under 50
        {AdSize::AnchoredAdaptive(480), {1280, 720}, 480, 75},
        {AdSize::Banner(), {1280, 720}, 320, 50},
    };
    for (const Case& c : cases) {
        // The height is width × 50 / 320, capped at 90 and at 15 % of the screen height, then
        // raised to at least 50. A width of 480 gives 75. On 240 × 200 the width gives 37.5 and
        // the cap 30, yet the result is 50, so the floor wins over the cap.
        const AdSize on = c.size.On(c.screen);
        EXPECT_EQ(on.width, c.width) << c.screen.width << "x" << c.screen.height;
        EXPECT_EQ(on.height, c.height) << c.screen.width << "x" << c.screen.height;
    }
}

}  // namespace
}  // namespace engine
