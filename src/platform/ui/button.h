#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/assets/registry.h"
#include "platform/base/ref.h"
#include "platform/engine/game_object.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui_event.h"

namespace engine {

// One call a button makes when pressed, written in data: the registered operation
// `operation` of the first component of registered type `component` on `target`, or, with
// component "GameObject", SetActive(true or false) of the target object itself. A binding
// written without a target calls the live instance of `component` at the time of the press,
// which lets level data loaded into a scene call that scene's controller.
struct ButtonBinding {
    Ref<GameObject> target;
    std::string component;      // a registered type name, "VRO_PlayUI"
    std::string operation;      // a registered operation of that type
    nlohmann::json argument;    // null when the operation takes none
    bool liveInstance = false;  // no target was written

    // "VRO_PlayUI.SelectLevel(3)" for logs and tools.
    std::string Describe() const;
};

// {"target": {"ref": "Canvas/Menu"}, "component": "VRO_PlayUI", "operation": "Play",
//  "argument": 3}. target and argument may be left out; unknown keys are refused so that a
// misspelt key is not silently dropped.
template <>
struct FieldCodec<ButtonBinding> {
    static void Read(const nlohmann::json& v, ButtonBinding& out, ReferenceResolver& r);
    static FieldNode Node(const ButtonBinding& v);
};

// Runs data bindings in order, as a press does (the list is the caller's copy, so an operation
// may rewrite the owner's). One that cannot run is written to the engine log as
// "KIND 'path' EVENT[i] binding: reason", and the rest still run; once the owner is gone the
// rest are skipped.
void RunBindings(Component& owner, const std::string& kind, const std::string& event,
                 std::vector<ButtonBinding> bindings);

// A push button. A press runs the code listeners first, then the data bindings in order.
class Button : public Selectable {
  public:
    Button() : clickListeners_(*this, "onClick") {}

    std::vector<ButtonBinding> onClick;

    void AddListener(std::function<void()> listener) {
        clickListeners_.AddListener(std::move(listener));
    }
    void RemoveAllListeners() { clickListeners_.RemoveAllListeners(); }

    // The player's press. Nothing happens (and false comes back) unless the button is
    // interactable and active. A binding that cannot run is logged and the rest still run.
    bool Click();

    // Whether a binding calls type.operation; a null argument matches any argument.
    bool BindsTo(const std::string& type, const std::string& operation,
                 const nlohmann::json* argument) const;
    const std::vector<ButtonBinding>& bindings() const { return onClick; }

  private:
    UiEvent<> clickListeners_;
};

}  // namespace engine
