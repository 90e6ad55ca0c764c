// What a progress-store write costs the main thread, and a gameplay frame in which the car
// picks up a coin (which writes the cash). Each iteration is timed on its own; the counters give
// the median, the 99th percentile and the worst of the samples in microseconds.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

#include "core/store_keys.h"
#include "gameplay/vro_play_ui.h"
#include "platform/host/game_host.h"
#include "platform/physics/collider.h"
#include "platform/store/progress_store.h"
#include "vehicle/coin_colect.h"

namespace {

namespace fs = std::filesystem;
using WallClock = std::chrono::steady_clock;

fs::path BenchDir(const char* what) {
    fs::path dir = fs::temp_directory_path() /
                   ("stuntdrive-bench-" + std::string(what) + "-" + std::to_string(getpid()));
    fs::remove_all(dir);
    return dir;
}

double Seconds(WallClock::time_point from) {
    return std::chrono::duration<double>(WallClock::now() - from).count();
}

void ReportSamples(benchmark::State& state, std::vector<double>& samples) {
    if (samples.empty()) return;
    std::sort(samples.begin(), samples.end());
    auto at = [&](double q) {
        return samples[std::min(samples.size() - 1, static_cast<size_t>(q * samples.size()))];
    };
    state.counters["median_us"] = at(0.5) * 1e6;
    state.counters["p99_us"] = at(0.99) * 1e6;
    state.counters["max_us"] = samples.back() * 1e6;
}

// One coin pickup's write on a store holding a player's forty keys; every 500 writes the store
// syncs, as a scene load does, so the samples include the first writes after a sync.
void BM_StoreWrite(benchmark::State& state) {
    const fs::path dir = BenchDir("store");
    {
        engine::Log log;
        auto store = engine::ProgressStore::Open(dir, log);
        for (int k = 0; k < 40; ++k) store->SetInt("key-" + std::to_string(k), k);
        store->Sync();
        std::vector<double> samples;
        int cash = 0;
        for (auto _ : state) {
            const auto start = WallClock::now();
            store->SetInt(keys::cash, cash += 10);
            const double took = Seconds(start);
            state.SetIterationTime(took);
            samples.push_back(took);
            if (samples.size() % 500 == 0) store->Sync();
        }
        ReportSamples(state, samples);
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_StoreWrite)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(20000);

// The level completion's three writes in one batch.
void BM_StoreCompletionBatch(benchmark::State& state) {
    const fs::path dir = BenchDir("store-batch");
    {
        engine::Log log;
        auto store = engine::ProgressStore::Open(dir, log);
        store->Sync();
        std::vector<double> samples;
        int level = 0;
        for (auto _ : state) {
            const auto start = WallClock::now();
            {
                engine::ProgressStore::Batch completion(*store);
                store->SetInt(keys::level_number, ++level % 20);
                store->SetInt(keys::compare, level % 20);
                store->SetInt(keys::cash, level * 300);
            }
            const double took = Seconds(start);
            state.SetIterationTime(took);
            samples.push_back(took);
            if (samples.size() % 100 == 0) store->Sync();
        }
        ReportSamples(state, samples);
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_StoreCompletionBatch)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(5000);

// Level 0 driven as gameplay_bench drives it; each iteration puts a coin round the car and
// times only the frame in which the car takes it.
void BM_GameplayFrameWithCoinPickup(benchmark::State& state) {
    const fs::path dir = BenchDir("coin");
    {
        auto host = std::make_unique<engine::GameHost>(engine::GameHost::Options{dir, {}, 1, {}});
        host->Start();
        engine::Engine& e = host->engine();
        e.store().SetInt(keys::level_number, 0);
        e.store().SetInt(keys::MMum, 0);
        e.RequestSceneLoad("VRO_GamePlay");
        for (int i = 0; i < 600 && !VRO_PlayUI::LevelInstantiated; ++i) host->Frame(1.0 / 60);
        e.input().SetAxis(engine::DriveAxis::Gas, 1.0f);
        for (int i = 0; i < 60; ++i) host->Frame(1.0 / 60);
        VRO_PlayUI* ui = VRO_PlayUI::inst.get();
        engine::GameObject* car = ui ? ui->CurrentCar.get() : nullptr;
        if (!car) {
            state.SkipWithError("level 0 has no car");
            return;
        }

        std::vector<double> samples;
        for (auto _ : state) {
            engine::GameObject& coin = e.activeScene()->CreateObject("BenchCoin");
            coin.transform().SetPosition(car->transform().position());
            auto& box = coin.AddComponent<engine::BoxCollider>();
            box.size = {12.0f, 12.0f, 12.0f};
            box.isTrigger = true;
            coin.AddComponent<CoinColect>().sound = false;
            const int before = e.store().GetInt(keys::cash);
            double took = 0.0;
            for (int frame = 0; frame < 30 && e.store().GetInt(keys::cash) == before; ++frame) {
                const auto start = WallClock::now();
                host->Frame(1.0 / 60);
                took = Seconds(start);
            }
            if (e.store().GetInt(keys::cash) == before) {
                state.SkipWithError("the car did not take the coin");
                break;
            }
            state.SetIterationTime(took);
            samples.push_back(took);
            e.Destroy(coin);
            host->Frame(1.0 / 60);
        }
        ReportSamples(state, samples);
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_GameplayFrameWithCoinPickup)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(300);

}  // namespace
