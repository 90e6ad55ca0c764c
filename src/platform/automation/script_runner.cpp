/*
 * Runs a parsed script against a live engine, one command after another, and reports the first
 * command that does not hold. Run hands each command to Execute, which calls Perform and turns
 * whatever that throws into a ScriptFailure with an expected and a found phrase. Helpers signal a
 * miss by throwing through Fail, so the cases in Perform read as straight-line code. Game time
 * moves only through AdvanceFrame, by the frame length that the latest Dt command left in
 * frameTime_; the counts for timed commands come from FramesCovering. Commands that advance no
 * frame act on, or look at, the engine exactly as the previous command left it.
 */
#include "platform/automation/script_runner.h"

#include <cmath>
#include <limits>

#include "platform/assets/registry.h"
#include "platform/automation/ad_commands.h"
#include "platform/automation/car_commands.h"
#include "platform/engine/engine.h"
#include "platform/engine/frame_capture.h"
#include "platform/engine/quality_levels.h"
#include "platform/host/stop_signals.h"
#include "platform/sdk/analytics_sdk.h"
#include "platform/store/progress_store.h"
#include "platform/ui/button.h"

namespace engine {

namespace {

// A command that did not hold; Execute turns it into a ScriptFailure for the line.
struct CommandFailed {
    // Both are phrases, not sentences: FormatFailure prints them after "expected: " and "found: ".
    std::string expected;
    std::string found;
};

// Being noreturn lets callers test a pointer or optional, call this, and use the value on the next
// line without an else branch.
[[noreturn]] void Fail(std::string expected, std::string found) {
    throw CommandFailed{std::move(expected), std::move(found)};
}

std::string Seconds(double s) {
    return FormatNumber(s) + " s";
}

// Gives "Type.Op" when no argument was written and "Type.Op(3)" when one was. The argument is
// dumped as JSON, so a string argument keeps its quotes.
std::string OperationText(const ScriptCommand& c) {
    std::string text = c.name + "." + c.operation;
    if (!c.argument.is_null()) text += "(" + c.argument.dump() + ")";
    return text;
}

// What a command expects, for the message when resolving its path fails.
std::string ExpectationOf(const ScriptCommand& c) {
    // Until, ExpectActive, ExpectInactive, ExpectText and ExpectValue also use these phrases for
    // their own misses, so a path that fails to resolve and a check that fails show the same
    // expectation.
    switch (c.kind) {
        case CommandKind::ExpectActive:
            return c.path.text + " active";
        case CommandKind::ExpectInactive:
            return c.path.text + " inactive";
        case CommandKind::ExpectText:
            return "the text of " + c.path.text + " to match " + nlohmann::json(c.text).dump();
        case CommandKind::ExpectValue:
            return c.path.text + " = " + c.value.written;
        case CommandKind::Until:
            return c.path.text + " active within " + Seconds(c.seconds);
        default:
            return "a value at " + c.path.text;
    }
}

// Supplies the found phrase for an unknown scene name, so that a misspelling can be seen beside
// the real names.
std::string SceneList(const Engine& engine) {
    std::string list;
    for (const SceneEntry& s : engine.buildScenes()) list += (list.empty() ? "" : ", ") + s.name;
    return list.empty() ? "the game has no scenes" : "the game's scenes are " + list;
}

// Stands in "(none)" when no scene is active, so callers can compare and print the result without
// a null check.
std::string ActiveSceneName(const Engine& engine) {
    const Scene* scene = engine.activeScene();
    return scene ? scene->name() : "(none)";
}

// The object a node names, or a failure saying why it names none.
GameObject& ObjectOf(const FieldNode& node, const std::string& where, const std::string& expected) {
    // Two separate misses: the path may lead to something that is no object at all, or to an
    // object reference that is empty. The second has the right kind, so the pointer needs its own
    // test.
    if (node.kind != FieldNode::Kind::Object)
        Fail(expected, where + " is " + DescribeNode(node) + ", not an object");
    GameObject* object = node.object.get();
    if (!object) Fail(expected, where + " is none (an empty reference)");
    return *object;
}

// The order of the tests matters: an object whose own switch is on can still be inactive through a
// parent, and only the last message says to look further up.
std::string ActivityOf(const GameObject& object) {
    if (object.activeInHierarchy()) return "'" + object.Path() + "' is active";
    if (!object.activeSelf()) return "'" + object.Path() + "' is inactive";
    return "'" + object.Path() + "' is inactive: it is switched on, but an object above it is off";
}

// Tries three readings in turn: the node's own text, a plain string value, then the Text component
// on an object. An empty result means the node holds no text at all, which ExpectText reports
// differently from text that does not match.
std::optional<std::string> TextAt(const FieldNode& node) {
    if (auto text = TextOf(node)) return text;
    if (node.kind == FieldNode::Kind::Value && node.value.is_string())
        return node.value.get<std::string>();
    // An object stands for the Text on it.
    if (node.kind == FieldNode::Kind::Object && node.object) {
        // The type is looked up by name in the registry, and a null result simply means no text.
        // The first matching component decides, even if further ones follow.
        const TypeDescriptor* textType = TypeRegistry::Global().Find("Text");
        if (textType)
            for (const auto& c : node.object->components())
                if (textType->IsInstance(*c))
                    return TextOf(FieldNode::OfObject(node.object.get(), c.get()));
    }
    return std::nullopt;
}

// Shared by the expected and found sides of the store checks and by PrintStore, so the two sides
// line up in a failure message. A missing value prints as "none".
std::string StoreText(const std::string& key, const std::optional<StoreValue>& value) {
    return key + " = " + (value ? FormatStoreValue(*value) : "none");
}

// Every store command goes through here, so a game set up without a store fails the script line
// before store() is called.
ProgressStore& StoreOf(Engine& engine) {
    if (!engine.hasStore()) Fail("a progress store", "the game runs without a progress store");
    return engine.store();
}

// Walks the loaded scenes and clicks the first interactable button bound to the operation. Bound
// buttons that cannot be clicked are remembered with a reason, which separates "nothing is bound"
// from "bound, but not usable now" in the failure.
void Press(Engine& engine, const ScriptCommand& c) {
    const std::string expected =
        "an active, interactable button bound to " + OperationText(c) + " on screen";
    // Checked first so that a misspelt type name is reported as such, and not as a missing button.
    if (!TypeRegistry::Global().Find(c.name))
        Fail(expected, "there is no component type '" + c.name + "'");
    // A null pointer tells BindsTo that the script wrote no argument.
    const nlohmann::json* argument = c.argument.is_null() ? nullptr : &c.argument;
    std::vector<std::string> unusable;
    for (Scene* scene : engine.loadedScenes()) {
        for (const auto& object : scene->objects()) {
            for (const auto& component : object->components()) {
                auto* button = dynamic_cast<Button*>(component.get());
                if (!button || !button->BindsTo(c.name, c.operation, argument)) continue;
                if (button->IsInteractable()) {
                    // Returning straight after the click keeps it to one button per command, and
                    // the loops do not go on over scene lists that the click may have altered.
                    button->Click();
                    return;
                }
                // The widest cause is named first: a button on an inactive object is called
                // inactive even if it is disabled as well.
                std::string why = !object->activeInHierarchy() ? "inactive"
                                  : !button->enabled()         ? "disabled"
                                                               : "not interactable";
                unusable.push_back("'" + object->Path() + "' (" + why + ")");
            }
        }
    }
    if (unusable.empty()) Fail(expected, "no button in the loaded scenes is bound to it");
    std::string list;
    for (const std::string& u : unusable) list += (list.empty() ? "" : ", ") + u;
    Fail(expected, "none on screen; bound to it: " + list);
}

// Invokes an operation directly on a live component, with no button involved. The type, the
// operation, the argument's presence and the instance are checked in that order, so the message
// names the first thing that is wrong.
void Call(Engine& engine, const ScriptCommand& c) {
    const std::string expected = "a call of " + OperationText(c);
    const TypeDescriptor* type = TypeRegistry::Global().Find(c.name);
    if (!type) Fail(expected, "there is no component type '" + c.name + "'");
    const OperationInfo* op = type->FindOperation(c.operation);
    if (!op) Fail(expected, c.name + " has no operation '" + c.operation + "'");
    // An empty kind means the operation takes no argument. Both mismatches, an argument too many
    // and one missing, are refused before anything is invoked.
    const std::string kind = op->argumentKind();
    if (kind.empty() && !c.argument.is_null())
        Fail(expected, c.name + "." + c.operation + " takes no argument");
    if (!kind.empty() && c.argument.is_null())
        Fail(expected, c.name + "." + c.operation + " takes an argument (" + kind + ")");
    Component* instance = FindLiveInstance(engine, *type);
    if (!instance) Fail(expected, "there is no live " + c.name + " in the loaded scenes");
    // Errors thrown by the operation are caught here so the message can name it; left alone they
    // would reach Execute's general handler, which knows only that the command stopped.
    try {
        op->Call(*instance, c.argument);
    } catch (const DataError& e) {
        Fail(expected, "the argument does not fit: " + std::string(e.what()));
    } catch (const std::exception& e) {
        Fail(expected, c.name + "." + c.operation + " failed: " + e.what());
    }
}

std::string EventsSoFar(const AnalyticsSdk& sdk) {
    const std::vector<std::string> events = sdk.events();
    if (events.empty()) return "no analytics event was logged";
    // The latest ones say most about where the run went.
    const size_t shown = std::min<size_t>(events.size(), 20);
    std::string list;
    for (size_t i = events.size() - shown; i < events.size(); ++i)
        list += (list.empty() ? "" : ", ") + events[i];
    return std::to_string(events.size()) + " events, " +
           (shown < events.size() ? "the last: " : "") + list;
}

// Lists up to three lines that contain the wanted text, since the usual near miss is a line with
// something extra around it. The fourth match ends the search.
std::string NearLogLines(const Log& log, const std::string& text) {
    std::string near;
    int count = 0;
    for (const LogLine& line : log.Lines()) {
        if (line.text.find(text) == std::string::npos) continue;
        if (++count > 3) break;
        near += (near.empty() ? "" : ", ") + nlohmann::json(line.text).dump();
    }
    return near.empty() ? "no such line" : "no line equal to it; lines containing it: " + near;
}

}  // namespace

// Stops at the first failure, because later commands build on the state the earlier ones left.
// Only script.commands is read; malformed lines are held in script.errors, so a caller that wants
// them to prevent a run must look there first.
std::optional<ScriptFailure> ScriptRunner::Run(const Script& script) {
    for (const ScriptCommand& command : script.commands)
        if (auto failure = Execute(command)) return failure;
    return std::nullopt;
}

std::optional<ScriptFailure> ScriptRunner::Execute(const ScriptCommand& command) {
    // Emitted before the command runs, so the trace shows the command ahead of anything it causes,
    // and a "failure" entry follows its own "script" entry.
    if (engine_.trace().active())
        engine_.trace().Emit("script", {{"line", command.line}, {"command", command.source}});
    std::optional<CommandFailed> failed;
    try {
        Perform(command);
    } catch (const CommandFailed& f) {
        // CommandFailed does not derive from std::exception, so the general handler below would
        // not catch it.
        failed = f;
    } catch (const PathError& e) {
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

// The one place where the script advances the engine. Both conditions are tested before each
// frame, so a stop signal or a quit ends even a very long wait at the next frame.
void ScriptRunner::AdvanceFrame() {
    if (StopSignals::Received())
        Fail("the script to run to its end", "the run was stopped by " + StopSignals::Name());
    if (engine_.quitRequested()) Fail("the game to be running", "the game has quit");
    engine_.Frame(frameTime_);
}

// Tests the condition before the first frame and again after each one. Something already true
// costs no frames, and zero seconds means a single look at the present state.
template <class Done>
bool ScriptRunner::AdvanceUntil(double seconds, Done&& done) {
    if (done()) return true;
    for (long long i = FramesCovering(seconds, frameTime_); i > 0; --i) {
        AdvanceFrame();
        if (done()) return true;
    }
    return false;
}

// The switch has no default, so a compiler that warns about unhandled enumerators points here when
// a CommandKind is added. A kind without a case would fall through and count as having succeeded.
void ScriptRunner::Perform(const ScriptCommand& c) {
    switch (c.kind) {
        case CommandKind::Dt:
            // Advances nothing by itself; the new length holds for all later commands until
            // another Dt.
            frameTime_ = c.number;
            return;
        case CommandKind::Frames:
            // The cast drops any fraction, so 2.9 would give 2 frames.
            for (long long i = static_cast<long long>(c.number); i > 0; --i) AdvanceFrame();
            return;
        case CommandKind::Wait:
            // Rounded up to whole frames: waiting 1 s with frames of 0.3 s runs 4 frames, or 1.2
            // s.
            for (long long i = FramesCovering(c.number, frameTime_); i > 0; --i) AdvanceFrame();
            return;
        case CommandKind::Scene:
            if (!engine_.RequestSceneLoad(c.name))
                Fail("a scene of the game named " + c.name, SceneList(engine_));
            // The request alone is not the load: one frame is run, and only then is the active
            // scene compared with the name.
            AdvanceFrame();
            if (ActiveSceneName(engine_) != c.name)
                Fail("scene " + c.name + " loaded", "the active scene is " +
                                                        ActiveSceneName(engine_) +
                                                        ": the load failed (see the engine log)");
            return;
        case CommandKind::UntilScene: {
            // An unknown name could never become active, so it is refused now instead of after the
            // whole timeout.
            bool known = false;
            for (const SceneEntry& s : engine_.buildScenes()) known = known || s.name == c.name;
            if (!known) Fail("a scene of the game named " + c.name, SceneList(engine_));
            if (!AdvanceUntil(c.seconds, [&] { return ActiveSceneName(engine_) == c.name; }))
                Fail("scene " + c.name + " within " + Seconds(c.seconds),
                     "the active scene is still " + ActiveSceneName(engine_));
            return;
        }
        case CommandKind::Until: {
            const std::string expected = ExpectationOf(c);
            // Holds the reason for the latest miss, so that a timeout reports how things stood at
            // the last look.
            std::string last;
            const bool held = AdvanceUntil(c.seconds, [&] {
                try {
                    const FieldNode node = ResolvePath(engine_, c.path);
                    const GameObject& object = ObjectOf(node, c.path.text, expected);
                    last = ActivityOf(object);
                    return object.activeInHierarchy();
                } catch (const PathError& e) {
                    // A permanent path error cannot be cured by waiting, so it goes on to Execute
                    // at once. Other path errors, and an empty reference caught below, may resolve
                    // in a later frame and are retried. Failures from AdvanceFrame arise outside
                    // this lambda, so a stop or quit still ends the wait.
                    if (e.permanent) throw;
                    last = e.what();
                } catch (const CommandFailed& f) {
                    last = f.found;
                }
                return false;
            });
            if (!held) Fail(expected, last + " after " + Seconds(c.seconds));
            return;
        }
        case CommandKind::Press:
            Press(engine_, c);
            return;
        case CommandKind::Call:
            Call(engine_, c);
            return;
        case CommandKind::KeyBack:
            // No frame is run here; whatever the game does with the key during a frame shows only
            // after a later command advances one.
            engine_.input().PressBack();
            return;
        case CommandKind::Net:
            engine_.device().SetNetworkReachable(c.on);
            return;
        case CommandKind::App:
            engine_.ApplicationPause(c.on);
            return;
        case CommandKind::Quality:
            // For this command, on being false means releasing the pinned level, and number is not
            // looked at.
            if (!c.on) {
                engine_.device().PinQualityLevel(std::nullopt);
            } else if (const int levels =
                           static_cast<int>(ReadQualityLevels(engine_.settings()).size());
                       c.number >= levels) {
                // Levels count from 0, so with 3 levels the highest accepted number is 2.
                Fail(c.source, "there are quality levels 0 to " + std::to_string(levels - 1));
            } else {
                engine_.device().PinQualityLevel(static_cast<int>(c.number));
            }
            return;
        case CommandKind::Date:
            engine_.device().SetDate(c.date);
            return;
        case CommandKind::Store:
            StoreOf(engine_).Set(c.name, ToStoreValue(c.value));
            return;
        case CommandKind::ExpectStore: {
            // The converted value serves the message; the comparison below uses the script's own
            // value through StoreMatches.
            const std::string expected = StoreText(c.name, ToStoreValue(c.value));
            const auto found = StoreOf(engine_).Get(c.name);
            if (!found) Fail(expected, "nothing is stored under " + nlohmann::json(c.name).dump());
            if (!StoreMatches(c.value, *found)) Fail(expected, StoreText(c.name, found));
            return;
        }
        case CommandKind::ExpectNoStore: {
            const auto found = StoreOf(engine_).Get(c.name);
            if (found)
                Fail("nothing stored under " + nlohmann::json(c.name).dump(),
                     StoreText(c.name, found));
            return;
        }
        case CommandKind::ExpectActive:
        case CommandKind::ExpectInactive: {
            const std::string expected = ExpectationOf(c);
            const GameObject& object =
                ObjectOf(ResolvePath(engine_, c.path), c.path.text, expected);
            // One comparison serves both kinds: the object's state must equal whether activity was
            // asked for.
            if (object.activeInHierarchy() != (c.kind == CommandKind::ExpectActive))
                Fail(expected, ActivityOf(object));
            return;
        }
        case CommandKind::ExpectText: {
            const std::string expected = ExpectationOf(c);
            const FieldNode node = ResolvePath(engine_, c.path);
            const auto text = TextAt(node);
            if (!text)
                Fail(expected, c.path.text + " is " + DescribeNode(node) + ", which holds no Text");
            // The text found is printed as JSON, which makes line breaks and trailing spaces
            // visible in the message.
            if (!WildcardMatch(c.text, *text)) Fail(expected, nlohmann::json(*text).dump());
            return;
        }
        case CommandKind::ExpectValue: {
            const FieldNode node = ResolvePath(engine_, c.path);
            // A value written as another path is resolved here too. No frame runs between the two
            // lookups, so both sides come from the same moment.
            if (c.value.kind == ScriptValue::Kind::Path) {
                const FieldNode other = ResolvePath(engine_, c.otherPath);
                if (!NodesEqual(node, other))
                    Fail(c.path.text + " = " + DescribeNode(other) + " (the value of " +
                             c.otherPath.text + ")",
                         DescribeNode(node));
            } else if (!ValueMatches(c.value, node)) {
                Fail(ExpectationOf(c), DescribeNode(node));
            }
            return;
        }
        case CommandKind::ExpectTimescale: {
            const float scale = engine_.clocks().timeScale();
            // The engine's value is a float and the script's a double: 0.1 as a float is about
            // 0.1000000015, so an exact comparison would reject a matching scale. The volume check
            // below has the same need.
            if (!NearlyEqual(scale, c.number))
                Fail("time scale " + FormatNumber(c.number), "time scale " + FormatNumber(scale));
            return;
        }
        case CommandKind::ExpectVolume: {
            const float volume = engine_.masterVolume();
            if (!NearlyEqual(volume, c.number))
                Fail("volume " + FormatNumber(c.number), "volume " + FormatNumber(volume));
            return;
        }
        case CommandKind::ExpectScene:
            if (ActiveSceneName(engine_) != c.name)
                Fail("scene " + c.name, "scene " + ActiveSceneName(engine_));
            return;
        case CommandKind::ExpectEvent: {
            const std::string expected = "analytics event " + c.name;
            const AnalyticsSdk* sdk = engine_.service<AnalyticsSdk>();
            if (!sdk) Fail(expected, "the game runs without the analytics SDK");
            if (!sdk->HasEvent(c.name)) Fail(expected, EventsSoFar(*sdk));
            return;
        }
        case CommandKind::ExpectLog:
            if (!engine_.log().Contains(c.text))
                Fail("a log line " + nlohmann::json(c.text).dump(),
                     NearLogLines(engine_.log(), c.text));
            return;
        case CommandKind::Print:
            // std::endl flushes, so the line is out before the next command runs.
            out_ << c.path.text << " = " << DisplayNode(ResolvePath(engine_, c.path)) << std::endl;
            return;
        case CommandKind::PrintStore:
            out_ << StoreText(c.name, StoreOf(engine_).Get(c.name)) << std::endl;
            return;
        case CommandKind::Drive: {
            // The input stays set across the frames below and is put back to zero afterwards. With
            // zero seconds it is released before any frame is run.
            SetScriptDriveInput(engine_, c.name, static_cast<float>(c.number));
            // Held for S seconds of real time, then let go, as a finger would.
            for (long long i = FramesCovering(c.seconds, frameTime_); i > 0; --i) AdvanceFrame();
            SetScriptDriveInput(engine_, c.name, 0.0f);
            return;
        }
        case CommandKind::Screenshot: {
            FrameCapture* capture = engine_.service<FrameCapture>();
            if (!capture) Fail("a picture of " + c.name, "this run draws nothing (no front-end)");
            std::string error;
            // CaptureFrame reports failure by returning false, with the reason placed in error.
            if (!capture->CaptureFrame(c.name, error)) Fail("a picture of " + c.name, error);
            return;
        }
        case CommandKind::Teleport: {
            // The helper returns the reason it could not act, and no text when it did; the ads and
            // consent commands below follow the same convention.
            const std::string why = TeleportPlayerCar(engine_, c.name);
            if (!why.empty()) Fail("the car put before " + c.name, why);
            return;
        }
        case CommandKind::Ads: {
            const std::string why = ApplyAdsCommand(engine_, c);
            if (!why.empty()) Fail(c.source, why);
            return;
        }
        case CommandKind::Consent: {
            const std::string why = ApplyConsentCommand(engine_, c);
            if (!why.empty()) Fail(c.source, why);
            return;
        }
    }
}

// Gives the smallest whole number of frames that lasts at least the given time. Zero, negative and
// NaN times give 0.
long long FramesCovering(double seconds, double frameTime) {
    if (!(seconds > 0)) return 0;
    // The small subtraction absorbs rounding in the division: a ratio of 3.0000000000000004 gives
    // 3 frames, not 4.
    const double frames = std::ceil(seconds / frameTime - 1e-9);
    // Beyond what a counter holds the run is endless in all but name.
    constexpr double kMost = static_cast<double>(std::numeric_limits<long long>::max() / 2);
    // Converting a double too large for long long is undefined, so the count is capped first. The
    // negated test also catches NaN, and the infinity that a zero frame time produces.
    if (!(frames < kMost)) return std::numeric_limits<long long>::max() / 2;
    return static_cast<long long>(frames);
}

// Starts with file:line: and the command as written, a form many editors can jump to, then puts
// expected and found on indented lines of their own.
std::string FormatFailure(const std::string& file, const ScriptFailure& failure) {
    return file + ":" + std::to_string(failure.line) + ": " + failure.source +
           "\n  expected: " + failure.expected + "\n  found: " + failure.found + "\n";
}

}  // namespace engine
