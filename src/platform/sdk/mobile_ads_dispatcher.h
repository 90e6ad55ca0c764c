#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace engine {

// The mobile ads SDK's main-thread dispatcher: work that the SDK's callbacks, raised on the
// SDK's own thread, hand to the game's main thread. Any thread may enqueue; the SDK service
// takes the queue once a frame, between frames, and runs it on the main thread.
class MobileAdsDispatcher {
  public:
    using Action = std::function<void()>;

    // Dropped once the dispatcher is closed: nobody is left to run it.
    void Enqueue(Action action);
    // Everything queued so far, in order; what those actions enqueue while they run waits for
    // the next take, so an action that re-queues itself cannot hold the frame up.
    std::vector<Action> TakeAll();
    size_t pending() const;
    // Drops what is queued and refuses what comes later.
    void Close();

  private:
    mutable std::mutex mutex_;
    std::vector<Action> queue_;
    bool closed_ = false;
};

}  // namespace engine
