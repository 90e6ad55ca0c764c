#pragma once

#include "platform/assets/registry.h"
#include "platform/engine/component.h"
#include "platform/engine/engine.h"

namespace engine {

// The live instance of a type: the first component of it (derived types count) in the loaded
// scenes, in their order, preferring objects active in the hierarchy. Null when there is none.
Component* FindLiveInstance(Engine& engine, const TypeDescriptor& type);

}  // namespace engine
