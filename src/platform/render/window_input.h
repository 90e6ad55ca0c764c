#pragma once

#include <SDL.h>

#include <map>
#include <optional>

#include "platform/engine/input.h"
#include "platform/render/ui_focus.h"

namespace engine {

class Engine;
class Window;
class UiPointer;

// What a key means to the game. Driving keys hold an axis while down; the others act once.
enum class KeyAction {
    Gas,
    Brake,
    SteerLeft,
    SteerRight,
    Handbrake,
    Boost,
    Back,
    Fullscreen,
    Overlay
};
std::optional<KeyAction> KeyActionFor(SDL_Keycode key);

// Keyboard, gamepad, pointer and window events turned into the engine's input and callbacks:
// arrows or WASD drive, space is the handbrake, shift the boost, Escape the back key; a
// gamepad drives with its triggers and left stick (A handbrake, X boost, B or Start back);
// F11 toggles full screen, F3 the frame-time overlay; losing and regaining the window's focus
// pauses and resumes the application.
//
// While nothing is driven (PanelNavigationOn), the pad and keyboard work the panels through the
// pointer's UiFocus instead: the d-pad or left stick, arrows or WASD move the focus, A, Enter or
// space press, Tab goes to the next control; those inputs then leave the car alone. Moving the
// mouse hides the focus.
class WindowInput {
  public:
    WindowInput(Engine& engine, Window& window, UiPointer& pointer);
    ~WindowInput();
    WindowInput(const WindowInput&) = delete;
    WindowInput& operator=(const WindowInput&) = delete;

    // Handles one event; `uiTakesPointer` is false when a debug window has it.
    void Handle(const SDL_Event& event, bool uiTakesPointer);
    bool closeRequested() const { return closeRequested_; }
    bool overlayShown() const { return overlay_; }

  private:
    void Key(SDL_Keycode key, bool down, bool repeat, bool shift);
    // Acts on the keys that work the panels.
    void NavigationKey(SDL_Keycode key, bool repeat, bool shift);
    void UpdateNavigation();
    void UpdateDrivingAxes();
    // Where the d-pad (first) or the left stick points, if anywhere.
    std::optional<NavDirection> PadDirection() const;
    void UpdateHeldDirection();
    void ControllerAxis(SDL_GameControllerAxis axis, Sint16 value);
    void ControllerButton(SDL_GameControllerButton button, bool down);

    Engine& engine_;
    Window& window_;
    UiPointer& pointer_;
    std::map<KeyAction, bool> held_;
    std::map<SDL_JoystickID, SDL_GameController*> controllers_;
    float padGas_ = 0.0f, padBrake_ = 0.0f, padSteer_ = 0.0f;
    bool padHandbrake_ = false, padBoost_ = false;
    Vec2 stick_{0.0f};  // the left stick, x right and y down
    // Up, down, left, right, as NavDirection counts them.
    bool dpad_[4] = {false, false, false, false};
    bool navigating_ = false;
    std::optional<NavDirection> heldDirection_;
    bool closeRequested_ = false;
    bool overlay_ = false;
    bool textInput_ = false;
};

}  // namespace engine
