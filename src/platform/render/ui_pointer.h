#pragma once

#include <string>

#include "platform/base/ref.h"
#include "platform/engine/math.h"
#include "platform/render/ui_focus.h"

namespace engine {

class Canvas;
class Component;
class Engine;
class EventTrigger;
class InputField;

// The player's pointer (mouse or one touch) on the panels, in window pixels. The element drawn
// last under the point takes it and hides what is under it; the press then goes to the nearest
// control at or above that element: buttons and toggles act on release over the same control,
// sliders and scrollbars follow the drag, a scroll view scrolls once the pointer has moved a
// little (which cancels the click), an input field takes the keyboard, and an EventTrigger is
// held down from the press until the pointer is lifted. It carries the panels' gamepad and
// keyboard focus too, so that whatever draws the pointer's state draws the focus with it.
class UiPointer {
  public:
    // True when a UI element is under the point, so the game should not take the press too.
    bool Press(Engine& engine, Vec2 pixel, int width, int height);
    void Move(Engine& engine, Vec2 pixel, int width, int height);
    void Release(Engine& engine, Vec2 pixel, int width, int height);

    // Typing into the field being edited (UTF-8, as SDL_TEXTINPUT brings it), within its
    // content type and character limit.
    void Text(const std::string& utf8);
    // Removes the last character (not the last byte).
    void Backspace();
    // Enter: the field hears its end of edit and stops taking the keyboard.
    void Submit();
    // While true the window should take text input (SDL_StartTextInput).
    bool editingText() const;

    // For drawing: the control held down, and the field being edited (null when none).
    const Component* pressedControl() const;
    const InputField* focusedField() const;

    UiFocus& navFocus() { return navFocus_; }
    const UiFocus& navFocus() const { return navFocus_; }

    // How far, in window pixels, a press inside a scroll view moves before it scrolls.
    static constexpr float kDragThreshold = 10.0f;

  private:
    void EndEditing();
    void EndHold();
    void DragTo(Vec2 pixel, int width, int height);

    bool down_ = false;
    Ref<Component> click_;    // a Button or Toggle that acts on release over it
    Ref<Component> drag_;     // a Slider, Scrollbar or ScrollRect that follows the drag
    Ref<Canvas> canvas_;      // the canvas the press landed on, for the drag's mapping
    Ref<InputField> focus_;   // the field taking the keyboard
    Ref<EventTrigger> hold_;  // held down until the pointer is lifted
    Vec2 pressPixel_{0.0f};
    Vec2 pressCanvas_{0.0f};
    Vec2 scrollFrom_{0.0f};  // the scroll view's position at the press
    float grab_ = 0.0f;      // where along a scrollbar's handle it was taken, canvas units
    bool scrolling_ = false;
    UiFocus navFocus_;  // the gamepad and keyboard focus
};

}  // namespace engine
