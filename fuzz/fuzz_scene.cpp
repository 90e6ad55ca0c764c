// Scene and prefab files: read, checked, expanded (nested shipped prefabs included), built into a
// running engine with the game's own components and physics, and run for a few frames. The input
// is one file; it may name any shipped prefab, and itself.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz_support.h"
#include "platform/assets/asset_system.h"
#include "platform/assets/data_scene_source.h"
#include "platform/assets/registry.h"
#include "platform/physics/physics_world.h"

namespace {

constexpr const char* kFile = "fuzz/input.json";
constexpr int kFrames = 3;

// ReadBuildScenes reads the scene list under its one fixed name.
class ListSource final : public engine::AssetSource {
  public:
    explicit ListSource(std::string text) : text_(std::move(text)) {}
    std::string ReadText(const std::string&) override { return text_; }

  private:
    std::string text_;
};

void RunFrames(engine::Engine& engine) {
    for (int i = 0; i < kFrames; ++i) engine.Frame(1.0 / 60.0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::ShippedAssets();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(fuzz::AsText(data, size));

    ListSource list(text);
    try {
        engine::ReadBuildScenes(list);
    } catch (const engine::DataError&) {
    }

    // The finish bay and the garage keep progress, so the engine has a store, fresh each time.
    const auto& dir = fuzz::ScratchDir();
    fuzz::EmptyFolder(dir);
    engine::Engine engine({.dataDir = dir, .assetsDir = STUNTDRIVE_SOURCE_ASSETS, .seed = 0});
    fuzz::MakeDeterministic(engine);
    auto& assets = engine.AddService<engine::AssetSystem>(
        engine, std::make_unique<fuzz::OverlaySource>(kFile, text));
    engine.AddService<engine::PhysicsWorld>(engine);
    engine.SetSceneSource(std::make_unique<engine::DataSceneSource>(assets.parser(), engine.log()));

    // As a scene, loaded the way the game loads one.
    engine.SetBuildScenes({{"Fuzzed", kFile}});
    if (engine.LoadSceneNow(0)) RunFrames(engine);

    // As a prefab, into the running scene (an empty one when the file is no scene).
    if (!engine.activeScene()) engine.CreateEmptyScene("Fuzzed");
    if (assets.InstantiateNow({kFile})) RunFrames(engine);
    return 0;
}
