#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/base/ref.h"

namespace engine {

// Work handed to the main thread from any thread (SDK callbacks, worker threads). The queue is
// drained between frames; an action bound to a target is skipped if the target was destroyed.
class MainThreadDispatcher {
  public:
    void Post(std::function<void()> action);
    void Post(const Object& target, std::function<void()> action);
    // Runs everything queued so far, including what those actions queue while running.
    void Drain();
    bool Empty() const;

  private:
    struct Item {
        std::weak_ptr<HandleSlot> target;
        bool hasTarget = false;
        std::function<void()> action;
    };
    mutable std::mutex mutex_;
    std::vector<Item> queue_;
};

}  // namespace engine
