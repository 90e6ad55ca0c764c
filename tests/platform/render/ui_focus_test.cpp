/*
 * Checks the focus that moves among panel controls by direction, in Tab order and by press, and
 * what becomes of it when controls vanish, are covered, or the game drives again. Most cases build
 * their panels through the fixture, whose buttons are bound to numbered Hit operations: the focus
 * reads as a button number and the clicks as a journal of numbers. Whether navigation is on
 * depends on the time scale and on a car, so those cases set the engine's clocks and add a
 * VehicleController. The last case renders offscreen and searches the pixels for the yellow ring.
 */
#include "platform/render/ui_focus.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/driving/vehicle_controller.h"
#include "platform/render/imgui_layer.h"
#include "platform/render/ui_pointer.h"
#include "platform/render/ui_renderer.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "platform/ui/ui_test_support.h"
#include "render_test_support.h"

namespace engine {

namespace {

// Stands in for a game screen: notes which button reached it.
class UiFocusRecorder : public Component {
  public:
    // Points at the fixture's vector. Hit writes through it, so MakeScreen sets it as soon as the
    // component is added.
    std::vector<int>* journal = nullptr;
    void Hit(int id) { journal->push_back(id); }
};

}  // namespace

// MakeButton names the component and the operation as strings, so a rename here has to be carried
// over there.
STUNTDRIVE_REGISTER_COMPONENT(UiFocusRecorder, [](TypeInfo<UiFocusRecorder>& t) {
    t.Operation("Hit", &UiFocusRecorder::Hit);
});

namespace {

// Panels built in code on a canvas that fills the window one unit to a pixel; positions are
// canvas units from the parent's bottom-left corner (window pixels run y down from the top).
class UiFocusTest : public ui_test::UiTest {
  protected:
    // MakeCanvas leaves the reference resolution at its default, so the scale of one unit to a
    // pixel relies on this size agreeing with it.
    static constexpr int kWidth = 1280, kHeight = 720;

    GameObject& canvasObject = MakeCanvas("Canvas", 0);
    std::vector<int> journal;
    GameObject& screen = MakeScreen();
    UiFocus focus;

    GameObject& MakeCanvas(const char* name, int sortingOrder) {
        GameObject& o = scene.CreateObject(name);
        o.AddComponent<Canvas>().sortingOrder = sortingOrder;
        o.AddComponent<RectTransform>();
        return o;
    }
    GameObject& MakeScreen() {
        GameObject& o = scene.CreateObject("Screen");
        o.AddComponent<UiFocusRecorder>().journal = &journal;
        return o;
    }
    GameObject& Element(const char* name, GameObject& parent, float x, float y, float w, float h) {
        GameObject& o = scene.CreateObject(name, &parent.transform());
        auto& rt = o.AddComponent<RectTransform>();
        // With anchors and pivot all in the corner, the position is the offset of the bottom-left
        // corner from the parent's and sizeDelta is the plain size. A button at (350, 50) on a
        // panel at (300, 200) has its corner at (650, 250).
        rt.anchorMin = rt.anchorMax = rt.pivot = {0, 0};
        rt.anchoredPosition = {x, y};
        rt.sizeDelta = {w, h};
        return o;
    }
    // A backdrop that catches the pointer, as the scenes' panels have.
    GameObject& Panel(const char* name, GameObject& parent, float x, float y, float w, float h) {
        GameObject& o = Element(name, parent, x, y, w, h);
        o.AddComponent<Image>().color = {0, 0, 0, 0.6f};
        return o;
    }
    // As the scenes build them: an Image, the Button bound to an operation, a "Label" child.
    Button& MakeButton(GameObject& parent, float x, float y, int id, float w = 200, float h = 80) {
        const std::string name = "Button" + std::to_string(id);
        GameObject& o = Element(name.c_str(), parent, x, y, w, h);
        o.AddComponent<Image>();
        Button& button = o.AddComponent<Button>();
        ButtonBinding binding;
        binding.target = &screen;
        binding.component = "UiFocusRecorder";
        binding.operation = "Hit";
        binding.argument = id;
        button.onClick.push_back(binding);
        // Covers the whole button, so the topmost thing at a button's centre is its own child,
        // which must not count as something covering it.
        Element("Label", o, 0, 0, w, h).AddComponent<Text>().text = name;
        return button;
    }

    void Move(NavDirection d) { focus.Move(engine, d, kWidth, kHeight); }
    bool Press() { return focus.Press(engine, kWidth, kHeight); }
    // The step made once a frame: it replaces a focused control that has gone, repeats a held
    // direction and hides the focus while the game drives.
    void Update() { focus.Update(engine, kWidth, kHeight); }
    // The id the focused button is bound to; 0 for none, -1 for another control.
    int Focused() const {
        // The cast gives null both for no control and for a control that is not a button; the next
        // line tells the two apart.
        const auto* button = dynamic_cast<const Button*>(focus.control());
        if (!button) return focus.control() ? -1 : 0;
        return button->onClick.at(0).argument.get<int>();
    }
};

NavDirection DirectionOf(char c) {
    switch (c) {
        case 'U':
            return NavDirection::Up;
        case 'D':
            return NavDirection::Down;
        case 'L':
            return NavDirection::Left;
        // R comes through here, as would any other letter, so step tables must keep to U, D, L and
        // R.
        default:
            return NavDirection::Right;
    }
}

TEST_F(UiFocusTest, MovesInAGridGoToTheNeighbourInThatDirection) {
    // 1 2 3 from the top row down to 7 8 9.
    GameObject& menu = Panel("Menu", canvasObject, 0, 0, 1280, 720);
    // Row 1, column 2, for example, puts button 6 at (900, 300).
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            MakeButton(menu, 100.0f + 400.0f * column, 500.0f - 200.0f * row, 1 + column + 3 * row);

    EXPECT_EQ(Focused(), 0) << "hidden until the first input";
    // Down is pressed, yet the focus appears on the first control and not on the one below it.
    Move(NavDirection::Down);
    EXPECT_TRUE(focus.shown());
    EXPECT_EQ(Focused(), 1) << "the first input shows the focus without moving it";

    struct Step {
        char move;
        int focused;
    } steps[] = {
        {'R', 2}, {'R', 3}, {'R', 3},  // nothing further right: it stays
        {'D', 6}, {'D', 9}, {'D', 9}, {'L', 8}, {'L', 7}, {'U', 4},
        {'R', 5}, {'U', 2}, {'U', 2}, {'L', 1}, {'L', 1},
    };
    std::string path;
    // Each step starts where the one before it ended, so the order of the table matters.
    for (const Step& step : steps) {
        // The moves so far label a failure: RRR means the third step.
        path += step.move;
        Move(DirectionOf(step.move));
        EXPECT_EQ(Focused(), step.focused) << path;
    }

    // Hiding clears the control but keeps the place, which is 1 after the last step of the walk.
    focus.Hide();
    EXPECT_EQ(Focused(), 0);
    Move(NavDirection::Right);
    EXPECT_EQ(Focused(), 1) << "shown again where it was";
}

// Distance alone does not decide. Between centres, 2 is about 335 units from 1 and 3 is 400, yet
// Right from 1 goes to 3 because 2 lies off the line.
TEST_F(UiFocusTest, AStepStraightAheadBeatsANearerOneOffToTheSide) {
    GameObject& menu = Panel("Menu", canvasObject, 0, 0, 1280, 720);
    MakeButton(menu, 100, 300, 1);
    MakeButton(menu, 400, 450, 2);  // 300 right and 150 up: nearer, but off the line
    MakeButton(menu, 500, 300, 3);  // 400 straight right
    MakeButton(menu, 150, 600, 4);  // nearly straight up from 1
    Move(NavDirection::Right);
    ASSERT_EQ(Focused(), 1);
    Move(NavDirection::Right);
    EXPECT_EQ(Focused(), 3);
    // From 3, button 2 is 100 left and 150 up, while 4 is 350 left and 300 up, so 2 is both nearer
    // and closer to the line.
    Move(NavDirection::Up);
    EXPECT_EQ(Focused(), 2) << "up and to the left of 3, inside the cone";
    // From 2, button 3 is 100 right and 150 down. Being off to the side makes a control a worse
    // choice but does not rule it out when it is the only one ahead.
    Move(NavDirection::Right);
    EXPECT_EQ(Focused(), 3) << "only 3 lies ahead, though far off to the side";
}

TEST_F(UiFocusTest, ControlsThatCannotBeUsedNowAreSkipped) {
    GameObject& menu = Panel("Menu", canvasObject, 0, 0, 1280, 720);
    MakeButton(menu, 100, 300, 1);
    Button& two = MakeButton(menu, 400, 300, 2);
    Button& three = MakeButton(menu, 700, 300, 3);
    Button& four = MakeButton(menu, 1000, 300, 4);
    // A picture drawn over the middle of 2, and one over the edge of 3 only.
    Image& cover = Element("Cover", canvasObject, 450, 310, 100, 60).AddComponent<Image>();
    // Spans 700 to 730 by 300 to 330, clear of the centre of 3 at (800, 340). Cover spans 450 to
    // 550 by 310 to 370 and so contains the centre of 2 at (500, 340).
    Element("Corner", canvasObject, 700, 300, 30, 30).AddComponent<Image>();
    // A canvas sorted above covers 4.
    GameObject& top = MakeCanvas("Top", 5);
    // Contains the centre of 4 at (1100, 340), and its canvas of order 5 lies above the main one
    // of order 0.
    Element("Banner", top, 950, 250, 300, 200).AddComponent<Image>();

    Move(NavDirection::Right);
    ASSERT_EQ(Focused(), 1);
    Move(NavDirection::Right);
    EXPECT_EQ(Focused(), 3) << "2 is covered at its centre; 3 only at a corner";
    Move(NavDirection::Right);
    EXPECT_EQ(Focused(), 3) << "4 is under the higher canvas";

    // The focus stands on 3 here, with 2 and 4 on either side. Freeing both lets one step right
    // and two steps left test them in turn.
    cover.raycastTarget = false;
    top.GetComponent<Canvas>()->SetEnabled(false);
    Move(NavDirection::Right);
    EXPECT_EQ(Focused(), 4) << "the other canvas is off";
    Move(NavDirection::Left);
    Move(NavDirection::Left);
    EXPECT_EQ(Focused(), 2) << "a picture that takes no pointer covers nothing";

    // One button for each way of being out of use. The focus stands on 2 as 2 itself drops out,
    // which leaves 1 as the only place to go.
    two.interactable = false;
    three.SetEnabled(false);
    four.gameObject().SetActive(false);
    Move(NavDirection::Left);
    EXPECT_EQ(Focused(), 1);
    Move(NavDirection::Right);
    EXPECT_EQ(Focused(), 1) << "not interactable, disabled, inactive";
}

TEST_F(UiFocusTest, TheFocusFollowsWhenItsControlGoesAway) {
    GameObject& menu = Panel("Menu", canvasObject, 0, 0, 1280, 720);
    MakeButton(menu, 100, 300, 1);
    Button& two = MakeButton(menu, 500, 300, 2);
    Button& three = MakeButton(menu, 800, 300, 3);
    Move(NavDirection::Right);
    Move(NavDirection::Right);
    ASSERT_EQ(Focused(), 2);

    // The centres lie at x = 200, 600 and 900, so from 2 the distance is 400 to button 1 and 300
    // to button 3.
    two.gameObject().SetActive(false);
    Update();
    EXPECT_EQ(Focused(), 3) << "the nearest one left on its panel";
    // Losing interactable moves the focus on just as deactivating the object did.
    three.interactable = false;
    Update();
    EXPECT_EQ(Focused(), 1);

    // The panel closes and another opens: its first control takes the focus.
    menu.SetActive(false);
    GameObject& dialog = Panel("Dialog", canvasObject, 300, 200, 600, 300);
    MakeButton(dialog, 50, 50, 20);
    MakeButton(dialog, 350, 50, 21);
    Update();
    EXPECT_EQ(Focused(), 20);

    // A loading screen covers everything for a moment: the focus waits, still shown, but on
    // nothing, so that no ring is drawn over the loading screen.
    GameObject& loading = Panel("Loading", canvasObject, 0, 0, 1280, 720);
    // The loading panel has no controls of its own and covers the centres of both dialog buttons,
    // so there is nothing to focus.
    Update();
    EXPECT_TRUE(focus.shown());
    EXPECT_EQ(Focused(), 0);
    loading.SetActive(false);
    // The focus returns through the update alone, without a new input.
    Update();
    EXPECT_EQ(Focused(), 20);
}

TEST_F(UiFocusTest, ShowingTheFocusPicksTheFirstControlOfThePanelOnTop) {
    // As in a level: the driving panel's buttons, the pause panel over them, and a loose
    // button drawn after both that sits on no panel of its own.
    GameObject& hud = Panel("Hud", canvasObject, 0, 0, 1280, 720);
    MakeButton(hud, 20, 620, 1);
    // Made after Hud on the same canvas, so it is drawn over it and its backdrop covers button 1.
    GameObject& pause = Panel("Pause", canvasObject, 0, 0, 1280, 720);
    MakeButton(pause, 540, 400, 10);
    MakeButton(pause, 540, 300, 11);
    // Made with Element and not with Panel, so it has no backdrop. Being drawn last does not make
    // it the panel on top.
    GameObject& loose = Element("Menu", canvasObject, 1100, 20, 160, 80);
    MakeButton(loose, 0, 0, 30, 160, 80);

    Move(NavDirection::Up);
    EXPECT_EQ(Focused(), 10);
    Move(NavDirection::Down);
    EXPECT_EQ(Focused(), 11);
    Move(NavDirection::Up);
    // The second Up looks from 10 towards 1 at (120, 660), whose centre lies under the Pause
    // backdrop, so the focus stays.
    Move(NavDirection::Up);
    EXPECT_EQ(Focused(), 10) << "the driving panel's button is under the pause panel";
}

TEST_F(UiFocusTest, PressClicksTheFocusedControlOnceTheFocusIsShown) {
    GameObject& menu = Panel("Menu", canvasObject, 0, 0, 1280, 720);
    MakeButton(menu, 100, 300, 1);
    GameObject& soundObject = Element("Sound", menu, 400, 300, 80, 80);
    Toggle& sound = soundObject.AddComponent<Toggle>();
    // The toggle has no graphic of its own. This child lies over its centre and counts as part of
    // it, as a label does for a button.
    Element("Background", soundObject, 0, 0, 80, 80).AddComponent<Image>();

    EXPECT_FALSE(Press()) << "the first press only shows what it would press";
    EXPECT_TRUE(journal.empty());
    EXPECT_TRUE(Press());
    EXPECT_EQ(journal, std::vector<int>{1});

    Move(NavDirection::Right);
    ASSERT_EQ(focus.control(), &sound);
    // The toggle starts on, so the first press turns it off.
    Press();
    EXPECT_FALSE(sound.isOn());
    Press();
    EXPECT_TRUE(sound.isOn());
}

TEST_F(UiFocusTest, TabGoesThroughTheControlsInPanelOrderAndRoundAgain) {
    GameObject& menu = Panel("Menu", canvasObject, 0, 0, 1280, 720);
    for (int id : {1, 2, 3}) MakeButton(menu, 250.0f * id, 300, id);
    // Like a first move, the first Tab shows the focus on 1 without stepping.
    focus.Next(engine, kWidth, kHeight);
    EXPECT_EQ(Focused(), 1);
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i) {
        focus.Next(engine, kWidth, kHeight);
        seen.push_back(Focused());
    }
    // Four steps from 1 gave 2, 3, 1, 2, going round after 3; one step back from 2 ends on 1.
    focus.Next(engine, kWidth, kHeight, /*backwards=*/true);
    seen.push_back(Focused());
    EXPECT_EQ(seen, (std::vector<int>{2, 3, 1, 2, 1}));
}

TEST_F(UiFocusTest, AHeldDirectionStepsOnceThenRepeatsAfterADelay) {
    GameObject& menu = Panel("Menu", canvasObject, 0, 0, 1280, 720);
    for (int id = 1; id <= 6; ++id) MakeButton(menu, 200.0f * id - 150.0f, 300, id, 150);
    Move(NavDirection::Right);  // shown on 1
    // Hold steps at once and starts the delay. The later steps come from Update as engine time
    // passes, without another call to Hold.
    focus.Hold(engine, NavDirection::Right, kWidth, kHeight);
    EXPECT_EQ(Focused(), 2) << "at once";

    // Frames of 70 ms: the repeat comes 0.4 s after the push (frame 6, at 0.42 s), then every
    // 0.25 s (due at 0.65 s and 0.9 s).
    std::vector<int> after;
    for (int frame = 1; frame <= 14; ++frame) {
        // Time has to advance before Update, which compares the clock with the moment the next
        // repeat is due.
        engine.Frame(0.07);
        Update();
        after.push_back(Focused());
    }
    // Due times count from the push, not from the frame that noticed them. The step due at 0.9 s
    // comes in frame 13, at 0.91 s; timed from frame 10 at 0.70 s it would come in frame 14.
    EXPECT_EQ(after, (std::vector<int>{2, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 5, 5}));

    focus.Hold(engine, std::nullopt, kWidth, kHeight);
    // One second in all, long enough for several repeats if the direction were still held.
    for (int frame = 0; frame < 20; ++frame) {
        engine.Frame(0.05);
        Update();
    }
    EXPECT_EQ(Focused(), 5) << "let go";
}

// Driving takes an enabled controller on an active object and time that is not all but stopped.
// The limit on the time scale lies between 0.001, which counts as stopped, and 0.05, which still
// counts as driving.
TEST_F(UiFocusTest, NavigationIsOnWhileNothingIsDrivenOrTimeIsStopped) {
    GameObject& car = scene.CreateObject("Car");
    VehicleController& controller = car.AddComponent<VehicleController>();
    struct Case {
        const char* when;
        float timeScale;
        bool carEnabled;
        bool carActive;
        bool on;
    } cases[] = {
        {"driving", 1.0f, true, true, false},
        {"slow motion is still driving", 0.05f, true, true, false},
        {"paused", 0.0001f, true, true, true},
        {"failed or completed", 0.00001f, true, true, true},
        {"revive countdown", 0.001f, true, true, true},
        {"car disabled", 1.0f, false, true, true},
        {"car inactive", 1.0f, true, false, true},
    };
    // All three settings are made anew for each case, so nothing carries over from the one before.
    for (const Case& c : cases) {
        engine.clocks().SetTimeScale(c.timeScale);
        controller.SetEnabled(c.carEnabled);
        car.SetActive(c.carActive);
        EXPECT_EQ(PanelNavigationOn(engine), c.on) << c.when;
    }
    engine.Destroy(car);
    engine.FlushDestroys();
    // With time at full speed again, only the car's absence can turn navigation on.
    engine.clocks().SetTimeScale(1.0f);
    EXPECT_TRUE(PanelNavigationOn(engine)) << "a menu";
}

TEST_F(UiFocusTest, TheFocusHidesOnceTheGameDrivesAgain) {
    GameObject& menu = Panel("Menu", canvasObject, 0, 0, 1280, 720);
    MakeButton(menu, 100, 300, 1);
    // Time is stopped before the car appears, which keeps navigation on, so the move and the
    // update below leave the focus shown.
    engine.clocks().SetTimeScale(0.0001f);  // paused
    scene.CreateObject("Car").AddComponent<VehicleController>();
    Move(NavDirection::Up);
    Update();
    ASSERT_EQ(Focused(), 1);
    engine.clocks().SetTimeScale(1.0f);  // resumed
    Update();
    EXPECT_FALSE(focus.shown());
}

// The ring is drawn by the panels' renderer, which brings the focus up to date each frame.
TEST(UiFocusRing, AYellowRingShowsJustOutsideTheFocusedControlWhileTheFocusIsShown) {
    constexpr int kWidth = 320, kHeight = 240;
    // Declared ahead of the ImGui layer and the renderer, so it is destroyed after them and its GL
    // context outlives both.
    std::unique_ptr<Window> window = render_test::OffscreenWindow(kWidth, kHeight);
    ImGuiLayer layer(*window);
    UiRenderer renderer;
    Engine engine{Engine::Options{.dataDir = {}, .assetsDir = {}, .seed = 0, .openStore = false}};
    Scene& scene = engine.CreateEmptyScene("t");
    GameObject& canvas = scene.CreateObject("Canvas");
    canvas.AddComponent<Canvas>().referenceResolution = {kWidth, kHeight};  // units are pixels
    canvas.AddComponent<RectTransform>();
    GameObject& button = scene.CreateObject("Play", &canvas.transform());
    auto& rt = button.AddComponent<RectTransform>();
    rt.anchorMin = rt.anchorMax = rt.pivot = {0, 0};
    rt.anchoredPosition = {100, 100};  // window rows 100 to 140, columns 100 to 180
    rt.sizeDelta = {80, 40};
    // Blue with no red or green, so the button itself cannot pass the test for yellow.
    button.AddComponent<Image>().color = {0, 0, 0.5f, 1};
    button.AddComponent<Button>();
    UiPointer pointer;

    std::vector<std::uint8_t> pixels;
    const auto render = [&] {
        glViewport(0, 0, kWidth, kHeight);
        layer.BeginFrame();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        renderer.Draw(engine, kWidth, kHeight, &pointer);
        // ImGui collects a frame's drawing and puts it out at the end, so the pixels are read
        // after this call.
        layer.EndFrame();
        pixels.assign(size_t(kWidth) * kHeight * 4, 0);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    };
    // x right and y down from the window's top-left pixel.
    const auto yellow = [&](int x, int y) {
        // GL returns the bottom row first, so window row 0 is row 239 of the buffer.
        const size_t i = (size_t(kHeight - 1 - y) * kWidth + size_t(x)) * 4;
        // Bounds rather than an exact colour, which leaves room for blending at the ring's edges.
        return pixels[i] > 200 && pixels[i + 1] > 180 && pixels[i + 2] < 100;
    };
    const auto anyYellow = [&] {
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (yellow(x, y)) return true;
        return false;
    };

    render();
    EXPECT_FALSE(anyYellow()) << "hidden until the first input";
    pointer.navFocus().Move(engine, NavDirection::Down, kWidth, kHeight);
    render();
    // These points lie 5 pixels outside the four edges: columns 95 and 185 beside 100 to 180, rows
    // 95 and 145 beside 100 to 140.
    for (auto [x, y] : {std::array{95, 120}, {185, 120}, {140, 95}, {140, 145}})
        EXPECT_TRUE(yellow(x, y)) << x << "," << y << " on the ring";
    // The middle, a point just inside the left edge, and points 12 and 10 pixels outside bound the
    // ring from both sides.
    for (auto [x, y] : {std::array{140, 120}, {101, 120}, {88, 120}, {140, 150}})
        EXPECT_FALSE(yellow(x, y)) << x << "," << y << " inside or well outside";

    // The game drives again: the renderer's update hides the focus.
    scene.CreateObject("Car").AddComponent<VehicleController>();
    engine.Frame(1.0 / 60);  // the scenes are searched for a car once a frame
    render();
    EXPECT_FALSE(anyYellow());
}

}  // namespace
}  // namespace engine
