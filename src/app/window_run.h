#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>

#include "platform/engine/device.h"

namespace engine {
class GameHost;
}

struct WindowRunOptions {
    std::filesystem::path dataDir;  // empty: the user's data folder
    std::uint32_t seed = 0;
    std::optional<engine::LocalDate> date;
    std::optional<int> quality;     // pins the graphics quality level
    std::optional<double> seconds;  // stop after this much real time
    std::optional<std::filesystem::path> trace;
    std::optional<int> level;  // straight into this level, as if picked in the menu
    std::optional<int> car;
    std::optional<int> mode;
    std::optional<std::filesystem::path> screenshot;
    double screenshotAt = 0.0;
};

// The game in a window at the display's pace until the player closes it or the game quits.
// Returns 0, or 1 when the window cannot be opened or a screenshot cannot be written. Ctrl-C
// and SIGTERM end it as closing the window does (the progress store closes as on any quit),
// returning 128 plus the signal's number.
int RunWindow(const WindowRunOptions& options, std::ostream& err);

// What a headless run needs to take pictures: a hidden window drawing only when asked.
void AttachOffscreenFrontend(engine::GameHost& host);
