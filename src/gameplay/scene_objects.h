#pragma once

#include "platform/engine/game_object.h"

// Panels and notices are shown and hidden by activation; a reference left empty in the scene
// data is skipped, as every flow of the gameplay controller expects.
inline void Show(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (engine::GameObject* o = object.get()) o->SetActive(shown);
}

inline bool Shown(const engine::Ref<engine::GameObject>& object) {
    return object && object->activeInHierarchy();
}
