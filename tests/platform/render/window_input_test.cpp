#include "platform/render/window_input.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/assets/registry.h"
#include "platform/engine/engine.h"
#include "platform/render/ui_pointer.h"
#include "render_test_support.h"

namespace {

// Notes every pause and resume the application hears.
class PauseRecorder : public engine::Component {
  public:
    std::vector<bool> heard;
    void OnApplicationPause(bool paused) override { heard.push_back(paused); }
};

}  // namespace

STUNTDRIVE_REGISTER_COMPONENT(PauseRecorder, [](engine::TypeInfo<PauseRecorder>&) {});

namespace {

using engine::DriveAxis;

class WindowInputTest : public ::testing::Test {
  protected:
    engine::Engine e{{.dataDir = {}, .assetsDir = {}, .seed = 0, .openStore = false}};
    std::unique_ptr<engine::Window> window = render_test::OffscreenWindow();
    engine::UiPointer pointer;
    engine::WindowInput input{e, *window, pointer};

    void Key(SDL_Keycode key, bool down, bool repeat = false) {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.keysym.sym = key;
        event.key.repeat = repeat ? 1 : 0;
        input.Handle(event, true);
    }
    void Pad(SDL_GameControllerAxis axis, Sint16 value) {
        SDL_Event event{};
        event.type = SDL_CONTROLLERAXISMOTION;
        event.caxis.axis = static_cast<Uint8>(axis);
        event.caxis.value = value;
        input.Handle(event, true);
    }
    float Axis(DriveAxis a) { return e.input().axis(a); }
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
    EXPECT_FALSE(engine::KeyActionFor(SDLK_q));
}

TEST_F(WindowInputTest, DrivingKeysHoldTheirAxesUntilReleased) {
    Key(SDLK_w, true);
    Key(SDLK_a, true);
    EXPECT_FLOAT_EQ(Axis(DriveAxis::Gas), 1.0f);
    EXPECT_FLOAT_EQ(Axis(DriveAxis::Steer), -1.0f);
    Key(SDLK_d, true);  // both ways at once: straight on
    EXPECT_FLOAT_EQ(Axis(DriveAxis::Steer), 0.0f);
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
    Pad(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 16384);
    Pad(SDL_CONTROLLER_AXIS_LEFTX, -32767);
    EXPECT_NEAR(Axis(DriveAxis::Gas), 0.5f, 1e-3f);
    EXPECT_FLOAT_EQ(Axis(DriveAxis::Steer), -1.0f);
    Pad(SDL_CONTROLLER_AXIS_LEFTX, 2000);  // inside the dead zone
    EXPECT_FLOAT_EQ(Axis(DriveAxis::Steer), 0.0f);
    Key(SDLK_UP, true);  // the harder push wins
    EXPECT_FLOAT_EQ(Axis(DriveAxis::Gas), 1.0f);
    Key(SDLK_UP, false);
    EXPECT_NEAR(Axis(DriveAxis::Gas), 0.5f, 1e-3f);
}

TEST_F(WindowInputTest, EscapeIsTheBackKeyForOneFrameAndRepeatsDoNotCount) {
    Key(SDLK_ESCAPE, true);
    Key(SDLK_ESCAPE, true, /*repeat=*/true);
    e.Frame(1.0 / 60);
    EXPECT_TRUE(e.input().backKeyDown());
    e.Frame(1.0 / 60);
    EXPECT_FALSE(e.input().backKeyDown()) << "one press, one frame";
}

TEST_F(WindowInputTest, FocusLossAndReturnPauseAndResumeTheApplication) {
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
    Key(SDLK_F3, true);
    EXPECT_FALSE(input.overlayShown());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    input.Handle(quit, true);
    EXPECT_TRUE(input.closeRequested());
}

}  // namespace
