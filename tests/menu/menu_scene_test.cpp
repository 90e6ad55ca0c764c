// The menu scene as the game loads it: level unlocking, the carousel, the mode locks, the
// showroom's table and the coin arithmetic.
#include <gtest/gtest.h>

#include <climits>

#include "core/coins.h"
#include "core/store_keys.h"
#include "garage/vro_main_menu.h"
#include "helpers/temp_dir.h"
#include "menu/slider_menu.h"
#include "menu/vro_hci.h"
#include "platform/graphics/mesh_components.h"
#include "platform/host/game_host.h"
#include "platform/store/progress_store.h"
#include "platform/ui/rect_transform.h"

namespace {

// Each test gets its own started game on an empty data folder, so stored progress cannot leak from
// one test to another. Tests write the store first and open the menu afterwards, because the menu
// takes up much of that progress while it loads.
class MenuSceneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        host_ =
            std::make_unique<engine::GameHost>(engine::GameHost::Options{dir_.path(), {}, 1, {}});
        // A fatal failure here makes the framework skip the test body, which would otherwise work
        // on a game that did not start.
        ASSERT_TRUE(host_->Start());
    }
    engine::Engine& e() { return host_->engine(); }
    engine::ProgressStore& store() { return e().store(); }

    // Opens the menu and waits for the garage's cars.
    VRO_HCI& OpenMenu() {
        // A test may open the menu repeatedly, and the previous menu's garage may still report its
        // cars as loaded. Waiting for the generation to change first makes sure that the second
        // loop looks at the new scene.
        const auto generation = e().sceneGeneration();
        e().RequestSceneLoad("VRO_MainMenu");
        for (int i = 0; i < 120 && e().sceneGeneration() == generation; ++i) e().Frame(1.0 / 60);
        for (int i = 0; i < 120 && !(VRO_MainMenu::inst && VRO_MainMenu::inst->carsLoaded()); ++i)
            e().Frame(1.0 / 60);
        EXPECT_TRUE(VRO_MainMenu::inst && VRO_MainMenu::inst->carsLoaded());
        return *VRO_HCI::inst;
    }
    void Run(double seconds) {
        // The half rounds to the nearest whole frame, so 0.1 seconds gives 6 frames and 0.6 gives
        // 36, even when the product falls just short.
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) e().Frame(1.0 / 60);
    }
    engine::GameObject& Find(const std::string& path) {
        engine::GameObject* o = e().activeScene()->Find(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }

    // Declared before the host so that it is destroyed after it: the game shuts down while its
    // data folder still exists.
    test_helpers::TempDir dir_;
    std::unique_ptr<engine::GameHost> host_;
};

TEST_F(MenuSceneTest, AFinishedGameOpensEveryLevelWithoutReachingPastTheLastButton) {
    // After the last level "compare" is 20, one past the twentieth button.
    store().SetInt(keys::level_number, 20);
    store().SetInt(keys::compare, 20);
    VRO_HCI& menu = OpenMenu();
    ASSERT_EQ(menu.LevelNum.size(), 20u);
    for (size_t i = 0; i < 20; ++i) {
        EXPECT_FALSE(menu.lvllockimgs[i]->activeSelf()) << i;
    }
    EXPECT_EQ(VRO_HCI::temp, 20);
    // Every slide is pressable once the carousel centres it; the list opens at its end.
    menu.OnPlay();
    Run(0.1);
    EXPECT_FLOAT_EQ(menu.levelScrol->value(), 1.0f);
    // The centred slide is an index, so it stops at 19 although the stored progress is 20.
    EXPECT_EQ(VRO_HCI::numb, 19);
    EXPECT_TRUE(menu.LevelNum[19]->IsInteractable());
    EXPECT_FALSE(menu.LevelNum[18]->IsInteractable());  // not centred
}

TEST_F(MenuSceneTest, LevelsOpenUpToTheHighestReachedAndTheNextIsMarked) {
    store().SetInt(keys::level_number, 5);
    store().SetInt(keys::compare, 3);  // raised to the level reached before unlocking
    VRO_HCI& menu = OpenMenu();
    EXPECT_EQ(store().GetInt(keys::compare), 5);
    // Progress counts as an index that is itself open: with 5 stored, buttons 0 to 5 are unlocked
    // and 6 to 19 keep their lock.
    for (size_t i = 0; i < 20; ++i) EXPECT_EQ(menu.lvllockimgs[i]->activeSelf(), i > 5) << i;
    const auto& marker = menu.LevelNum[5]->transform().GetChild(0)->gameObject();
    EXPECT_TRUE(marker.activeSelf());
    EXPECT_FALSE(menu.LevelNum[4]->transform().GetChild(0)->gameObject().activeSelf());
}

TEST_F(MenuSceneTest, TheCarouselStepsAndOnlyACentredUnlockedSlideCanBePressed) {
    // Opens slides 0 to 2 and makes the list start on slide 2, which leaves room to step both onto
    // a locked slide and back.
    store().SetInt(keys::compare, 2);
    VRO_HCI& menu = OpenMenu();
    Run(0.6);  // past the moment an ordinary visit closes the list
    menu.OnPlay();
    Run(0.1);
    auto* carousel = Find("Canvas/LevelPanel/LevelScroll").GetComponent<SliderMenu>();
    ASSERT_NE(carousel, nullptr);
    // Twenty slides have nineteen gaps between them, and the scroll value runs from 0 to 1 across
    // those gaps.
    EXPECT_NEAR(carousel->ScrollSteps, 1.0f / 19.0f, 1e-6);
    EXPECT_EQ(VRO_HCI::numb, 2);
    // Forward from the slide on screen, one slide a press.
    carousel->NextButton();
    // The scroll needs frames to travel, so the centred slide is read only after it has had a
    // second to arrive.
    Run(1.0);
    EXPECT_EQ(VRO_HCI::numb, 3);
    EXPECT_FALSE(menu.LevelNum[3]->IsInteractable());  // centred, but above the unlocked
    // Two presses with no frame between them must both count: from slide 3 the list ends on slide
    // 1.
    carousel->PreviousButton();
    carousel->PreviousButton();
    Run(1.0);
    EXPECT_EQ(VRO_HCI::numb, 1);
    EXPECT_TRUE(menu.LevelNum[1]->IsInteractable());
    EXPECT_FALSE(menu.LevelNum[2]->IsInteractable());
    // The first slide holds at 0; the bar's bands give every position one slide.
    carousel->PreviousButton();
    // From slide 1 the first press reaches 0 and the second has nowhere left to go.
    carousel->PreviousButton();
    Run(1.0);
    EXPECT_EQ(VRO_HCI::numb, 0);
    EXPECT_EQ(carousel->SlideAt(0.0f), 0);
    EXPECT_EQ(carousel->SlideAt(1.0f), 19);
    // A band changes halfway between two slides. Half a step is about 0.0263, so a position 0.0001
    // beyond it already belongs to slide 1.
    EXPECT_EQ(carousel->SlideAt(0.5f * carousel->ScrollSteps + 1e-4f), 1);
    // Closing the list resets the centred slide.
    menu.LevelBackbtn();
    EXPECT_EQ(VRO_HCI::numb, 0);
}

TEST_F(MenuSceneTest, NextOnTheLastMarkerWrapsTheMarkerWhileTheListStaysAtItsEnd) {
    store().SetInt(keys::compare, 19);
    VRO_HCI& menu = OpenMenu();
    menu.OnPlay();
    Run(0.1);
    auto* carousel = Find("Canvas/LevelPanel/LevelScroll").GetComponent<SliderMenu>();
    ASSERT_EQ(VRO_HCI::numb, 19);
    carousel->NextButton();
    // No frame has run since the press, so the marker must move within NextButton itself.
    EXPECT_EQ(VRO_HCI::numb, 0);
    EXPECT_TRUE(menu.selectorlevels[0]->transform().GetChild(0)->gameObject().activeSelf());
    EXPECT_FALSE(menu.selectorlevels[19]->transform().GetChild(0)->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(carousel->k, 1.0f);
    EXPECT_TRUE(e().log().Contains(engine::LogLevel::Debug, "check0"));
}

// Level 3 opens neither mode, 4 opens the city and 11 the desert as well. The last two rows have
// level 0 with CheckEnv already stored, and show that a mode once opened stays open and that the
// stored value is not lowered.
TEST_F(MenuSceneTest, ModesOpenByProgressAndStayOpen) {
    struct Case {
        int level, checkEnv;
        bool city, desert;
        int checkEnvAfter;
    } cases[] = {{3, 0, false, false, 0},
                 {4, 0, true, false, 1},
                 {11, 0, true, true, 2},
                 {0, 2, true, true, 2},
                 {0, 1, true, false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " CheckEnv " << c.checkEnv);
        // The cases share one game and one store, so both keys are written each time, and the menu
        // is loaded again to start from them.
        store().SetInt(keys::level_number, c.level);
        store().SetInt(keys::CheckEnv, c.checkEnv);
        OpenMenu();
        // The locks are settled when the mode panel first shows.
        Find("Canvas/EnvirementSlctPanel").SetActive(true);
        // Three frames, enough for the newly shown panel's components to start and set the buttons
        // and locks.
        Run(0.05);
        const auto* city = Find("Canvas/EnvirementSlctPanel/Env1").GetComponent<engine::Button>();
        const auto* desert = Find("Canvas/EnvirementSlctPanel/Env2").GetComponent<engine::Button>();
        EXPECT_EQ(city->interactable, c.city);
        EXPECT_EQ(desert->interactable, c.desert);
        EXPECT_EQ(Find("Canvas/EnvirementSlctPanel/Env1Lock").activeSelf(), !c.city);
        EXPECT_EQ(Find("Canvas/EnvirementSlctPanel/Env2Lock").activeSelf(), !c.desert);
        EXPECT_EQ(store().GetInt(keys::CheckEnv), c.checkEnvAfter);
    }
}

TEST_F(MenuSceneTest, TheShowroomShowsEachCarsRowAndTheFirstCarsBarsByDirection) {
    OpenMenu();
    VRO_MainMenu& garage = *VRO_MainMenu::inst;
    // Fixes the order of the four bars for the lists below: speed, acceleration, grip, brake.
    const auto bars = [&] {
        return std::vector<float>{garage.Speed->fillAmount(), garage.Acceleration->fillAmount(),
                                  garage.Grip->fillAmount(), garage.Brake->fillAmount()};
    };
    // From the last car forwards, and from car 1 backwards.
    for (int i = 0; i < 11; ++i) garage.NextVehicle();
    EXPECT_EQ(garage.currentVehicleNumber, 11);
    EXPECT_EQ(garage.Price->text, "22000");
    EXPECT_TRUE(garage.buybtn->activeSelf());
    garage.NextVehicle();
    EXPECT_EQ(garage.currentVehicleNumber, 0);
    EXPECT_EQ(bars(), (std::vector<float>{0.45f, 0.30f, 0.35f, 0.32f}));
    EXPECT_TRUE(garage.Selectbtn->activeSelf());
    EXPECT_FALSE(garage.priceholder->activeSelf());
    // One step out and one back arrives at car 0 from the other side. The same car then shows
    // different speed, acceleration and brake bars, while grip stays at 0.35.
    garage.NextVehicle();
    garage.PreviousVehicle();
    EXPECT_EQ(bars(), (std::vector<float>{0.48f, 0.40f, 0.35f, 0.42f}));
    garage.PreviousVehicle();
    EXPECT_EQ(garage.currentVehicleNumber, 11);
    // Exactly one car is on show, the one stepped to.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(garage.vehicleSetting[i].vehicle->activeSelf(), i == 11) << i;
    EXPECT_EQ(garage.carNameUI->text, garage.vehicleSetting[11].name);
}

TEST_F(MenuSceneTest, BuyingNeverWrapsOrGoesBelowZeroAndDoesNotSelect) {
    OpenMenu();
    VRO_MainMenu& garage = *VRO_MainMenu::inst;
    // Steps to car 5, whose price is 11000: one coin less is refused below, and the exact amount
    // leaves 0.
    for (int i = 0; i < 5; ++i) garage.NextVehicle();
    store().SetInt(keys::cash, 10999);
    garage.buybtnbtn();
    EXPECT_EQ(store().GetInt(keys::cash), 10999);
    EXPECT_TRUE(garage.lowcashicon->activeSelf());
    EXPECT_FALSE(store().HasKey(keys::OwnedCar(5)));
    store().SetInt(keys::cash, 11000);
    garage.buybtnbtn();
    EXPECT_EQ(store().GetInt(keys::cash), 0);
    EXPECT_EQ(store().GetInt(keys::OwnedCar(5)), 1);
    // Buying records ownership only; the key of the chosen car must stay unwritten.
    EXPECT_FALSE(store().HasKey(keys::MMum));
    garage.buybtnbtn();  // already owned: nothing to buy, nothing taken
    EXPECT_EQ(store().GetInt(keys::cash), 0);

    // Coins saturate at both ends of the range instead of wrapping.
    store().SetInt(keys::cash, INT_MAX - 5);
    garage.AddCoin(10);
    EXPECT_EQ(store().GetInt(keys::cash), INT_MAX);
    EXPECT_EQ(garage.Cashin->text, std::to_string(INT_MAX));
    garage.AddCoin(INT_MAX);
    EXPECT_EQ(store().GetInt(keys::cash), INT_MAX);
    garage.AddCoin(-100);
    EXPECT_EQ(store().GetInt(keys::cash), INT_MAX - 100);
    store().SetInt(keys::cash, INT_MIN + 5);
    garage.AddCoin(-10);
    EXPECT_EQ(store().GetInt(keys::cash), INT_MIN);
    // Opposite extremes do not overflow: their true sum is -1 and must come through unlimited.
    EXPECT_EQ(AddCoins(INT_MIN, INT_MAX), -1);
}

TEST_F(MenuSceneTest, OutOfRangeStoredValuesIndexNothing) {
    // Both values must be stored before the menu opens, since it applies them while loading.
    // Neither 7 nor 40 has an entry to point to: the garage has only twelve cars.
    store().SetInt(keys::control, 7);
    store().SetInt(keys::MMum, 40);
    VRO_HCI& menu = OpenMenu();
    for (const auto& marker : menu.selectorcontrolls) EXPECT_FALSE(marker->activeSelf());
    EXPECT_TRUE(e().log().Contains(engine::LogLevel::Error, "No control scheme marker 7"));
    // The stored car from nowhere shows the free car.
    EXPECT_TRUE(VRO_MainMenu::inst->vehicleSetting[0].vehicle->activeSelf());
    menu.starsfun(9);
    for (const auto& star : menu.stars) EXPECT_TRUE(star->activeSelf());
    menu.starsfun(-1);
    for (const auto& star : menu.stars) EXPECT_FALSE(star->activeSelf());
    menu.starsfun(2);
    // The argument is the index of the last lit star, not a count: 2 lights three stars, 9 lights
    // all of them and -1 none.
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(menu.stars[i]->activeSelf(), i <= 2) << i;
}

TEST_F(MenuSceneTest, AProfileIsStoredOnlyWhole) {
    VRO_HCI& menu = OpenMenu();
    menu.EdituserProfile();
    menu.name->SetText("Ada");
    menu.SaveProfile();
    // With the age still empty nothing may be written, not even the name that was filled in.
    EXPECT_FALSE(store().HasKey(keys::name));
    EXPECT_TRUE(menu.warnigprofile->activeSelf());
    menu.age->SetText("12");
    menu.SaveProfile();
    EXPECT_EQ(store().GetString(keys::name), "Ada");
    EXPECT_EQ(store().GetString(keys::age), "12");
    EXPECT_EQ(menu.UserName->text, "Ada");
    EXPECT_FALSE(menu.UserPanel->activeSelf());
    EXPECT_TRUE(menu.MainPanel->activeSelf());
    // The fields keep their limits whatever is typed.
    menu.name->SetText("A name far longer than any field should hold");
    EXPECT_LE(menu.name->text().size(), static_cast<size_t>(menu.name->characterLimit()));
    menu.age->SetText("1x2345");
    // The letter is dropped and the digits are cut to three, so "1x2345" becomes "123".
    EXPECT_EQ(menu.age->text(), "123");
}

TEST_F(MenuSceneTest, TheCarListLaysItselfOutAndItsSlidesShowTheirCar) {
    store().SetInt(keys::compare, 19);  // every centred slide may be pressed
    OpenMenu();
    Run(0.6);
    VRO_HCI::inst->Play();
    engine::GameObject& list = Find("Canvas/CarListPanel");
    list.SetActive(true);
    auto* carousel =
        Find("Canvas/CarListPanel/CarSelectionScrollScript").GetComponent<SliderMenu>();
    ASSERT_NE(carousel, nullptr);
    EXPECT_FLOAT_EQ(carousel->Element_Width, 260.0f);
    // Twelve cars have eleven gaps, so one step is 1/11 of the scroll range.
    EXPECT_NEAR(carousel->ScrollSteps, 1.0f / 11.0f, 1e-6);
    EXPECT_TRUE(e().log().Contains(engine::LogLevel::Debug, "Is not Level"));
    auto* third = carousel->LevelThumbnails[2]->GetComponent<engine::RectTransform>();
    // Slide 2 sits at 7 × 170 = 1190, and the content is 340 × 14 = 4760 wide: fourteen slide
    // widths of 340 for twelve cars.
    EXPECT_FLOAT_EQ(third->anchoredPosition.x, 7.0f * 170.0f);
    auto* content = carousel->ScrollContent->GetComponent<engine::RectTransform>();
    EXPECT_FLOAT_EQ(content->sizeDelta.x, 340.0f * 14.0f);
    // Two steps on, the centred slide is car 2's; pressing it shows car 2.
    carousel->NextButton();
    carousel->NextButton();
    Run(1.5);
    engine::Button* slide = carousel->LevelThumbnails[2]->GetComponent<engine::Button>();
    ASSERT_TRUE(slide->IsInteractable());
    // Clicking the button, rather than calling the garage, also tests that the slide is wired to
    // its car and that the press closes the list.
    slide->Click();
    EXPECT_EQ(VRO_MainMenu::inst->currentVehicleNumber, 2);
    EXPECT_TRUE(VRO_MainMenu::inst->vehicleSetting[2].vehicle->activeSelf());
    EXPECT_FALSE(list.activeSelf());
}

TEST_F(MenuSceneTest, TheGarageCameraCirclesTheCarAndFollowsADrag) {
    OpenMenu();
    VRO_MainMenu& garage = *VRO_MainMenu::inst;
    VRO_HCI::inst->Play();  // the car panel turns the idle orbit round: -7
    // after the play button's ad break (the start-up interstitial shows on the way)
    for (int i = 0; i < 60 * 8 && !VRO_HCI::inst->SelectionPanel->activeSelf(); ++i)
        e().Frame(1.0 / 60);
    ASSERT_TRUE(VRO_HCI::inst->SelectionPanel->activeSelf());
    Run(0.1);
    EXPECT_FLOAT_EQ(garage.cameraRotateSpeed, -7.0f);
    Run(1.0);
    EXPECT_NEAR(garage.x, -7.0f * 0.02f, 1e-3);
    const engine::Vec3 root = garage.vehicleRoot->transform().position();
    const engine::Vec3 before = garage.transform().position();
    Run(1.0);
    const engine::Vec3 after = garage.transform().position();
    // An equal distance from the car alone would also hold for a camera standing still, so the
    // next check asks for real movement.
    EXPECT_NEAR(glm::length(before - root), glm::length(after - root), 1e-3);  // a circle
    EXPECT_GT(glm::length(after - before), 0.1f);
    // A drag to the right turns the camera by the pointer and zooms in.
    e().input().SetPointer({600.0f, 300.0f}, true);
    // The pointer moves 20 units a frame, and a frame runs after each move so that the drag
    // arrives as steady motion and not as one jump. The first pass repeats the starting point,
    // leaving 29 real moves.
    for (int i = 0; i < 30; ++i) {
        e().input().SetPointer({600.0f + 20.0f * float(i), 300.0f}, true);
        e().Frame(1.0 / 60);
    }
    // Idling settles near -0.14, so a value below -1 can only come from the drag.
    EXPECT_LT(garage.x, -1.0f);  // +2 of "Mouse X" times the speed of -7, eased in
    EXPECT_LT(garage.gameObject().GetComponent<engine::Camera>()->fieldOfView, 60.0f);
    e().input().SetPointer({1200.0f, 300.0f}, false);
}

TEST_F(MenuSceneTest, TheScrollTableCoversEveryCompareValueAndNothingElse) {
    float scroll = -1.0f;
    EXPECT_TRUE(VRO_HCI::ScrollForCompare(0, scroll));
    EXPECT_FLOAT_EQ(scroll, 0.0f);
    EXPECT_TRUE(VRO_HCI::ScrollForCompare(10, scroll));
    // The table holds rounded values: 10/19 is about 0.5263, which this comparison would not
    // accept as 0.526.
    EXPECT_FLOAT_EQ(scroll, 0.526f);
    EXPECT_TRUE(VRO_HCI::ScrollForCompare(19, scroll));
    EXPECT_FLOAT_EQ(scroll, 1.0f);
    EXPECT_TRUE(VRO_HCI::ScrollForCompare(20, scroll));
    // Progress 20 is one past the last slide and shares the end position of 19.
    EXPECT_FLOAT_EQ(scroll, 1.0f);
    // Reset to a value no entry gives, so the last check proves that a failed lookup leaves the
    // output untouched.
    scroll = -1.0f;
    EXPECT_FALSE(VRO_HCI::ScrollForCompare(21, scroll));
    EXPECT_FALSE(VRO_HCI::ScrollForCompare(-1, scroll));
    EXPECT_FLOAT_EQ(scroll, -1.0f);
}

}  // namespace
