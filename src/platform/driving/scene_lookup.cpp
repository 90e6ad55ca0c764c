/*
 * Walks the loaded scenes in order and returns the first object that is active, carries the tag
 * and is not already marked for destruction.
 */
#include "platform/driving/scene_lookup.h"

namespace engine::driving {

GameObject* FindActiveWithTag(Engine& engine, const std::string& tag) {
    for (Scene* scene : engine.loadedScenes())
        for (const auto& object : scene->objects())
            if (object->activeInHierarchy() && object->CompareTag(tag) &&
                !object->destroyRequested())
                return object.get();
    return nullptr;
}

}  // namespace engine::driving
