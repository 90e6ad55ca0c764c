// One physics step of a track-sized world: what each fixed step costs the frame.
#include <benchmark/benchmark.h>

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace {

// 500 static boxes laid out as a road of tiles with kerbs, and 20 dynamic boxes dropped onto
// it, some resting and some still moving when the timing starts.
void BM_PhysicsFixedStep(benchmark::State& state) {
    engine::Engine e({});
    engine::Scene& scene = e.CreateEmptyScene("bench");
    auto& world = e.AddService<engine::PhysicsWorld>(e);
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
    for (auto _ : state) world.FixedStep(0.02f);
}
BENCHMARK(BM_PhysicsFixedStep)->Unit(benchmark::kMicrosecond);

}  // namespace
