#pragma once

#include <string>

namespace engine {

// A streamable asset: a prefab file under assets/ ("prefabs/levels/level_00.json"). An empty
// reference is "absent" and fails any instantiation at once.
struct AssetReference {
    std::string path;

    bool empty() const { return path.empty(); }
    bool operator==(const AssetReference&) const = default;
};

}  // namespace engine
