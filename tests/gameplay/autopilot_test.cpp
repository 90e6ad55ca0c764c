#include "gameplay/autopilot.h"

#include <gtest/gtest.h>

#include "core/store_keys.h"
#include "gameplay/autoplay_session.h"
#include "helpers/hosted_game.h"
#include "platform/engine/time.h"
#include "platform/physics/rigidbody.h"

namespace {

class AutopilotTest : public HostedGameTest {
  protected:
    // The gameplay scene of `level` with the autopilot on its controller, driving.
    Autopilot& Drive(int level, int car = 0) {
        VRO_PlayUI& ui = Play(level, car);
        Autopilot& pilot = ui.gameObject().AddComponent<Autopilot>();
        Run(0.5);
        return pilot;
    }
    // Runs until the autopilot sees the end, for at most `seconds` of real time.
    void RunToEnd(Autopilot& pilot, double seconds = 300.0) {
        for (int i = 0; i < seconds * 60 && pilot.outcome() == Autopilot::Outcome::Driving; ++i)
            e().Frame(1.0 / 60);
    }
    // Throws the car off the side of the track, as a bad landing would.
    void ThrowCarOff(VRO_PlayUI& ui) {
        engine::GameObject& car = *ui.CurrentCar;
        car.transform().SetPosition(car.transform().position() + engine::Vec3(60.0f, 5.0f, 0.0f));
        car.GetComponent<engine::Rigidbody>()->SetVelocity(engine::Vec3(0.0f));
    }
};

TEST_F(AutopilotTest, CompletesALevelAsAPlayerWouldAndTheGameRecordsIt) {
    store().SetInt(keys::cash, 0);
    const AutoplayResult result = RunAutoplay(host(), {.level = 0, .car = 0});
    EXPECT_TRUE(result.completed) << result.problem;
    EXPECT_EQ(FormatAutoplayResult(result).substr(0, 25), "level 0 car 0 completed t");
    EXPECT_GT(result.time, 20.0);
    EXPECT_EQ(result.hits, 0);
    EXPECT_EQ(result.falls, 0);
    // What the completion flow stores, with the coins picked up on the way.
    EXPECT_EQ(store().GetInt(keys::level_number), 1);
    EXPECT_GE(store().GetInt(keys::compare), 1);
    EXPECT_GT(store().GetInt(keys::cash), 0);
    EXPECT_TRUE(VRO_PlayUI::inst->CompletePanel->activeSelf());
}

TEST_F(AutopilotTest, AFinishBayLevelEndsOnTheBaysOwnPanel) {
    const AutoplayResult result = RunAutoplay(host(), {.level = 4, .car = 11});
    EXPECT_TRUE(result.completed) << result.problem;
    EXPECT_EQ(result.car, 11);
    EXPECT_EQ(store().GetInt(keys::level_number), 5);
    EXPECT_GE(store().GetInt(keys::cashin), 300 + 20 + 30 + 10);
}

TEST_F(AutopilotTest, AFallIsRevivedAndTheLevelPlayedAgainFromItsStart) {
    Autopilot& pilot = Drive(5);
    Run(6.0);
    ThrowCarOff(*VRO_PlayUI::inst);
    RunToEnd(pilot);
    EXPECT_EQ(pilot.falls(), 1);
    EXPECT_EQ(pilot.outcome(), Autopilot::Outcome::Completed);
}

TEST_F(AutopilotTest, AFallBeyondItsRevivesFailsTheLevel) {
    Autopilot& pilot = Drive(5);
    pilot.maxRevives = 0;
    Run(6.0);
    ThrowCarOff(*VRO_PlayUI::inst);
    RunToEnd(pilot);
    EXPECT_EQ(pilot.falls(), 1);
    EXPECT_EQ(pilot.outcome(), Autopilot::Outcome::Failed);
    EXPECT_TRUE(VRO_PlayUI::inst->FailPanel->activeSelf());
}

TEST_F(AutopilotTest, CountsEveryObstacleHitTheGameCountsUpToTheFailingThird) {
    Autopilot& pilot = Drive(9);
    VRO_PlayUI& ui = *VRO_PlayUI::inst;
    for (int hit = 1; hit <= 3; ++hit) {
        ui.failcall();  // what the car does on each obstacle it hits
        Run(1.0 / 60);
        if (hit < 3) {
            EXPECT_EQ(pilot.hits(), hit);
        }
    }
    RunToEnd(pilot, 10.0);
    EXPECT_EQ(pilot.hits(), 3);
    EXPECT_EQ(pilot.outcome(), Autopilot::Outcome::Failed);
}

}  // namespace
