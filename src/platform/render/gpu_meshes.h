#pragma once

#include <epoxy/gl.h>

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/engine/math.h"

namespace engine {

class Engine;
struct Mesh;

// What each drawn copy of a mesh carries, in the renderer's per-frame instance buffer.
struct InstanceData {
    glm::mat4 model;      // local to world
    glm::vec3 normal[3];  // columns of the inverse transpose of the model's 3x3 part
    glm::vec4 color;
};

// One mesh on the GPU, ready for instanced drawing. Every vertex carries the normal of its face,
// so faces shade flat (a corner shared by faces at an angle is stored once per face); texture
// coordinates are a planar projection along the face's main axis, one texture per face of a
// unit cube.
class GpuMesh {
  public:
    explicit GpuMesh(const Mesh& mesh);
    ~GpuMesh();
    GpuMesh(const GpuMesh&) = delete;
    GpuMesh& operator=(const GpuMesh&) = delete;

    // Bounding sphere in the mesh's own space, for culling.
    const Vec3& boundsCentre() const { return boundsCentre_; }
    float boundsRadius() const { return boundsRadius_; }
    int indexCount() const { return indexCount_; }  // unsigned ints, three per triangle

    // Binds the vertex array with its per-instance attributes reading `buffer` from `offset`:
    // GL 3.3 has no base instance, so each batch points the attributes at its own slice.
    void BindWithInstances(GLuint buffer, std::size_t offset) const;

  private:
    GLuint vao_ = 0;
    GLuint vbo_ = 0;
    GLuint ebo_ = 0;
    int indexCount_ = 0;
    Vec3 boundsCentre_{0.0f};
    float boundsRadius_ = 0.0f;
};

// Meshes by MeshLibrary name, uploaded once. A mesh that cannot be read is reported once on the
// engine log and then left out of every frame.
class GpuMeshCache {
  public:
    const GpuMesh* Get(const std::string& name, Engine& engine);
    std::size_t size() const { return meshes_.size(); }

  private:
    std::unordered_map<std::string, std::unique_ptr<GpuMesh>> meshes_;  // null: failed
};

}  // namespace engine
