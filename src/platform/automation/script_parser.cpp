/*
 * Turns a scenario script into a list of checked commands, together with the errors of the lines
 * that failed. Each line is cut into tokens, matched against the table of commands by its leading
 * words, and handed to that entry's reader, which takes its operands through an Operands cursor
 * and fills in a ScriptCommand. Problems anywhere in a line are thrown as std::invalid_argument
 * and caught per line in ParseScript, so parsing carries on and one pass reports them all. The
 * same table supplies the help text and the usage hints in errors, so a new command needs an entry
 * there and a CommandKind.
 */
#include "platform/automation/script_parser.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <sstream>
#include <stdexcept>
#include <string_view>

namespace engine {

namespace {

using Tokens = std::vector<ScriptToken>;

// Throws the exception type that ParseScript catches for each line. ParsePath uses the same one,
// so its messages reach the script's error list in the same way.
[[noreturn]] void Bad(const std::string& message) {
    throw std::invalid_argument(message);
}

bool IsIdentifier(std::string_view s) {
    if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    return true;
}

// Writes a token the way the script would: a quoted one gets its quotes and escapes back through
// JSON, so that "5" and 5 look different in a message.
std::string Shown(const ScriptToken& t) {
    return t.quoted ? nlohmann::json(t.text).dump() : t.text;
}

// The operands after a command's words, read left to right.
class Operands {
  public:
    // `first` is the number of words that named the command, so reading starts right behind them.
    explicit Operands(const Tokens& tokens, size_t first) : tokens_(tokens), i_(first) {}

    bool AtEnd() const { return i_ >= tokens_.size(); }

    const ScriptToken& Next(const std::string& what) {
        // `what` is the reader's description of the operand; for `wait` without a value the
        // message becomes "seconds is missing".
        if (AtEnd()) Bad(what + " is missing");
        return tokens_[i_++];
    }
    std::string Word(const std::string& what) {
        const ScriptToken& t = Next(what);
        if (t.quoted) Bad("expected " + what + " without quotes, found " + Shown(t));
        return t.text;
    }
    // A name may be quoted when it has spaces ("Level 1") or would read as something else.
    std::string Name(const std::string& what) {
        const ScriptToken& t = Next(what);
        // In `store = 5` the key was left out and the next token is the '=' sign. A quoted "=" is
        // still accepted as a name.
        if (!t.quoted && t.text == "=") Bad(what + " is missing before '='");
        if (t.text.empty()) Bad(what + " is empty");
        return t.text;
    }
    std::string Quoted(const std::string& what) {
        const ScriptToken& t = Next(what);
        if (!t.quoted) Bad("expected " + what + " in quotes, found " + t.text);
        return t.text;
    }
    // Reads a single unquoted numeric token. The value parser decides what counts as numeric, and
    // infinities and NaN are refused here.
    double Number(const std::string& what) {
        const ScriptToken& t = Next(what);
        ScriptValue v;
        // The value parser's own message is dropped in favour of the one below, which names the
        // operand that was expected.
        try {
            if (!t.quoted) v = ParseScriptValue({t});
        } catch (const std::invalid_argument&) {
        }
        if (t.quoted || !v.isNumeric()) Bad("expected " + what + " (a number), found " + Shown(t));
        if (!std::isfinite(v.number)) Bad(what + " must be a finite number, not " + t.text);
        return v.number;
    }
    double NonNegative(const std::string& what) {
        const double n = Number(what);
        // NaN would pass this comparison, but Number() has already refused it.
        if (n < 0) Bad(what + " cannot be negative");
        return n;
    }
    // A duration of real time, which becomes a count of frames: a day at most, so that the
    // count stays in range and a typo cannot make a script wait for ever.
    double Duration(const std::string& what) {
        const double n = NonNegative(what);
        if (n > kLongestScriptSeconds)
            Bad(what + " must be at most " + FormatNumber(kLongestScriptSeconds) +
                " (a day), not " + FormatNumber(n));
        return n;
    }
    ScriptPath Path() {
        const std::string text = Word("a path (Type.field...)");
        return ParsePath(text);
    }
    void Equals() {
        const ScriptToken& t = Next("'='");
        if (t.quoted || t.text != "=") Bad("expected '=', found " + Shown(t));
    }
    // Hands over what is left and marks it as read, so End() finds nothing afterwards; whoever
    // takes the tokens has to refuse the surplus ones.
    Tokens Rest() {
        Tokens rest(tokens_.begin() + static_cast<std::ptrdiff_t>(i_), tokens_.end());
        i_ = tokens_.size();
        return rest;
    }
    void End() {
        // Without this check, `wait 1 2` would quietly run as `wait 1`.
        if (!AtEnd()) Bad("unexpected " + Shown(tokens_[i_]) + " at the end of the line");
    }

  private:
    // A reference, so the token list must outlive this object; the references returned by Next()
    // point into it as well.
    const Tokens& tokens_;
    size_t i_;
};

// Shared by `store` and `expect store`, so both accept the same values and a value of an
// unsuitable kind is reported while parsing, not in the middle of a run.
ScriptValue StoreOperand(Operands& o) {
    Tokens rest = o.Rest();
    if (rest.empty()) Bad("the value after '=' is missing");
    ScriptValue v = ParseScriptValue(rest);
    (void)ToStoreValue(v);  // refuses what the store cannot hold, with the reason
    return v;
}

// Type.Operation [ARG] for press and call.
void OperationOperands(Operands& o, ScriptCommand& c) {
    const std::string target = o.Word("Type.Operation");
    // Splits at the first dot. In "A.b.c" the rest is "b.c", which is not an identifier, so deeper
    // targets are refused.
    const size_t dot = target.find('.');
    if (dot == std::string::npos || !IsIdentifier(target.substr(0, dot)) ||
        !IsIdentifier(target.substr(dot + 1)))
        Bad("expected Type.Operation, found " + target);
    c.name = target.substr(0, dot);
    c.operation = target.substr(dot + 1);
    Tokens rest = o.Rest();
    // The argument is optional; c.argument and c.value are then left as they were constructed.
    if (rest.empty()) return;
    const ScriptValue v = ParseScriptValue(rest);
    // Whole numbers keep their integer form, while both kinds of fractional number are passed on
    // as v.number. Vectors, `none` and paths end in the error.
    switch (v.kind) {
        case ScriptValue::Kind::Int:
            c.argument = v.integer;
            break;
        case ScriptValue::Kind::Float:
        case ScriptValue::Kind::Number:
            c.argument = v.number;
            break;
        case ScriptValue::Kind::String:
            c.argument = v.text;
            break;
        case ScriptValue::Kind::Bool:
            c.argument = v.boolean;
            break;
        default:
            Bad("an operation's argument is a number, a string, true or false, not " + v.written);
    }
    c.value = v;
}

// One command of the language: how it is recognised, how it is explained and how its operands are
// read.
struct CommandEntry {
    // Separated by exactly one space, since SplitWords would make an empty word out of a second
    // one.
    const char* words;  // the leading words that name the command
    // Printed by the help and added to the error of a line that matched this entry.
    const char* usage;
    const char* summary;
    CommandKind kind;
    // A plain function pointer, so the lambdas in the table cannot capture anything; what they
    // learn goes into the ScriptCommand. Leftover operands are not their concern, as ParseScript
    // calls End() after them.
    void (*read)(Operands&, ScriptCommand&);
};

// Every command a script can use, in the order the help lists them.
const CommandEntry kCommands[] = {
    {"dt", "dt S", "real duration of each following frame (default 1/60 s)", CommandKind::Dt,
     [](Operands& o, ScriptCommand& c) {
         c.number = o.Duration("a frame time in seconds");
         // Tested ahead of the lower limit so that zero gets its own, plainer message.
         if (c.number <= 0) Bad("a frame time must be more than 0 seconds");
         // Shorter frames would turn a one-second wait into more frames than a day of runs.
         if (c.number < kShortestFrameTime)
             Bad("a frame time must be at least " + FormatNumber(kShortestFrameTime) +
                 " seconds (a microsecond)");
     }},
    {"frames", "frames N", "advance N frames", CommandKind::Frames,
     [](Operands& o, ScriptCommand& c) {
         c.number = o.NonNegative("a number of frames");
         // The count is held as a double: 2.5 has the floor 2 and is refused, while 3 equals its
         // floor and passes.
         if (c.number != std::floor(c.number)) Bad("a number of frames is a whole number");
         if (c.number > kMostScriptFrames)
             Bad("a number of frames must be at most " + FormatNumber(kMostScriptFrames) +
                 " (a day at 60 frames a second)");
     }},
    {"wait", "wait S", "advance frames until S seconds of real time have passed", CommandKind::Wait,
     [](Operands& o, ScriptCommand& c) { c.number = o.Duration("seconds"); }},
    {"scene", "scene NAME", "load a scene by name, as the game does, and run one frame",
     CommandKind::Scene, [](Operands& o, ScriptCommand& c) { c.name = o.Name("a scene name"); }},
    {"until-scene", "until-scene NAME S",
     "advance until NAME is the active scene; fail after S seconds", CommandKind::UntilScene,
     [](Operands& o, ScriptCommand& c) {
         c.name = o.Name("a scene name");
         c.seconds = o.Duration("a timeout in seconds");
     }},
    {"until", "until PATH S", "advance until the object at PATH is active; fail after S seconds",
     CommandKind::Until,
     [](Operands& o, ScriptCommand& c) {
         c.path = o.Path();
         // For this command and `until-scene` the timeout is a required operand, with the same
         // one-day limit as a wait.
         c.seconds = o.Duration("a timeout in seconds");
     }},
    {"press", "press Type.Operation [ARG]",
     "click the active, interactable button bound to that operation", CommandKind::Press,
     OperationOperands},
    {"call", "call Type.Operation [ARG]", "call an operation of the live instance directly",
     CommandKind::Call, OperationOperands},
    {"key", "key back", "the back key goes down on the next frame", CommandKind::KeyBack,
     [](Operands& o, ScriptCommand&) {
         // The key is checked but not stored, because the command kind already says which key it
         // is.
         const std::string key = o.Word("a key");
         if (key != "back") Bad("only the back key can be pressed, not '" + key + "'");
     }},
    {"net", "net on|off", "network reachability", CommandKind::Net,
     [](Operands& o, ScriptCommand& c) {
         const std::string state = o.Word("on or off");
         if (state != "on" && state != "off") Bad("expected on or off, found " + state);
         c.on = state == "on";
     }},
    {"quality", "quality N|auto",
     "pins the graphics quality level (as --quality does), or leaves it to the game again",
     CommandKind::Quality,
     [](Operands& o, ScriptCommand& c) {
         const std::string level = o.Word("a quality level or auto");
         if (level == "auto") {
             // `on` tells whether a level is pinned; with `auto` the number is left unset and
             // carries no meaning.
             c.on = false;
             return;
         }
         // Exactly one digit is accepted, so "10" and "-1" fail on their length. The character's
         // distance from '0' is the level: '3' - '0' is 3.
         if (level.size() != 1 || level[0] < '0' || level[0] > '9')
             Bad("expected a quality level 0 to 9 or auto, found " + level);
         c.on = true;
         c.number = level[0] - '0';
     }},
    {"app", "app pause|resume",
     "the game goes to the background or comes back, as a phone's home button and return do",
     CommandKind::App,
     [](Operands& o, ScriptCommand& c) {
         const std::string state = o.Word("pause or resume");
         if (state != "pause" && state != "resume") Bad("expected pause or resume, found " + state);
         // True stands for going to the background, not for the game being active.
         c.on = state == "pause";
     }},
    {"ads",
     "ads fill FORMAT on|off | latency S | thread sdk|caller | fail-to-show on|off | "
     "adapter ready|not-ready | offline on|off | close",
     "the mobile ads SDK from now on; close ends the full-screen ad on screen", CommandKind::Ads,
     [](Operands& o, ScriptCommand& c) {
         // The first word selects the setting, and each branch reads just the operands that
         // setting needs. A surplus word, as in `close now`, is left for End() to refuse.
         c.name = o.Word("an ads setting");
         // Reads one of two words and returns true for the first, so `adapter not-ready` sets `on`
         // to false.
         const auto onOff = [&o](const char* on, const char* off) {
             const std::string state = o.Word(std::string(on) + " or " + off);
             if (state != on && state != off)
                 Bad(std::string("expected ") + on + " or " + off + ", found " + state);
             return state == on;
         };
         if (c.name == "fill") {
             c.text = o.Word("an ad format");
             // Apart from "all", these spellings have to match ToString(AdFormat): ApplyAdsCommand
             // compares against it and changes nothing, without reporting an error, when no format
             // matches.
             static const char* const kFormats[] = {"banner",   "mediumRectangle", "interstitial",
                                                    "rewarded", "appOpen",         "all"};
             if (std::find(std::begin(kFormats), std::end(kFormats), c.text) == std::end(kFormats))
                 Bad("'" + c.text +
                     "' is not an ad format (banner, mediumRectangle, interstitial, "
                     "rewarded, appOpen or all)");
             c.on = onOff("on", "off");
         } else if (c.name == "latency") {
             c.number = o.Duration("a latency in seconds");
         } else if (c.name == "thread") {
             c.text = o.Word("sdk or caller");
             // ApplyAdsCommand treats each word other than "sdk" as the caller's thread, so a typo
             // has to be stopped here.
             if (c.text != "sdk" && c.text != "caller")
                 Bad("expected sdk or caller, found " + c.text);
         } else if (c.name == "fail-to-show" || c.name == "offline") {
             c.on = onOff("on", "off");
         } else if (c.name == "adapter") {
             c.on = onOff("ready", "not-ready");
         } else if (c.name != "close") {
             Bad("'" + c.name +
                 "' is not an ads setting (fill, latency, thread, fail-to-show, "
                 "adapter, offline or close)");
         }
     }},
    {"consent",
     "consent unknown|notRequired|required|obtained | choice agree|refuse|close|wait | "
     "answer agree|refuse|close",
     "what the consent SDK reports from its next update on (the player's answer forgotten); "
     "what the player does with the next forms; the player's answer to the form on screen",
     CommandKind::Consent,
     [](Operands& o, ScriptCommand& c) {
         c.name = o.Word("a consent status, choice or answer");
         // Reads a word, returns it if it is in the list, and otherwise fails with a message that
         // spells out the whole list.
         const auto oneOf = [&o](std::initializer_list<const char*> words, const char* what) {
             const std::string word = o.Word(what);
             for (const char* w : words)
                 if (word == w) return word;
             std::string list;
             for (const char* w : words) list += std::string(list.empty() ? "" : ", ") + w;
             Bad("'" + word + "' is not " + what + " (" + list + ")");
             return word;
         };
         if (c.name == "choice") {
             c.text = oneOf({"agree", "refuse", "close", "wait"}, "a choice");
         } else if (c.name == "answer") {
             // "wait" is missing on purpose from this list: ApplyConsentCommand would take a word
             // other than "agree" and "refuse" as closing the form.
             c.text = oneOf({"agree", "refuse", "close"}, "an answer");
         } else if (c.name != "unknown" && c.name != "notRequired" && c.name != "required" &&
                    c.name != "obtained") {
             // A valid status needs no further operand. It stays in c.name, which
             // ApplyConsentCommand writes to the settings as it stands.
             Bad("'" + c.name +
                 "' is not a consent status (unknown, notRequired, required or "
                 "obtained), choice or answer");
         }
     }},
    {"date", "date YYYY-MM-DD", "the local date from now on", CommandKind::Date,
     [](Operands& o, ScriptCommand& c) {
         const std::string text = o.Word("a date");
         auto date = LocalDate::Parse(text);
         if (!date) Bad("'" + text + "' is not a date (YYYY-MM-DD)");
         c.date = *date;
     }},
    {"store", "store KEY = VALUE", "write the progress store (42 int, 1.5f float, \"x\" string)",
     CommandKind::Store,
     [](Operands& o, ScriptCommand& c) {
         c.name = o.Name("a store key");
         // The tokenizer makes '=' a token of its own, so `store KEY=42` and `store KEY = 42` read
         // alike.
         o.Equals();
         c.value = StoreOperand(o);
     }},
    {"expect store", "expect store KEY = VALUE",
     "the stored value, of that type; an absent key fails", CommandKind::ExpectStore,
     [](Operands& o, ScriptCommand& c) {
         c.name = o.Name("a store key");
         o.Equals();
         c.value = StoreOperand(o);
     }},
    {"expect nostore", "expect nostore KEY", "nothing is stored under KEY",
     CommandKind::ExpectNoStore,
     [](Operands& o, ScriptCommand& c) { c.name = o.Name("a store key"); }},
    {"expect active", "expect active PATH", "the object at PATH is active in the hierarchy",
     CommandKind::ExpectActive, [](Operands& o, ScriptCommand& c) { c.path = o.Path(); }},
    {"expect inactive", "expect inactive PATH", "the object at PATH is not active",
     CommandKind::ExpectInactive, [](Operands& o, ScriptCommand& c) { c.path = o.Path(); }},
    {"expect text", "expect text PATH = \"...\"", "the text of the Text at PATH; * matches any run",
     CommandKind::ExpectText,
     [](Operands& o, ScriptCommand& c) {
         c.path = o.Path();
         o.Equals();
         // Quotes are required here, so text with spaces, '=' or '#' arrives as one token.
         c.text = o.Quoted("the expected text");
     }},
    {"expect value", "expect value PATH = VALUE",
     "a field's value: numbers (1e-4 relative), true/false, \"x\", x y z, none, @PATH",
     CommandKind::ExpectValue,
     [](Operands& o, ScriptCommand& c) {
         c.path = o.Path();
         o.Equals();
         const Tokens rest = o.Rest();
         if (rest.empty()) Bad("the value after '=' is missing");
         // Not passed through ToStoreValue as the store commands are, because a field can also be
         // compared with vectors, `none` or another path.
         c.value = ParseScriptValue(rest);
         // The path on the right-hand side is parsed now, so a mistake in it is reported with its
         // line before the game starts.
         if (c.value.kind == ScriptValue::Kind::Path) c.otherPath = ParsePath(c.value.text);
     }},
    {"expect timescale", "expect timescale X", "the time scale", CommandKind::ExpectTimescale,
     [](Operands& o, ScriptCommand& c) { c.number = o.Number("a time scale"); }},
    {"expect volume", "expect volume X", "the master volume", CommandKind::ExpectVolume,
     [](Operands& o, ScriptCommand& c) { c.number = o.Number("a volume"); }},
    {"expect scene", "expect scene NAME", "the active scene", CommandKind::ExpectScene,
     [](Operands& o, ScriptCommand& c) { c.name = o.Name("a scene name"); }},
    {"expect event", "expect event NAME", "an analytics event of that name was logged",
     CommandKind::ExpectEvent,
     [](Operands& o, ScriptCommand& c) { c.name = o.Name("an event name"); }},
    {"expect log", "expect log \"TEXT\"", "a debug-log or engine-log line equal to TEXT",
     CommandKind::ExpectLog,
     [](Operands& o, ScriptCommand& c) { c.text = o.Quoted("the log line"); }},
    {"print", "print PATH", "print \"PATH = value\" on standard output", CommandKind::Print,
     [](Operands& o, ScriptCommand& c) { c.path = o.Path(); }},
    {"print store", "print store KEY", "print \"KEY = value\" (\"KEY = none\" when absent)",
     CommandKind::PrintStore,
     [](Operands& o, ScriptCommand& c) { c.name = o.Name("a store key"); }},
    {"drive", "drive gas|brake|steer|handbrake VALUE S",
     "hold a driving input for S seconds of real time, then let go", CommandKind::Drive,
     [](Operands& o, ScriptCommand& c) {
         c.name = o.Word("a driving input");
         if (c.name != "gas" && c.name != "brake" && c.name != "steer" && c.name != "handbrake")
             Bad("expected gas, brake, steer or handbrake, found " + c.name);
         c.number = o.Number("an input value");
         // The one range serves all four inputs, so the parser lets a negative gas value through
         // as well.
         if (c.number < -1 || c.number > 1) Bad("an input value is from -1 to 1");
         c.seconds = o.Duration("seconds");
     }},
    {"teleport", "teleport TAG|Type",
     "put the player's car before a tagged volume or component, rolling towards it",
     CommandKind::Teleport,
     [](Operands& o, ScriptCommand& c) { c.name = o.Name("a tag or type"); }},
    {"screenshot", "screenshot FILE",
     "draw the current frame and write it as a PNG (off-screen when there is no display)",
     CommandKind::Screenshot,
     [](Operands& o, ScriptCommand& c) { c.name = o.Name("a file name"); }},
};

// Cuts at single spaces: "expect store" gives "expect" and "store". The views point into the text
// passed in, which for the table entries is a string literal and lives as long as the program.
std::vector<std::string_view> SplitWords(std::string_view words) {
    std::vector<std::string_view> out;
    while (!words.empty()) {
        const size_t space = words.find(' ');
        out.push_back(words.substr(0, space));
        // With no space left, substr(0, npos) has already taken the whole remainder as the last
        // word.
        if (space == std::string_view::npos) break;
        words.remove_prefix(space + 1);
    }
    return out;
}

// Returns how many leading tokens the entry's name uses up, or 0 for no match. Quoted tokens do
// not match, so "print" in quotes is not a command.
size_t MatchedWords(const CommandEntry& entry, const Tokens& tokens) {
    const auto words = SplitWords(entry.words);
    if (tokens.size() < words.size()) return 0;
    for (size_t i = 0; i < words.size(); ++i)
        if (tokens[i].quoted || tokens[i].text != words[i]) return 0;
    return words.size();
}

// Builds the list for error messages from the table itself, so a new `expect` entry shows up
// without further work.
std::string KnownExpectations() {
    std::string list;
    for (const CommandEntry& entry : kCommands) {
        std::string_view words = entry.words;
        if (!words.starts_with("expect ")) continue;
        if (!list.empty()) list += ", ";
        // Drops the seven characters of "expect ", leaving for example "store".
        list += words.substr(7);
    }
    return list;
}

// The tokens of a line and where its comment starts (or the line's length).
Tokens Tokenize(const std::string& line, size_t& end) {
    Tokens tokens;
    size_t i = 0;
    // Stands for "no comment" until a '#' is met.
    end = line.size();
    while (i < line.size()) {
        const char c = line[i];
        if (c == ' ' || c == '\t') {
            ++i;
        } else if (c == '#') {
            // A '#' opens a comment only where a token could begin: `a #b` keeps just a, while
            // `a#b` is a single word because the loop for bare words does not stop at '#'. Inside
            // quotes it is ordinary text.
            end = i;
            break;
        } else if (c == '=') {
            tokens.push_back({"=", false});
            ++i;
        } else if (c == '"') {
            // Looks for the closing quote, stepping over a backslash together with the character
            // after it, so \" does not end the string. A line ending in a backslash can carry j
            // one past the end, which is why the check below uses >=.
            size_t j = i + 1;
            while (j < line.size() && line[j] != '"') j += line[j] == '\\' ? 2 : 1;
            if (j >= line.size()) Bad("a string is not closed (a \" is missing)");
            // Includes both quotes, which makes it a complete JSON string, and the JSON parser can
            // resolve the escapes.
            const std::string literal = line.substr(i, j - i + 1);
            nlohmann::json parsed;
            try {
                parsed = nlohmann::json::parse(literal);
            } catch (const nlohmann::json::exception&) {
                Bad("the string " + literal +
                    " has a bad escape (\\\" \\\\ \\n \\t \\uXXXX are known)");
            }
            // Marked as quoted, so that "5" stays a string and "=" is not taken for the sign.
            tokens.push_back({parsed.get<std::string>(), true});
            i = j + 1;
        } else {
            // A bare word also ends at '=' or a quote, so `KEY=42` yields three tokens without any
            // spaces.
            size_t j = i;
            while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '=' &&
                   line[j] != '"')
                ++j;
            tokens.push_back({line.substr(i, j - i), false});
            i = j;
        }
    }
    return tokens;
}

std::string Trimmed(std::string_view s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    return std::string(s);
}

}  // namespace

// Gives the tokens alone, without the comment's position. It throws std::invalid_argument for an
// unclosed string or a bad escape.
std::vector<ScriptToken> TokenizeScriptLine(const std::string& line) {
    size_t end = 0;
    return Tokenize(line, end);
}

// Does not throw for a malformed line: the line goes into `errors` and parsing continues. The
// commands can therefore be incomplete, and a caller has to look at `errors` before running them,
// as RunHeadless does.
Script ParseScript(const std::string& text, const std::string& file) {
    Script script;
    script.file = file;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        // getline cuts at '\n' alone, so a file with Windows line ends leaves a '\r' that would
        // stick to the last word.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // These three bytes are the UTF-8 byte order mark; left in place, they would become part
        // of the first word and no command would match it.
        if (number == 1 && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
        // Declared outside the try block so that the handler can add the usage. It is still null
        // when the line could not be tokenized or the command is unknown.
        const CommandEntry* entry = nullptr;
        try {
            size_t end = 0;
            const Tokens tokens = Tokenize(line, end);
            // Blank lines and lines holding just a comment are skipped, yet they have been
            // counted, so the reported numbers match the file.
            if (tokens.empty()) continue;
            size_t words = 0;
            for (const CommandEntry& candidate : kCommands) {
                const size_t n = MatchedWords(candidate, tokens);
                // The entry with the most matching words wins, whatever the table's order. For
                // `print store KEY`, "print" matches 1 word and "print store" matches 2, so KEY is
                // read as a store key and not as a path.
                if (n > words) {
                    words = n;
                    entry = &candidate;
                }
            }
            if (!entry) {
                // `expect` is not a command by itself, so a missing or misspelt second word gets
                // the list of known expectations instead of "unknown command".
                if (!tokens[0].quoted && tokens[0].text == "expect")
                    Bad(tokens.size() < 2 ? "expect what? (" + KnownExpectations() + ")"
                                          : "unknown expectation '" + Shown(tokens[1]) +
                                                "' (known: " + KnownExpectations() + ")");
                Bad("unknown command '" + Shown(tokens[0]) + "'");
            }
            ScriptCommand command;
            command.kind = entry->kind;
            command.line = number;
            // Cut at `end`, so the line is kept without its comment and the blanks around it.
            command.source = Trimmed(std::string_view(line).substr(0, end));
            Operands operands(tokens, words);
            entry->read(operands, command);
            // Has to follow read(), which moves the cursor past the operands the command knows.
            operands.End();
            // Reached only when the whole line was accepted, so a half-filled command does not get
            // into the list.
            script.commands.push_back(std::move(command));
        } catch (const std::invalid_argument& e) {
            std::string message = e.what();
            if (entry) message += " (usage: " + std::string(entry->usage) + ")";
            script.errors.push_back({number, std::move(message)});
        }
    }
    return script;
}

std::string ScriptCommandHelp() {
    std::string help;
    for (const CommandEntry& entry : kCommands) {
        std::string usage = entry.usage;
        // Short usages are padded to 40 characters so that the summaries line up. A longer one,
        // such as that of `ads`, gets a single space, and its summary starts further to the right.
        if (usage.size() < 40)
            usage.resize(40, ' ');
        else
            usage += ' ';
        help += "  " + usage + entry.summary + "\n";
    }
    return help;
}

}  // namespace engine
