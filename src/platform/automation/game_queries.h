#pragma once

#include <optional>
#include <string>

#include "platform/reflection/field_node.h"
#include "platform/store/progress_store.h"

namespace engine {

class AnalyticsSdk;
class Engine;
class GameObject;
class Log;

// What the scripts' expectations and prints read from the game, worded for their messages.

// "the game's scenes are A, B", for a scene name the game does not have.
std::string SceneList(const Engine& engine);
std::string ActiveSceneName(const Engine& engine);

// The object a node names, or a failure (CommandFailed) saying why it names none.
GameObject& ObjectOf(const FieldNode& node, const std::string& where, const std::string& expected);
// "'Canvas/Panel' is active", and why not when it is not.
std::string ActivityOf(const GameObject& object);

// The text a node holds: a Text, a string, or the Text on an object.
std::optional<std::string> TextAt(const FieldNode& node);

// "KEY = value" as `print store` shows it, "KEY = none" when absent.
std::string StoreText(const std::string& key, const std::optional<StoreValue>& value);
// The game's progress store, or a failure when it runs without one.
ProgressStore& StoreOf(Engine& engine);

// The latest analytics events, for an event that was not logged.
std::string EventsSoFar(const AnalyticsSdk& sdk);
// The log lines that contain `text`, for a line that was not written as such.
std::string NearLogLines(const Log& log, const std::string& text);

}  // namespace engine
