/*
 * Walks the objects of the loaded scenes and returns at once on a match whose object is active;
 * otherwise the first inactive match, kept along the way, is the result.
 */
#include "platform/assets/live_instance.h"

#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"

namespace engine {

Component* FindLiveInstance(Engine& engine, const TypeDescriptor& type) {
    Component* inactive = nullptr;
    for (Scene* scene : engine.loadedScenes()) {
        for (const auto& object : scene->objects()) {
            for (const auto& component : object->components()) {
                if (!type.IsInstance(*component)) continue;
                if (object->activeInHierarchy()) return component.get();
                if (!inactive) inactive = component.get();
            }
        }
    }
    return inactive;
}

}  // namespace engine
