#pragma once

#include "platform/engine/component.h"

// On the level list: every time the list opens it scrolls to the highest unlocked level.
class Levelpanels : public engine::Component {
  public:
    void OnEnable() override;
};
