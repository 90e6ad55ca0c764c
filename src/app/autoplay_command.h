#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>

#include "platform/engine/device.h"

struct AutoplayCommand {
    int level = 0;
    std::optional<int> car;
    std::optional<int> mode;
    std::filesystem::path dataDir;  // empty: a fresh folder of its own, removed afterwards
    std::uint32_t seed = 0;
    std::optional<engine::LocalDate> date;
    std::optional<std::filesystem::path> trace;
};

// `stuntdrive --headless --autoplay --level N [--car C] [--mode M]`: the autopilot plays one level
// and `out` gets exactly one line, "level N car C completed|failed time T hits H falls F". Error
// lines of the engine log (those of the start too) and any reason the run could not end go to
// `err`. Returns 0 when the level was completed, 1 when it was not, 2 when the trace cannot be
// written, and 128 plus the signal's number (without the line) when Ctrl-C or SIGTERM stopped it.
int RunAutoplayCommand(const AutoplayCommand& command, std::ostream& out, std::ostream& err);
