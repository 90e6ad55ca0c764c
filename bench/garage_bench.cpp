// Opening the garage: from the request to load the menu scene until its stage and twelve cars
// have streamed in and the stored car is on show, frames run back to back as in a headless run.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>

#include "garage/vro_main_menu.h"
#include "platform/host/game_host.h"

namespace {

void BM_GarageOpens(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("stuntdrive-bench-garage-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    engine::GameHost host(engine::GameHost::Options{dir, {}, 1, {}});
    host.Start();
    int frames = 0;
    for (auto _ : state) {
        host.engine().RequestSceneLoad("VRO_MainMenu");
        host.Frame(1.0 / 60);  // the load happens at the end of this frame
        frames = 1;
        while (!(VRO_MainMenu::inst && VRO_MainMenu::inst->carsLoaded()) && frames < 600) {
            host.Frame(1.0 / 60);
            ++frames;
        }
        if (frames >= 600) state.SkipWithError("the garage never finished loading");
    }
    state.counters["frames"] = frames;
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_GarageOpens)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(3);

}  // namespace
