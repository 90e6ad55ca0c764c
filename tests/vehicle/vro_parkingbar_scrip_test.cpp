/*
 * Plays a car's arrival in the finish bay, with the bay built from its real prefab and moved only
 * by hand-driven frames. An arrival freezes the car, swaps cameras and pays a bonus by level;
 * after a pause three sliders count up in turn, each crediting the store, and a last pause leads
 * to the complete panel and the level unlock. The tests follow that path through the store's
 * integers, the bay's public fields and the visibility of its child objects. The controller must
 * be in place before the bay's first frame, because the bay borrows its camera and controls.
 */
#include "vehicle/vro_parkingbar_scrip.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/store_keys.h"
#include "gameplay/vro_play_ui.h"
#include "helpers/temp_dir.h"
#include "platform/assets/asset_system.h"
#include "platform/assets/prefab_parser.h"
#include "platform/audio/audio_listener.h"
#include "platform/engine/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/store/progress_store.h"
#include "platform/ui/animator.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

namespace {

namespace fs = std::filesystem;
using engine::GameObject;

// The level data's finish bay on the manual clock, with a gameplay controller that lends it
// the camera and the controls, and cars dropped into it.
class FinishBayTest : public ::testing::Test {
  protected:
    // The temp directory is declared ahead of the engine, so its path exists when the engine opens
    // its store there, and it outlives the engine on the way down.
    FinishBayTest() : e_({.dataDir = dir_.path(), .assetsDir = {}, .seed = 3, .openStore = true}) {
        e_.AddService<engine::PhysicsWorld>(e_);
        auto& assets = e_.AddService<engine::AssetSystem>(
            e_, std::make_unique<engine::FileAssetSource>(STUNTDRIVE_SOURCE_ASSETS));
        scene_ = &e_.CreateEmptyScene("t");
        GameObject& controller = scene_->CreateObject("PlayUI");
        ui_ = &controller.AddComponent<VRO_PlayUI>();
        ui_->SetEnabled(false);  // its own start-up would load a level
        ui_->RcPanel = &scene_->CreateObject("RcPanel");
        ui_->rccam = &scene_->CreateObject("rccam");
        // Set by hand because the controller is disabled, and set before the first frame so that
        // the starting bay can borrow from it.
        VRO_PlayUI::inst = ui_;
        std::string error;
        bayObject_ = assets.InstantiateNow({"prefabs/track/finish_bay.json"}, &error);
        EXPECT_NE(bayObject_, nullptr) << error;
        bay_ = bayObject_->GetComponent<VRO_ParkingbarScrip>();
        e_.Frame(0.02);  // the bay starts and draws its targets
    }
    // The static pointer outlives the fixture, so it is cleared before the engine takes the
    // controller down; otherwise the next test would inherit a dangling one.
    ~FinishBayTest() override { VRO_PlayUI::inst = nullptr; }

    GameObject& Drop(const std::string& tag) {
        GameObject& o = scene_->CreateObject(tag);
        o.SetTag(tag);
        o.transform().SetPosition({0.0f, 1.0f, 0.0f});
        o.AddComponent<engine::Rigidbody>().SetMass(1200.0f);
        o.AddComponent<engine::BoxCollider>();
        return o;
    }
    void Run(double seconds) {
        // Adding 0.5 rounds to the nearest frame: a product such as 0.3 * 50 can land just under
        // 15, and the bare cast would then lose a frame.
        for (int i = 0; i < static_cast<int>(seconds * 50.0 + 0.5); ++i) e_.Frame(0.02);
    }
    int Store(const char* key) { return e_.store().GetInt(key); }
    bool Shown(const char* path) {
        engine::Transform* t = bayObject_->transform().Find(path);
        // A missing child also counts as not shown, so a negative check cannot tell a hidden
        // object from a wrong path.
        return t && t->gameObject().activeInHierarchy();
    }
    // Targets the sliders reach in a whole number of frames, so every sum below is exact.
    void LowestTargets() {
        // Call this after the fixture's first frame, since the draw made there would overwrite
        // values set earlier.
        bay_->Timer = 20;
        bay_->stunter = 30;
        bay_->bonuser = 10;
    }

    test_helpers::TempDir dir_;
    engine::Engine e_;
    engine::Scene* scene_ = nullptr;
    VRO_PlayUI* ui_ = nullptr;
    GameObject* bayObject_ = nullptr;
    VRO_ParkingbarScrip* bay_ = nullptr;
};

TEST_F(FinishBayTest, TargetsAreDrawnInTheirRangesAndEverySliderCanReachThem) {
    ASSERT_NE(bay_, nullptr);
    EXPECT_GE(bay_->Timer, 20);
    EXPECT_LE(bay_->Timer, 100);
    EXPECT_GE(bay_->stunter, 30);
    EXPECT_LE(bay_->stunter, 149);
    EXPECT_GE(bay_->bonuser, 10);
    EXPECT_LE(bay_->bonuser, 49);
    // A slider whose maximum lay below its target could never reach it, and its stage would not
    // end. The limits are therefore held against the top of each range, not against the one value
    // drawn here.
    EXPECT_GE(bay_->TimeSlider->maxValue(), 100.0f);
    EXPECT_GE(bay_->StuntsSlider->maxValue(), 149.0f);
    EXPECT_GE(bay_->BonusSlider->maxValue(), 49.0f);
    EXPECT_EQ(bay_->rccam.get(), ui_->rccam.get()) << "borrowed from the controller";
    EXPECT_EQ(bay_->rcpanel.get(), ui_->RcPanel.get());
    EXPECT_FALSE(bay_->tslider || bay_->sslider || bay_->bslider);
}

TEST_F(FinishBayTest, ArrivalStopsTheCarSwapsCamerasAndPaysTheLevelBonus) {
    struct Case {
        // The levels sit on both sides of each step in the bonus: up to 4 pays 300, 5 to 8 pays
        // 500, and from 9 on 1000.
        int level, paid;
    } cases[] = {{0, 300}, {4, 300}, {5, 500}, {8, 500}, {9, 1000}, {14, 1000}};
    for (const Case& c : cases) {
        e_.store().SetInt(keys::level_number, c.level);
        // Starting each round again from 50 isolates that round's payment and shows that it is
        // added to the balance, not written over it.
        e_.store().SetInt(keys::cashin, 50);
        GameObject& car = Drop("Player");
        Run(0.5);
        EXPECT_TRUE(car.GetComponent<engine::Rigidbody>()->isKinematic()) << c.level;
        EXPECT_EQ(Store(keys::cashin), 50 + c.paid) << "level " << c.level;
        e_.Destroy(car);
        Run(0.1);
    }
    EXPECT_FALSE(ui_->rccam->activeSelf());
    EXPECT_FALSE(ui_->RcPanel->activeSelf());
    EXPECT_TRUE(Shown("FinalCam"));
    EXPECT_TRUE(Shown("Celebration"));
    EXPECT_TRUE(Shown("WinSound"));
    EXPECT_FALSE(bayObject_->GetComponent<engine::Animator>()->GetBool("cal"));
}

TEST_F(FinishBayTest, OnlyThePlayerTriggersItAndAnyDepartureResetsTheParkingBar) {
    bay_->ParkingBar->SetActive(true);
    // A non-zero value and a visible bar, so that the reset made when the crate leaves can be
    // seen.
    bay_->PBar->SetValue(0.6f);
    GameObject& crate = Drop("Untagged");  // falls in and out through the floorless zone
    Run(2.0);
    EXPECT_FALSE(crate.GetComponent<engine::Rigidbody>()->isKinematic());
    EXPECT_EQ(Store(keys::cashin), 0);
    EXPECT_FALSE(Shown("FinalCam"));
    EXPECT_FLOAT_EQ(bay_->PBar->value(), 0.0f);
    EXPECT_FALSE(bay_->ParkingBar->activeSelf());
    EXPECT_TRUE(bayObject_->GetComponent<engine::Animator>()->GetBool("Paint"));
}

TEST_F(FinishBayTest, PointsCountUpOneStageAfterAnotherThenTheLevelCompletes) {
    e_.store().SetInt(keys::level_number, 9);
    // Compare starts level with the level number, so completing level 9 has to lift both to 10.
    e_.store().SetInt(keys::compare, 9);
    LowestTargets();
    Drop("Player");
    // Turned up first, so that the silence checked at the end is the bay's own doing.
    engine::AudioListener::SetVolume(1.0f);
    Run(7.9);
    EXPECT_FALSE(Shown("FinishCanvas/PointsPanel")) << "the pause lasts 8 s";
    Run(0.2);
    EXPECT_TRUE(Shown("FinishCanvas/PointsPanel"));
    EXPECT_TRUE(bay_->tslider);

    // The stage needs 20 / 40 = 0.5 s and began about 8 s after arrival. This check falls near 8.4
    // s, while it still counts, and the next near 8.7 s, once it is over.
    Run(0.3);  // 20 points at 40 a second: the Time stage is still counting
    EXPECT_TRUE(bay_->tslider);
    EXPECT_EQ(bay_->TTimeText->text, "+" + std::to_string(bay_->dumpingvalue));
    Run(0.3);
    EXPECT_FALSE(bay_->tslider);
    EXPECT_TRUE(bay_->sslider) << "a target of 20 ends the Time stage after about half a second";
    EXPECT_EQ(bay_->TTimeText->text, "+20");
    EXPECT_EQ(Store(keys::cashin), 1000 + 20);

    Run(0.6 + 0.3 + 0.1);  // Stunts 30 at 50 a second, then Bonus 10 at 40
    EXPECT_FALSE(bay_->sslider || bay_->bslider);
    // The on-screen total carries 300 even though level 9 put 1000 into the store, so 360 is shown
    // while the store holds 1060.
    EXPECT_EQ(bay_->cashnmber, 300 + 20 + 30 + 10);
    EXPECT_EQ(bay_->cashEarned->text, " 360");
    EXPECT_EQ(Store(keys::cashin), 1000 + 60);
    EXPECT_EQ(Store(keys::level_number), 9) << "not before the last pause";

    Run(3.0);
    EXPECT_FALSE(Shown("FinishCanvas/PointsPanel"));
    EXPECT_TRUE(Shown("FinishCanvas/CompletePanel"));
    EXPECT_EQ(Store(keys::level_number), 10);
    EXPECT_EQ(Store(keys::compare), 10);
    EXPECT_FALSE(bay_->unlockL);
    EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 0.0f);
}

TEST_F(FinishBayTest, ASecondArrivalPaysAgainButUnlocksOnceAndCompareNeverFalls) {
    e_.store().SetInt(keys::level_number, 4);
    e_.store().SetInt(keys::compare, 12);
    LowestTargets();
    GameObject& first = Drop("Player");
    // Long enough for the 8 s pause, all three stages and the last pause.
    Run(20.0);
    ASSERT_TRUE(Shown("FinishCanvas/CompletePanel"));
    EXPECT_EQ(Store(keys::cashin), 300 + 60);
    EXPECT_EQ(Store(keys::level_number), 5);
    EXPECT_EQ(Store(keys::compare), 12);

    // The car comes in again: the 300 is paid again (with the bonus of the level the store now
    // names), and each slider, already at its target, ends its stage on its first frame and
    // credits the points left over from the last stage counted (the Bonus stage's 10).
    e_.Destroy(first);
    Run(0.1);
    Drop("Player");
    Run(20.0);
    // The first visit raised the level to 5, so the second pays 500 on arrival: 360 + 500 + 30 =
    // 890. The on-screen total gains just the three tens and ends at 390.
    EXPECT_EQ(Store(keys::cashin), (300 + 60) + (300 + 200) + 3 * 10);
    EXPECT_EQ(bay_->cashnmber, (300 + 60) + 3 * 10);
    EXPECT_EQ(Store(keys::level_number), 5) << "the unlock happens once per bay";
    EXPECT_EQ(Store(keys::compare), 12);
}

}  // namespace
