#pragma once

#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace engine {

// Something a renderer draws in a UI tree: a tint and whether it catches pointer presses.
class Graphic : public Component {
  public:
    glm::vec4 color{1.0f, 1.0f, 1.0f, 1.0f};  // r g b a, 0 to 1
    bool raycastTarget = true;

  protected:
    Graphic() = default;
};

}  // namespace engine
