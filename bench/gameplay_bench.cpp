// One 60 Hz gameplay frame of level 0 with the car driving, beside the same world stepped by
// Bullet alone: the difference is what the engine and the game add to the physics.
#include <benchmark/benchmark.h>

#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>

#include <unistd.h>
#include <filesystem>

#include "core/store_keys.h"
#include "gameplay/vro_play_ui.h"
#include "platform/host/game_host.h"
#include "platform/physics/physics_world.h"
#include "platform/store/progress_store.h"
#include "streaming/load_env_asset_ref.h"

namespace {

bool WorldStreamedIn() {
    const LoadEnvAssetRef* streaming = LoadEnvAssetRef::instance.get();
    return streaming && static_cast<size_t>(streaming->index) >= streaming->enviorenmnet.size() + 1;
}

struct DrivingLevel {
    std::filesystem::path dir;
    std::unique_ptr<engine::GameHost> host;

    explicit DrivingLevel(int level) {
        dir = std::filesystem::temp_directory_path() /
              ("stuntdrive-bench-level-" + std::to_string(getpid()));
        std::filesystem::remove_all(dir);
        host = std::make_unique<engine::GameHost>(engine::GameHost::Options{dir, {}, 1, {}});
        host->Start();
        engine::Engine& e = host->engine();
        e.store().SetInt(keys::level_number, level);
        e.store().SetInt(keys::MMum, 0);
        e.RequestSceneLoad("VRO_GamePlay");
        for (int i = 0; i < 600 && !VRO_PlayUI::LevelInstantiated; ++i) host->Frame(1.0 / 60);
        // The world around the level streams in a piece at a time: measure the whole of it.
        for (int i = 0; i < 6000 && !WorldStreamedIn(); ++i) host->Frame(1.0 / 60);
        e.input().SetAxis(engine::DriveAxis::Gas, 1.0f);
        for (int i = 0; i < 60; ++i) host->Frame(1.0 / 60);
    }
    ~DrivingLevel() {
        host.reset();
        std::filesystem::remove_all(dir);
    }
};

void GameplayFrames(benchmark::State& state, int levelNumber) {
    DrivingLevel level(levelNumber);
    for (auto _ : state) level.host->Frame(1.0 / 60);
}

// The same world, stepped for the same 1/60 s of game time at the same internal step.
void BulletSteps(benchmark::State& state, int levelNumber) {
    DrivingLevel level(levelNumber);
    engine::PhysicsWorld* world = level.host->engine().service<engine::PhysicsWorld>();
    const float fixed = level.host->engine().clocks().fixedDeltaTime();
    const btScalar internal = fixed / static_cast<float>(world->substeps());
    for (auto _ : state) world->bullet().stepSimulation(1.0f / 60.0f, 64, internal);
}

// 600 frames: ten seconds of driving from the start. Each repetition loads the level afresh.
void BM_GameplayFrameLevel0(benchmark::State& state) {
    GameplayFrames(state, 0);
}
BENCHMARK(BM_GameplayFrameLevel0)->Unit(benchmark::kMicrosecond)->Iterations(600)->Repetitions(5);

void BM_BulletOnlyLevel0(benchmark::State& state) {
    BulletSteps(state, 0);
}
BENCHMARK(BM_BulletOnlyLevel0)->Unit(benchmark::kMicrosecond)->Iterations(600)->Repetitions(5);

// The level with the most colliders of each kind of level: 13 (mega ramp), 17 (jimma),
// 19 (impossible) and 11 (deadly).
void BM_GameplayFrameBusiest(benchmark::State& state) {
    GameplayFrames(state, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_GameplayFrameBusiest)
    ->Arg(13)
    ->Arg(17)
    ->Arg(19)
    ->Arg(11)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(600)
    ->Repetitions(5);

void BM_BulletOnlyBusiest(benchmark::State& state) {
    BulletSteps(state, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_BulletOnlyBusiest)
    ->Arg(13)
    ->Arg(17)
    ->Arg(19)
    ->Arg(11)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(600)
    ->Repetitions(5);

}  // namespace
