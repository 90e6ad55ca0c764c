#pragma once

#include <functional>
#include <ostream>
#include <span>
#include <string>

#include "platform/automation/script_parser.h"

namespace engine {

class Engine;
class ScriptOperands;

// A command that did not hold: what it expected and what the game showed instead. The runner
// turns it into the ScriptFailure of the line.
struct CommandFailed {
    std::string expected;
    std::string found;
};

[[noreturn]] void FailCommand(std::string expected, std::string found);

// What a command reaches while it runs: the game, the output of `print`, and the frames of the
// script's own length. Owned by the runner, so that `dt` lasts from one command to the next.
class ScriptStage {
  public:
    ScriptStage(Engine& engine, std::ostream& out, double frameTime)
        : engine_(engine), out_(out), frameTime_(frameTime) {}

    Engine& engine() const { return engine_; }
    std::ostream& out() const { return out_; }
    double frameTime() const { return frameTime_; }
    void SetFrameTime(double seconds) { frameTime_ = seconds; }

    // One frame of the current length; fails once the run was stopped or the game has quit.
    void AdvanceFrame();
    void AdvanceFrames(long long count);
    // The frames that cover `seconds` of real time.
    void AdvanceFor(double seconds);
    // Frames until `done` holds or `seconds` of real time have passed; true when it held.
    bool AdvanceUntil(double seconds, const std::function<bool()>& done);

  private:
    Engine& engine_;
    std::ostream& out_;
    double frameTime_;
};

// Everything about one command: how it is written, how it is read, what it does and what it
// expects. The parser, the help and the runner all take it from here.
struct ScriptCommandRow {
    const char* words;  // the leading words that name the command
    const char* usage;
    const char* summary;
    CommandKind kind;
    void (*read)(ScriptOperands&, ScriptCommand&);
    // Throws CommandFailed (or PathError, from resolving a path) when the command does not hold.
    void (*perform)(ScriptStage&, const ScriptCommand&);
    // For the message when resolving the command's path fails; without it, "a value at PATH".
    std::string (*expectation)(const ScriptCommand&) = nullptr;
};

// Every command a script can use, in the order the help lists them.
std::span<const ScriptCommandRow> ScriptCommandTable();

// What a command expects, for the message when resolving its path fails.
std::string ExpectationOf(const ScriptCommand& command);

}  // namespace engine
