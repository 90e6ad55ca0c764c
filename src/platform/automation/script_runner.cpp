/*
 * Plays a parsed script against the engine and turns whatever stops it into a single failure
 * record. Run feeds commands to Execute, which calls the row's perform with the stage and converts
 * exceptions into a return value. The stage's Advance methods turn seconds into whole frames and
 * step through AdvanceFrame.
 */
#include "platform/automation/script_runner.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include "platform/automation/path_resolver.h"
#include "platform/engine/engine.h"
#include "platform/host/stop_signals.h"

namespace engine {

std::optional<ScriptFailure> ScriptRunner::Run(const Script& script) {
    for (const ScriptCommand& command : script.commands)
        if (auto failure = Execute(command)) return failure;
    return std::nullopt;
}

std::optional<ScriptFailure> ScriptRunner::Execute(const ScriptCommand& command) {
    // Emitted before the command runs, so its line precedes the trace events it causes.
    if (engine_.trace().active())
        engine_.trace().Emit("script", {{"line", command.line}, {"command", command.source}});
    std::optional<CommandFailed> failed;
    try {
        // Only the parser makes commands; one put together by hand has no row to run.
        if (!command.row) throw std::logic_error("the command was not read from a script");
        command.row->perform(stage_, command);
    } catch (const CommandFailed& f) {
        failed = f;
    } catch (const PathError& e) {
        // A path error counts as an unmet expectation, so the report still says what the command
        // wanted.
        failed = CommandFailed{ExpectationOf(command), e.what()};
    } catch (const std::exception& e) {
        failed = CommandFailed{"the command to run",
                               std::string("it stopped with an error: ") + e.what()};
    }
    if (!failed) return std::nullopt;
    if (engine_.trace().active())
        engine_.trace().Emit("failure", {{"line", command.line},
                                         {"command", command.source},
                                         {"expected", failed->expected},
                                         {"found", failed->found}});
    return ScriptFailure{command.line, command.source, failed->expected, failed->found};
}

void ScriptStage::AdvanceFrame() {
    // Both checks come before each frame, so a stop signal or a quit cuts even a long wait short
    // at the next frame.
    if (StopSignals::Received())
        FailCommand("the script to run to its end",
                    "the run was stopped by " + StopSignals::Name());
    if (engine_.quitRequested()) FailCommand("the game to be running", "the game has quit");
    engine_.Frame(frameTime_);
}

void ScriptStage::AdvanceFrames(long long count) {
    for (long long i = count; i > 0; --i) AdvanceFrame();
}

void ScriptStage::AdvanceFor(double seconds) {
    AdvanceFrames(FramesCovering(seconds, frameTime_));
}

bool ScriptStage::AdvanceUntil(double seconds, const std::function<bool()>& done) {
    // Tested before the first frame too: a condition that already holds costs no time, and a
    // timeout of 0 still gets one look.
    if (done()) return true;
    for (long long i = FramesCovering(seconds, frameTime_); i > 0; --i) {
        AdvanceFrame();
        if (done()) return true;
    }
    return false;
}

long long FramesCovering(double seconds, double frameTime) {
    // Written as a negation so that NaN also gives 0.
    if (!(seconds > 0)) return 0;
    // The slack is a billionth of a frame: 1.2 frames still round up to 2, while a quotient a hair
    // above 60 stays 60.
    const double frames = std::ceil(seconds / frameTime - 1e-9);
    // Beyond what a counter holds the run is endless in all but name.
    constexpr double kMost = static_cast<double>(std::numeric_limits<long long>::max() / 2);
    // Must precede the cast, which is undefined for a double out of range; infinity and NaN end
    // here as well.
    if (!(frames < kMost)) return std::numeric_limits<long long>::max() / 2;
    return static_cast<long long>(frames);
}

std::string FormatFailure(const std::string& file, const ScriptFailure& failure) {
    return file + ":" + std::to_string(failure.line) + ": " + failure.source +
           "\n  expected: " + failure.expected + "\n  found: " + failure.found + "\n";
}

}  // namespace engine
