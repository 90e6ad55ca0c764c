#pragma once

#include <string>
#include <utility>

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"

namespace engine::driving {

// The first active object with `tag` in the engine's loaded scenes (the active one first), or
// null.
GameObject* FindActiveWithTag(Engine& engine, const std::string& tag);

// Calls fn(T&) for each component of type T in the engine's loaded scenes until fn returns true;
// returns that component, or null.
template <class T, class Fn>
T* FindComponentWhere(Engine& engine, Fn&& fn) {
    for (Scene* scene : engine.loadedScenes())
        for (const auto& object : scene->objects())
            for (T* c : object->GetComponents<T>())
                if (fn(*c)) return c;
    return nullptr;
}

// The same in the running engine's scenes, for game code that asks class-wide.
template <class T, class Fn>
T* FindComponentWhere(Fn&& fn) {
    Engine* engine = Engine::TryCurrent();
    return engine ? FindComponentWhere<T>(*engine, std::forward<Fn>(fn)) : nullptr;
}

}  // namespace engine::driving
