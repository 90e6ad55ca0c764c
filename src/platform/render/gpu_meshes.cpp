#include "platform/render/gpu_meshes.h"

#include <cmath>
#include <exception>
#include <map>
#include <tuple>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/graphics/mesh.h"

namespace engine {

namespace {

struct Vertex {
    Vec3 position;
    Vec3 normal;
    Vec2 uv;
};

// Chosen so that a texture reads the right way round, top up, on each face of a cube seen
// from outside.
Vec2 PlanarUv(const Vec3& p, const Vec3& n) {
    const Vec3 a = glm::abs(n);
    if (a.y >= a.x && a.y >= a.z) return {p.x + 0.5f, 0.5f - (n.y > 0 ? p.z : -p.z)};
    if (a.x >= a.z) return {0.5f + (n.x > 0 ? p.z : -p.z), 0.5f - p.y};
    return {0.5f + (n.z > 0 ? -p.x : p.x), 0.5f - p.y};
}

}  // namespace

GpuMesh::GpuMesh(const Mesh& mesh) {
    // Corners that share a face normal (the four of a cube's side, a cap's fan) are stored
    // once, so there are fewer vertices to shade; where faces meet at an angle each face keeps
    // its own copy of the corner, which keeps the edge sharp.
    std::vector<Vertex> vertices;
    std::vector<unsigned> indices;
    indices.reserve(mesh.indices.size());
    std::map<std::tuple<float, float, float, float, float, float>, unsigned> known;
    const size_t count = mesh.vertices.size();
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        if (mesh.indices[i] >= count || mesh.indices[i + 1] >= count ||
            mesh.indices[i + 2] >= count)
            continue;  // the library checks its files; this keeps a bad one from reading past
        const Vec3 p[3] = {mesh.vertices[mesh.indices[i]], mesh.vertices[mesh.indices[i + 1]],
                           mesh.vertices[mesh.indices[i + 2]]};
        // Counter-clockwise seen from outside: this cross product points out of the solid.
        Vec3 n = glm::cross(p[1] - p[0], p[2] - p[0]);
        const float length = glm::length(n);
        n = length > 1e-12f ? n / length : kUp;
        for (const Vec3& q : p) {
            const auto key = std::make_tuple(q.x, q.y, q.z, n.x, n.y, n.z);
            auto [it, added] = known.emplace(key, static_cast<unsigned>(vertices.size()));
            if (added) vertices.push_back({q, n, PlanarUv(q, n)});
            indices.push_back(it->second);
        }
    }
    indexCount_ = static_cast<int>(indices.size());

    if (!mesh.vertices.empty()) {
        Vec3 lo = mesh.vertices.front(), hi = lo;
        for (const Vec3& v : mesh.vertices) {
            lo = glm::min(lo, v);
            hi = glm::max(hi, v);
        }
        boundsCentre_ = 0.5f * (lo + hi);
        for (const Vec3& v : mesh.vertices)
            boundsRadius_ = std::fmax(boundsRadius_, glm::length(v - boundsCentre_));
    }

    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)),
                 vertices.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &ebo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);  // recorded in the vertex array
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(indices.size() * sizeof(unsigned)), indices.data(),
                 GL_STATIC_DRAW);
    const auto stride = static_cast<GLsizei>(sizeof(Vertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(Vertex, uv)));
    // Locations 3-6: model matrix columns, 7-9: normal matrix columns, 10: colour.
    for (GLuint location = 3; location <= 10; ++location) {
        glEnableVertexAttribArray(location);
        glVertexAttribDivisor(location, 1);
    }
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

GpuMesh::~GpuMesh() {
    glDeleteBuffers(1, &ebo_);
    glDeleteBuffers(1, &vbo_);
    glDeleteVertexArrays(1, &vao_);
}

void GpuMesh::BindWithInstances(GLuint buffer, std::size_t offset) const {
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    const auto stride = static_cast<GLsizei>(sizeof(InstanceData));
    auto at = [offset](std::size_t field) { return reinterpret_cast<const void*>(offset + field); };
    for (GLuint column = 0; column < 4; ++column)
        glVertexAttribPointer(3 + column, 4, GL_FLOAT, GL_FALSE, stride,
                              at(offsetof(InstanceData, model) + column * sizeof(glm::vec4)));
    for (GLuint column = 0; column < 3; ++column)
        glVertexAttribPointer(7 + column, 3, GL_FLOAT, GL_FALSE, stride,
                              at(offsetof(InstanceData, normal) + column * sizeof(glm::vec3)));
    glVertexAttribPointer(10, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(InstanceData, color)));
}

const GpuMesh* GpuMeshCache::Get(const std::string& name, Engine& engine) {
    if (auto it = meshes_.find(name); it != meshes_.end()) return it->second.get();
    std::unique_ptr<GpuMesh> uploaded;
    try {
        uploaded = std::make_unique<GpuMesh>(*MeshLibrary::Get(name, engine));
    } catch (const std::exception& e) {
        engine.log().Error("Renderer: mesh '" + name + "' cannot be drawn: " + e.what());
    }
    if (uploaded && uploaded->indexCount() == 0) uploaded.reset();
    return meshes_.emplace(name, std::move(uploaded)).first->second.get();
}

}  // namespace engine
