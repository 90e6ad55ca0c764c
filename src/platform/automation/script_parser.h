#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/automation/path_resolver.h"
#include "platform/automation/value_text.h"
#include "platform/engine/device.h"

namespace engine {

struct ScriptCommandRow;

// Which command a line is. What a command does lives in its row of the command table
// (script_commands.cpp); the kind is only for code that asks about a script from outside, as
// the headless run does to know whether a script takes pictures. A new command that nothing
// outside its row tells apart needs no kind of its own: its row says Other.
enum class CommandKind {
    Other,
    Dt,
    Frames,
    Wait,
    Scene,
    UntilScene,
    Until,
    Press,
    Call,
    KeyBack,
    Net,
    App,
    Quality,
    Date,
    Store,
    ExpectStore,
    ExpectNoStore,
    ExpectActive,
    ExpectInactive,
    ExpectText,
    ExpectValue,
    ExpectTimescale,
    ExpectVolume,
    ExpectScene,
    ExpectEvent,
    ExpectLog,
    Print,
    PrintStore,
    Drive,
    Teleport,
    Screenshot,
    Ads,
    Consent,
};

// The longest real time one command may advance (wait, until, drive, dt), and the most frames
// `frames` may: a day, of frames at 60 a second. Longer ones are refused when the script is read.
inline constexpr double kLongestScriptSeconds = 24.0 * 60 * 60;
inline constexpr double kMostScriptFrames = kLongestScriptSeconds * 60;
inline constexpr double kShortestFrameTime = 1e-6;

// One script line, read and checked. Only the operands of its kind are set.
struct ScriptCommand {
    CommandKind kind{};
    const ScriptCommandRow* row = nullptr;  // how it runs and what it expects
    int line = 0;
    std::string source;  // the line as written, without its comment

    std::string name;         // scene, store key, type, event name, drive input, teleport target,
                              // screenshot file
    std::string operation;    // press and call
    nlohmann::json argument;  // press and call; null when none was written
    ScriptPath path;
    ScriptValue value;
    ScriptPath otherPath;  // expect value PATH = @OTHER
    std::string text;      // expect text pattern, expect log line
    double number = 0;     // dt, wait, frames, timescale, volume, drive value
    double seconds = 0;    // until timeouts, drive duration
    bool on = false;       // net, ads switches
    LocalDate date;
};

struct ScriptSyntaxError {
    int line = 0;
    std::string message;
};

struct Script {
    std::string file;  // as named on the command line, for messages
    std::vector<ScriptCommand> commands;
    std::vector<ScriptSyntaxError> errors;  // every malformed line, not only the first
};

// Reads a whole script. Blank lines and '#' comments are skipped; nothing runs yet.
Script ParseScript(const std::string& text, const std::string& file);

// The commands with a line each, for --help and the docs. Built from the same table the parser
// reads, so the two cannot drift apart.
std::string ScriptCommandHelp();

// Splits one line into words and quoted strings (JSON escapes). '#' at the start of a word
// ends the line. Throws std::invalid_argument for an unterminated string or a bad escape.
std::vector<ScriptToken> TokenizeScriptLine(const std::string& line);

}  // namespace engine
