/*
 * Runs a component operation for a script, either through a button bound to it or directly on a
 * live instance. Both ways build the expected text first and pass it to FailCommand with the
 * actual cause, checking from the type name inwards so that the message names the first thing that
 * is wrong. FailCommand must not return, as the code after each check relies on the check having
 * passed.
 */
#include "platform/automation/operation_commands.h"

#include "platform/assets/registry.h"
#include "platform/automation/script_commands.h"
#include "platform/engine/engine.h"
#include "platform/ui/button.h"

namespace engine {

namespace {

// The argument is written as JSON, so a string keeps its quotes: type Shop, operation Buy and
// argument "car" give Shop.Buy("car").
std::string OperationText(const ScriptCommand& c) {
    std::string text = c.name + "." + c.operation;
    if (!c.argument.is_null()) text += "(" + c.argument.dump() + ")";
    return text;
}

}  // namespace

void PressBoundButton(Engine& engine, const ScriptCommand& c) {
    const std::string expected =
        "an active, interactable button bound to " + OperationText(c) + " on screen";
    if (!TypeRegistry::Global().Find(c.name))
        FailCommand(expected, "there is no component type '" + c.name + "'");
    // A script line without an argument hands BindsTo a null pointer, not a pointer to a JSON
    // null.
    const nlohmann::json* argument = c.argument.is_null() ? nullptr : &c.argument;
    std::vector<std::string> unusable;
    for (Scene* scene : engine.loadedScenes()) {
        for (const auto& object : scene->objects()) {
            for (const auto& component : object->components()) {
                auto* button = dynamic_cast<Button*>(component.get());
                if (!button || !button->BindsTo(c.name, c.operation, argument)) continue;
                if (button->IsInteractable()) {
                    // Returns straight after the click, so one command presses one button and the
                    // loops do not go on over objects the click may have changed.
                    button->Click();
                    return;
                }
                // The outermost cause is named first: a disabled button on an inactive object is
                // listed as inactive.
                std::string why = !object->activeInHierarchy() ? "inactive"
                                  : !button->enabled()         ? "disabled"
                                                               : "not interactable";
                unusable.push_back("'" + object->Path() + "' (" + why + ")");
            }
        }
    }
    if (unusable.empty()) FailCommand(expected, "no button in the loaded scenes is bound to it");
    std::string list;
    for (const std::string& u : unusable) list += (list.empty() ? "" : ", ") + u;
    FailCommand(expected, "none on screen; bound to it: " + list);
}

void CallOperation(Engine& engine, const ScriptCommand& c) {
    const std::string expected = "a call of " + OperationText(c);
    const TypeDescriptor* type = TypeRegistry::Global().Find(c.name);
    if (!type) FailCommand(expected, "there is no component type '" + c.name + "'");
    const OperationInfo* op = type->FindOperation(c.operation);
    if (!op) FailCommand(expected, c.name + " has no operation '" + c.operation + "'");
    const std::string kind = op->argumentKind();
    // An empty kind means the operation takes no argument. Both mismatches are caught before an
    // instance is looked for, so a wrong script line gets the same message whatever scene is
    // loaded.
    if (kind.empty() && !c.argument.is_null())
        FailCommand(expected, c.name + "." + c.operation + " takes no argument");
    if (!kind.empty() && c.argument.is_null())
        FailCommand(expected, c.name + "." + c.operation + " takes an argument (" + kind + ")");
    Component* instance = FindLiveInstance(engine, *type);
    if (!instance) FailCommand(expected, "there is no live " + c.name + " in the loaded scenes");
    // Exceptions from the operation become command failures that name the call; a DataError is
    // worded as an argument that does not fit, other standard exceptions as a failure of the
    // operation.
    try {
        op->Call(*instance, c.argument);
    } catch (const DataError& e) {
        FailCommand(expected, "the argument does not fit: " + std::string(e.what()));
    } catch (const std::exception& e) {
        FailCommand(expected, c.name + "." + c.operation + " failed: " + e.what());
    }
}

}  // namespace engine
