/*
 * Hands actions from other threads to whoever takes them in batches, in the order they were
 * queued.
 */
#include "platform/sdk/mobile_ads_dispatcher.h"

#include <utility>

namespace engine {

void MobileAdsDispatcher::Enqueue(Action action) {
    std::lock_guard lock(mutex_);
    if (!closed_) queue_.push_back(std::move(action));
}

std::vector<MobileAdsDispatcher::Action> MobileAdsDispatcher::TakeAll() {
    std::lock_guard lock(mutex_);
    std::vector<Action> taken;
    // The caller runs the batch without the lock, so an action may enqueue another, which waits
    // for the next batch.
    taken.swap(queue_);
    return taken;
}

size_t MobileAdsDispatcher::pending() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

void MobileAdsDispatcher::Close() {
    // Declared outside the locked block so that the dropped actions are destroyed after the lock
    // is released.
    std::vector<Action> dropped;
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        dropped.swap(queue_);
    }
}

}  // namespace engine
