#pragma once

#include <optional>

namespace engine {
class Engine;
}

// What the menu does when the player picks a level: the choice goes to the progress store and
// the gameplay scene loads at the end of the frame. The autopilot and the window's --level
// start a level this way.
void StartLevel(engine::Engine& engine, int level, std::optional<int> car);
