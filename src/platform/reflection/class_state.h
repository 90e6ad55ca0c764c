#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

namespace engine {

// Class-wide state of the game and the engine layer: static fields (the running scene's
// controller, flags one scene leaves for the next, ad statuses), class-wide events and
// callbacks. It lives as long as the process, a game host does not, so a second host in one
// process would start where the first one left off (a level already "instantiated", a finish
// already requested) and play differently from a fresh process. Every piece of it is listed
// here with a way back to its start value, and each new host puts all of it back first.
//
// Pieces are added from static initialisers, on one thread before main runs; restoring happens
// on the main thread while no engine is running.
class ClassWideState {
  public:
    using Restore = std::function<void()>;

    // `name` says whose state it is ("VRO_PlayUI.LevelInstantiated"), for tests and debugging.
    // Returns true so that a namespace-scope `static const bool` can call it.
    static bool Add(std::string name, Restore restore);
    // Every piece back to its start value, as a process start leaves it.
    static void RestoreAll();
    static std::vector<std::string> Names();
};

// Remembers `*variable` as it is now as its start value. Call it where the variable is defined,
// after its definition (the registry's `.Static` does), so the value taken is the initialised
// one: within one file, variables are initialised in the order they are written.
template <class V>
bool RememberStartValue(std::string name, V* variable) {
    if constexpr (requires { variable->load(); }) {  // std::atomic: copied through its value
        auto start = variable->load();
        return ClassWideState::Add(std::move(name), [variable, start] { variable->store(start); });
    } else {
        static_assert(std::is_copy_assignable_v<V>,
                      "class-wide state without a copyable start value needs its own Restore");
        return ClassWideState::Add(std::move(name),
                                   [variable, start = *variable] { *variable = start; });
    }
}

}  // namespace engine
