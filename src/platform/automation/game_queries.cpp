/*
 * Looks up game state for script expectations and prints, and words what it finds for their
 * messages. Most functions return text that also covers the empty case, such as no scene, no event
 * or no store value. ObjectOf and StoreOf return references instead, so they leave through
 * FailCommand when there is nothing to refer to.
 */
#include "platform/automation/game_queries.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/assets/registry.h"
#include "platform/automation/script_commands.h"
#include "platform/automation/value_text.h"
#include "platform/engine/engine.h"
#include "platform/sdk/analytics_sdk.h"

namespace engine {

std::string SceneList(const Engine& engine) {
    std::string list;
    for (const SceneEntry& s : engine.buildScenes()) list += (list.empty() ? "" : ", ") + s.name;
    return list.empty() ? "the game has no scenes" : "the game's scenes are " + list;
}

std::string ActiveSceneName(const Engine& engine) {
    const Scene* scene = engine.activeScene();
    return scene ? scene->name() : "(none)";
}

GameObject& ObjectOf(const FieldNode& node, const std::string& where, const std::string& expected) {
    if (node.kind != FieldNode::Kind::Object)
        FailCommand(expected, where + " is " + DescribeNode(node) + ", not an object");
    GameObject* object = node.object.get();
    if (!object) FailCommand(expected, where + " is none (an empty reference)");
    return *object;
}

// Tells the object's own switch from its parents'. With Panel on under a Canvas that is off,
// activeSelf is true but activeInHierarchy false, which gives the third message.
std::string ActivityOf(const GameObject& object) {
    if (object.activeInHierarchy()) return "'" + object.Path() + "' is active";
    if (!object.activeSelf()) return "'" + object.Path() + "' is inactive";
    return "'" + object.Path() + "' is inactive: it is switched on, but an object above it is off";
}

// Tries the node itself first, then a plain string, then the components of an object. An empty
// object reference, or an object without a Text, gives nullopt.
std::optional<std::string> TextAt(const FieldNode& node) {
    if (auto text = TextOf(node)) return text;
    if (node.kind == FieldNode::Kind::Value && node.value.is_string())
        return node.value.get<std::string>();
    // An object stands for the Text on it.
    if (node.kind == FieldNode::Kind::Object && node.object) {
        const TypeDescriptor* textType = TypeRegistry::Global().Find("Text");
        if (textType)
            for (const auto& c : node.object->components())
                if (textType->IsInstance(*c))
                    return TextOf(FieldNode::OfObject(node.object.get(), c.get()));
    }
    return std::nullopt;
}

std::string StoreText(const std::string& key, const std::optional<StoreValue>& value) {
    return key + " = " + (value ? FormatStoreValue(*value) : "none");
}

ProgressStore& StoreOf(Engine& engine) {
    if (!engine.hasStore())
        FailCommand("a progress store", "the game runs without a progress store");
    return engine.store();
}

std::string EventsSoFar(const AnalyticsSdk& sdk) {
    const std::vector<std::string> events = sdk.events();
    if (events.empty()) return "no analytics event was logged";
    // The latest ones say most about where the run went.
    const size_t shown = std::min<size_t>(events.size(), 20);
    // With 25 events shown is 20, so the loop starts at index 5 and the text begins "25 events,
    // the last: ". Since shown never exceeds the size, the unsigned subtraction cannot wrap.
    std::string list;
    for (size_t i = events.size() - shown; i < events.size(); ++i)
        list += (list.empty() ? "" : ", ") + events[i];
    return std::to_string(events.size()) + " events, " +
           (shown < events.size() ? "the last: " : "") + list;
}

std::string NearLogLines(const Log& log, const std::string& text) {
    std::string near;
    int count = 0;
    for (const LogLine& line : log.Lines()) {
        if (line.text.find(text) == std::string::npos) continue;
        // Quotes the first three matches and stops at the fourth, which keeps the message short on
        // a long log.
        if (++count > 3) break;
        // Dumping the line as JSON puts it in quotes and escapes line breaks, so commas inside a
        // line are not taken for separators.
        near += (near.empty() ? "" : ", ") + nlohmann::json(line.text).dump();
    }
    return near.empty() ? "no such line" : "no line equal to it; lines containing it: " + near;
}

}  // namespace engine
