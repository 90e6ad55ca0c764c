#include "platform/engine/component_hooks.h"

#include <algorithm>

namespace engine {

void ComponentHooks::Add(Component& component) {
    Compact();
    component.inHooks_ = true;
    // Creation order, as the hooks have always run: a component that starts late still comes
    // before those created after it.
    for (std::vector<Component*>& list : lists_) {
        const auto at = std::lower_bound(list.begin(), list.end(), &component,
                                         [](const Component* a, const Component* b) {
                                             return a->engineIndex_ < b->engineIndex_;
                                         });
        list.insert(at, &component);
    }
}

void ComponentHooks::Remove(Component& component) {
    if (!component.inHooks_) return;
    component.inHooks_ = false;
    for (std::vector<Component*>& list : lists_) {
        const auto it = std::find(list.begin(), list.end(), &component);
        if (it == list.end()) continue;
        *it = nullptr;
        gaps_ = true;
    }
}

void ComponentHooks::Compact() {
    if (!gaps_) return;
    for (std::vector<Component*>& list : lists_) std::erase(list, nullptr);
    gaps_ = false;
}

}  // namespace engine
