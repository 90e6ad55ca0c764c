/*
 * Reads button bindings from JSON and, on a press, turns each one into a call on a component or
 * object. Reading checks only the shape of a binding; its type, operation and target object are
 * checked by RunBinding at the press, which hands back a reason as text for RunBindings to log.
 * Click runs the code listeners, then passes a copy of onClick to RunBindings. Either step can
 * destroy the button, so both functions hold a Ref to it and test that before going on.
 */
#include "platform/ui/button.h"

#include <exception>

#include "platform/assets/live_instance.h"
#include "platform/engine/component.h"
#include "platform/engine/engine.h"

namespace engine {

STUNTDRIVE_REGISTER_COMPONENT(Button, [](TypeInfo<Button>& t) {
    t.Base<Selectable>().Field("onClick", &Button::onClick);
});

std::string ButtonBinding::Describe() const {
    std::string text = component + "." + operation;
    // dump writes JSON, so a string argument appears in quotes and 3 appears as (3).
    if (!argument.is_null()) text += "(" + argument.dump() + ")";
    return text;
}

void FieldCodec<ButtonBinding>::Read(const nlohmann::json& v, ButtonBinding& out,
                                     ReferenceResolver& r) {
    if (!v.is_object()) detail::Expected("a binding object", v);
    for (auto it = v.begin(); it != v.end(); ++it) {
        const std::string& key = it.key();
        if (key != "target" && key != "component" && key != "operation" && key != "argument")
            throw DataError("unknown binding key '" + key +
                            "' (expected target, component, operation, argument)");
    }
    // Filled as a local and moved into `out` last, so a DataError leaves the caller's binding as
    // it was.
    ButtonBinding binding;
    for (const char* key : {"component", "operation"}) {
        auto it = v.find(key);
        // is_string must come before get, which throws the JSON library's own exception, not a
        // DataError, on another type.
        if (it == v.end() || !it->is_string() || it->get<std::string>().empty())
            throw DataError(std::string("a binding needs a non-empty '") + key + "'");
    }
    binding.component = v["component"].get<std::string>();
    binding.operation = v["operation"].get<std::string>();
    if (auto it = v.find("argument"); it != v.end()) binding.argument = *it;
    // Only the absence of the key selects the live instance. A written target that is gone by the
    // time of the press is reported as missing and never replaced by a live component.
    binding.liveInstance = !v.contains("target");
    if (binding.liveInstance && binding.component == "GameObject")
        throw DataError("GameObject.SetActive needs a 'target'");
    if (auto it = v.find("target"); it != v.end()) {
        try {
            FieldCodec<Ref<GameObject>>::Read(*it, binding.target, r);
        } catch (const DataError& e) {
            throw DataError(std::string("target: ") + e.what());
        }
    }
    out = std::move(binding);
}

// liveInstance is not written out: a binding without a target and one whose target is gone both
// show a null target.
FieldNode FieldCodec<ButtonBinding>::Node(const ButtonBinding& v) {
    const GameObject* target = v.target.get();
    return FieldNode::Of({{"target", target ? nlohmann::json(target->Path()) : nullptr},
                          {"component", v.component},
                          {"operation", v.operation},
                          {"argument", v.argument}});
}

namespace {

// Returns the reason the call failed, or empty on success. Exceptions become text here so that one
// failing operation does not stop the bindings after it. A DataError is reported as an argument
// that does not fit, even when the operation's own code threw it.
std::string CallOperation(const TypeDescriptor& type, Component& component,
                          const ButtonBinding& binding) {
    const OperationInfo* operation = type.FindOperation(binding.operation);
    if (!operation) return binding.component + " has no operation '" + binding.operation + "'";
    try {
        operation->Call(component, binding.argument);
    } catch (const DataError& e) {
        return std::string("the argument does not fit: ") + e.what();
    } catch (const std::exception& e) {
        return std::string("the operation failed: ") + e.what();
    }
    return {};
}

// Runs one binding; the reason it could not run, or empty when it ran.
std::string RunBinding(Engine& engine, const ButtonBinding& binding) {
    // Null both for "GameObject", which is handled by name below, and for an unregistered name, so
    // each path tests it before use.
    const TypeDescriptor* type = binding.component == "GameObject"
                                     ? nullptr
                                     : TypeRegistry::Global().Find(binding.component);
    if (binding.liveInstance) {
        if (!type) return "there is no component type '" + binding.component + "'";
        Component* live = FindLiveInstance(engine, *type);
        if (!live) return "there is no live " + binding.component + " in the loaded scenes";
        return CallOperation(*type, *live, binding);
    }
    GameObject* target = binding.target.get();
    if (!target) return "the target object is missing";
    // Showing and hiding panels is the commonest thing a button does, so objects themselves
    // take "GameObject.SetActive" with a true/false argument.
    if (binding.component == "GameObject") {
        if (binding.operation != "SetActive") return "objects only take SetActive";
        if (!binding.argument.is_boolean()) return "SetActive needs true or false";
        target->SetActive(binding.argument.get<bool>());
        return {};
    }
    if (!type) return "there is no component type '" + binding.component + "'";
    Component* component = nullptr;
    for (const auto& c : target->components()) {
        if (type->IsInstance(*c)) {
            component = c.get();
            break;
        }
    }
    if (!component) return "'" + target->Path() + "' has no " + binding.component + " component";
    return CallOperation(*type, *component, binding);
}

}  // namespace

void RunBindings(Component& owner, const std::string& kind, const std::string& event,
                 std::vector<ButtonBinding> bindings) {
    // The engine and path are fetched before the first call, because an operation may destroy the
    // owner and its failure must still be logged.
    Engine& engine = owner.engine();
    const std::string path = owner.gameObject().Path();
    const Ref<Component> self(&owner);
    for (size_t i = 0; i < bindings.size(); ++i) {
        // Something tore the scene down under us: the rest would only report missing targets.
        if (!self) break;
        const std::string reason = RunBinding(engine, bindings[i]);
        if (!reason.empty())
            engine.log().Error(kind + " '" + path + "' " + event + "[" + std::to_string(i) + "] " +
                               bindings[i].Describe() + ": " + reason);
    }
}

bool Button::Click() {
    if (!IsInteractable()) return false;
    const Ref<Button> self(this);
    clickListeners_.Invoke();
    // A listener may have torn the button down; the bindings are copied, as an operation may
    // rewrite them while they run.
    if (self) RunBindings(*this, "Button", "onClick", onClick);
    // True means the press was taken, even if a binding failed or the button is gone by now.
    return true;
}

// Compares the written names and argument without looking at the target. For a binding with
// argument 3, a pointer to 3 matches, a pointer to 4 does not, and nullptr does. A pointer to a
// JSON null matches only a binding whose argument is null.
bool Button::BindsTo(const std::string& type, const std::string& operation,
                     const nlohmann::json* argument) const {
    for (const ButtonBinding& b : onClick)
        if (b.component == type && b.operation == operation &&
            (!argument || b.argument == *argument))
            return true;
    return false;
}

}  // namespace engine
