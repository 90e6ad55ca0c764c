/*
 * Looks up named boolean parameters in two maps and changes them in place. Reads and writes alike
 * go through a Find overload, which logs a name that is not in the map. Writes then pass through
 * Change, which sets the slot and emits the trace event. No setter inserts a key, so the set of
 * names stays as the data fields filled it.
 */
#include "platform/ui/animator.h"

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"

namespace engine {

STUNTDRIVE_REGISTER_COMPONENT(Animator, &Animator::Describe);

void Animator::Describe(TypeInfo<Animator>& t) {
    t.Field("bools", &Animator::bools_)
        .Field("triggers", &Animator::triggers_)
        .Field("speed", &Animator::speed);
}

namespace {
void ReportUnknown(const Component& self, const std::string& name) {
    self.engine().log().Error("Parameter '" + name + "' does not exist.");
}
}  // namespace

bool* Animator::Find(std::map<std::string, bool>& kind, const std::string& name) const {
    auto it = kind.find(name);
    if (it != kind.end()) return &it->second;
    ReportUnknown(*this, name);
    return nullptr;
}

const bool* Animator::Find(const std::map<std::string, bool>& kind, const std::string& name) const {
    auto it = kind.find(name);
    if (it != kind.end()) return &it->second;
    ReportUnknown(*this, name);
    return nullptr;
}

void Animator::Change(bool& slot, const std::string& name, bool value) {
    // Writing the value already held stops here, so two SetTrigger calls in a row give at most one
    // event.
    if (slot == value) return;
    slot = value;
    TraceBus& trace = engine().trace();
    // The object path is built only while tracing is on.
    if (trace.active())
        trace.Emit("animator",
                   {{"object", gameObject().Path()}, {"parameter", name}, {"value", value}});
}

void Animator::SetBool(const std::string& name, bool value) {
    if (bool* slot = Find(bools_, name)) Change(*slot, name, value);
}

bool Animator::GetBool(const std::string& name) const {
    const bool* slot = Find(bools_, name);
    return slot && *slot;
}

void Animator::SetTrigger(const std::string& name) {
    if (bool* slot = Find(triggers_, name)) Change(*slot, name, true);
}

void Animator::ResetTrigger(const std::string& name) {
    if (bool* slot = Find(triggers_, name)) Change(*slot, name, false);
}

bool Animator::GetTrigger(const std::string& name) const {
    const bool* slot = Find(triggers_, name);
    return slot && *slot;
}

bool Animator::ConsumeTrigger(const std::string& name) {
    bool* slot = Find(triggers_, name);
    // An unset trigger returns false silently; an undeclared one has also been logged by Find.
    // After one SetTrigger, the first call here returns true and the next false.
    if (!slot || !*slot) return false;
    Change(*slot, name, false);
    return true;
}

}  // namespace engine
