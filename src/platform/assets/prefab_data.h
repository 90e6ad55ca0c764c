#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/engine/math.h"

namespace engine {

class TypeDescriptor;

// One field value as written in a data file. References inside it resolve against the file it
// was written in (its scope), which for a nested prefab's override is the outer file.
struct FieldData {
    std::string name;
    nlohmann::json value;
    int scope = 0;
};

struct ComponentData {
    const TypeDescriptor* type = nullptr;
    std::string typeName;
    bool enabled = true;  // "enabled": false keeps the component switched off until enabled
    std::vector<FieldData> fields;
};

// An object tree with nested prefabs expanded and overrides applied: everything the main thread
// needs to create the objects without touching a file.
struct ObjectData {
    std::string name;
    std::string tag = "Untagged";
    bool active = true;
    Vec3 position{0.0f};
    Vec3 rotation{0.0f};  // Euler degrees
    Vec3 scale{1.0f};
    std::vector<ComponentData> components;
    std::vector<ObjectData> children;
    std::string source;           // the file that wrote this object, for messages
    std::vector<int> scopeRoots;  // the reference scopes whose root this object is
};

// Where references of one scope resolve: a prefab's root object, or a scene's top level.
struct ScopeData {
    std::string file;
    bool sceneTopLevel = false;
};

// A parsed prefab (one root) or scene (any number of top-level objects).
struct PrefabData {
    std::string file;
    std::vector<ObjectData> roots;
    std::vector<ScopeData> scopes;  // scope 0 is the file itself
    size_t objectCount = 0;
    int levels = 0;      // how deep the objects nest: 1 for objects without children
    std::string skybox;  // scenes only: the sky material
};

}  // namespace engine
