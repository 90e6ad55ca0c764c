#pragma once

#include "platform/engine/component.h"

namespace engine {

// The part every control the player can use shares: whether it takes input at all.
class Selectable : public Component {
  public:
    bool interactable = true;

    // True when the player can use it now: interactable, enabled and on an active object.
    bool IsInteractable() const { return interactable && isActiveAndEnabled(); }

  protected:
    Selectable() = default;
};

}  // namespace engine
