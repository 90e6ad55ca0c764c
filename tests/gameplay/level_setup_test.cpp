// The gameplay scene set up on the real data: every level with its stage, start and car.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <filesystem>

#include "core/store_keys.h"
#include "gameplay/level_kinds.h"
#include "gameplay/vro_play_ui.h"
#include "helpers/hosted_game.h"
#include "platform/driving/vehicle_controller.h"
#include "platform/physics/rigidbody.h"
#include "platform/store/progress_store.h"

namespace {

using engine::GameObject;

class LevelSetupTest : public HostedGameTest {
  protected:
    engine::Engine& engine() { return e(); }

    // Picks the scene object that marks the start for the level's kind. The switch has no default,
    // so a compiler warning can point out an enumerator left without a case. A kind that matches
    // no case ends at the nullptr, which the caller's ASSERT_NE turns into a failed test.
    static GameObject* StartOf(VRO_PlayUI& ui, int level) {
        switch (KindOfLevel(level)) {
            case LevelKind::MegaRamp:
                return ui.megarampStartPosition.get();
            case LevelKind::Jimma:
                return ui.jimmapos.get();
            case LevelKind::Impossible:
                return ui.Imposibletrackspos.get();
            case LevelKind::Deadly:
                return ui.deadlystartpos.get();
        }
        return nullptr;
    }
};

TEST_F(LevelSetupTest, EveryLevelStartsWithItsKindsStageStartAndCar) {
    for (int level = 0; level < 20; ++level) {
        // Cars 0 and 11 are the two ends of the accepted range, with 5 between them; the
        // out-of-range test below goes past both ends with 12 and -3.
        for (int car : {0, 5, 11}) {
            SCOPED_TRACE("level " + std::to_string(level) + " car " + std::to_string(car));
            VRO_PlayUI& ui = Play(level, car);
            ASSERT_TRUE(VRO_PlayUI::LevelInstantiated);
            GameObject* vehicle = ui.CurrentCar.get();
            ASSERT_NE(vehicle, nullptr);
            ASSERT_TRUE(ui.CurrentModeStartingPoint);
            ASSERT_TRUE(ui.CurrentLevelObject);
            EXPECT_TRUE(ui.CurrentModeStartingPoint->activeInHierarchy());
            // Placed in the frame it arrived; physics has not moved it since.
            GameObject* start = StartOf(ui, level);
            ASSERT_NE(start, nullptr);
            EXPECT_LT(glm::length(vehicle->transform().position() - start->transform().position()),
                      1e-3f);
            auto* body = vehicle->GetComponent<engine::Rigidbody>();
            ASSERT_NE(body, nullptr);
            EXPECT_FALSE(body->isKinematic());
            EXPECT_EQ(vehicle->tag(), "Player");
            // Stars belong to the Deadly kind alone. Comparing against this flag checks both
            // directions: shown on Deadly levels, hidden on the other kinds.
            const bool deadly = KindOfLevel(level) == LevelKind::Deadly;
            for (const auto& star : ui.stars) EXPECT_EQ(star->activeSelf(), deadly);
            // Mega ramp levels take their cars from a list of their own, yet both lists use the
            // same car index. Car 5 must therefore give a path containing "car_05" from either
            // list.
            const std::string& carAsset =
                KindOfLevel(level) == LevelKind::MegaRamp
                    ? ui.RefMegaRampCarModle[static_cast<size_t>(car)].path
                    : ui.RefOtherCarModle[static_cast<size_t>(car)].path;
            char name[16];
            std::snprintf(name, sizeof name, "car_%02d", car);
            EXPECT_NE(carAsset.find(name), std::string::npos) << carAsset;
        }
    }
}

TEST_F(LevelSetupTest, ImpossibleLevelsSixAndSevenRetuneTheCarAndEighteenKeepsIt) {
    for (int level : {6, 7, 18}) {
        SCOPED_TRACE(level);
        VRO_PlayUI& ui = Play(level, 3);
        ASSERT_TRUE(ui.CurrentCar);
        auto* vehicle = ui.CurrentCar->GetComponent<engine::VehicleController>();
        auto* body = ui.CurrentCar->GetComponent<engine::Rigidbody>();
        ASSERT_NE(vehicle, nullptr);
        ASSERT_NE(body, nullptr);
        // The comparisons below are tested for equality with this flag, so levels 6 and 7 must
        // have exactly these four values, while level 18 must differ from all four.
        const bool retuned = level != 18;
        EXPECT_EQ(vehicle->maxEngineRPM == 10000.0f, retuned);
        EXPECT_EQ(vehicle->maxSpeed == 200.0f, retuned);
        EXPECT_EQ(vehicle->engineTorque == 6000.0f, retuned);
        EXPECT_EQ(body->mass() == 3000.0f, retuned);
    }
}

TEST_F(LevelSetupTest, OutOfRangeChoicesLoadWhatTheyCanAndNothingCrashes) {
    struct Case {
        int level, car;
        // True where the level index is valid and only the car index is not. The level object then
        // still loads, but without a car there is no starting point and LevelInstantiated stays
        // false.
        bool content;
    };
    for (const Case c : {Case{20, 0, false}, Case{-1, 0, false}, Case{2, 12, true},
                         Case{9, 99, true}, Case{4, -3, true}}) {
        SCOPED_TRACE("level " + std::to_string(c.level) + " car " + std::to_string(c.car));
        VRO_PlayUI& ui = Play(c.level, c.car, 30);
        EXPECT_FALSE(VRO_PlayUI::LevelInstantiated);
        EXPECT_FALSE(ui.CurrentCar);
        EXPECT_FALSE(ui.CurrentModeStartingPoint);
        EXPECT_EQ(static_cast<bool>(ui.CurrentLevelObject), c.content);
    }
}

TEST_F(LevelSetupTest, PuttingTheCarBackReArmsItWithoutLoadingAgain) {
    VRO_PlayUI& ui = Play(10, 0);
    GameObject* car = ui.CurrentCar.get();
    ASSERT_NE(car, nullptr);
    // One second of frames gives the car time to move off its start, so the position check further
    // down has something to prove.
    for (int i = 0; i < 60; ++i) engine().Frame(1.0 / 60);
    // Counted after the frames: the mode's scenery streams in meanwhile.
    const size_t objects = engine().activeScene()->objectCount();
    // Hidden stars and a kinematic body are the state that LevelSelection has to undo.
    for (const auto& star : ui.stars) star->SetActive(false);
    car->GetComponent<engine::Rigidbody>()->SetKinematic(true);
    ui.LevelSelection();
    // The same pointer and an unchanged object count together show that the second LevelSelection
    // reused the car and the level instead of loading them again.
    EXPECT_EQ(ui.CurrentCar.get(), car);
    EXPECT_EQ(engine().activeScene()->objectCount(), objects);
    EXPECT_LT(glm::length(car->transform().position() - ui.deadlystartpos->transform().position()),
              1e-3f);
    EXPECT_FALSE(car->GetComponent<engine::Rigidbody>()->isKinematic());
    for (const auto& star : ui.stars) EXPECT_TRUE(star->activeSelf());
}

TEST_F(LevelSetupTest, GasHeldForThreeSecondsDrivesForwardOnTheTrack) {
    for (int level = 0; level < 20; ++level) {
        SCOPED_TRACE(level);
        VRO_PlayUI& ui = Play(level, 0);
        GameObject* car = ui.CurrentCar.get();
        ASSERT_NE(car, nullptr);
        for (int i = 0; i < 30; ++i) engine().Frame(1.0 / 60);  // settle on the wheels
        const engine::Vec3 from = car->transform().position();
        // The heading is taken after the half second of settling and kept, so a later turn of the
        // car does not change the direction that progress is measured in.
        const engine::Vec3 forward = car->transform().forward();
        engine().input().SetAxis(engine::DriveAxis::Gas, 1.0f);
        for (int i = 0; i < 180; ++i) engine().Frame(1.0 / 60);
        // No frame runs between this release and the next read, so the position is still that of
        // the last frame with the gas held.
        engine().input().SetAxis(engine::DriveAxis::Gas, 0.0f);
        const engine::Vec3 to = car->transform().position();
        // The dot product counts only travel along the first heading: a move of (3, 0, 12) with
        // forward (0, 0, 1) scores 12, while sliding sideways scores 0 and reversing is negative.
        EXPECT_GT(glm::dot(to - from, forward), 10.0f);  // moved forward
        EXPECT_GT(to.y, from.y - 3.0f);                  // did not drop off the track
        // An upright car has up.y = 1. The limit of 0.7 is the cosine of about 45 degrees, so a
        // car tilted further than that fails.
        EXPECT_GT(car->transform().up().y, 0.7f);        // still on its wheels
    }
}

}  // namespace
