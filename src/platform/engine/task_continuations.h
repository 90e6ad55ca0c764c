#pragma once

#include <memory>
#include <vector>

#include "platform/engine/task.h"

namespace engine {

// Coroutines that awaited a task, resumed between frames once the task completed, and the
// awaits still waiting, so that shutdown can free their coroutines.
class TaskContinuations {
  public:
    void Schedule(Continuation c) { continuations_.push_back(std::move(c)); }
    void Track(std::weak_ptr<detail::TaskStateBase> state) { pending_.push_back(std::move(state)); }
    // Resumes what is scheduled, and what that schedules; while shutting down, destroys it.
    void Run(bool shuttingDown);
    // Shutdown: destroys every coroutine still waiting on work nobody will finish.
    void FreeWaiting();

  private:
    std::vector<Continuation> continuations_;
    std::vector<std::weak_ptr<detail::TaskStateBase>> pending_;
};

}  // namespace engine
