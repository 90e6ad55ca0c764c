#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/math.h"

namespace engine {

class Engine;

// Triangle geometry shared by the renderer and the physics colliders.
struct Mesh {
    std::vector<Vec3> vertices;
    std::vector<unsigned> indices;  // three per triangle, counter-clockwise seen from outside
};

// Meshes by name: the built-in primitives, or a file under assets/ ("meshes/loop.json" holding
// {"vertices": [[x, y, z], ...], "triangles": [i, j, k, ...]}).
//   "cube"      unit cube centred on the origin
//   "wedge"     a ramp: 1 x 1 footprint centred on the origin, floor at y = 0, rising from
//               height 0 at z = -0.5 to height 1 at z = +0.5 (scale it to make any ramp)
//   "cylinder"  radius 0.5, height 1 along Y, centred (16 sides)
//   "plane"     1 x 1 on the XZ plane, facing up
//   "sphere"    radius 0.5 (a low-poly one, for pickups)
class MeshLibrary {
  public:
    // Throws DataError when a file is missing or malformed.
    // Mesh files are read through `engine`'s asset streaming; shapes seen once are kept for
    // the process (mesh data does not change while the game runs).
    static std::shared_ptr<const Mesh> Get(const std::string& name, Engine& engine);
    // The same through the running engine, for the game and tools that have no engine at hand.
    static std::shared_ptr<const Mesh> Get(const std::string& name);
    static bool IsPrimitive(const std::string& name);

  private:
    static std::shared_ptr<const Mesh> Read(const std::string& name, Engine* engine);
};

}  // namespace engine
