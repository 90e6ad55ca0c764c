#pragma once

#include "platform/assets/registry.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui_event.h"

namespace engine {

// An on/off switch (sound, vibration, inverted steering...).
class Toggle : public Selectable {
  public:
    Toggle() : onValueChanged_(*this, "onValueChanged") {}

    bool isOn() const { return isOn_; }
    // Tells the listeners when the state really changes.
    void SetIsOn(bool on);
    // For code that mirrors stored settings onto the screen without acting on them again.
    void SetIsOnWithoutNotify(bool on) { isOn_ = on; }
    // The player's press: flips the state when the toggle is interactable and active.
    bool Click();

    UiEvent<bool>& onValueChanged() { return onValueChanged_; }

    static void Describe(TypeInfo<Toggle>& t);

  private:
    bool isOn_ = true;
    UiEvent<bool> onValueChanged_;
};

}  // namespace engine
