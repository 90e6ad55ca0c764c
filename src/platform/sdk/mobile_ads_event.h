#pragma once

#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace engine {

// One event of an ad (loaded, paid, closed...). Handlers may be added and removed from any
// thread while the SDK raises the event on its own: the SDK calls a copy of the list taken
// under the lock, so a handler may remove itself or add another without a deadlock.
template <class... Args>
class AdEvent {
  public:
    using Handler = std::function<void(Args...)>;

    // Returns the id that Remove takes.
    int Add(Handler handler) {
        std::lock_guard lock(mutex_);
        handlers_.emplace_back(nextId_, std::move(handler));
        return nextId_++;
    }
    void Remove(int id) {
        std::lock_guard lock(mutex_);
        std::erase_if(handlers_, [id](const auto& h) { return h.first == id; });
    }
    void Clear() {
        std::lock_guard lock(mutex_);
        handlers_.clear();
    }
    bool empty() const {
        std::lock_guard lock(mutex_);
        return handlers_.empty();
    }
    // What raising the event calls, in the order the handlers were added.
    std::vector<Handler> Handlers() const {
        std::lock_guard lock(mutex_);
        std::vector<Handler> copy;
        copy.reserve(handlers_.size());
        for (const auto& h : handlers_) copy.push_back(h.second);
        return copy;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<std::pair<int, Handler>> handlers_;
    int nextId_ = 1;
};

}  // namespace engine
