#pragma once

#include <string>
#include <vector>

#include "platform/base/ref.h"

namespace engine {

class Clocks;
class Component;
class Log;

// Operations called by name after a delay of scaled time (`Invoke`), at the frame's delayed-call
// step.
class DelayedCalls {
  public:
    DelayedCalls(const Clocks& clocks, Log& log) : clocks_(clocks), log_(log) {}

    void Add(Component& target, const std::string& operation, float delay);
    bool IsPending(const Component& target, const std::string& operation) const;
    // Every pending call of `target`, or only those of `operation` when it is given.
    void Cancel(const Component& target, const std::string* operation);
    void RunDue();

  private:
    struct Call {
        Ref<Component> target;
        std::string operation;
        double due;
        bool cancelled = false;
    };

    const Clocks& clocks_;
    Log& log_;
    std::vector<Call> calls_;
};

}  // namespace engine
