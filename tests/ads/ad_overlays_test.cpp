// The app-open waiting overlay and the link buttons, against an ad manager a test scripts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/ad_banner_switch.h"
#include "ads/app_open_loading.h"
#include "helpers/scripted_ads.h"
#include "helpers/temp_dir.h"
#include "platform/config/settings.h"
#include "platform/engine/engine.h"
#include "platform/engine/time.h"
#include "platform/ui/image.h"

namespace {

using engine::GameObject;

// Counts the calls instead of showing anything, so a test can tell an ad that was offered from one
// that was skipped.
class AppOpenAds : public ScriptedAds {
  public:
    int appOpenShows = 0;
    void ShowAppOpenAd() override { ++appOpenShows; }
};

// Gives each test its own engine, store and scene, and records the addresses the game opens
// instead of opening them. No ad manager exists until a test calls WithAds, which leaves the case
// without one testable.
class AdOverlays : public ::testing::Test {
  protected:
    AdOverlays() {
        e.device().SetUrlOpener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
        e.settings().Merge({{"links", {{"moreApps", "https://example.org/more"}}}});
    }
    // Both are static and outlive the fixture; left set, they would carry this test's manager and
    // flag into the next one.
    ~AdOverlays() override {
        AdmobAdsManager::Instance = {};
        AdmobAdsManager::ForeGroundedAD = false;
    }
    AppOpenAds& WithAds() {
        ads = &scene.CreateObject("Ads").AddComponent<AppOpenAds>();
        AdmobAdsManager::Instance = engine::Ref<AdmobAdsManager>(ads);
        return *ads;
    }
    void Run(double seconds, double dt = 0.05) {
        // Adding 0.5 rounds to the nearest whole frame, so a quotient that lands just under 19 for
        // 0.95 s still gives 19 frames.
        for (int i = 0; i < static_cast<int>(seconds / dt + 0.5); ++i) e.Frame(dt);
    }

    // Declared before the engine because the engine takes its path; members are destroyed in
    // reverse, so the engine is gone before the directory object.
    test_helpers::TempDir dir;
    engine::Engine e{engine::Engine::Options{
        .dataDir = dir.path(), .assetsDir = {}, .seed = 1, .openStore = true}};
    engine::Scene& scene = e.CreateEmptyScene("menu");
    AppOpenAds* ads = nullptr;
    std::vector<std::string> opened;
};

class AppOpenOverlay : public AdOverlays {
  protected:
    AppOpenOverlay() {
        object = &scene.CreateObject("AppOpenLoading");
        // Switched off before the overlay is added, so its activation waits for the test, which by
        // then has set the bar, the ads and the time scale.
        object->SetActive(false);
        overlay = &object->AddComponent<AppOpen_Loading>();
        overlay->Bar =
            &scene.CreateObject("Bar", &object->transform()).AddComponent<engine::Image>();
    }
    GameObject* object = nullptr;
    AppOpen_Loading* overlay = nullptr;
};

TEST_F(AppOpenOverlay, ALoadedAdIsOfferedAfterOneSecondOfRealTimeEvenFromAPause) {
    WithAds().appopenLoaded = true;
    engine::Time::SetTimeScale(0.0f);
    object->SetActive(true);
    EXPECT_EQ(AppOpen_Loading::ins.get(), overlay);
    // Showing the overlay undoes the frozen time scale set two lines earlier.
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    // 19 frames leave it open at 0.95 s; the 20th completes the second and closes it.
    Run(0.95);
    EXPECT_TRUE(object->activeSelf());
    Run(0.05);
    EXPECT_EQ(ads->appOpenShows, 1);
    EXPECT_FALSE(object->activeSelf()) << "closes in the frame the bar fills";
    EXPECT_TRUE(overlay->check);
}

TEST_F(AppOpenOverlay, WithoutALoadedAdItClosesAfterASecondOnlineAndHalfOffline) {
    const struct {
        const char* name;
        bool manager, online;
        double closesAfter;
    } cases[] = {{"online", true, true, 1.0},
                 {"offline", true, false, 0.5},
                 {"no manager", false, false, 1.0}};
    // The cases share one overlay, so each also shows that it starts its wait afresh when shown
    // again. Offline it is still open after 9 frames (0.45 s) and closed after the 10th.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AdmobAdsManager::Instance = {};
        ads = nullptr;
        if (c.manager) WithAds();
        e.device().SetNetworkReachable(c.online);
        object->SetActive(true);
        Run(c.closesAfter - 0.05);
        EXPECT_TRUE(object->activeSelf());
        Run(0.05);
        EXPECT_FALSE(object->activeSelf());
        if (ads) {
            EXPECT_EQ(ads->appOpenShows, 0);
        }
    }
}

class LinkButton : public AdOverlays {
  protected:
    LinkButton() {
        GameObject& holder = scene.CreateObject("MoreGames");
        button = &holder.AddComponent<ad_banner_switch>();
        panel = &scene.CreateObject("InernetConnectionFail");
        panel->SetActive(false);
        button->InernetConnectionFail = panel;
    }
    ad_banner_switch* button = nullptr;
    GameObject* panel = nullptr;
};

TEST_F(LinkButton, OnlineOpensTheLinkAndKeepsTheAppOpenAdAway) {
    WithAds();
    // The first text is a name found under "links" in the settings, the second is used as the
    // address itself, and the third is neither and opens nothing.
    button->read_strings("moreApps");
    button->read_strings("https://example.org/direct");
    button->read_strings("not a link");
    EXPECT_EQ(opened,
              (std::vector<std::string>{"https://example.org/more", "https://example.org/direct"}));
    EXPECT_TRUE(AdmobAdsManager::ForeGroundedAD);
    EXPECT_FALSE(panel->activeSelf());
}

TEST_F(LinkButton, OfflineShowsThePanelForThreeSecondsFromTheFirstPress) {
    e.device().SetNetworkReachable(false);
    button->read_strings("moreApps");
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_FALSE(button->checkonce);
    Run(2.0);
    button->read_strings("moreApps");  // only shows the panel again
    // This reaches 2.95 s after the first press, and the next step 3.05 s. Had the second press at
    // 2.0 s restarted the wait, the panel would stay until 5.0 s and the check at 3.05 s would
    // fail.
    Run(0.95);
    EXPECT_TRUE(panel->activeSelf());
    Run(0.1);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_TRUE(button->checkonce);
    Run(2.5);
    EXPECT_FALSE(panel->activeSelf()) << "closed once, not again by the second press";
    EXPECT_TRUE(opened.empty());

    button->InernetConnectionFail = {};
    button->read_strings("moreApps");  // no panel: nothing at all
    EXPECT_TRUE(opened.empty());
}

}  // namespace
