#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>

#include "platform/engine/device.h"

namespace engine {

// Exit codes of a run: every expectation held; one did not (or the game could not start);
// the run could not begin (bad command line, unreadable or malformed script, unusable folder).
enum RunExit : int { kRunPassed = 0, kRunFailed = 1, kRunUsage = 2 };

struct HeadlessOptions {
    std::filesystem::path dataDir;  // empty: the user's data folder
    std::optional<std::filesystem::path> script;
    std::optional<std::filesystem::path> trace;
    std::uint32_t seed = 0;
    std::optional<LocalDate> date;
    std::optional<int> quality;     // pins the graphics quality level
    std::optional<double> seconds;  // without a script: stop after this much real time
    double frameTime = 1.0 / 60.0;  // real seconds per frame
    // A picture of the game: without a script, taken on the first frame at or after
    // `screenshotAt` seconds of real time, and the run ends there unless `seconds` says
    // otherwise; with a script, taken when the script has run.
    std::optional<std::filesystem::path> screenshot;
    double screenshotAt = 0.0;
    // Puts a drawing front-end on the host (a FrameCapture service); called before the first
    // scene loads, and only when the run takes pictures (--screenshot or a script's
    // `screenshot` lines), so other headless runs never need a GPU.
    std::function<void(class GameHost&)> attachFrontend;
};

// Runs the game without a window: from the first scene, either through a scenario script or
// until it quits (or `seconds` have passed). `out` carries only the script's `print` lines;
// engine and debug log lines and failures go to `err`.
int RunHeadless(const HeadlessOptions& options, std::ostream& out, std::ostream& err);

}  // namespace engine
