// One physics step of a track-sized world: what each fixed step costs the frame.
#include <benchmark/benchmark.h>

#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace {

// 500 static boxes laid out as a road of tiles with kerbs, and 20 dynamic boxes dropped onto
// it, some resting and some still moving when the timing starts.
void BuildTrack(engine::Engine& e, engine::PhysicsWorld& world) {
    engine::Scene& scene = e.CreateEmptyScene("bench");
    for (int i = 0; i < 500; ++i) {
        engine::GameObject& tile = scene.CreateObject("Tile");
        const float x = static_cast<float>(i % 25) * 4.0f;
        const float z = static_cast<float>(i / 25) * 4.0f;
        tile.transform().SetPosition({x, (i % 7 == 0) ? 0.5f : -0.5f, z});
        tile.AddComponent<engine::BoxCollider>().size = {4.0f, 1.0f, 4.0f};
    }
    for (int i = 0; i < 20; ++i) {
        engine::GameObject& box = scene.CreateObject("Box");
        box.transform().SetPosition(
            {4.0f + static_cast<float>(i % 5) * 12.0f, 2.0f + i, 4.0f + (i / 5) * 15.0f});
        box.AddComponent<engine::BoxCollider>();
        auto& rb = box.AddComponent<engine::Rigidbody>();
        rb.SetVelocity({static_cast<float>(i % 3), 0.0f, 1.0f});
    }
    for (int i = 0; i < 50; ++i) world.FixedStep(0.02f);  // settle the first contacts
}

void BM_PhysicsFixedStep(benchmark::State& state) {
    engine::Engine e({});
    auto& world = e.AddService<engine::PhysicsWorld>(e);
    BuildTrack(e, world);
    for (auto _ : state) world.FixedStep(0.02f);
}
BENCHMARK(BM_PhysicsFixedStep)->Unit(benchmark::kMicrosecond)->Repetitions(5);

// The engine's frame with that world: what the engine adds to the physics when nothing else
// runs.
void BM_EngineFrameTrack(benchmark::State& state) {
    engine::Engine e({});
    auto& world = e.AddService<engine::PhysicsWorld>(e);
    BuildTrack(e, world);
    for (auto _ : state) e.Frame(0.02);
}
BENCHMARK(BM_EngineFrameTrack)->Unit(benchmark::kMicrosecond)->Repetitions(5);

// The same world stepped by Bullet alone, for the same 0.02 s at the same internal step.
void BM_BulletOnlyTrack(benchmark::State& state) {
    engine::Engine e({});
    auto& world = e.AddService<engine::PhysicsWorld>(e);
    BuildTrack(e, world);
    const btScalar internal = 0.02f / static_cast<float>(world.substeps());
    for (auto _ : state) world.bullet().stepSimulation(0.02f, 64, internal);
}
BENCHMARK(BM_BulletOnlyTrack)->Unit(benchmark::kMicrosecond)->Repetitions(5);

}  // namespace
