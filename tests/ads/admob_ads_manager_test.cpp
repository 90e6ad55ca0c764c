// The ad manager on the local mobile-ads and consent SDKs, with their answers on the SDK's own
// thread as a real SDK gives them, driven frame by frame on the engine's manual clock.
#include "ads/admob_ads_manager.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "core/store_keys.h"
#include "helpers/ad_class_state.h"
#include "helpers/temp_dir.h"
#include "platform/config/settings.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene.h"
#include "platform/sdk/consent_sdk.h"
#include "platform/sdk/mobile_ads_sdk.h"
#include "platform/store/progress_store.h"

namespace {

using engine::AdFormat;
using engine::GameObject;

// The waits in the tests rest on these times: Run(1.0) outlasts both latencies, and Run(6.0)
// outlasts a whole 5 s ad. Raise a value here and those waits need to grow with it.
nlohmann::json AdSettings(const char* consentStatus) {
    nlohmann::json units;
    // Units are keyed by the same ToString that names the format, so a format added to kAdFormats
    // gets one without a change here.
    for (AdFormat f : engine::kAdFormats)
        units[engine::ToString(f)] = std::string("test-unit/") + engine::ToString(f);
    return {{"mobileAds",
             {{"applicationId", "test-app~0001"},
              {"testAdUnits", units},
              {"adUnits", units},
              {"latencySeconds", 0.3},
              {"adSeconds", 5.0}}},
            {"consent", {{"status", consentStatus}, {"latencySeconds", 0.1}}}};
}

// Joins a real manager to the local SDK services, so tests can check both the manager's own state
// and the requests that reached the SDK.
class AdManagerTest : public ::testing::Test {
  protected:
    explicit AdManagerTest(const char* consentStatus = "notRequired") {
        // The ad classes keep state in statics, which would otherwise carry over from a test run
        // earlier in the same process.
        ResetAdClassWideState();
        // Merged before the two services are added, so they find these values however early they
        // read them.
        e.settings().Merge(AdSettings(consentStatus));
        consent = &e.AddService<engine::ConsentSdk>(e);
        sdk = &e.AddService<engine::MobileAdsSdk>(e);
        e.device().SetSystemMemoryMB(4096);
    }
    // A destructor's body runs before the members go, so the statics are reset while the engine
    // and its objects still exist.
    ~AdManagerTest() override { ResetAdClassWideState(); }

    // The manager in a scene of its own, started and given time to initialise.
    AdmobAdsManager& Create(int cpItems = 0) {
        GameObject& holder = e.CreateEmptyScene("menu").CreateObject("AdsManager");
        // Kept inactive until the house ads are in the list, so the manager finds CPSmallBanner
        // complete when it wakes. No frame runs in here: isAdmobInitialized is still false on
        // return, and the caller has to Run before it expects a started SDK.
        holder.SetActive(false);
        manager = &holder.AddComponent<AdmobAdsManager>();
        for (int i = 0; i < cpItems; ++i) {
            GameObject& item =
                e.activeScene()->CreateObject("CP" + std::to_string(i), &holder.transform());
            // The item's own flag stays off when the holder is switched on, so no house ad shows
            // until the manager picks one.
            item.SetActive(false);
            manager->CPSmallBanner.push_back(&item);
        }
        holder.SetActive(true);
        return *manager;
    }
    void Run(double seconds, double dt = 0.05) {
        // Rounded to whole frames: 0.2 s is 4 frames and 18.9 s is 378.
        for (int i = 0; i < static_cast<int>(seconds / dt + 0.5); ++i) e.Frame(dt);
    }
    bool CpShown(int i) { return manager->CPSmallBanner[static_cast<size_t>(i)]->activeSelf(); }
    bool BannerOnScreen() {
        for (const engine::BannerLayout& b : sdk->bannerLayouts({1280, 720}))
            if (b.visible && b.y == 0) return true;
        return false;
    }

    test_helpers::TempDir dir;
    engine::Engine e{engine::Engine::Options{
        .dataDir = dir.path(), .assetsDir = {}, .seed = 1, .openStore = true}};
    engine::ConsentSdk* consent = nullptr;
    engine::MobileAdsSdk* sdk = nullptr;
    AdmobAdsManager* manager = nullptr;
};

TEST_F(AdManagerTest, StartsTheSdkAndAsksForTheFirstInterstitialOnly) {
    AdmobAdsManager& ads = Create();
    EXPECT_EQ(AdManager(), &ads);
    EXPECT_FALSE(ads.isAdmobInitialized);
    Run(1.0);
    EXPECT_TRUE(ads.isAdmobInitialized);
    EXPECT_EQ(MediationHandler::iAdStatus, AdLoadingStatus::Loaded);
    EXPECT_TRUE(ads.IsInterstitialAdReady());
    // Banners and rewarded videos cost no request until some code asks for them.
    EXPECT_EQ(sdk->requestCounts(AdFormat::Banner).total(), 0);
    EXPECT_EQ(sdk->requestCounts(AdFormat::Rewarded).total(), 0);
    // Not required here: the device settles consent without a form.
    EXPECT_EQ(e.store().GetInt(keys::GDPRConsentAd), 1);
    EXPECT_EQ(consent->formsShown(), 0);
}

TEST_F(AdManagerTest, ASecondManagerLeavesTheFirstInCharge) {
    AdmobAdsManager& first = Create();
    // Keeps the first manager alive when the next scene is made, so that two managers really meet.
    e.DontDestroyOnLoad(first.gameObject());
    GameObject& other = e.CreateEmptyScene("play").CreateObject("AdsManager");
    auto& second = other.AddComponent<AdmobAdsManager>();
    Run(1.0);
    EXPECT_EQ(AdManager(), &first);
    EXPECT_FALSE(second.isAdmobInitialized);
    EXPECT_TRUE(first.isAdmobInitialized);
}

TEST_F(AdManagerTest, WithoutTheAdaptersReadyNothingLoadsUntilAnInterstitialRestartsTheSdk) {
    sdk->SetAdapterReady(false);
    AdmobAdsManager& ads = Create();
    Run(1.0);
    EXPECT_FALSE(ads.isAdmobInitialized);
    // Both calls come before the SDK is initialised and must produce no request at all.
    ads.LoadRewardedVideo();
    ads.LoadSmallBanner();
    Run(1.0);
    EXPECT_EQ(sdk->requestCounts(AdFormat::Rewarded).total(), 0);
    EXPECT_EQ(sdk->requestCounts(AdFormat::Banner).total(), 0);

    sdk->SetAdapterReady(true);
    ads.ShowInterstitial();  // restarts the SDK, at most once per 20 s
    EXPECT_FALSE(ads.trytoInitializeOnceMore);
    Run(1.0);
    EXPECT_TRUE(ads.isAdmobInitialized);
    EXPECT_EQ(MediationHandler::iAdStatus, AdLoadingStatus::Loaded);
    // 1.0 + 18.9 puts the clock at 19.9 s after the restart, just inside the 20 s; the 0.2 s that
    // follow take it to 20.1 s, where another restart is allowed again.
    Run(18.9);
    EXPECT_FALSE(ads.trytoInitializeOnceMore);
    Run(0.2);
    EXPECT_TRUE(ads.trytoInitializeOnceMore);
}

TEST_F(AdManagerTest, AHouseAdStandsInForTheBannerUntilItLoads) {
    AdmobAdsManager& ads = Create(3);
    Run(1.0);
    // Each call moves on to the next house ad, so the third call shows index 2.
    ads.ShowSmallBanner();
    EXPECT_TRUE(CpShown(0));
    ads.ShowSmallBanner();
    ads.ShowSmallBanner();
    EXPECT_TRUE(CpShown(2));
    EXPECT_FALSE(CpShown(0) || CpShown(1)) << "each house ad replaces the one before";
    EXPECT_TRUE(AdmobAdsManager::isSmallBannerShowing);

    // The banner was already asked for, so it appears as soon as it loads, without another call to
    // ShowSmallBanner.
    ads.LoadSmallBanner();
    EXPECT_EQ(MediationHandler::smallBannerStatus, AdLoadingStatus::Loading);
    Run(1.0);
    EXPECT_TRUE(AdmobAdsManager::isSmallBannerLoaded);
    EXPECT_FALSE(CpShown(2)) << "the real banner takes its place";
    EXPECT_TRUE(BannerOnScreen());

    ads.hideSmallBanner();
    EXPECT_FALSE(BannerOnScreen());
    ads.LoadSmallBanner();  // already loaded: nothing new
    // Still the single request from before: hiding the banner keeps it loaded, so asking again
    // sends nothing.
    EXPECT_EQ(sdk->requestCounts(AdFormat::Banner).total(), 1);
}

TEST_F(AdManagerTest, AShownInterstitialClosesAndTheNextIsAskedFor) {
    AdmobAdsManager& ads = Create();
    Run(1.0);
    ads.ShowInterstitial();
    EXPECT_TRUE(AdmobAdsManager::InterstitialShowd);
    EXPECT_TRUE(AdmobAdsManager::ForeGroundedAD);
    // The ad reaches the screen some frames after the call, not within it; hence the short run
    // before looking.
    Run(0.2);
    ASSERT_TRUE(sdk->showingAd());
    EXPECT_EQ(sdk->showingAd()->format, AdFormat::Interstitial);
    Run(5.0);
    EXPECT_FALSE(sdk->showingAd());
    // One request from the start and one made when the ad closed.
    EXPECT_EQ(sdk->requestCounts(AdFormat::Interstitial).total(), 2);
    Run(1.0);
    EXPECT_TRUE(ads.IsInterstitialAdReady());
}

TEST_F(AdManagerTest, ARewardWatchedToTheEndPaysTheLatestCallerOnTheMainThread) {
    AdmobAdsManager& ads = Create();
    Run(1.0);
    ads.LoadRewardedVideo();
    Run(1.0);
    ASSERT_TRUE(ads.IsRewardedAdReady());
    // Set beforehand so that the later check for 0 proves the call cleared it.
    e.store().SetInt(keys::Showing2XRewarded, 1);
    int first = 0, latest = 0;
    // A default id stands for no thread, so the comparison below also fails if the callback never
    // ran.
    std::thread::id paidOn;
    ads.ShowRewardedVideo([&] { ++first; });
    ads.ShowRewardedVideo([&] {  // the ad is on screen: only the callback is replaced
        ++latest;
        paidOn = std::this_thread::get_id();
    });
    EXPECT_TRUE(AdmobAdsManager::RewardVideoShowed);
    EXPECT_EQ(e.store().GetInt(keys::Showing2XRewarded), 0);
    // Long enough for the 5 s ad to finish and for the reward to come back from the SDK's thread.
    Run(6.0);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(latest, 1);
    EXPECT_EQ(paidOn, std::this_thread::get_id());
    // Closed, and the next video is on its way.
    EXPECT_EQ(sdk->requestCounts(AdFormat::Rewarded).total(), 2);
}

TEST_F(AdManagerTest, AVideoClosedEarlyPaysNothing) {
    AdmobAdsManager& ads = Create();
    Run(1.0);
    ads.LoadRewardedVideo();
    Run(1.0);
    int paid = 0;
    ads.ShowRewardedVideo([&] { ++paid; });
    // Leaves the ad one second into its five, so closing it counts as early.
    Run(1.0);
    EXPECT_TRUE(sdk->CloseShowingAd());
    // Runs past the moment a full viewing would have paid, so a late reward would be caught too.
    Run(6.0);
    EXPECT_EQ(paid, 0);
}

TEST_F(AdManagerTest, ResumingBringsAnAppOpenAdButNotAfterTheGamesOwnAd) {
    AdmobAdsManager& ads = Create();
    Run(1.0);
    // Three rounds of leaving and returning: the first only fetches an ad, the second is skipped
    // because of the flag, the third shows the ad fetched in the first.
    e.ApplicationPause(true);
    e.ApplicationPause(false);  // none held yet: one is asked for
    Run(1.0);
    EXPECT_TRUE(ads.appopenLoaded);

    AdmobAdsManager::ForeGroundedAD = true;  // as after an interstitial or a link
    e.ApplicationPause(true);
    e.ApplicationPause(false);
    Run(0.1);
    // The flag excuses one return only; had it stayed set, the third round would show nothing.
    EXPECT_FALSE(AdmobAdsManager::ForeGroundedAD);
    EXPECT_FALSE(sdk->showingAd());

    e.ApplicationPause(true);
    e.ApplicationPause(false);
    Run(0.2);
    ASSERT_TRUE(sdk->showingAd());
    EXPECT_EQ(sdk->showingAd()->format, AdFormat::AppOpen);
    EXPECT_TRUE(ads.isShowingAppOpenAd);
    Run(6.0);
    EXPECT_FALSE(ads.isShowingAppOpenAd);
    EXPECT_EQ(sdk->requestCounts(AdFormat::AppOpen).total(), 2) << "the next one at once";
}

// The status goes through the base constructor because the settings must be merged before the
// consent service is created.
class AdManagerConsentTest : public AdManagerTest {
  protected:
    AdManagerConsentTest() : AdManagerTest("required") {}
};

TEST_F(AdManagerConsentTest, RequestsStayNonPersonalisedUntilThePlayerConsents) {
    AdmobAdsManager& ads = Create();
    Run(1.0);
    // The interstitial asked for at start goes out before the player has answered, so it must be
    // the non-personalised kind.
    EXPECT_EQ(sdk->requestCounts(AdFormat::Interstitial).nonPersonalised, 1);
    // The player agrees on the form the manager showed.
    EXPECT_GE(consent->formsShown(), 1);
    Run(2.0);
    EXPECT_EQ(consent->consentStatus(), engine::ConsentStatus::Obtained);
    EXPECT_EQ(e.store().GetInt(keys::GDPRConsentAd), 1);
    // The first rewarded request is made after consent, so its personalised count of 1 comes from
    // this call alone.
    ads.LoadRewardedVideo();
    Run(1.0);
    EXPECT_EQ(sdk->requestCounts(AdFormat::Rewarded).personalised, 1);
}

}  // namespace
