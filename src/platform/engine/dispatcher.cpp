#include "platform/engine/dispatcher.h"

namespace engine {

void MainThreadDispatcher::Post(std::function<void()> action) {
    std::lock_guard lock(mutex_);
    queue_.push_back({{}, false, std::move(action)});
}

void MainThreadDispatcher::Post(const Object& target, std::function<void()> action) {
    std::lock_guard lock(mutex_);
    queue_.push_back({target.handleSlot(), true, std::move(action)});
}

void MainThreadDispatcher::Drain() {
    // Bounded rounds: an action that keeps re-posting itself runs once per round, and the rest
    // waits for the next frame instead of spinning here forever.
    for (int round = 0; round < 64; ++round) {
        std::vector<Item> batch;
        {
            std::lock_guard lock(mutex_);
            if (queue_.empty()) return;
            batch.swap(queue_);
        }
        for (auto& item : batch) {
            if (item.hasTarget) {
                auto slot = item.target.lock();
                if (!slot || !slot->object) continue;
            }
            item.action();
        }
    }
}

bool MainThreadDispatcher::Empty() const {
    std::lock_guard lock(mutex_);
    return queue_.empty();
}

}  // namespace engine
