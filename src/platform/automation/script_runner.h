#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "platform/automation/script_commands.h"
#include "platform/automation/script_parser.h"

namespace engine {

class Engine;

// Why a script stopped: the line, what it expected and what the game showed instead.
struct ScriptFailure {
    int line = 0;
    std::string source;
    std::string expected;
    std::string found;
};

// Runs a parsed script against a running engine, one command after the other. Commands that
// do not advance time act at once, between frames; the first one of a script therefore acts
// before the first frame, on the scene the game has just started on. Frames are advanced at a
// fixed real duration (`dt`).
class ScriptRunner {
  public:
    static constexpr double kDefaultFrameTime = 1.0 / 60.0;

    // `out` receives the output of `print`, one line each, flushed.
    ScriptRunner(Engine& engine, std::ostream& out)
        : engine_(engine), stage_(engine, out, kDefaultFrameTime) {}

    double frameTime() const { return stage_.frameTime(); }
    void SetFrameTime(double seconds) { stage_.SetFrameTime(seconds); }

    // Runs every command in order and stops at the first that fails.
    std::optional<ScriptFailure> Run(const Script& script);
    std::optional<ScriptFailure> Execute(const ScriptCommand& command);

  private:
    Engine& engine_;
    ScriptStage stage_;  // what each command's row acts on
};

// Frames of `frameTime` that cover `seconds`: 0 for none, and a count that never overflows for
// durations beyond any run. A small slack keeps 1 s at 1/60 s to 60 frames although 60 sums of
// 1/60 fall a hair short of 1.
long long FramesCovering(double seconds, double frameTime);

// "FILE:LINE: line\n  expected: ...\n  found: ...\n"
std::string FormatFailure(const std::string& file, const ScriptFailure& failure);

}  // namespace engine
