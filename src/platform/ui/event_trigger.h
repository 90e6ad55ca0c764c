#pragma once

#include <vector>

#include "platform/engine/component.h"
#include "platform/ui/button.h"

namespace engine {

// Calls made while a pointer holds an element down: on-screen pedals and steering arrows are
// held, not clicked. The bindings are written like a button's. A hold ends when the pointer is
// lifted, or when the element goes away or is hidden under the finger (a panel closing), so
// nothing stays pressed.
class EventTrigger : public Component {
  public:
    std::vector<ButtonBinding> onPointerDown;
    std::vector<ButtonBinding> onPointerUp;

    // The pointer's side; a trigger that is not active and enabled takes no press.
    bool PointerDown();
    void PointerUp();
    bool held() const { return held_; }

    void OnDisable() override;

  private:
    bool held_ = false;
};

}  // namespace engine
