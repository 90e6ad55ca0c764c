// The ad break in front of the pause panel, with a scripted ad manager whose interstitial
// never reaches the screen.
#include <gtest/gtest.h>

#include "ads/admob_ads_manager.h"
#include "gameplay/vro_play_ui.h"
#include "helpers/scripted_ads.h"
#include "platform/engine/engine.h"

namespace {

struct PauseCase {
    bool ready;
    double panelAfter;  // seconds of real time
    int shows;
};

TEST(PauseAdBreak, PausePanelOpensAfterTheWaitsOfTheAdBreak) {
    for (const PauseCase c : {PauseCase{true, 11.0, 2}, PauseCase{false, 7.0, 1}}) {
        SCOPED_TRACE(c.ready ? "interstitial ready" : "none ready");
        engine::Engine e({});
        auto& scene = e.CreateEmptyScene("t");
        auto& ads = scene.CreateObject("Ads").AddComponent<ScriptedAds>();
        ads.interstitialReady = c.ready;
        AdmobAdsManager::Instance = engine::Ref<AdmobAdsManager>(&ads);
        auto& controller = scene.CreateObject("GameController");
        auto& ui = controller.AddComponent<VRO_PlayUI>();
        ui.SetEnabled(false);  // its level set-up needs the real scene; only the pause is tried
        auto& pause = scene.CreateObject("PausePanel");
        pause.SetActive(false);
        auto& loading = scene.CreateObject("AdsLoadingPanel");
        loading.SetActive(false);
        ui.PausePanel = &pause;
        ui.AdsLoadingPanel = &loading;

        ui.OnPause();
        EXPECT_TRUE(loading.activeSelf());
        EXPECT_FLOAT_EQ(e.clocks().timeScale(), 0.0001f);
        const double dt = 0.05;
        int frames = 0;
        while (!pause.activeSelf() && frames < 400) {
            e.Frame(dt);
            ++frames;
        }
        EXPECT_NEAR(frames * dt, c.panelAfter, dt + 1e-9);
        EXPECT_FALSE(loading.activeSelf());
        EXPECT_EQ(ads.shows, c.shows);
        EXPECT_EQ(ads.loads, 1);
        EXPECT_FALSE(AdmobAdsManager::InterstitialShowd);
        AdmobAdsManager::Instance = {};
    }
}

}  // namespace
