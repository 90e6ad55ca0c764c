// Balances at the ends of the integers and stored levels outside the levels, through every step
// of the gameplay scene that adds coins or moves "level_number": nothing wraps around.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

#include "core/store_keys.h"
#include "gameplay/vro_play_ui.h"
#include "helpers/hosted_game.h"
#include "platform/driving/scene_lookup.h"
#include "platform/physics/collider.h"
#include "vehicle/vro_parkingbar_scrip.h"

namespace {

class CoinAndLevelLimitsTest : public HostedGameTest {
  protected:
    CoinAndLevelLimitsTest() : HostedGameTest(11, AdManager::Removed) {}

    void SetUp() override {
        HostedGameTest::SetUp();
        ui_ = &Play(4);  // a level that ends in a finish bay
        ASSERT_TRUE(ui_->CurrentCar);
        bay_ = engine::driving::FindComponentWhere<VRO_ParkingbarScrip>([](auto&) { return true; });
        ASSERT_NE(bay_, nullptr);
    }

    // The gameplay controller's completion, re-armed so that it advances every time.
    // Each runs at time scale 1, as after the arrival: the panels before it froze the game.
    void Complete() {
        e().clocks().SetTimeScale(1.0f);
        ui_->otb = true;
        ui_->StartSequence(ui_->completefun());
        Run(4.2);
    }
    // The bay's own completion, re-armed likewise.
    void CompleteInTheBay() {
        e().clocks().SetTimeScale(1.0f);
        bay_->unlockL = true;
        bay_->StartSequence(bay_->completed());
        Run(3.2);
    }

    VRO_PlayUI* ui_ = nullptr;
    VRO_ParkingbarScrip* bay_ = nullptr;
};

TEST_F(CoinAndLevelLimitsTest, CoinsStopAtTheEndsOfTheRange) {
    struct Case {
        const char* step;
        const char* key;
        int before;
        std::function<void()> run;
        int after;
    };
    const Case cases[] = {
        {"a coin on the track", keys::cash, INT_MAX - 5, [&] { ui_->AddCoin(10); }, INT_MAX},
        {"a coin on a full balance", keys::cash, INT_MAX, [&] { ui_->AddCoin(10); }, INT_MAX},
        {"a deduction at the bottom", keys::cash, INT_MIN, [&] { ui_->AddCoin(-10); }, INT_MIN},
        {"the completion reward", keys::cash, INT_MAX - 100, [&] { Complete(); }, INT_MAX},
        {"the double reward's video", keys::cash, INT_MAX - 1000,
         [&] {
             ui_->CASHNUM = 999;
             ui_->GiveCoins();
         },
         INT_MAX},
        {"the double reward without a video", keys::cash, INT_MAX - 1000,
         [&] {
             ui_->CASHNUM = 999;
             ui_->watchVideo();
             Run(4.5);
         },
         INT_MAX},
        {"the bay's arrival pay", keys::cashin, INT_MAX - 100,
         [&] { bay_->OnTriggerEnter(*ui_->CurrentCar->GetComponent<engine::BoxCollider>()); },
         INT_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        store().SetInt(c.key, c.before);
        c.run();
        EXPECT_EQ(store().GetInt(c.key), c.after);
    }
}

TEST_F(CoinAndLevelLimitsTest, TheBaysCountedTotalStopsAtTheTop) {
    store().SetInt(keys::cashin, INT_MAX - 50);
    bay_->cashnmber = INT_MAX - 50;
    bay_->tslider = true;  // the three stages count one after the other
    Run(8.0);
    EXPECT_FALSE(bay_->tslider || bay_->sslider || bay_->bslider) << "every stage has counted";
    EXPECT_EQ(bay_->cashnmber, INT_MAX);
    EXPECT_EQ(bay_->cashEarned->text, " " + std::to_string(INT_MAX));
    EXPECT_EQ(store().GetInt(keys::cashin), INT_MAX);
}

TEST_F(CoinAndLevelLimitsTest, LevelStepsStayOnTheLevels) {
    struct Case {
        const char* step;
        int before;
        std::function<void()> run;
        int after;
    };
    const Case cases[] = {
        {"completing the last level", 19, [&] { Complete(); }, 20},
        {"completing a level past the top", INT_MAX, [&] { Complete(); }, 20},
        {"completing a level below the first", INT_MIN, [&] { Complete(); }, 1},
        {"the bay completing the last level", 19, [&] { CompleteInTheBay(); }, 20},
        {"the bay completing past the top", INT_MAX, [&] { CompleteInTheBay(); }, 20},
        {"the bay completing below the first", INT_MIN, [&] { CompleteInTheBay(); }, 1},
        // Restarts reload the scene at the end of the next frame: none runs before the checks.
        {"restarting the first level", 0, [&] { ui_->OnCompleteRestart(); }, 0},
        {"restarting after the last level", 20, [&] { ui_->OnCompleteRestart(); }, 19},
        {"restarting past the top", INT_MAX, [&] { ui_->OnCompleteRestart(); }, 19},
        {"restarting below the first", INT_MIN, [&] { ui_->OnCompleteRestart(); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        store().SetInt(keys::level_number, c.before);
        store().SetInt(keys::compare, 0);
        c.run();
        EXPECT_EQ(store().GetInt(keys::level_number), c.after);
        if (c.after > c.before) {
            EXPECT_EQ(store().GetInt(keys::compare), c.after);
        }
    }
}

}  // namespace
