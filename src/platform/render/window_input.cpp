/*
 * Translates SDL events into driving axes, pointer state, panel focus moves and application
 * callbacks. Key, stick and button handlers only record what is held; one function then works out
 * all the axes from that record, so keyboard and pad never overwrite each other. A navigation flag
 * decides whether the same inputs drive the car or move the focus, and it is refreshed before each
 * event is interpreted. Changing the recorded state therefore has to be followed by recomputing
 * the axes, the held direction or both.
 */
#include "platform/render/window_input.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "platform/engine/engine.h"
#include "platform/render/ui_pointer.h"
#include "platform/render/window.h"

namespace engine {

namespace {

constexpr float kStickDeadZone = 0.15f;
// A stick must be pushed this far to move the panels' focus, so that a slack or drifting stick
// does not step on its own.
constexpr float kStickNavigation = 0.5f;
// SDL numbers the d-pad's buttons up, down, left, right, as NavDirection counts its directions.
static_assert(SDL_CONTROLLER_BUTTON_DPAD_RIGHT - SDL_CONTROLLER_BUTTON_DPAD_UP ==
              static_cast<int>(NavDirection::Right));

// The game reads the pointer with the origin at the bottom-left corner, y upwards.
Vec2 ScreenPoint(Vec2 windowPixel, int height) {
    // In a window 720 pixels high, a point 20 pixels below the top becomes y = 700.
    return {windowPixel.x, float(height) - windowPixel.y};
}

float AxisValue(Sint16 raw) {
    // A Sint16 reaches -32768, which divides to slightly less than -1, hence the clamp.
    return std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f);
}

}  // namespace

std::optional<KeyAction> KeyActionFor(SDL_Keycode key) {
    switch (key) {
        case SDLK_UP:
        case SDLK_w:
            return KeyAction::Gas;
        case SDLK_DOWN:
        case SDLK_s:
            return KeyAction::Brake;
        case SDLK_LEFT:
        case SDLK_a:
            return KeyAction::SteerLeft;
        case SDLK_RIGHT:
        case SDLK_d:
            return KeyAction::SteerRight;
        case SDLK_SPACE:
            return KeyAction::Handbrake;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
            return KeyAction::Boost;
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return KeyAction::Back;
        case SDLK_F11:
            return KeyAction::Fullscreen;
        case SDLK_F3:
            return KeyAction::Overlay;
        default:
            return std::nullopt;
    }
}

WindowInput::WindowInput(Engine& engine, Window& window, UiPointer& pointer)
    : engine_(engine), window_(window), pointer_(pointer) {
    // Controllers plugged in before the start arrive as "added" events too.
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
}

WindowInput::~WindowInput() {
    // Controllers are closed while their subsystem is still running; quitting it first would leave
    // these pointers dangling.
    for (auto& [id, controller] : controllers_) SDL_GameControllerClose(controller);
    if (textInput_) SDL_StopTextInput();
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void WindowInput::Handle(const SDL_Event& event, bool uiTakesPointer) {
    const int w = window_.width(), h = window_.height();
    // The mouse comes in window points, the panels are laid out in drawable pixels; they differ
    // on high-density screens.
    int pointsW = 0, pointsH = 0;
    SDL_GetWindowSize(window_.sdl(), &pointsW, &pointsH);
    // A window 1280 points wide with a drawable of 2560 pixels has density 2, so a click at x =
    // 100 lands on pixel 200. A window that reports no size falls back to 1 instead of dividing by
    // zero.
    const Vec2 density(pointsW > 0 ? float(w) / float(pointsW) : 1.0f,
                       pointsH > 0 ? float(h) / float(pointsH) : 1.0f);
    const auto pixel = [&density](int x, int y) { return Vec2(float(x), float(y)) * density; };
    // Done before the event is looked at, because the panels may have opened or closed since the
    // last one and the event must be read in the current mode.
    UpdateNavigation();
    switch (event.type) {
        case SDL_QUIT:
            closeRequested_ = true;
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) engine_.ApplicationPause(true);
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) engine_.ApplicationPause(false);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Characters arrive separately as SDL_TEXTINPUT, so only the editing keys matter here.
            // Escape still goes on to Key as the back key. Releases go on too, so a driving key
            // held when the field opened does not stay stuck down.
            if (pointer_.editingText() && event.type == SDL_KEYDOWN) {
                if (event.key.keysym.sym == SDLK_BACKSPACE) pointer_.Backspace();
                if (event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER)
                    pointer_.Submit();
                if (event.key.keysym.sym != SDLK_ESCAPE) break;  // typing is not driving
            }
            Key(event.key.keysym.sym, event.type == SDL_KEYDOWN, event.key.repeat != 0,
                (event.key.keysym.mod & KMOD_SHIFT) != 0);
            break;
        case SDL_TEXTINPUT:
            if (pointer_.editingText()) pointer_.Text(event.text.text);
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button == SDL_BUTTON_LEFT) {
                const Vec2 at = pixel(event.button.x, event.button.y);
                pointer_.navFocus().Hide();
                if (uiTakesPointer) pointer_.Press(engine_, at, w, h);
                // The position is updated even when a debug window has the press, but the pointer
                // then does not count as held.
                engine_.input().SetPointer(ScreenPoint(at, h), uiTakesPointer);
            }
            break;
        case SDL_MOUSEMOTION: {
            const Vec2 at = pixel(event.motion.x, event.motion.y);
            // A motion event without relative movement means the mouse did not really move, so the
            // focus stays visible.
            if (event.motion.xrel != 0 || event.motion.yrel != 0) pointer_.navFocus().Hide();
            if (uiTakesPointer) pointer_.Move(engine_, at, w, h);
            // Moving changes the position only; whether the pointer is held carries over from the
            // last press or release.
            engine_.input().SetPointer(ScreenPoint(at, h), engine_.input().pointerHeld());
            break;
        }
        case SDL_MOUSEBUTTONUP:
            if (event.button.button == SDL_BUTTON_LEFT) {
                const Vec2 at = pixel(event.button.x, event.button.y);
                // Not conditional on uiTakesPointer: a press begun on a panel must end even when
                // the button comes up over a debug window.
                pointer_.Release(engine_, at, w, h);
                engine_.input().SetPointer(ScreenPoint(at, h), false);
            }
            break;
        case SDL_CONTROLLERDEVICEADDED:
            // In an "added" event `which` is a device index, while in a "removed" event it is an
            // instance id. The map is keyed by instance id so that removal can find its
            // controller.
            if (SDL_GameController* c = SDL_GameControllerOpen(event.cdevice.which))
                controllers_[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c))] = c;
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (auto it = controllers_.find(event.cdevice.which); it != controllers_.end()) {
                SDL_GameControllerClose(it->second);
                controllers_.erase(it);
                // An unplugged pad sends no releases, so whatever it held would stay pushed for
                // good. The pad state is shared by all controllers, so removing one clears it for
                // the others until they send new events.
                padGas_ = padBrake_ = padSteer_ = 0.0f;
                padHandbrake_ = padBoost_ = false;
                stick_ = Vec2(0.0f);
                std::fill(std::begin(dpad_), std::end(dpad_), false);
                UpdateHeldDirection();
                UpdateDrivingAxes();
            }
            break;
        case SDL_CONTROLLERAXISMOTION:
            ControllerAxis(static_cast<SDL_GameControllerAxis>(event.caxis.axis),
                           event.caxis.value);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            ControllerButton(static_cast<SDL_GameControllerButton>(event.cbutton.button),
                             event.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        default:
            break;
    }
    // The window's text input follows the panels: on while a field is being edited.
    if (pointer_.editingText() != textInput_) {
        textInput_ = pointer_.editingText();
        if (textInput_)
            SDL_StartTextInput();
        else
            SDL_StopTextInput();
    }
}

// Acts only when the mode changes. The current direction is stored without calling Hold, so
// UpdateHeldDirection sees nothing new until the pad points elsewhere. The axes are worked out
// again because the same held inputs count differently in each mode.
void WindowInput::UpdateNavigation() {
    const bool on = pointer_.navFocus().NavigationOn(engine_);
    if (on == navigating_) return;
    navigating_ = on;
    // A stick or d-pad already pushed when the mode changes is no push: steering into a pause
    // does not start moving the focus.
    heldDirection_ = on ? PadDirection() : std::nullopt;
    if (!on) pointer_.navFocus().Hide();
    UpdateDrivingAxes();
}

void WindowInput::NavigationKey(SDL_Keycode key, bool repeat, bool shift) {
    UiFocus& focus = pointer_.navFocus();
    const int w = window_.width(), h = window_.height();
    switch (key) {
        case SDLK_UP:
        case SDLK_w:
            focus.Move(engine_, NavDirection::Up, w, h);
            break;
        case SDLK_DOWN:
        case SDLK_s:
            focus.Move(engine_, NavDirection::Down, w, h);
            break;
        case SDLK_LEFT:
        case SDLK_a:
            focus.Move(engine_, NavDirection::Left, w, h);
            break;
        case SDLK_RIGHT:
        case SDLK_d:
            focus.Move(engine_, NavDirection::Right, w, h);
            break;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
        case SDLK_SPACE:
            // Key repeat may go on moving the focus, but holding the key must not press a control
            // again and again.
            if (!repeat) focus.Press(engine_, w, h);
            break;
        case SDLK_TAB:
            focus.Next(engine_, w, h, shift);
            break;
        default:
            break;
    }
}

void WindowInput::Key(SDL_Keycode key, bool down, bool repeat, bool shift) {
    // Moving the focus does not use the key up: it is recorded below as well, so a key still held
    // when driving resumes takes effect.
    if (down && navigating_) NavigationKey(key, repeat, shift);
    const std::optional<KeyAction> action = KeyActionFor(key);
    if (!action) return;
    switch (*action) {
        case KeyAction::Back:
            // One-shot actions ignore key repeat; otherwise holding F11, for instance, would flip
            // full screen back and forth.
            if (down && !repeat) engine_.input().PressBack();
            return;
        case KeyAction::Fullscreen:
            if (down && !repeat) window_.ToggleFullscreen();
            return;
        case KeyAction::Overlay:
            if (down && !repeat) overlay_ = !overlay_;
            return;
        default:
            held_[*action] = down;
            UpdateDrivingAxes();
    }
}

void WindowInput::ControllerAxis(SDL_GameControllerAxis axis, Sint16 value) {
    const float v = AxisValue(value);
    switch (axis) {
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
            // Triggers rest at 0 and only push one way, so a negative reading counts as no push.
            padGas_ = std::max(0.0f, v);
            break;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
            padBrake_ = std::max(0.0f, v);
            break;
        case SDL_CONTROLLER_AXIS_LEFTX:
            // Steering gets its dead zone here, while stick_ keeps the raw value because
            // PadDirection applies its own, larger threshold.
            padSteer_ = std::abs(v) < kStickDeadZone ? 0.0f : v;
            stick_.x = v;
            UpdateHeldDirection();
            break;
        case SDL_CONTROLLER_AXIS_LEFTY:
            // The vertical axis only moves the focus, so the driving axes need no update.
            stick_.y = v;
            UpdateHeldDirection();
            return;
        default:
            return;
    }
    UpdateDrivingAxes();
}

void WindowInput::ControllerButton(SDL_GameControllerButton button, bool down) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
            // Recorded in both modes; UpdateDrivingAxes leaves it out while the panels are worked.
            padHandbrake_ = down;
            if (down && navigating_)
                pointer_.navFocus().Press(engine_, window_.width(), window_.height());
            break;
        case SDL_CONTROLLER_BUTTON_X:
            padBoost_ = down;
            break;
        case SDL_CONTROLLER_BUTTON_B:
        case SDL_CONTROLLER_BUTTON_START:
            if (down) engine_.input().PressBack();
            return;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            // Counted from the up button, left is index 2, which is also the value PadDirection
            // casts to NavDirection.
            dpad_[button - SDL_CONTROLLER_BUTTON_DPAD_UP] = down;
            UpdateHeldDirection();
            return;
        default:
            return;
    }
    UpdateDrivingAxes();
}

std::optional<NavDirection> WindowInput::PadDirection() const {
    // With several d-pad buttons down the first in the order up, down, left, right wins.
    for (int i = 0; i < 4; ++i)
        if (dpad_[i]) return static_cast<NavDirection>(i);
    if (std::max(std::abs(stick_.x), std::abs(stick_.y)) < kStickNavigation) return std::nullopt;
    // The stronger axis decides: x = 0.6 with y = -0.7 gives Up. An exact tie goes to the vertical
    // direction.
    if (std::abs(stick_.x) > std::abs(stick_.y))
        return stick_.x > 0.0f ? NavDirection::Right : NavDirection::Left;
    return stick_.y > 0.0f ? NavDirection::Down : NavDirection::Up;
}

void WindowInput::UpdateHeldDirection() {
    const std::optional<NavDirection> direction =
        navigating_ ? PadDirection() : std::optional<NavDirection>();
    // Stick events arrive in a stream while the stick moves. Only a change of direction reaches
    // Hold, so a wobble within one direction does not start the hold over.
    if (direction == heldDirection_) return;
    heldDirection_ = direction;
    pointer_.navFocus().Hold(engine_, direction, window_.width(), window_.height());
}

void WindowInput::UpdateDrivingAxes() {
    // Keyboard and pad add up; whichever pushes harder wins. The keys are kept track of in both
    // modes, so a key held from a panel into driving drives; but while the pad and keys work
    // the panels, the inputs that move and press the focus leave the car alone.
    const bool panels = navigating_;
    // Boost is exempt because shift on its own neither moves nor presses the focus. For the same
    // reason the triggers and the X button still count below while the panels are worked.
    const auto key = [this, panels](KeyAction a) {
        return held_[a] && (!panels || a == KeyAction::Boost) ? 1.0f : 0.0f;
    };
    const float stick = panels ? 0.0f : padSteer_;
    const bool padHandbrake = padHandbrake_ && !panels;
    InputState& input = engine_.input();
    input.SetAxis(DriveAxis::Gas, std::max(key(KeyAction::Gas), padGas_));
    input.SetAxis(DriveAxis::Brake, std::max(key(KeyAction::Brake), padBrake_));
    // Both steering keys together cancel to 0. The left key with the stick at 0.5 gives -0.5, and
    // the right key with the same stick gives 1.5, clamped to 1.
    input.SetAxis(
        DriveAxis::Steer,
        std::clamp(key(KeyAction::SteerRight) - key(KeyAction::SteerLeft) + stick, -1.0f, 1.0f));
    input.SetAxis(DriveAxis::Handbrake,
                  std::max(key(KeyAction::Handbrake), padHandbrake ? 1.0f : 0.0f));
    input.SetAxis(DriveAxis::Boost, std::max(key(KeyAction::Boost), padBoost_ ? 1.0f : 0.0f));
}

}  // namespace engine
