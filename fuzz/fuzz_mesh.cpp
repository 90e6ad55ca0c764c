// Mesh files as the physics world reads them: the file through the mesh library, then a collider
// of triangles and a convex one built from it in a running physics world.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz_support.h"
#include "platform/assets/asset_system.h"
#include "platform/assets/registry.h"
#include "platform/engine/game_object.h"
#include "platform/graphics/mesh.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"

namespace {

// The input of the moment, under whatever name the library asks for.
class InputSource final : public engine::AssetSource {
  public:
    std::string text;
    std::string ReadText(const std::string&) override { return text; }
};

// One engine for the whole run: a physics world takes far longer to make than a mesh to read.
// Each input gets a scene of its own, and the last one's colliders leave the world with it.
struct World {
    engine::Engine engine{{}};
    InputSource* source = nullptr;

    World() {
        fuzz::MakeDeterministic(engine);
        auto owned = std::make_unique<InputSource>();
        source = owned.get();
        engine.AddService<engine::AssetSystem>(engine, std::move(owned));
        engine.AddService<engine::PhysicsWorld>(engine);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static World world;
    // The library keeps every mesh it has read by name, so each input gets a name of its own.
    static std::uint64_t count = 0;
    const std::string name = "meshes/fuzz_" + std::to_string(++count) + ".json";
    world.source->text.assign(fuzz::AsText(data, size));

    engine::Scene& scene = world.engine.CreateEmptyScene("Fuzzed");
    try {
        engine::MeshLibrary::Get(name);
    } catch (const engine::DataError&) {
        return 0;
    }
    for (bool convex : {false, true}) {
        auto& collider = scene.CreateObject("Piece").AddComponent<engine::MeshCollider>();
        collider.mesh = name;
        collider.convex = convex;
    }
    world.engine.Frame(1.0 / 60.0);
    return 0;
}
