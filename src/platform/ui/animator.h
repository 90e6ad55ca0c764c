#pragma once

#include <map>
#include <string>

#include "platform/assets/registry.h"
#include "platform/engine/component.h"

namespace engine {

// The parameters of an element's animations, declared in data: bools hold until changed,
// triggers stay set until the state machine consumes them (or code resets them). Naming a
// parameter that was not declared logs "Parameter 'X' does not exist." and changes nothing.
// Every change is traced as an "animator" event.
class Animator : public Component {
  public:
    float speed = 1.0f;

    void SetBool(const std::string& name, bool value);
    bool GetBool(const std::string& name) const;  // false for unknown names

    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    bool GetTrigger(const std::string& name) const;  // false for unknown names
    // True, and the trigger cleared, when it was set: how a transition takes it.
    bool ConsumeTrigger(const std::string& name);

    bool HasBool(const std::string& name) const { return bools_.count(name) != 0; }
    bool HasTrigger(const std::string& name) const { return triggers_.count(name) != 0; }
    const std::map<std::string, bool>& bools() const { return bools_; }
    const std::map<std::string, bool>& triggers() const { return triggers_; }

    static void Describe(TypeInfo<Animator>& t);

  private:
    // The parameter's slot, or null (and the log line) when it was not declared.
    bool* Find(std::map<std::string, bool>& kind, const std::string& name) const;
    const bool* Find(const std::map<std::string, bool>& kind, const std::string& name) const;
    void Change(bool& slot, const std::string& name, bool value);

    std::map<std::string, bool> bools_;
    std::map<std::string, bool> triggers_;
};

}  // namespace engine
