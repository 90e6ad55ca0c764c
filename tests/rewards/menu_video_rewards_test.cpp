// The two rewarded-video payers outside a level: the waiting overlay that pays "TotalCoins"
// and the reward panel that pays "TotalCash", each against an ad manager a test scripts.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

#include "core/store_keys.h"
#include "helpers/scripted_ads.h"
#include "helpers/temp_dir.h"
#include "platform/engine/engine.h"
#include "platform/store/progress_store.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "rewards/give_rewardvideo_ad.h"
#include "rewards/reward_video_loading.h"

namespace {

using engine::GameObject;

// Rewarded videos on demand: a test says when one is ready; showing one keeps its reward
// callback for the test to deliver, and clears the menu's waiting flag as the real manager does.
class VideoAds : public ScriptedAds {
  public:
    // Keeps a reference to the store, so the store must outlive this component.
    explicit VideoAds(engine::ProgressStore& store) : store_(store) {}
    bool ready = false;
    int videoLoads = 0, videoShows = 0, mediumShows = 0, smallHides = 0;
    RewardUserDelegate reward;

    bool IsRewardedAdReady() override { return ready; }
    void LoadRewardedVideo() override { ++videoLoads; }
    // A call with nothing ready is ignored and keeps no callback, so a test can tell from `reward`
    // whether a video really started. Each setting of `ready` is good for one video.
    void ShowRewardedVideo(RewardUserDelegate onReward) override {
        if (!ready) return;
        ready = false;
        ++videoShows;
        reward = std::move(onReward);
        if (store_.GetInt(keys::Showing2XRewarded) == 1) store_.SetInt(keys::Showing2XRewarded, 0);
    }
    void ShowMediumBanner() override { ++mediumShows; }
    void HideSmallBannerEvent() override { ++smallHides; }

  private:
    engine::ProgressStore& store_;
};

// Holds the engine, store and canvas that both groups of tests share. There is no ad manager until
// a test calls WithAds, so its absence can be tested too.
class MenuVideoRewards : public ::testing::Test {
  protected:
    // Both values are static and would leak into the next test. This body runs before the members
    // are destroyed, so the manager reference is dropped while the engine that holds its object
    // still exists.
    ~MenuVideoRewards() override {
        AdmobAdsManager::Instance = {};
        Reward_Video_Loading::ShowMRECAfterVideo = false;
    }

    // Each call adds a new holder and points both `ads` and the shared instance at it, so the
    // counters start again from zero.
    void WithAds() {
        GameObject& holder = scene.CreateObject("Ads");
        ads = &holder.AddComponent<VideoAds>(e.store());
        AdmobAdsManager::Instance = engine::Ref<AdmobAdsManager>(ads);
    }
    void Run(double seconds, double dt = 0.05) {
        // Adding 0.5 rounds to the nearest whole frame. Without it, a quotient just below an
        // integer would lose a frame: 0.6 s at 0.05 s must give 12 frames, and many checks sit
        // only a frame or two from a deadline.
        for (int i = 0; i < static_cast<int>(seconds / dt + 0.5); ++i) e.Frame(dt);
    }
    GameObject& Child(GameObject& parent, const std::string& name, bool active = true) {
        GameObject& o = scene.CreateObject(name, &parent.transform());
        o.SetActive(active);
        return o;
    }
    engine::Text& TextChild(GameObject& parent, const std::string& name) {
        return Child(parent, name).AddComponent<engine::Text>();
    }
    engine::ProgressStore& store() { return e.store(); }

    // Comes before the engine because the engine's options read its path, and so it is also
    // destroyed after the engine.
    test_helpers::TempDir dir;
    engine::Engine e{engine::Engine::Options{
        .dataDir = dir.path(), .assetsDir = {}, .seed = 1, .openStore = true}};
    engine::Scene& scene = e.CreateEmptyScene("menu");
    GameObject& canvas = scene.CreateObject("Canvas");
    // Does not own the component; it stays null until WithAds runs.
    VideoAds* ads = nullptr;
};

// ------------------------------------------------------------------------------ the overlay

class Overlay : public MenuVideoRewards {
  protected:
    Overlay() {
        // Created inactive so that the overlay's opening work waits for Open, after the references
        // are wired and the test has set the network and the ads.
        object = &Child(canvas, "RewardLoadingPanel", false);
        overlay = &object->AddComponent<Reward_Video_Loading>();
        overlay->Bar = &Child(*object, "Bar").AddComponent<engine::Image>();
        // A child of the canvas and not of the overlay, so it can stay visible once the overlay
        // has closed.
        message = &Child(canvas, "MessagePanel", false);
        overlay->MessagePanel = message;
        overlay->Notification = &TextChild(*message, "Notification");
        overlay->Reward_2X = true;
    }
    void Open() { object->SetActive(true); }
    std::string Notice() { return overlay->Notification->text; }

    GameObject* object = nullptr;
    GameObject* message = nullptr;
    Reward_Video_Loading* overlay = nullptr;
};

TEST_F(Overlay, PaysByTheThreeTiersOfTotalCoins) {
    // The values sit on both sides of each limit, and the limits belong to the lower tier: 1000
    // still pays 400 and 1001 pays 1000; 4000 still pays 1000 and 4001 pays 2000.
    const struct {
        int before, paid;
    } cases[] = {{0, 400}, {1000, 400}, {1001, 1000}, {4000, 1000}, {4001, 2000}};
    WithAds();
    for (const auto& c : cases) {
        store().SetInt(keys::TotalCoins, c.before);
        ads->ready = true;
        Open();
        Run(0.6);
        // Stops the test here if no video started, because calling an empty callback would throw.
        ASSERT_EQ(ads->reward != nullptr, true) << c.before;
        ads->reward();
        // Cleared so that the next round's check cannot pass on this round's callback.
        ads->reward = nullptr;
        EXPECT_EQ(store().GetInt(keys::TotalCoins), c.before + c.paid) << c.before;
        EXPECT_EQ(Notice(), "CONGRATULATIONS YOUR REWARDED COINS '" + std::to_string(c.paid) +
                                "' HAS BEEN ADDED INTO Total Coins ");
        EXPECT_TRUE(message->activeSelf());
        message->SetActive(false);
    }
    // At the top of the range the balance stays there.
    store().SetInt(keys::TotalCoins, INT_MAX - 5);
    // Called without a video, since only the sum matters: this balance is in the 2000 tier and
    // would overflow an int if simply added.
    overlay->GiveReward();
    EXPECT_EQ(store().GetInt(keys::TotalCoins), INT_MAX);
}

TEST_F(Overlay, AReadyVideoPlaysAfterHalfASecondAndTheOverlayCloses) {
    WithAds();
    ads->ready = true;
    Open();
    EXPECT_EQ(Reward_Video_Loading::ins.get(), overlay);
    EXPECT_EQ(Notice(), Reward_Video_Loading::kVideoReadyText);
    // The two runs bracket the half second: nothing is shown at 0.4 s, and the video has started
    // by 0.55 s.
    Run(0.4);
    EXPECT_EQ(ads->videoShows, 0);
    Run(0.15);
    EXPECT_EQ(ads->videoShows, 1);
    EXPECT_FALSE(object->activeSelf());
    EXPECT_FALSE(message->activeSelf()) << "the message waits for the reward";
}

TEST_F(Overlay, AVideoThatLoadsLateFinishesTheBarAtTwicePerSecond) {
    WithAds();
    Open();
    EXPECT_EQ(ads->videoLoads, 1);
    Run(3.0);
    // The bar fills in 8 s, so 3 s gives 3/8. The tolerance allows for the bar moving in whole
    // frames.
    EXPECT_NEAR(overlay->Bar->fillAmount(), 3.0f / 8.0f, 0.01f);
    // What the manager does when the load completes.
    ads->ready = true;
    // A full bar now takes half a second, a rate of 2 per second. The remaining 5/8 therefore
    // needs 0.3125 s, which falls between the checks at 0.3 s and 0.35 s.
    Reward_Video_Loading::ins->Loading_Time = 0.5f;
    Run(0.3);  // 5/16 s is needed
    EXPECT_EQ(ads->videoShows, 0);
    Run(0.05);
    EXPECT_EQ(ads->videoShows, 1);
}

TEST_F(Overlay, EndsOnAMessageWhenNoVideoComes) {
    const struct {
        const char* name;
        bool manager, online;
        double closesAfter;
        const char* text;
    } cases[] = {
        {"no video in time", true, true, 8.0, Reward_Video_Loading::kTimeOutText},
        // Offline the overlay says so while its bar fills, and ends on the time-out text.
        {"offline", true, false, 0.5, Reward_Video_Loading::kTimeOutText},
        {"no ad manager", false, true, 8.0, Reward_Video_Loading::kOfflineText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the manager left by the previous case, so the last case really runs without one.
        AdmobAdsManager::Instance = {};
        if (c.manager) WithAds();
        // Set before Open because the offline notice is expected at once, before any frame has
        // run.
        e.device().SetNetworkReachable(c.online);
        Open();
        if (c.manager && !c.online) {
            EXPECT_EQ(Notice(), Reward_Video_Loading::kOfflineText);
        }
        // Stops 0.1 s early to see the overlay still open, then runs 0.05 s past the deadline to
        // see it closed. For the 8 s cases that means looks at 7.9 s and 8.05 s.
        Run(c.closesAfter - 0.1);
        EXPECT_TRUE(object->activeSelf());
        Run(0.15);
        EXPECT_FALSE(object->activeSelf());
        EXPECT_TRUE(message->activeSelf());
        EXPECT_EQ(Notice(), c.text);
        message->SetActive(false);
    }
}

TEST_F(Overlay, ShowingWithTheMediumRectangleBackPaysNothingAndANonPayingOverlayOnlyPlays) {
    WithAds();
    store().SetInt(keys::TotalCoins, 100);
    // With this flag set the reward is zero, yet the message still appears and reports '0'. With
    // Reward_2X off, further down, neither the balance nor the message changes.
    Reward_Video_Loading::ShowMRECAfterVideo = true;
    overlay->GiveReward();
    EXPECT_EQ(store().GetInt(keys::TotalCoins), 100);
    EXPECT_EQ(Notice(), "CONGRATULATIONS YOUR REWARDED COINS '0' HAS BEEN ADDED INTO Total Coins ");

    Reward_Video_Loading::ShowMRECAfterVideo = false;
    overlay->Reward_2X = false;
    // Hidden again so that the last check shows what the second call does and not what the first
    // one left behind.
    message->SetActive(false);
    overlay->GiveReward();
    EXPECT_EQ(store().GetInt(keys::TotalCoins), 100);
    EXPECT_FALSE(message->activeSelf());
}

// ------------------------------------------------------------------------------ the panel

class Panel : public MenuVideoRewards {
  protected:
    // The views that the panel switches between start inactive, so finding one active later proves
    // that the panel turned it on. The reward button starts active for the opposite reason.
    Panel() {
        object = &Child(canvas, "RewardPanel", false);
        panel = &object->AddComponent<GiveRewardvideoAd>();
        loading = &Child(*object, "LoadingPanel", false);
        panel->LoadingPanel = loading;
        panel->loadCircle = &Child(*loading, "loadCircle", false);
        panel->internetprob = &Child(*loading, "internetprob", false);
        panel->loadingVideoText = &Child(*loading, "loadingVideoText", false);
        panel->videoLoadingFailed = &Child(*loading, "videoLoadingFailed", false);
        panel->LoadingCounterText = &TextChild(*loading, "LoadingCounterText");
        panel->currRewardText = &TextChild(*object, "currRewardText");
        panel->TotalCash = &TextChild(*object, "TotalCash");
        newReward = &Child(*object, "NewReward", false);
        panel->NewReward = newReward;
        panel->NewRewardText = &TextChild(*newReward, "NewRewardText");
        levelReward = &Child(*object, "LevelReward", false);
        panel->LevelReward = levelReward;
        panel->RewardButton = &Child(*object, "RewardButton").AddComponent<engine::Button>();
    }
    void Open() { object->SetActive(true); }
    bool ButtonShown() { return panel->RewardButton->gameObject().activeSelf(); }
    std::string Counter() { return panel->LoadingCounterText->text; }

    GameObject* object = nullptr;
    GameObject* loading = nullptr;
    GameObject* newReward = nullptr;
    GameObject* levelReward = nullptr;
    GiveRewardvideoAd* panel = nullptr;
};

TEST_F(Panel, EachOpeningAddsCashToTheTotalAndArmsTheOffer) {
    store().SetInt(keys::Cash, 50);
    store().SetInt(keys::TotalCash, 10);
    Open();
    EXPECT_EQ(panel->currRewardText->text, "50  Cash");
    EXPECT_EQ(panel->TotalCash->text, "60  TotalCash");
    EXPECT_EQ(store().GetInt(keys::Showing2XRewarded), 1);
    // Closing and opening again repeats the addition: 10 + 50 = 60, then 60 + 50 = 110. Tests that
    // count a reward must therefore include the amount added by opening.
    object->SetActive(false);
    Open();
    EXPECT_EQ(store().GetInt(keys::TotalCash), 110);
}

TEST_F(Panel, AVideoAtTheFirstTryPaysThreeTimesCashOnce) {
    WithAds();
    store().SetInt(keys::Cash, 50);
    Open();
    // Ready before the request, and the checks below run without a frame in between: the first try
    // happens inside the call itself.
    ads->ready = true;
    panel->WatchRevardVideo();
    EXPECT_TRUE(loading->activeSelf());
    EXPECT_FALSE(ButtonShown());
    EXPECT_EQ(Counter(), "8");
    EXPECT_EQ(ads->videoShows, 1);
    EXPECT_EQ(ads->smallHides, 1);
    ads->reward();
    ads->reward();  // a second report for the same opening pays nothing
    // Opening added 50 and the video pays three times 50, so the total is 200; a second payment
    // would have made it 350.
    EXPECT_EQ(store().GetInt(keys::TotalCash), 50 + 150);
    EXPECT_EQ(panel->NewRewardText->text, "150  Cash");
    EXPECT_EQ(panel->TotalCash->text, "200  Total Cash");
    EXPECT_TRUE(newReward->activeSelf());
    EXPECT_FALSE(loading->activeSelf());
    // Long enough to pass both the 1 s point, where a failed first try asks for a new load, and
    // the first step of the counter at 1.5 s.
    Run(1.6);
    EXPECT_EQ(ads->videoLoads, 0) << "no second load once a video was shown";
    EXPECT_EQ(ads->mediumShows, 1) << "the medium rectangle comes back on closing";
    EXPECT_FALSE(panel->LoadingCounterText->gameObject().activeSelf());
}

TEST_F(Panel, WithoutAVideoItCountsDownTriesAgainAtOneAndEndsOnTheFailedView) {
    WithAds();
    Open();
    panel->WatchRevardVideo();
    Run(1.0);
    EXPECT_EQ(ads->videoLoads, 1) << "a new load after the first try";
    Run(0.5);
    EXPECT_EQ(Counter(), "7");
    // Down to 2 each count lasts 1.5 s, so four more steps take the counter from 7 to 3, at 7.5 s
    // in all.
    Run(1.5 * 4);
    EXPECT_EQ(Counter(), "3");
    // The count of 2 begins at 9 s and lasts only 1 s, so the counter reads 1 at 10 s and 0 at 11
    // s.
    Run(1.5 + 1.0);
    EXPECT_EQ(Counter(), "1");
    Run(1.0);
    EXPECT_EQ(Counter(), "0");
    EXPECT_TRUE(panel->videoLoadingFailed->activeSelf());
    // The failed view stays for 2 s, and then the panel gives way to the level reward and the
    // button returns.
    Run(2.0);
    EXPECT_FALSE(loading->activeSelf());
    EXPECT_TRUE(levelReward->activeSelf());
    EXPECT_TRUE(ButtonShown());
    EXPECT_EQ(ads->videoShows, 0);
}

TEST_F(Panel, AVideoReadyByTheCountOfOneIsShownThen) {
    WithAds();
    store().SetInt(keys::Cash, 10);
    Open();
    panel->WatchRevardVideo();
    Run(1.5 + 1.5 * 5 + 0.5);  // halfway through the count of 2
    ads->ready = true;
    // This reaches 9.9 s, just before the count of 1 begins at 10 s; the next run ends at 10.1 s,
    // just after it.
    Run(0.4);
    EXPECT_EQ(ads->videoShows, 0) << "offered again only at the count of 1";
    Run(0.2);
    EXPECT_EQ(ads->videoShows, 1);
    EXPECT_EQ(Counter(), "1");
    ads->reward();
    // Runs to 11.6 s, past the point where the counter would have reached 0. The level reward
    // staying hidden shows that the paid video ended the countdown.
    Run(1.5);
    EXPECT_FALSE(loading->activeSelf());
    EXPECT_TRUE(newReward->activeSelf());
    EXPECT_FALSE(levelReward->activeSelf());
    EXPECT_EQ(store().GetInt(keys::TotalCash), 10 + 30);
}

TEST_F(Panel, OfflineShowsTheNoticeThenTheButtonAgain) {
    WithAds();
    e.device().SetNetworkReachable(false);
    Open();
    panel->WatchRevardVideo();
    // The notice is up by 2.05 s while the button is still hidden; 2 s later the notice is gone
    // and the button is back.
    Run(2.05);
    EXPECT_TRUE(panel->internetprob->activeSelf());
    EXPECT_FALSE(ButtonShown());
    Run(2.0);
    EXPECT_FALSE(panel->internetprob->activeSelf());
    EXPECT_TRUE(ButtonShown());
    EXPECT_FALSE(loading->activeSelf());
    // Neither counter can fall below zero, so a sum of zero proves that the manager was asked
    // neither to show nor to load a video.
    EXPECT_EQ(ads->videoShows + ads->videoLoads, 0);
}

TEST_F(Panel, WithoutAnAdManagerTheCountdownRunsToTheFailedView) {
    Open();
    panel->WatchRevardVideo();
    // The terms follow the countdown: 9 s down to the count of 2, 1 s each for 2 and 1, then the 2
    // s failed view with 0.1 s to spare.
    Run(1.5 + 1.5 * 5 + 1.0 + 1.0 + 2.1);
    EXPECT_TRUE(levelReward->activeSelf());
    EXPECT_TRUE(ButtonShown());
}

}  // namespace
