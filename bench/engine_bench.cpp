// Costs of the engine layer that every frame and every load pays.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>

#include "platform/assets/asset_system.h"
#include "platform/assets/registry.h"
#include "platform/engine/engine.h"
#include "platform/store/progress_store.h"

namespace {

class Spinner : public engine::Component {
  public:
    void Update() override {
        transform().SetLocalEulerAngles({0.0f, angle_, 0.0f});
        angle_ += 1.0f;
    }

  private:
    float angle_ = 0.0f;
};
STUNTDRIVE_REGISTER_COMPONENT(Spinner, [](engine::TypeInfo<Spinner>&) {});

// An idle scene of 10,000 objects of which 1,000 carry a component that updates each frame.
void BM_IdleSceneFrame(benchmark::State& state) {
    engine::Engine e({});
    engine::Scene& scene = e.CreateEmptyScene("bench");
    for (int i = 0; i < 100; ++i) {
        engine::GameObject& group = scene.CreateObject("Group" + std::to_string(i));
        for (int j = 0; j < 99; ++j) {
            engine::GameObject& o = scene.CreateObject("Piece", &group.transform());
            if (j % 10 == 0) o.AddComponent<Spinner>();
        }
    }
    for (auto _ : state) e.Frame(1.0 / 60);
    state.counters["objects"] = static_cast<double>(scene.objectCount());
}
BENCHMARK(BM_IdleSceneFrame)->Unit(benchmark::kMicrosecond);

std::filesystem::path BenchDir(const char* name) {
    auto dir = std::filesystem::temp_directory_path() /
               ("stuntdrive-bench-" + std::string(name) + "-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    return dir;
}

// One committed write of the progress store (WAL, synchronous=NORMAL: no fsync).
void BM_ProgressStoreWrite(benchmark::State& state) {
    auto dir = BenchDir("store");
    engine::Log log;
    {
        auto store = engine::ProgressStore::Open(dir, log);
        int i = 0;
        for (auto _ : state) store->SetInt("cash", ++i);
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ProgressStoreWrite)->Unit(benchmark::kMicrosecond);

// A source that serves one generated 500-object prefab from memory.
class GeneratedSource : public engine::AssetSource {
  public:
    GeneratedSource() {
        nlohmann::json root{{"name", "Track"}, {"children", nlohmann::json::array()}};
        for (int i = 0; i < 499; ++i)
            root["children"].push_back({{"name", "Piece" + std::to_string(i)},
                                        {"position", {0, 0, i * 4}},
                                        {"components", {{{"type", "Spinner"}}}}});
        text_ = root.dump();
    }
    std::string ReadText(const std::string&) override { return text_; }

  private:
    std::string text_;
};

// Instantiating a 500-object prefab on the main thread (the file is parsed once and cached).
void BM_Instantiate500ObjectPrefab(benchmark::State& state) {
    engine::Engine e({});
    auto& assets = e.AddService<engine::AssetSystem>(e, std::make_unique<GeneratedSource>());
    engine::Scene* scene = &e.CreateEmptyScene("bench");
    assets.InstantiateNow({"track.json"});  // warm the parse cache
    for (auto _ : state) {
        engine::GameObject* track = assets.InstantiateNow({"track.json"});
        benchmark::DoNotOptimize(track);
        state.PauseTiming();
        scene = &e.CreateEmptyScene("bench");
        state.ResumeTiming();
    }
    benchmark::DoNotOptimize(scene);
}
BENCHMARK(BM_Instantiate500ObjectPrefab)->Unit(benchmark::kMicrosecond);

}  // namespace
