// The two ad gates of the menu, timed on the manual clock with a scripted ad manager: the panel
// behind each opens after the waits its path through the gate adds up to.
#include <gtest/gtest.h>

#include "garage/vro_main_menu.h"
#include "helpers/scripted_ads.h"
#include "helpers/temp_dir.h"
#include "menu/vro_hci.h"
#include "platform/engine/engine.h"
#include "platform/store/progress_store.h"

namespace {

// One path through both gates. Times are in simulated seconds, and shows is the count expected
// from each gate on its own.
struct GateCase {
    const char* what;
    bool ready;
    bool reachesScreen;
    double garageAfter;  // PlayAfterAd
    double levelsAfter;  // SelectEnvirnment_AfterAd
    int shows;
};

// Returns simulated seconds, not a frame count: at a dt of 0.05, a panel that opens after 84
// frames gives 4.2. The cap of 1000 frames ends the wait for a panel that never opens; the 50
// seconds it then returns fail the caller's comparison.
double FramesUntil(engine::Engine& e, const engine::GameObject& panel, double dt) {
    int frames = 0;
    while (!panel.activeSelf() && frames < 1000) {
        e.Frame(dt);
        ++frames;
    }
    return frames * dt;
}

TEST(MenuGates, PanelsOpenAfterTheWaitsOfTheirGate) {
    // The sums keep each wait visible. For the garage they come to 4.2, 9.9 and 6.4 seconds, for
    // the levels to 4.5, 10.0 and 6.5.
    const GateCase cases[] = {
        {"ready and shown", true, true, 3.5 + 0.7, 3.5 + 1.0, 1},
        {"ready, never reaches the screen", true, false, 3.5 + 0.7 + 5.0 + 0.7,
         3.5 + 1.0 + 5.0 + 0.5, 2},
        {"none ready", false, false, 0.7 + 5.0 + 0.7, 1.0 + 5.0 + 0.5, 1},
    };
    for (const GateCase& c : cases) {
        SCOPED_TRACE(c.what);
        test_helpers::TempDir dir;
        engine::Engine e({.dataDir = dir.path(), .assetsDir = {}, .seed = 1, .openStore = true});
        auto& scene = e.CreateEmptyScene("menu");
        auto& ads = scene.CreateObject("Ads").AddComponent<ScriptedAds>();
        ads.interstitialReady = c.ready;
        ads.showReachesScreen = c.reachesScreen;
        // ScriptedAds has an empty Awake and does not register itself, so the test has to install
        // it before the menu looks for a manager.
        AdmobAdsManager::Instance = engine::Ref<AdmobAdsManager>(&ads);
        auto& main = scene.CreateObject("MainPanel");
        auto& garagePanel = scene.CreateObject("SelectionPanel");
        auto& modes = scene.CreateObject("EnvirementSlctPanel");
        auto& levels = scene.CreateObject("LevelPanel");
        auto& waiting = scene.CreateObject("AdsLoadingDelay");
        // The panels must start hidden, or FramesUntil would return 0 without running a frame.
        for (engine::GameObject* o : {&garagePanel, &levels, &waiting}) o->SetActive(false);
        auto& menu = scene.CreateObject("MenuController").AddComponent<VRO_HCI>();
        menu.MainPanel = &main;
        menu.SelectionPanel = &garagePanel;
        menu.AdsLoadingDelay = &waiting;
        auto& garage = scene.CreateObject("GarageCamera").AddComponent<VRO_MainMenu>();
        garage.SetEnabled(false);  // its showroom streams the real garage; only the gate is tried
        garage.EnvirementSlctPanel = &modes;
        garage.Levelpanel = &levels;

        const double dt = 0.05;
        menu.Play();
        EXPECT_TRUE(waiting.activeSelf());
        // Waits can only end on a frame boundary, so one dt of slack is allowed, plus a little for
        // floating-point rounding.
        EXPECT_NEAR(FramesUntil(e, garagePanel, dt), c.garageAfter, dt + 1e-9);
        EXPECT_FALSE(main.activeSelf());
        EXPECT_FALSE(waiting.activeSelf());
        EXPECT_EQ(ads.shows, c.shows);
        EXPECT_EQ(ads.loads, c.reachesScreen ? 1 : 2);  // the retry's load and the next one

        // Only shows is counted anew for the second gate; loads keeps adding up and is not checked
        // again.
        ads.shows = 0;
        garage.SelectEnvirement(2);
        // Read before another frame runs, so the choice has to be stored at the press and not when
        // the gate opens.
        EXPECT_EQ(e.store().GetInt("Env"), 2);
        EXPECT_NEAR(FramesUntil(e, levels, dt), c.levelsAfter, dt + 1e-9);
        EXPECT_FALSE(modes.activeSelf());
        EXPECT_FALSE(waiting.activeSelf());
        EXPECT_EQ(ads.shows, c.shows);
        // Both are static and outlive this pass's engine. Left as they are, the next case or test
        // would start with the old manager and possibly with an ad already reported as shown.
        AdmobAdsManager::Instance = {};
        AdmobAdsManager::InterstitialShowd = false;
    }
}

TEST(MenuGates, WithoutAnAdManagerThePanelsOpenAtOnce) {
    test_helpers::TempDir dir;
    engine::Engine e({.dataDir = dir.path(), .assetsDir = {}, .seed = 1, .openStore = true});
    auto& scene = e.CreateEmptyScene("menu");
    auto& garagePanel = scene.CreateObject("SelectionPanel");
    garagePanel.SetActive(false);
    auto& menu = scene.CreateObject("MenuController").AddComponent<VRO_HCI>();
    menu.SelectionPanel = &garagePanel;
    menu.Play();
    // No frame has run since Play, so the panel must have opened inside that call.
    EXPECT_TRUE(garagePanel.activeSelf());
}

}  // namespace
