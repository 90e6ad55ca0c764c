#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

class Component;

namespace detail {
// Writes one engine-log error for a listener that threw, naming the element and the event.
void ReportListenerFailure(const Component& owner, const char* event, const char* what);
}  // namespace detail

// Code listeners of one UI event (a value change, an end of edit). Listeners run in the order
// they were added; one that throws is logged and the rest still run, so a faulty listener
// cannot leave a screen half-updated.
template <class... Args>
class UiEvent {
  public:
    using Listener = std::function<void(Args...)>;

    UiEvent(const Component& owner, const char* name) : owner_(owner), name_(name) {}
    UiEvent(const UiEvent&) = delete;
    UiEvent& operator=(const UiEvent&) = delete;

    void AddListener(Listener listener) { listeners_.push_back(std::move(listener)); }
    void RemoveAllListeners() { listeners_.clear(); }
    size_t listenerCount() const { return listeners_.size(); }

    // Listeners may add or remove listeners, or destroy the element, while they run: the call
    // works on the list as it was when it began and touches nothing of this event afterwards.
    void Invoke(Args... args) const {
        const std::vector<Listener> listeners = listeners_;
        const Component& owner = owner_;
        const char* name = name_;
        for (const Listener& listener : listeners) {
            try {
                listener(args...);
            } catch (const std::exception& e) {
                detail::ReportListenerFailure(owner, name, e.what());
            }
        }
    }

  private:
    const Component& owner_;
    const char* name_;
    std::vector<Listener> listeners_;
};

}  // namespace engine
