/*
 * Feeds hand-made SDL events to WindowInput::Handle and checks where they end up: in the engine's
 * drive axes and back key, in the pause callbacks, or in the focus that UiPointer moves over the
 * buttons. The same key or stick has two meanings, and the fixtures choose between them:
 * WindowInputTest has an active car, so input drives, while PanelInputTest switches the car off
 * and adds three buttons, so input moves the focus. Axes and focus are checked straight after an
 * event, but the back key only after a call to Frame.
 */
#include "platform/render/window_input.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/assets/registry.h"
#include "platform/driving/vehicle_controller.h"
#include "platform/engine/engine.h"
#include "platform/render/ui_pointer.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "render_test_support.h"

namespace {

// Notes every pause and resume the application hears.
class PauseRecorder : public engine::Component {
  public:
    // In the order of the calls: true for a pause, false for a resume.
    std::vector<bool> heard;
    void OnApplicationPause(bool paused) override { heard.push_back(paused); }
};

}  // namespace

STUNTDRIVE_REGISTER_COMPONENT(PauseRecorder, [](engine::TypeInfo<PauseRecorder>&) {});

namespace {

using engine::DriveAxis;

// A car is being driven: the keys and the pad drive it.
class WindowInputTest : public ::testing::Test {
  protected:
    // The order of these members matters: the scene comes from the engine, the car goes into the
    // scene, and input, built last, takes the engine, the window and the pointer.
    engine::Engine e{{.dataDir = {}, .assetsDir = {}, .seed = 0, .openStore = false}};
    engine::Scene& scene = e.CreateEmptyScene("t");
    engine::GameObject& car = MakeCar();
    std::unique_ptr<engine::Window> window = render_test::OffscreenWindow();
    engine::UiPointer pointer;
    engine::WindowInput input{e, *window, pointer};

    // With repeat set, the event looks like those the keyboard sends by itself while a key is held
    // down.
    void Key(SDL_Keycode key, bool down, bool repeat = false) {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.keysym.sym = key;
        event.key.repeat = repeat ? 1 : 0;
        input.Handle(event, true);
    }
    // SDL sticks run from -32768 to 32767 and triggers from 0 to 32767.
    void Pad(SDL_GameControllerAxis axis, Sint16 value) {
        SDL_Event event{};
        event.type = SDL_CONTROLLERAXISMOTION;
        event.caxis.axis = static_cast<Uint8>(axis);
        event.caxis.value = value;
        input.Handle(event, true);
    }
    void PadButton(SDL_GameControllerButton button, bool down) {
        SDL_Event event{};
        event.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
        event.cbutton.button = static_cast<Uint8>(button);
        input.Handle(event, true);
    }
    void Tap(SDL_GameControllerButton button) {
        PadButton(button, true);
        PadButton(button, false);
    }
    // Read without a Frame in between, so the tests also require Handle to update the axes at
    // once.
    float Axis(DriveAxis a) { return e.input().axis(a); }

  private:
    engine::GameObject& MakeCar() {
        engine::GameObject& o = scene.CreateObject("Car");
        // An active vehicle is what makes input count as driving; PanelInputTest deactivates this
        // object to get the other meaning.
        o.AddComponent<engine::VehicleController>();
        return o;
    }
};

TEST(KeyActions, ArrowsAndWasdDriveEscapeIsBack) {
    struct Case {
        SDL_Keycode key;
        engine::KeyAction action;
    } cases[] = {
        {SDLK_UP, engine::KeyAction::Gas},           {SDLK_w, engine::KeyAction::Gas},
        {SDLK_DOWN, engine::KeyAction::Brake},       {SDLK_s, engine::KeyAction::Brake},
        {SDLK_LEFT, engine::KeyAction::SteerLeft},   {SDLK_a, engine::KeyAction::SteerLeft},
        {SDLK_RIGHT, engine::KeyAction::SteerRight}, {SDLK_d, engine::KeyAction::SteerRight},
        {SDLK_SPACE, engine::KeyAction::Handbrake},  {SDLK_LSHIFT, engine::KeyAction::Boost},
        {SDLK_ESCAPE, engine::KeyAction::Back},      {SDLK_F11, engine::KeyAction::Fullscreen},
        {SDLK_F3, engine::KeyAction::Overlay},
    };
    for (const Case& c : cases) EXPECT_EQ(engine::KeyActionFor(c.key), c.action) << c.key;
    // A key without an action gives an empty result.
    EXPECT_FALSE(engine::KeyActionFor(SDLK_q));
}

TEST_F(WindowInputTest, DrivingKeysHoldTheirAxesUntilReleased) {
    Key(SDLK_w, true);
    Key(SDLK_a, true);
    EXPECT_FLOAT_EQ(Axis(DriveAxis::Gas), 1.0f);
    EXPECT_FLOAT_EQ(Axis(DriveAxis::Steer), -1.0f);
    Key(SDLK_d, true);  // both ways at once: straight on
    EXPECT_FLOAT_EQ(Axis(DriveAxis::Steer), 0.0f);
    // D is still down and was not pressed again, so each key's state has to be remembered by
    // itself: left and right gave -1 + 1 = 0, and right alone gives 1.
    Key(SDLK_a, false);
    EXPECT_FLOAT_EQ(Axis(DriveAxis::Steer), 1.0f);
    Key(SDLK_w, false);
    EXPECT_FLOAT_EQ(Axis(DriveAxis::Gas), 0.0f);
    Key(SDLK_SPACE, true);
    Key(SDLK_LSHIFT, true);
    EXPECT_FLOAT_EQ(Axis(DriveAxis::Handbrake), 1.0f);
    EXPECT_FLOAT_EQ(Axis(DriveAxis::Boost), 1.0f);
}

TEST_F(WindowInputTest, AGamepadDrivesWithTriggersAndStickAndTheKeyboardStillCounts) {
    // 16384 of 32767 is slightly more than a half, hence the tolerance below.
    Pad(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 16384);
    Pad(SDL_CONTROLLER_AXIS_LEFTX, -32767);
    EXPECT_NEAR(Axis(DriveAxis::Gas), 0.5f, 1e-3f);
    EXPECT_FLOAT_EQ(Axis(DriveAxis::Steer), -1.0f);
    Pad(SDL_CONTROLLER_AXIS_LEFTX, 2000);  // inside the dead zone
    EXPECT_FLOAT_EQ(Axis(DriveAxis::Steer), 0.0f);
    Key(SDLK_UP, true);  // the harder push wins
    EXPECT_FLOAT_EQ(Axis(DriveAxis::Gas), 1.0f);
    // The trigger sent nothing new, so its last value must have been kept while the key outweighed
    // it.
    Key(SDLK_UP, false);
    EXPECT_NEAR(Axis(DriveAxis::Gas), 0.5f, 1e-3f);
}

TEST_F(WindowInputTest, EscapeIsTheBackKeyForOneFrameAndRepeatsDoNotCount) {
    Key(SDLK_ESCAPE, true);
    Key(SDLK_ESCAPE, true, /*repeat=*/true);
    // The press waits for the next Frame, is seen during that one and is gone after the second.
    e.Frame(1.0 / 60);
    EXPECT_TRUE(e.input().backKeyDown());
    e.Frame(1.0 / 60);
    EXPECT_FALSE(e.input().backKeyDown()) << "one press, one frame";
}

TEST_F(WindowInputTest, FocusLossAndReturnPauseAndResumeTheApplication) {
    // The listener is then added through activeScene(), not through the fixture's reference to the
    // earlier scene.
    e.CreateEmptyScene("t");
    auto& recorder = e.activeScene()->CreateObject("Listener").AddComponent<PauseRecorder>();
    e.Frame(1.0 / 60);  // it starts
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    input.Handle(event, true);
    event.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    input.Handle(event, true);
    EXPECT_EQ(recorder.heard, (std::vector<bool>{true, false}));
}

TEST_F(WindowInputTest, F3TogglesTheOverlayAndClosingTheWindowIsNoticed) {
    EXPECT_FALSE(input.overlayShown());
    Key(SDLK_F3, true);
    EXPECT_TRUE(input.overlayShown());
    Key(SDLK_F3, false);
    // The release in between must not toggle: if it did, the overlay would be shown again after
    // this second press.
    Key(SDLK_F3, true);
    EXPECT_FALSE(input.overlayShown());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    input.Handle(quit, true);
    EXPECT_TRUE(input.closeRequested());
}

// A menu: nothing is driven, so the pad and the keys work the panels. Three buttons in a row
// on a 1280 x 720 canvas, shown a quarter size in the 320 x 180 window.
class PanelInputTest : public WindowInputTest {
  protected:
    PanelInputTest() {
        // The base fixture is complete by now, so its car can be switched off before the buttons
        // are added.
        car.SetActive(false);
        engine::GameObject& canvas = scene.CreateObject("Canvas");
        canvas.AddComponent<engine::Canvas>();
        canvas.AddComponent<engine::RectTransform>();
        for (int id = 1; id <= 3; ++id) {
            engine::GameObject& o = scene.CreateObject("Button", &canvas.transform());
            auto& rt = o.AddComponent<engine::RectTransform>();
            rt.anchorMin = rt.anchorMax = rt.pivot = {0, 0};
            // Left edges at x 100, 500 and 900, all at the same height, so left and right step
            // through them and up and down find nothing.
            rt.anchoredPosition = {400.0f * id - 300.0f, 300.0f};
            rt.sizeDelta = {200, 80};
            o.AddComponent<engine::Image>();
            auto& button = o.AddComponent<engine::Button>();
            // The id is captured by value, because the loop variable is gone by the time a button
            // is clicked.
            button.AddListener([this, id] { clicked.push_back(id); });
            buttons.push_back(&button);
        }
    }

    // Which of the buttons has the focus, 1 to 3; 0 while the focus is hidden.
    int Focused() const {
        for (size_t i = 0; i < buttons.size(); ++i)
            if (pointer.navFocus().control() == buttons[i]) return static_cast<int>(i) + 1;
        return 0;
    }

    std::vector<engine::Button*> buttons;
    std::vector<int> clicked;
};

TEST_F(PanelInputTest, TheDpadMovesTheFocusAndAPressesWithoutTouchingTheCarsInputs) {
    // The first push only shows the focus, on button 1. The next two step to 2 and 3, and the push
    // to the left goes back to 2.
    Tap(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    EXPECT_EQ(Focused(), 1) << "the first push shows the focus";
    Tap(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    Tap(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    EXPECT_EQ(Focused(), 3);
    Tap(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    PadButton(SDL_CONTROLLER_BUTTON_A, true);
    // Checked before A is released, so the click must come with the press.
    EXPECT_EQ(clicked, std::vector<int>{2});
    EXPECT_FLOAT_EQ(Axis(DriveAxis::Handbrake), 0.0f) << "A pressed, it did not brake";
    PadButton(SDL_CONTROLLER_BUTTON_A, false);

    Tap(SDL_CONTROLLER_BUTTON_B);
    e.Frame(1.0 / 60);
    EXPECT_TRUE(e.input().backKeyDown()) << "B is still the back key";
}

TEST_F(PanelInputTest, TheStickStepsOncePastItsDeadZoneAndDoesNotSteer) {
    // About 0.24 of the full way, which is too little for a step.
    Pad(SDL_CONTROLLER_AXIS_LEFTX, 8000);  // a slack stick
    EXPECT_EQ(Focused(), 0);
    Pad(SDL_CONTROLLER_AXIS_LEFTX, 30000);
    EXPECT_EQ(Focused(), 1);
    // Back to the middle, so that the next push counts as a new one.
    Pad(SDL_CONTROLLER_AXIS_LEFTX, 0);
    Pad(SDL_CONTROLLER_AXIS_LEFTX, 30000);
    Pad(SDL_CONTROLLER_AXIS_LEFTX, 32000);  // still held the same way: no second step
    EXPECT_EQ(Focused(), 2);
    EXPECT_FLOAT_EQ(Axis(DriveAxis::Steer), 0.0f);
    Pad(SDL_CONTROLLER_AXIS_LEFTY, -32767);  // more up than right: up, where nothing is
    // Sideways is let go first: with up released first, the stick would be pointing right again.
    Pad(SDL_CONTROLLER_AXIS_LEFTX, 0);
    Pad(SDL_CONTROLLER_AXIS_LEFTY, 0);
    EXPECT_EQ(Focused(), 2);
    Pad(SDL_CONTROLLER_AXIS_LEFTX, -30000);
    EXPECT_EQ(Focused(), 1);
}

TEST_F(PanelInputTest, KeysMoveAndPressTheFocusWhileAPanelStopsTime) {
    // The car is active again, so it is the nearly stopped clock alone that gives the keys to the
    // panel.
    car.SetActive(true);
    e.clocks().SetTimeScale(0.0001f);  // the pause panel is up
    Key(SDLK_RIGHT, true);
    Key(SDLK_RIGHT, false);
    Key(SDLK_d, true);
    // A repeat moves the focus like a press does: right shows button 1, D goes to 2 and its repeat
    // to 3.
    Key(SDLK_d, true, /*repeat=*/true);
    Key(SDLK_d, false);
    EXPECT_EQ(Focused(), 3) << "shown, then two steps";
    Key(SDLK_a, true);
    EXPECT_FLOAT_EQ(Axis(DriveAxis::Steer), 0.0f) << "the key moved the focus, not the wheels";
    Key(SDLK_a, false);
    Key(SDLK_RETURN, true);
    // Unlike steps, a repeated Enter must not click again. Button 2 has the focus since A moved it
    // back from 3.
    Key(SDLK_RETURN, true, /*repeat=*/true);
    Key(SDLK_SPACE, true);
    EXPECT_EQ(clicked, (std::vector<int>{2, 2})) << "Enter once, space once";
    EXPECT_FLOAT_EQ(Axis(DriveAxis::Handbrake), 0.0f);
    Key(SDLK_SPACE, false);
    Key(SDLK_TAB, true);
    EXPECT_EQ(Focused(), 3);

    // A key held from the panel into driving drives.
    Key(SDLK_w, true);
    EXPECT_FLOAT_EQ(Axis(DriveAxis::Gas), 0.0f);
    // W stays down across the change and is not sent again. Gas is read after another key has gone
    // through Handle, and by then the held W must count.
    e.clocks().SetTimeScale(1.0f);
    Key(SDLK_LSHIFT, true);
    EXPECT_FLOAT_EQ(Axis(DriveAxis::Gas), 1.0f);
    EXPECT_FALSE(pointer.navFocus().shown()) << "driving again hides the focus";
    Key(SDLK_RIGHT, true);
    EXPECT_FLOAT_EQ(Axis(DriveAxis::Steer), 1.0f);
}

TEST_F(PanelInputTest, MovingTheMouseHidesTheFocus) {
    Key(SDLK_DOWN, true);
    ASSERT_EQ(Focused(), 1);
    // Zeroed, so xrel and yrel are 0 and the first event carries a position but no movement.
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 10;
    motion.motion.y = 10;
    input.Handle(motion, true);
    EXPECT_EQ(Focused(), 1) << "no movement, as when the window only reports where it is";
    motion.motion.xrel = 4;
    input.Handle(motion, true);
    EXPECT_EQ(Focused(), 0);
    EXPECT_FALSE(pointer.navFocus().shown());
    // The focus is hidden, so this Enter brings it back and must not reach the button's listener.
    Key(SDLK_RETURN, true);
    EXPECT_TRUE(clicked.empty()) << "Enter on a hidden focus only shows it again";
    EXPECT_EQ(Focused(), 1);
}

}  // namespace
