#include "platform/render/window_input.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/engine.h"
#include "platform/render/ui_pointer.h"
#include "platform/render/window.h"

namespace engine {

namespace {

constexpr float kStickDeadZone = 0.15f;

float AxisValue(Sint16 raw) {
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
    const Vec2 density(pointsW > 0 ? float(w) / float(pointsW) : 1.0f,
                       pointsH > 0 ? float(h) / float(pointsH) : 1.0f);
    const auto pixel = [&density](int x, int y) { return Vec2(float(x), float(y)) * density; };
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
            if (pointer_.editingText() && event.type == SDL_KEYDOWN) {
                if (event.key.keysym.sym == SDLK_BACKSPACE) pointer_.Backspace();
                if (event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER)
                    pointer_.Submit();
                if (event.key.keysym.sym != SDLK_ESCAPE) break;  // typing is not driving
            }
            Key(event.key.keysym.sym, event.type == SDL_KEYDOWN, event.key.repeat != 0);
            break;
        case SDL_TEXTINPUT:
            if (pointer_.editingText()) pointer_.Text(event.text.text);
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (uiTakesPointer && event.button.button == SDL_BUTTON_LEFT)
                pointer_.Press(engine_, pixel(event.button.x, event.button.y), w, h);
            break;
        case SDL_MOUSEMOTION:
            if (uiTakesPointer) pointer_.Move(engine_, pixel(event.motion.x, event.motion.y), w, h);
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.button == SDL_BUTTON_LEFT)
                pointer_.Release(engine_, pixel(event.button.x, event.button.y), w, h);
            break;
        case SDL_CONTROLLERDEVICEADDED:
            if (SDL_GameController* c = SDL_GameControllerOpen(event.cdevice.which))
                controllers_[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c))] = c;
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (auto it = controllers_.find(event.cdevice.which); it != controllers_.end()) {
                SDL_GameControllerClose(it->second);
                controllers_.erase(it);
                padGas_ = padBrake_ = padSteer_ = 0.0f;
                padHandbrake_ = padBoost_ = false;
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

void WindowInput::Key(SDL_Keycode key, bool down, bool repeat) {
    const std::optional<KeyAction> action = KeyActionFor(key);
    if (!action) return;
    switch (*action) {
        case KeyAction::Back:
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
            padGas_ = std::max(0.0f, v);
            break;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
            padBrake_ = std::max(0.0f, v);
            break;
        case SDL_CONTROLLER_AXIS_LEFTX:
            padSteer_ = std::abs(v) < kStickDeadZone ? 0.0f : v;
            break;
        default:
            return;
    }
    UpdateDrivingAxes();
}

void WindowInput::ControllerButton(SDL_GameControllerButton button, bool down) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
            padHandbrake_ = down;
            break;
        case SDL_CONTROLLER_BUTTON_X:
            padBoost_ = down;
            break;
        case SDL_CONTROLLER_BUTTON_B:
        case SDL_CONTROLLER_BUTTON_START:
            if (down) engine_.input().PressBack();
            return;
        default:
            return;
    }
    UpdateDrivingAxes();
}

void WindowInput::UpdateDrivingAxes() {
    // Keyboard and pad add up; whichever pushes harder wins.
    const auto key = [this](KeyAction a) { return held_[a] ? 1.0f : 0.0f; };
    InputState& input = engine_.input();
    input.SetAxis(DriveAxis::Gas, std::max(key(KeyAction::Gas), padGas_));
    input.SetAxis(DriveAxis::Brake, std::max(key(KeyAction::Brake), padBrake_));
    input.SetAxis(DriveAxis::Steer,
                  std::clamp(key(KeyAction::SteerRight) - key(KeyAction::SteerLeft) + padSteer_,
                             -1.0f, 1.0f));
    input.SetAxis(DriveAxis::Handbrake,
                  std::max(key(KeyAction::Handbrake), padHandbrake_ ? 1.0f : 0.0f));
    input.SetAxis(DriveAxis::Boost, std::max(key(KeyAction::Boost), padBoost_ ? 1.0f : 0.0f));
}

}  // namespace engine
