/*
 * Supplies triangle meshes by name, generating the primitives in code and reading any other name
 * as a JSON file. Both Get overloads end in Read, which looks in a process-wide cache under a
 * mutex, builds or loads a missing mesh with the mutex released, and then stores it. Callers share
 * immutable meshes through shared_ptr, so a mesh outlives the clearing of the cache while someone
 * holds it. A file that fails to load throws before the store, so the next request tries again.
 */
#include "platform/graphics/mesh.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <unordered_map>

#include "platform/assets/asset_system.h"
#include "platform/assets/registry.h"
#include "platform/reflection/class_state.h"
#include "platform/reflection/json_number.h"
#include "platform/reflection/json_text.h"

namespace engine {

namespace {

// Corners go counter-clockwise seen from outside, split into a-b-c and a-c-d. Each quad adds its
// own four vertices; on a mesh that already has four, the new indices are 4, 5, 6, 4, 6, 7.
void AddQuad(Mesh& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
    const unsigned base = static_cast<unsigned>(m.vertices.size());
    m.vertices.insert(m.vertices.end(), {a, b, c, d});
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

Mesh Cube() {
    Mesh m;
    const float h = 0.5f;
    AddQuad(m, {-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h});      // +Z
    AddQuad(m, {h, -h, -h}, {-h, -h, -h}, {-h, h, -h}, {h, h, -h});  // -Z
    AddQuad(m, {h, -h, h}, {h, -h, -h}, {h, h, -h}, {h, h, h});      // +X
    AddQuad(m, {-h, -h, -h}, {-h, -h, h}, {-h, h, h}, {-h, h, -h});  // -X
    AddQuad(m, {-h, h, h}, {h, h, h}, {h, h, -h}, {-h, h, -h});      // +Y
    AddQuad(m, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h});  // -Y
    return m;
}

Mesh Wedge() {
    Mesh m;
    const float h = 0.5f;
    // Slope, floor, back wall; then the two triangular sides.
    AddQuad(m, {-h, 0, -h}, {-h, 1, h}, {h, 1, h}, {h, 0, -h});
    AddQuad(m, {-h, 0, -h}, {h, 0, -h}, {h, 0, h}, {-h, 0, h});
    AddQuad(m, {h, 0, h}, {h, 1, h}, {-h, 1, h}, {-h, 0, h});
    // Taken after the three quads, so the sides use vertices 12 to 17. They are wound in opposite
    // senses because they face opposite ways.
    const unsigned base = static_cast<unsigned>(m.vertices.size());
    m.vertices.insert(m.vertices.end(),
                      {{h, 0, -h}, {h, 1, h}, {h, 0, h}, {-h, 0, -h}, {-h, 0, h}, {-h, 1, h}});
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base + 3, base + 4, base + 5});
    return m;
}

// Each side adds a wall quad and one triangle for each cap, 10 vertices and 12 indices, so 16
// sides give 160 and 192.
Mesh Cylinder(int sides = 16) {
    Mesh m;
    const float r = 0.5f, h = 0.5f;
    for (int i = 0; i < sides; ++i) {
        // The float factor comes first, so the division by sides is not an integer one.
        const float a0 = 2.0f * 3.14159265f * i / sides, a1 = 2.0f * 3.14159265f * (i + 1) / sides;
        const Vec3 p0{r * std::cos(a0), 0, r * std::sin(a0)},
            p1{r * std::cos(a1), 0, r * std::sin(a1)};
        // The angle runs from +X towards +Z, clockwise seen from above, so p1 has to come before
        // p0 for the wall to face outwards.
        AddQuad(m, p1 + Vec3(0, -h, 0), p0 + Vec3(0, -h, 0), p0 + Vec3(0, h, 0),
                p1 + Vec3(0, h, 0));
        const unsigned base = static_cast<unsigned>(m.vertices.size());
        m.vertices.insert(m.vertices.end(), {{0, h, 0},
                                             p1 + Vec3(0, h, 0),
                                             p0 + Vec3(0, h, 0),
                                             {0, -h, 0},
                                             p0 + Vec3(0, -h, 0),
                                             p1 + Vec3(0, -h, 0)});
        m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base + 3, base + 4, base + 5});
    }
    return m;
}

Mesh Plane() {
    Mesh m;
    AddQuad(m, {-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0, -0.5f}, {-0.5f, 0, -0.5f});
    return m;
}

// A grid of rings + 1 rows and segments + 1 columns, 77 vertices by default. The last column
// repeats the first, so a + 1 below never leaves its row. Each pole is a whole row of coinciding
// points, which leaves triangles of practically no area there.
Mesh Sphere(int rings = 6, int segments = 10) {
    Mesh m;
    const float pi = 3.14159265f;
    for (int r = 0; r <= rings; ++r)
        for (int s = 0; s <= segments; ++s) {
            const float th = pi * r / rings, ph = 2 * pi * s / segments;
            m.vertices.push_back({0.5f * std::sin(th) * std::cos(ph), 0.5f * std::cos(th),
                                  0.5f * std::sin(th) * std::sin(ph)});
        }
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            // For r = 1, s = 0 with 10 segments, a = 11 and b = 22, giving the triangles 11-12-22
            // and 12-23-22.
            const unsigned a = static_cast<unsigned>(r * (segments + 1) + s),
                           b = a + static_cast<unsigned>(segments + 1);
            m.indices.insert(m.indices.end(), {a, a + 1, b, a + 1, b + 1, b});
        }
    return m;
}

std::shared_ptr<const Mesh> FromFile(const std::string& path, Engine* engine) {
    AssetSystem* assets = engine ? engine->service<AssetSystem>() : nullptr;
    if (!assets) throw DataError(path + ": no asset streaming to read the mesh with");
    nlohmann::json j;
    try {
        j = ParseJsonText(assets->source().ReadText(path));
    } catch (const std::exception& e) {
        throw DataError(path + ": " + e.what());
    }
    auto mesh = std::make_shared<Mesh>();
    // is_object must come first, because indexing another kind of value by key throws. On an
    // object a missing key reads as null, which then fails is_array.
    if (!j.is_object() || !j["vertices"].is_array() || !j["triangles"].is_array())
        throw DataError(path + ": a mesh needs \"vertices\" and \"triangles\"");
    // Coordinates are checked before they are read: a string would throw a JSON error that names
    // no file, and 1e300 would become an infinite vertex in the physics world.
    const auto coordinate = [](const nlohmann::json& n) { return JsonReal<float>(n).has_value(); };
    for (const auto& v : j["vertices"]) {
        if (!v.is_array() || v.size() != 3 || !std::all_of(v.begin(), v.end(), coordinate))
            throw DataError(path + ": a vertex is [x, y, z] of " + RealRangeText<float>());
        mesh->vertices.push_back(
            {*JsonReal<float>(v[0]), *JsonReal<float>(v[1]), *JsonReal<float>(v[2])});
    }
    for (const auto& i : j["triangles"]) {
        // Vertices are read first so that indices can be checked against them: with four vertices
        // 3 passes and 4 is refused, as are negative and fractional numbers.
        if (!i.is_number_unsigned() || i.get<size_t>() >= mesh->vertices.size())
            throw DataError(path + ": a triangle index is out of range");
        mesh->indices.push_back(i.get<unsigned>());
    }
    if (mesh->indices.size() % 3 != 0)
        throw DataError(path + ": the triangle list is not a multiple of three");
    return mesh;
}

}  // namespace

// Must list the same names as the chain in Read. Matching is exact, so "Cube" is taken for a file
// path.
bool MeshLibrary::IsPrimitive(const std::string& name) {
    return name == "cube" || name == "wedge" || name == "cylinder" || name == "plane" ||
           name == "sphere";
}

namespace {

// Meshes by name. A file's mesh is read through the running host's asset source and kept by
// its path alone, so another host (another assets folder, a test's own files) starts without
// them rather than being handed meshes of the first one's files.
struct MeshCache {
    std::mutex mutex;
    std::unordered_map<std::string, std::shared_ptr<const Mesh>> meshes;
};

MeshCache& Cache() {
    // Built on first use, so it is ready for callers that run during static initialisation.
    static MeshCache cache;
    return cache;
}

const bool kMeshCacheRestored = ClassWideState::Add("MeshLibrary cache", [] {
    MeshCache& cache = Cache();
    std::lock_guard lock(cache.mutex);
    cache.meshes.clear();
});

}  // namespace

std::shared_ptr<const Mesh> MeshLibrary::Get(const std::string& name) {
    // Without a running engine this passes null: primitives and cached meshes still work, while a
    // file not yet cached throws DataError.
    return Read(name, Engine::TryCurrent());
}

std::shared_ptr<const Mesh> MeshLibrary::Get(const std::string& name, Engine& engine) {
    return Read(name, &engine);
}

std::shared_ptr<const Mesh> MeshLibrary::Read(const std::string& name, Engine* engine) {
    std::mutex& mutex = Cache().mutex;
    auto& cache = Cache().meshes;
    {
        // Held for the lookup only, so a slow file read does not block other threads asking for
        // meshes.
        std::lock_guard lock(mutex);
        if (auto it = cache.find(name); it != cache.end()) return it->second;
    }
    std::shared_ptr<const Mesh> mesh;
    if (name == "cube")
        mesh = std::make_shared<Mesh>(Cube());
    else if (name == "wedge")
        mesh = std::make_shared<Mesh>(Wedge());
    else if (name == "cylinder")
        mesh = std::make_shared<Mesh>(Cylinder());
    else if (name == "plane")
        mesh = std::make_shared<Mesh>(Plane());
    else if (name == "sphere")
        mesh = std::make_shared<Mesh>(Sphere());
    else
        mesh = FromFile(name, engine);
    std::lock_guard lock(mutex);
    // Two threads may build the same name at once. emplace keeps the first mesh and the second
    // caller gets its own equal copy, so meshes should not be told apart by address.
    cache.emplace(name, mesh);
    return mesh;
}

}  // namespace engine
