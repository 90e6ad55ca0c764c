// Failing, completing and restarting a level on the real gameplay scene, without ad manager.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>

#include "core/store_keys.h"
#include "gameplay/vro_play_ui.h"
#include "helpers/hosted_game.h"
#include "platform/graphics/mesh_components.h"
#include "platform/store/progress_store.h"
#include "platform/ui/button.h"

namespace {

// Each test puts its starting progress in the store, lets Play() load the gameplay scene, then
// calls the play UI's handlers directly and checks store, panels and clocks. Values the scene
// reads while starting must be stored before Play(). Handlers that act at once are checked without
// a frame, while timed sequences advance only through Run(), in steps of 1/60 s. A finished or
// failed level leaves the time scale at 0.00001, which decides how later waits behave.
class PlayFlowTest : public HostedGameTest {
  protected:
    PlayFlowTest() : HostedGameTest(7, AdManager::Removed) {}
};

TEST_F(PlayFlowTest, CompletionPaysAdvancesAndOpensTheRightPanel) {
    struct Case {
        int level, checkEnv;
        const char* panel;
        int storedCheckEnv;
    };
    // Level and stored CheckEnv together pick the panel: level 10 opens the desert from CheckEnv
    // 1, but from 0 the city still comes first and CheckEnv rises only to 1. Level 19 at CheckEnv
    // 2 unlocks nothing.
    for (const Case c : {Case{0, 0, "CompletePanel", 0}, Case{3, 0, "CityUnlockPanel", 1},
                         Case{10, 1, "DesertUnlockPanel", 2}, Case{10, 0, "CityUnlockPanel", 1},
                         Case{19, 2, "CompletePanel", 2}}) {
        SCOPED_TRACE("level " + std::to_string(c.level) + " CheckEnv " +
                     std::to_string(c.checkEnv));
        // All cases share one host and store, so each one resets what the case before left behind;
        // Play() itself writes only the level.
        store().SetInt(keys::CheckEnv, c.checkEnv);
        store().SetInt(keys::compare, c.level);
        store().SetInt(keys::cash, 100);
        VRO_PlayUI& ui = Play(c.level);
        ui.StartSequence(ui.completefun());
        Run(3.9);
        EXPECT_EQ(store().GetInt(keys::level_number), c.level);  // nothing before 4 s
        // 3.9 s plus 0.2 s makes 4.1 s, just past the 4 s wait.
        Run(0.2);
        EXPECT_EQ(store().GetInt(keys::level_number), c.level + 1);
        EXPECT_EQ(store().GetInt(keys::compare), c.level + 1);
        EXPECT_GE(ui.CASHNUM, 300);
        EXPECT_LE(ui.CASHNUM, 999);
        EXPECT_EQ(store().GetInt(keys::cash), 100 + ui.CASHNUM);
        EXPECT_EQ(ui.levelReward->text, "Reward: " + std::to_string(ui.CASHNUM));
        // The offer shows the tripled total, so a reward of 300 reads "New Reward: 900".
        EXPECT_EQ(ui.NewReward->text, "New Reward: " + std::to_string(3 * ui.CASHNUM));
        EXPECT_EQ(store().GetInt(keys::CheckEnv), c.storedCheckEnv);
        EXPECT_FLOAT_EQ(e().clocks().timeScale(), 0.00001f);
        for (const auto* name : {"CompletePanel", "CityUnlockPanel", "DesertUnlockPanel"})
            EXPECT_EQ(e().activeScene()->Find(std::string("Canvas/") + name)->activeSelf(),
                      std::string(name) == c.panel)
                << name;
        // A second completion in the same scene pays again but does not advance again.
        const int cash = store().GetInt(keys::cash);
        // At 0.00001, the 4.2 s run below would add only 0.000042 s of scaled time and the
        // sequence would never reach its payout.
        e().clocks().SetTimeScale(1.0f);  // its 4 s count scaled time
        ui.StartSequence(ui.completefun());
        Run(4.2);
        EXPECT_EQ(store().GetInt(keys::level_number), c.level + 1);
        // CASHNUM is read after the run, so the sum holds whether or not the second completion
        // draws a new reward.
        EXPECT_EQ(store().GetInt(keys::cash), cash + ui.CASHNUM);
    }
}

TEST_F(PlayFlowTest, RestartAfterCompletionReplaysTheSameLevel) {
    store().SetInt(keys::compare, 5);
    VRO_PlayUI& ui = Play(5);
    ui.StartSequence(ui.completefun());
    Run(4.5);
    ASSERT_EQ(store().GetInt(keys::level_number), 6);
    ui.OnCompleteRestart();
    // Two frames: the scene loads at the end of the first and its controller starts in the second.
    Run(2.0 / 60);
    EXPECT_EQ(store().GetInt(keys::level_number), 5);
    // Only the level to play steps back from 6 to 5; compare keeps the progress already earned.
    EXPECT_EQ(store().GetInt(keys::compare), 6);
    EXPECT_EQ(e().activeScene()->name(), "VRO_GamePlay");
}

TEST_F(PlayFlowTest, ThirdObstacleHitFailsTheLevelAndTwoOnlyHideStars) {
    VRO_PlayUI& ui = Play(9);
    // No frame runs between the hits, so stars and panels must change inside failcall() itself.
    ui.failcall();
    ui.failcall();
    EXPECT_FALSE(ui.stars[0]->activeSelf());
    EXPECT_FALSE(ui.stars[1]->activeSelf());
    EXPECT_TRUE(ui.stars[2]->activeSelf());
    EXPECT_FALSE(ui.FailPanel->activeSelf());
    EXPECT_TRUE(ui.RcPanel->activeSelf());
    ui.failcall();
    EXPECT_FALSE(ui.stars[2]->activeSelf());
    EXPECT_EQ(ui.failXCount, 0);
    EXPECT_FALSE(ui.RcPanel->activeSelf());
    EXPECT_TRUE(ui.FailPanel->activeSelf());  // no ad manager: the ad break ends at once
    EXPECT_FLOAT_EQ(e().clocks().timeScale(), 0.00001f);
    EXPECT_EQ(e().masterVolume(), 0.0f);
}

TEST_F(PlayFlowTest, CoinsArePaidAtOnceAndShown) {
    store().SetInt(keys::cash, 10);
    VRO_PlayUI& ui = Play(0);
    EXPECT_EQ(ui.Cashin->text, "10");
    ui.AddCoin(10);
    ui.AddCoin(10);
    EXPECT_EQ(store().GetInt(keys::cash), 30);
    EXPECT_EQ(ui.Cashin->text, "30");
}

TEST_F(PlayFlowTest, TheCarDrivesInTheColoursItWasPaintedInTheGarage) {
    // The 3 ending each key is the car index passed to Play() below.
    store().SetString("BodyColor3", "#20C040");
    store().SetString("WheelColor3", "#C08010");
    VRO_PlayUI& ui = Play(0, 3);
    ASSERT_TRUE(ui.CurrentCar);
    const auto expectColor = [&](const char* path, glm::vec3 want) {
        SCOPED_TRACE(path);
        engine::Transform* part = ui.CurrentCar->transform().Find(path);
        // A fatal assertion leaves only this lambda, so the remaining paths are still checked.
        ASSERT_NE(part, nullptr);
        const glm::vec4 color = part->gameObject().GetComponent<engine::MeshRenderer>()->color;
        // The tolerance is finer than one 8-bit colour step, 1/255 or about 0.004.
        EXPECT_NEAR(color.r, want.r, 1e-3);
        EXPECT_NEAR(color.g, want.g, 1e-3);
        EXPECT_NEAR(color.b, want.b, 1e-3);
    };
    const glm::vec3 body{0x20 / 255.0f, 0xC0 / 255.0f, 0x40 / 255.0f};
    for (const char* path : {"Shell/Body", "Shell/BodyRoof", "Shell/DoorL/BodyDoorPanel"})
        expectColor(path, body);
    const glm::vec3 rim{0xC0 / 255.0f, 0x80 / 255.0f, 0x10 / 255.0f};
    for (const char* path : {"WheelFL/Rim", "WheelFR/Rim", "WheelRL/Rim", "WheelRR/Rim"})
        expectColor(path, rim);
}

TEST_F(PlayFlowTest, CoinsAndProgressSurviveARestartAndAReturnToTheMenu) {
    store().SetInt(keys::cash, 40);
    store().SetInt(keys::compare, 6);
    VRO_PlayUI& ui = Play(2);
    ui.AddCoin(10);
    ui.AddCoin(10);
    ui.OnRestart();
    Run(0.5);
    ASSERT_TRUE(VRO_PlayUI::inst);
    EXPECT_EQ(store().GetInt(keys::cash), 60);
    EXPECT_EQ(store().GetInt(keys::level_number), 2);
    // The restart loaded the scene anew, so the controller is reached through inst and no longer
    // through ui.
    VRO_PlayUI::inst->AddCoin(10);
    VRO_PlayUI::inst->OnHome();
    Run(0.5);
    ASSERT_EQ(e().activeScene()->name(), "VRO_MainMenu");
    EXPECT_EQ(store().GetInt(keys::cash), 70);
    EXPECT_EQ(store().GetInt(keys::level_number), 2);
    EXPECT_EQ(store().GetInt(keys::compare), 6);
}

TEST_F(PlayFlowTest, PanelButtonsReportTheirPressToTheDebugLog) {
    store().SetInt(keys::Env, 2);
    VRO_PlayUI& ui = Play(0);
    ui.OnPause();
    Run(1.0 / 60);
    ASSERT_TRUE(ui.PausePanel->activeSelf());
    auto* resume = e().activeScene()->Find("Canvas/PausePanel/ResumeButton");
    ASSERT_NE(resume, nullptr);
    resume->GetComponent<engine::Button>()->Click();
    // The log counts levels from one, so level 0 appears as Level_1; Mode_2 is the stored Env.
    EXPECT_TRUE(e().log().Contains("GP_Pause_Resume_Level_1_Mode_2"));
    EXPECT_FALSE(ui.PausePanel->activeSelf());
    EXPECT_FLOAT_EQ(e().clocks().timeScale(), 1.0f);
}

TEST_F(PlayFlowTest, DoubleRewardPaysTwiceTheRewardOnceAndWaitsForTheNetwork) {
    VRO_PlayUI& ui = Play(0);
    ui.CASHNUM = 500;
    store().SetInt(keys::cash, 1500);
    ui.CompletePanel->SetActive(true);
    // The time scale a completion leaves: the waits below pass only if they count unscaled time.
    e().clocks().SetTimeScale(0.00001f);

    e().device().SetNetworkReachable(false);
    ui.watchVideo();
    EXPECT_FALSE(ui.RewardButton->activeSelf());
    Run(2.05);
    EXPECT_TRUE(ui.internetprob->activeSelf());
    Run(2.0);
    EXPECT_FALSE(ui.internetprob->activeSelf());
    EXPECT_TRUE(ui.RewardButton->activeSelf());
    EXPECT_EQ(store().GetInt(keys::cash), 1500);
    EXPECT_TRUE(e().log().Contains("Error. Check internet connection!"));

    // Online, and no video comes: the fallback pays the same 1000.
    e().device().SetNetworkReachable(true);
    ui.watchVideo();
    Run(1.55);
    // 1500 already stands for a balance with the 500 paid, so twice the reward brings it to 2500.
    EXPECT_EQ(store().GetInt(keys::cash), 2500);
    // 4.15 s after the press, later than the offline try gave the button back, it is still hidden.
    Run(2.6);
    EXPECT_FALSE(ui.RewardButton->activeSelf());
    EXPECT_TRUE(ui.NewReward->gameObject().activeSelf());
    EXPECT_FALSE(ui.levelReward->gameObject().activeSelf());
}

}  // namespace
