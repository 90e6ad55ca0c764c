#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/engine/sequence.h"

namespace engine {

class Clocks;
class Component;
class Log;

// The engine's running sequences: started under an owner component, resumed at the frame's
// sequence step when their wait is over, in the order they were started.
class SequenceRunner {
  public:
    SequenceRunner(const Clocks& clocks, Log& log) : clocks_(clocks), log_(log) {}

    void Start(Component& owner, Sequence sequence);
    void Stop(const Component& owner);
    void StopAll();
    size_t runningCount() const;
    // Resumes every sequence whose wait is over, then lets the finished ones go.
    void RunDue();
    // Frees the frames of finished and stopped sequences.
    void Sweep();

  private:
    struct Running {
        std::unique_ptr<SequenceRoot> root;
        Sequence top;
    };

    const Clocks& clocks_;
    Log& log_;
    std::vector<Running> sequences_;
};

}  // namespace engine
