#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>

struct AutoplayCommand {
    int level = 0;
    std::optional<int> car;
    std::filesystem::path dataDir;  // empty: a fresh folder of its own, removed afterwards
    std::uint32_t seed = 0;
};

// `stuntdrive --headless --autoplay --level N [--car C]`: the autopilot plays one level and
// `out` gets exactly one line, "level N car C completed|failed time T hits H falls F". Error
// lines of the engine log and any reason the run could not end go to `err`. Returns 0 when the
// level was completed, 1 when it was not.
int RunAutoplayCommand(const AutoplayCommand& command, std::ostream& out, std::ostream& err);
