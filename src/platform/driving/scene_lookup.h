#pragma once

#include <string>

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"

namespace engine::driving {

// The first active object with `tag` in the loaded scenes (the active one first), or null.
GameObject* FindActiveWithTag(const std::string& tag);

// Calls fn(T&) for each component of type T in the loaded scenes until fn returns true;
// returns that component, or null.
template <class T, class Fn>
T* FindComponentWhere(Fn&& fn) {
    Engine* engine = Engine::TryCurrent();
    if (!engine) return nullptr;
    for (Scene* scene : engine->loadedScenes())
        for (const auto& object : scene->objects())
            for (T* c : object->GetComponents<T>())
                if (fn(*c)) return c;
    return nullptr;
}

}  // namespace engine::driving
