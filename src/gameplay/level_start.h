#pragma once

#include <optional>

namespace engine {
class Engine;
}

// What the menu does when the player picks a level: the choice goes to the progress store and
// the gameplay scene loads at the end of the frame. The autopilot and the window's --level
// start a level this way; `mode` (the world, 0 to 2) as the mode panel stores it.
void StartLevel(engine::Engine& engine, int level, std::optional<int> car,
                std::optional<int> mode = std::nullopt);
