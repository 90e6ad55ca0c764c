#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/engine/component.h"

namespace engine {

// The started components each per-frame hook may have something to do for, in creation order.
// A component joins every list when it starts and leaves a list the first time the base
// class's empty hook runs for it (it does not override that hook), so a frame walks the few
// dozen components that act rather than every component of the loaded scenes.
class ComponentHooks {
  public:
    void Add(Component& component);
    void Remove(Component& component);

    // Calls `call(component)` for each live component of the hook's list, in creation order.
    // Components that start during the walk wait for the next one.
    template <class Fn>
    void Run(ComponentHook hook, Fn&& call) {
        std::vector<Component*>& list = lists_[static_cast<std::size_t>(hook)];
        const std::size_t count = list.size();
        for (std::size_t i = 0; i < count && i < list.size(); ++i) {
            Component* c = list[i];
            if (!c || !c->live_) continue;
            call(*c);
            // Compared first: the call may have destroyed the component (and Remove cleared
            // its slot).
            if (list[i] == c && c->HookUnused(hook)) {
                list[i] = nullptr;
                gaps_ = true;
            }
        }
    }

    // Drops the cleared slots; never during a walk.
    void Compact();

  private:
    std::array<std::vector<Component*>, kComponentHookCount> lists_;
    bool gaps_ = false;
};

}  // namespace engine
