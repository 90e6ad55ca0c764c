#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/assets/live_instance.h"
#include "platform/reflection/field_node.h"

namespace engine {

class Component;
class Engine;
class TypeDescriptor;

// A path into the running game, named by the game's own type and field names:
//   VRO_PlayUI.stars[2].active
//   VRO_PlayUI.CurrentCar/VehicleController.maxEngineRPM
struct ScriptPath {
    struct Step {
        enum class Kind { Member, Index, Component };
        Kind kind;
        std::string name;  // Member and Component
        size_t index = 0;  // Index
    };

    std::string text;  // as written
    std::string type;  // the leading Type
    std::vector<Step> steps;
};

// Throws std::invalid_argument naming the column and what was wrong.
ScriptPath ParsePath(const std::string& text);

// A path that does not lead anywhere. `permanent` errors (an unknown type or field) cannot go
// away by waiting, so `until` gives up on them at once.
struct PathError : std::runtime_error {
    PathError(const std::string& message, bool permanent)
        : std::runtime_error(message), permanent(permanent) {}
    bool permanent;
};

// What the path names now. Object steps: .active (in the hierarchy), .activeSelf, .name, .tag,
// .position (world); a component's own field of the same name wins over them.
FieldNode ResolvePath(Engine& engine, const ScriptPath& path);

}  // namespace engine
