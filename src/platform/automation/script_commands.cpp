/*
 * Defines the script language as a table in which each row pairs a reader with a performer. The
 * reader runs while the script is parsed: it fills a ScriptCommand from the operands and refuses a
 * malformed line through Bad. The performer runs later against a ScriptStage and throws
 * CommandFailed, through FailCommand, when the command does not hold. The rows share the fields of
 * ScriptCommand, so what `name`, `number` or `on` stands for depends on the row that filled it.
 * Whatever needs the running game, such as whether a scene exists, is checked in the performer,
 * since a reader sees only the tokens.
 */
#include "platform/automation/script_commands.h"

#include <cmath>

#include "platform/automation/ad_commands.h"
#include "platform/automation/car_commands.h"
#include "platform/automation/game_queries.h"
#include "platform/automation/operation_commands.h"
#include "platform/automation/script_operands.h"
#include "platform/config/settings.h"
#include "platform/engine/engine.h"
#include "platform/engine/frame_capture.h"
#include "platform/engine/quality_levels.h"
#include "platform/sdk/analytics_sdk.h"

namespace engine {

namespace {

using Operands = ScriptOperands;
using Stage = ScriptStage;
using Command = ScriptCommand;

// Being [[noreturn]], it lets a reader carry on after a failed check without a return: `date`, for
// one, dereferences its parsed date right after the check.
[[noreturn]] void Bad(const std::string& message) {
    BadScriptLine(message);
}

std::string Seconds(double s) {
    return FormatNumber(s) + " s";
}

// Takes the rest of the line, so nothing may be read after it. The trial conversion makes a value
// the store cannot hold an error of the parsed line instead of a failure halfway through a run.
ScriptValue StoreOperand(Operands& o) {
    std::vector<ScriptToken> rest = o.Rest();
    if (rest.empty()) Bad("the value after '=' is missing");
    ScriptValue v = ParseScriptValue(rest);
    (void)ToStoreValue(v);  // refuses what the store cannot hold, with the reason
    return v;
}

// Shared by `store` and `expect store`, so both take the same keys and refuse the same values.
void ReadStoreAssignment(Operands& o, Command& c) {
    c.name = o.Name("a store key");
    o.Equals();
    c.value = StoreOperand(o);
}

// Type.Operation [ARG] for press and call.
void ReadOperation(Operands& o, Command& c) {
    const std::string target = o.Word("Type.Operation");
    const size_t dot = target.find('.');
    // The split is at the first dot and both halves must be identifiers, which leaves room for one
    // dot only: "Shop.Buy" passes, "Shop.Buy.Now" fails because "Buy.Now" contains a dot, and
    // "Shop." fails because its second half is empty.
    if (dot == std::string::npos || !IsScriptIdentifier(target.substr(0, dot)) ||
        !IsScriptIdentifier(target.substr(dot + 1)))
        Bad("expected Type.Operation, found " + target);
    c.name = target.substr(0, dot);
    c.operation = target.substr(dot + 1);
    std::vector<ScriptToken> rest = o.Rest();
    // Without an argument, c.argument and c.value keep their initial state; that is how a
    // performer can tell a bare operation from one with an argument.
    if (rest.empty()) return;
    const ScriptValue v = ParseScriptValue(rest);
    // The argument takes the C++ type of the value as written, so an Int stays an integer, while
    // Float and Number both travel as v.number. The other kinds, a @PATH among them, are refused
    // here, at parse time.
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

void ReadPath(Operands& o, Command& c) {
    c.path = o.Path();
}

// Lets `until-scene` fail at once on a name the build does not have, instead of running out its
// whole timeout.
void RequireKnownScene(const Engine& engine, const std::string& name) {
    for (const SceneEntry& s : engine.buildScenes())
        if (s.name == name) return;
    FailCommand("a scene of the game named " + name, SceneList(engine));
}

// Resolves the path afresh on each check, because the object may not exist yet or may be replaced
// while frames pass. `last` keeps the latest reason for not being active, so a timeout reports
// what the game showed at the end of the wait.
void WaitUntilActive(Stage& s, const Command& c) {
    const std::string expected = ExpectationOf(c);
    std::string last;
    const bool held = s.AdvanceUntil(c.seconds, [&] {
        try {
            const FieldNode node = ResolvePath(s.engine(), c.path);
            const GameObject& object = ObjectOf(node, c.path.text, expected);
            last = ActivityOf(object);
            return object.activeInHierarchy();
        } catch (const PathError& e) {
            // A permanent error cannot be cured by more frames, so it leaves the wait immediately;
            // any other one counts as "not yet" and is remembered for the message.
            if (e.permanent) throw;
            last = e.what();
        } catch (const CommandFailed& f) {
            last = f.found;
        }
        return false;
    });
    if (!held) FailCommand(expected, last + " after " + Seconds(c.seconds));
}

void PinQuality(Stage& s, const Command& c) {
    Engine& engine = s.engine();
    // For `quality`, `on` false means auto: the pin is cleared, and c.number is not looked at
    // because the reader never set it.
    if (!c.on) {
        engine.device().PinQualityLevel(std::nullopt);
        return;
    }
    // The reader admits any digit, since only the running game knows how many levels it has.
    // Levels count from 0, so with 6 of them 5 is accepted and 6 fails.
    const int levels = static_cast<int>(ReadQualityLevels(engine.settings()).size());
    if (c.number >= levels)
        FailCommand(c.source, "there are quality levels 0 to " + std::to_string(levels - 1));
    engine.device().PinQualityLevel(static_cast<int>(c.number));
}

// Looks once, without advancing frames, unlike `until`. A path that does not resolve throws before
// the comparison, so `expect inactive` is not met by an object that cannot be found.
void ExpectActivity(Stage& s, const Command& c, bool active) {
    const std::string expected = ExpectationOf(c);
    const GameObject& object = ObjectOf(ResolvePath(s.engine(), c.path), c.path.text, expected);
    if (object.activeInHierarchy() != active) FailCommand(expected, ActivityOf(object));
}

void ExpectText(Stage& s, const Command& c) {
    const std::string expected = ExpectationOf(c);
    const FieldNode node = ResolvePath(s.engine(), c.path);
    const auto text = TextAt(node);
    // A node without a Text is a different failure from a Text with the wrong words, so the
    // message describes the node instead of showing an empty string.
    if (!text)
        FailCommand(expected, c.path.text + " is " + DescribeNode(node) + ", which holds no Text");
    // The pattern comes first and the game's text second; only c.text has its * treated as a
    // wildcard. The found text is dumped as JSON so that line breaks and quotes show up as escapes
    // on one line.
    if (!WildcardMatch(c.text, *text)) FailCommand(expected, nlohmann::json(*text).dump());
}

void ExpectValue(Stage& s, const Command& c) {
    const FieldNode node = ResolvePath(s.engine(), c.path);
    // With @PATH both sides are read from the game at this moment and compared node to node, so
    // the expectation follows the other field's current value. The message spells out that value,
    // as the script's line shows only where it comes from.
    if (c.value.kind == ScriptValue::Kind::Path) {
        const FieldNode other = ResolvePath(s.engine(), c.otherPath);
        if (!NodesEqual(node, other))
            FailCommand(c.path.text + " = " + DescribeNode(other) + " (the value of " +
                            c.otherPath.text + ")",
                        DescribeNode(node));
    } else if (!ValueMatches(c.value, node)) {
        FailCommand(ExpectationOf(c), DescribeNode(node));
    }
}

void ExpectEvent(Stage& s, const Command& c) {
    const std::string expected = "analytics event " + c.name;
    const AnalyticsSdk* sdk = s.engine().service<AnalyticsSdk>();
    // A missing SDK is reported apart from a missing event, because no play through the game could
    // log the event in such a run.
    if (!sdk) FailCommand(expected, "the game runs without the analytics SDK");
    if (!sdk->HasEvent(c.name)) FailCommand(expected, EventsSoFar(*sdk));
}

void TakeScreenshot(Stage& s, const Command& c) {
    FrameCapture* capture = s.engine().service<FrameCapture>();
    // The capture service may be absent, and then the command fails rather than passing without a
    // file.
    if (!capture) FailCommand("a picture of " + c.name, "this run draws nothing (no front-end)");
    std::string error;
    if (!capture->CaptureFrame(c.name, error)) FailCommand("a picture of " + c.name, error);
}

// Commands that hand the game a setting and say why it could not take it, if it could not.
void Unless(const std::string& why, const Command& c) {
    if (!why.empty()) FailCommand(c.source, why);
}

// Every command a script can use, in the order the help lists them: time and scenes, the
// player's hands, the device and its SDKs, the store, expectations, prints, then driving.
const ScriptCommandRow kCommands[] = {
    {"dt", "dt S", "real duration of each following frame (default 1/60 s)", CommandKind::Dt,
     [](Operands& o, Command& c) {
         // Duration admits 0, so zero has to be refused separately: a frame of no length would
         // never bring a `wait` any nearer to its end.
         c.number = o.Duration("a frame time in seconds");
         if (c.number <= 0) Bad("a frame time must be more than 0 seconds");
         // Shorter frames would turn a one-second wait into more frames than a day of runs.
         if (c.number < kShortestFrameTime)
             Bad("a frame time must be at least " + FormatNumber(kShortestFrameTime) +
                 " seconds (a microsecond)");
     },
     [](Stage& s, const Command& c) { s.SetFrameTime(c.number); }},
    {"frames", "frames N", "advance N frames", CommandKind::Frames,
     [](Operands& o, Command& c) {
         c.number = o.NonNegative("a number of frames");
         // Once the number is known to be whole, non-negative and no more than the limit, the
         // performer's cast to long long drops nothing; 2.5 is refused here instead of becoming 2
         // frames.
         if (c.number != std::floor(c.number)) Bad("a number of frames is a whole number");
         if (c.number > kMostScriptFrames)
             Bad("a number of frames must be at most " + FormatNumber(kMostScriptFrames) +
                 " (a day at 60 frames a second)");
     },
     [](Stage& s, const Command& c) { s.AdvanceFrames(static_cast<long long>(c.number)); }},
    {"wait", "wait S", "advance frames until S seconds of real time have passed", CommandKind::Wait,
     [](Operands& o, Command& c) { c.number = o.Duration("seconds"); },
     [](Stage& s, const Command& c) { s.AdvanceFor(c.number); }},
    {"scene", "scene NAME", "load a scene by name, as the game does, and run one frame",
     CommandKind::Scene, [](Operands& o, Command& c) { c.name = o.Name("a scene name"); },
     [](Stage& s, const Command& c) {
         // The request answers only whether the name is accepted. The frame that follows gives the
         // load its turn, and the comparison after it catches a load that was accepted but did not
         // make the scene active.
         if (!s.engine().RequestSceneLoad(c.name))
             FailCommand("a scene of the game named " + c.name, SceneList(s.engine()));
         s.AdvanceFrame();
         if (ActiveSceneName(s.engine()) != c.name)
             FailCommand("scene " + c.name + " loaded",
                         "the active scene is " + ActiveSceneName(s.engine()) +
                             ": the load failed (see the engine log)");
     }},
    {"until-scene", "until-scene NAME S",
     "advance until NAME is the active scene; fail after S seconds", CommandKind::UntilScene,
     [](Operands& o, Command& c) {
         c.name = o.Name("a scene name");
         c.seconds = o.Duration("a timeout in seconds");
     },
     [](Stage& s, const Command& c) {
         // Comes before the wait, so that a misspelt name is told apart from a scene that is slow
         // to arrive.
         RequireKnownScene(s.engine(), c.name);
         if (!s.AdvanceUntil(c.seconds, [&] { return ActiveSceneName(s.engine()) == c.name; }))
             FailCommand("scene " + c.name + " within " + Seconds(c.seconds),
                         "the active scene is still " + ActiveSceneName(s.engine()));
     }},
    {"until", "until PATH S", "advance until the object at PATH is active; fail after S seconds",
     CommandKind::Until,
     [](Operands& o, Command& c) {
         c.path = o.Path();
         c.seconds = o.Duration("a timeout in seconds");
     },
     WaitUntilActive,
     [](const Command& c) { return c.path.text + " active within " + Seconds(c.seconds); }},
    {"press", "press Type.Operation [ARG]",
     "click the active, interactable button bound to that operation", CommandKind::Press,
     ReadOperation, [](Stage& s, const Command& c) { PressBoundButton(s.engine(), c); }},
    {"call", "call Type.Operation [ARG]", "call an operation of the live instance directly",
     CommandKind::Call, ReadOperation,
     [](Stage& s, const Command& c) { CallOperation(s.engine(), c); }},
    {"key", "key back", "the back key goes down on the next frame", CommandKind::KeyBack,
     [](Operands& o, Command&) {
         const std::string key = o.Word("a key");
         // Checked by the reader, so the performer needs no operand and presses back
         // unconditionally.
         if (key != "back") Bad("only the back key can be pressed, not '" + key + "'");
     },
     [](Stage& s, const Command&) { s.engine().input().PressBack(); }},
    {"net", "net on|off", "network reachability", CommandKind::Net,
     [](Operands& o, Command& c) {
         const std::string state = o.Word("on or off");
         // Both words are checked before `on` is set; otherwise a typo such as "onn" would
         // silently count as off.
         if (state != "on" && state != "off") Bad("expected on or off, found " + state);
         c.on = state == "on";
     },
     [](Stage& s, const Command& c) { s.engine().device().SetNetworkReachable(c.on); }},
    {"quality", "quality N|auto",
     "pins the graphics quality level (as --quality does), or leaves it to the game again",
     CommandKind::Quality,
     [](Operands& o, Command& c) {
         const std::string level = o.Word("a quality level or auto");
         if (level == "auto") {
             c.on = false;
             return;
         }
         // Exactly one character from '0' to '9' is accepted, which rules out "-1", "10" and "1.5"
         // in a single test and lets the digit be converted by subtraction: '3' - '0' is 3.
         if (level.size() != 1 || level[0] < '0' || level[0] > '9')
             Bad("expected a quality level 0 to 9 or auto, found " + level);
         c.on = true;
         c.number = level[0] - '0';
     },
     PinQuality},
    {"app", "app pause|resume",
     "the game goes to the background or comes back, as a phone's home button and return do",
     CommandKind::App,
     [](Operands& o, Command& c) {
         const std::string state = o.Word("pause or resume");
         if (state != "pause" && state != "resume") Bad("expected pause or resume, found " + state);
         // Here `on` means paused, matching the argument of ApplicationPause: "pause" passes true
         // and "resume" passes false.
         c.on = state == "pause";
     },
     [](Stage& s, const Command& c) { s.engine().ApplicationPause(c.on); }},
    {"ads",
     "ads fill FORMAT on|off | latency S | thread sdk|caller | fail-to-show on|off | "
     "adapter ready|not-ready | offline on|off | close",
     "the mobile ads SDK from now on; close ends the full-screen ad on screen", CommandKind::Ads,
     ReadAdsCommand, [](Stage& s, const Command& c) { Unless(ApplyAdsCommand(s.engine(), c), c); }},
    {"consent",
     "consent unknown|notRequired|required|obtained | choice agree|refuse|close|wait | "
     "answer agree|refuse|close",
     "what the consent SDK reports from its next update on (the player's answer forgotten); "
     "what the player does with the next forms; the player's answer to the form on screen",
     CommandKind::Consent, ReadConsentCommand,
     [](Stage& s, const Command& c) { Unless(ApplyConsentCommand(s.engine(), c), c); }},
    {"date", "date YYYY-MM-DD", "the local date from now on", CommandKind::Date,
     [](Operands& o, Command& c) {
         const std::string text = o.Word("a date");
         // Parse yields an empty result for text that is no date, so the result must be tested
         // before it is dereferenced.
         auto date = LocalDate::Parse(text);
         if (!date) Bad("'" + text + "' is not a date (YYYY-MM-DD)");
         c.date = *date;
     },
     [](Stage& s, const Command& c) { s.engine().device().SetDate(c.date); }},
    {"store", "store KEY = VALUE", "write the progress store (42 int, 1.5f float, \"x\" string)",
     CommandKind::Store, ReadStoreAssignment,
     [](Stage& s, const Command& c) { StoreOf(s.engine()).Set(c.name, ToStoreValue(c.value)); }},
    {"expect store", "expect store KEY = VALUE",
     "the stored value, of that type; an absent key fails", CommandKind::ExpectStore,
     ReadStoreAssignment,
     [](Stage& s, const Command& c) {
         const std::string expected = StoreText(c.name, ToStoreValue(c.value));
         const auto found = StoreOf(s.engine()).Get(c.name);
         // An absent key has its own message, which keeps it apart from a key that holds another
         // value or another type.
         if (!found)
             FailCommand(expected, "nothing is stored under " + nlohmann::json(c.name).dump());
         // The comparison takes the value as the script wrote it, while `expected` shows it
         // converted for the store, so both sides of the message have the form of stored values.
         if (!StoreMatches(c.value, *found)) FailCommand(expected, StoreText(c.name, found));
     }},
    {"expect nostore", "expect nostore KEY", "nothing is stored under KEY",
     CommandKind::ExpectNoStore, [](Operands& o, Command& c) { c.name = o.Name("a store key"); },
     [](Stage& s, const Command& c) {
         // Any stored value fails this, whatever its type, and the message shows it.
         const auto found = StoreOf(s.engine()).Get(c.name);
         if (found)
             FailCommand("nothing stored under " + nlohmann::json(c.name).dump(),
                         StoreText(c.name, found));
     }},
    {"expect active", "expect active PATH", "the object at PATH is active in the hierarchy",
     CommandKind::ExpectActive, ReadPath,
     [](Stage& s, const Command& c) { ExpectActivity(s, c, true); },
     [](const Command& c) { return c.path.text + " active"; }},
    {"expect inactive", "expect inactive PATH", "the object at PATH is not active",
     CommandKind::ExpectInactive, ReadPath,
     [](Stage& s, const Command& c) { ExpectActivity(s, c, false); },
     [](const Command& c) { return c.path.text + " inactive"; }},
    {"expect text", "expect text PATH = \"...\"", "the text of the Text at PATH; * matches any run",
     CommandKind::ExpectText,
     [](Operands& o, Command& c) {
         c.path = o.Path();
         o.Equals();
         // Quotes are required, so the pattern can contain spaces, '=' and '#', which would
         // otherwise split the line or start a comment.
         c.text = o.Quoted("the expected text");
     },
     ExpectText,
     [](const Command& c) {
         return "the text of " + c.path.text + " to match " + nlohmann::json(c.text).dump();
     }},
    {"expect value", "expect value PATH = VALUE",
     "a field's value: numbers (1e-4 relative), true/false, \"x\", x y z, none, @PATH",
     CommandKind::ExpectValue,
     [](Operands& o, Command& c) {
         c.path = o.Path();
         o.Equals();
         const std::vector<ScriptToken> rest = o.Rest();
         // Unlike StoreOperand, this does not try the value against the store, as a field can be
         // compared with things such as `none` or another path.
         if (rest.empty()) Bad("the value after '=' is missing");
         c.value = ParseScriptValue(rest);
         // The second path is parsed here, so a malformed @PATH is reported with its line before
         // the script runs; it is resolved only when the command is performed.
         if (c.value.kind == ScriptValue::Kind::Path) c.otherPath = ParsePath(c.value.text);
     },
     ExpectValue, [](const Command& c) { return c.path.text + " = " + c.value.written; }},
    {"expect timescale", "expect timescale X", "the time scale", CommandKind::ExpectTimescale,
     [](Operands& o, Command& c) { c.number = o.Number("a time scale"); },
     [](Stage& s, const Command& c) {
         const float scale = s.engine().clocks().timeScale();
         // The engine holds a float and the script a double: 0.1f widened to double is not equal
         // to 0.1, so an exact comparison would reject a correct value.
         if (!NearlyEqual(scale, c.number))
             FailCommand("time scale " + FormatNumber(c.number),
                         "time scale " + FormatNumber(scale));
     }},
    {"expect volume", "expect volume X", "the master volume", CommandKind::ExpectVolume,
     [](Operands& o, Command& c) { c.number = o.Number("a volume"); },
     [](Stage& s, const Command& c) {
         const float volume = s.engine().masterVolume();
         if (!NearlyEqual(volume, c.number))
             FailCommand("volume " + FormatNumber(c.number), "volume " + FormatNumber(volume));
     }},
    {"expect quality", "expect quality N",
     "the graphics quality level in force (pinned, or the game's own choice)", CommandKind::Other,
     [](Operands& o, Command& c) { c.number = o.NonNegative("a quality level"); },
     [](Stage& s, const Command& c) {
         const int level = s.engine().device().qualityLevel();
         // The int is widened to double for this comparison, which is exact for whole numbers, so
         // no tolerance is needed.
         if (level != c.number)
             FailCommand("quality level " + FormatNumber(c.number),
                         "quality level " + std::to_string(level) +
                             (s.engine().device().qualityPinned() ? " (pinned)" : ""));
     }},
    {"expect scene", "expect scene NAME", "the active scene", CommandKind::ExpectScene,
     [](Operands& o, Command& c) { c.name = o.Name("a scene name"); },
     [](Stage& s, const Command& c) {
         if (ActiveSceneName(s.engine()) != c.name)
             FailCommand("scene " + c.name, "scene " + ActiveSceneName(s.engine()));
     }},
    {"expect event", "expect event NAME", "an analytics event of that name was logged",
     CommandKind::ExpectEvent, [](Operands& o, Command& c) { c.name = o.Name("an event name"); },
     ExpectEvent},
    {"expect log", "expect log \"TEXT\"", "a debug-log or engine-log line equal to TEXT",
     CommandKind::ExpectLog, [](Operands& o, Command& c) { c.text = o.Quoted("the log line"); },
     [](Stage& s, const Command& c) {
         // The whole line has to equal the text. On failure the message offers lines close to it,
         // which helps to spot a small difference in wording.
         if (!s.engine().log().Contains(c.text))
             FailCommand("a log line " + nlohmann::json(c.text).dump(),
                         NearLogLines(s.engine().log(), c.text));
     }},
    {"print", "print PATH", "print \"PATH = value\" on standard output", CommandKind::Print,
     ReadPath,
     [](Stage& s, const Command& c) {
         // std::endl flushes, so the line is already out when the next command runs or fails.
         s.out() << c.path.text << " = " << DisplayNode(ResolvePath(s.engine(), c.path))
                 << std::endl;
     }},
    {"print store", "print store KEY", "print \"KEY = value\" (\"KEY = none\" when absent)",
     CommandKind::PrintStore, [](Operands& o, Command& c) { c.name = o.Name("a store key"); },
     [](Stage& s, const Command& c) {
         // An absent key is printed as `none` and is not a failure, in contrast to `expect store`.
         s.out() << StoreText(c.name, StoreOf(s.engine()).Get(c.name)) << std::endl;
     }},
    {"drive", "drive gas|brake|steer|handbrake VALUE S",
     "hold a driving input for S seconds of real time, then let go", CommandKind::Drive,
     [](Operands& o, Command& c) {
         c.name = o.Word("a driving input");
         if (c.name != "gas" && c.name != "brake" && c.name != "steer" && c.name != "handbrake")
             Bad("expected gas, brake, steer or handbrake, found " + c.name);
         c.number = o.Number("an input value");
         // The range is the same for all four inputs, though it is steering that has two
         // directions; both ends, -1 and 1, are allowed.
         if (c.number < -1 || c.number > 1) Bad("an input value is from -1 to 1");
         c.seconds = o.Duration("seconds");
     },
     [](Stage& s, const Command& c) {
         // The input is back at 0 when this performer returns, so two `drive` lines follow one
         // another and never hold two inputs together.
         SetScriptDriveInput(s.engine(), c.name, static_cast<float>(c.number));
         // Held for S seconds of real time, then let go, as a finger would.
         s.AdvanceFor(c.seconds);
         SetScriptDriveInput(s.engine(), c.name, 0.0f);
     }},
    {"teleport", "teleport TAG|Type",
     "put the player's car before a tagged volume or component, rolling towards it",
     CommandKind::Teleport, [](Operands& o, Command& c) { c.name = o.Name("a tag or type"); },
     [](Stage& s, const Command& c) {
         // An empty answer means the car was placed; anything else is the reason, passed on as
         // what was found.
         const std::string why = TeleportPlayerCar(s.engine(), c.name);
         if (!why.empty()) FailCommand("the car put before " + c.name, why);
     }},
    {"screenshot", "screenshot FILE",
     "draw the current frame and write it as a PNG (off-screen when there is no display)",
     CommandKind::Screenshot, [](Operands& o, Command& c) { c.name = o.Name("a file name"); },
     TakeScreenshot},
};

}  // namespace

void FailCommand(std::string expected, std::string found) {
    throw CommandFailed{std::move(expected), std::move(found)};
}

// The span looks into a constant array with static lifetime, so pointers to its rows, such as the
// `row` kept in each parsed command, stay valid for the whole run.
std::span<const ScriptCommandRow> ScriptCommandTable() {
    return kCommands;
}

std::string ExpectationOf(const ScriptCommand& c) {
    // Rows that give no expectation function leave it null, and a command not made by the parser
    // may have no row at all, so both are tested before the call.
    if (c.row && c.row->expectation) return c.row->expectation(c);
    return "a value at " + c.path.text;
}

}  // namespace engine
