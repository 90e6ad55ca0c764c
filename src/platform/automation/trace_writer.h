#pragma once

#include <filesystem>
#include <string>

namespace engine {

class Engine;

// Writes what the engine's trace bus reports to `file`, one JSON object a line:
//   {"frame": N, "time": scaled s, "realtime": real s, "kind": "...", ...the event's fields}
// The first line, {"kind": "seed", "seed": N}, is the seed of the engine's random source, for
// replaying the run with `--seed N`. Every line is flushed as it is written, so a killed run
// keeps everything up to its end.
// Events from other threads carry the clocks of the latest frame the main thread finished.
// The file stays open for as long as the engine lives. Attach before the first scene loads so
// that its load is traced. False (and `error` set) when the file cannot be created.
bool AttachTraceFile(Engine& engine, const std::filesystem::path& file, std::string& error);

}  // namespace engine
