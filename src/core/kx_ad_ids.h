#pragma once

#include <atomic>

#include "platform/engine/component.h"

// Holds the game's class-wide ad and analytics switches. It has no behaviour of its own; it is a
// component type only so that data files and scenario scripts can name its fields
// (`expect value KX_AdIDs.Check_Analytics = true`).
class KX_AdIDs : public engine::Component {
  public:
    // Turned on once, from the analytics SDK's thread, when its dependencies resolved; every
    // analytics event waits for it.
    static std::atomic<bool> Check_Analytics;
};
