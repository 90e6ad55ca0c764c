// Drawing the gameplay scene of level 0 at 1280 x 720 in the off-screen window, on whatever GL
// the machine has (Mesa's software renderer on a server), with and without the panels. Each
// iteration draws one frame and waits for the GL to finish it, so the rate is frames per
// second of drawing alone (wall time: the software renderer draws on threads of its own); the
// game's own frame is measured in gameplay_bench.cpp.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>

#include "core/store_keys.h"
#include "gameplay/vro_play_ui.h"
#include "platform/host/game_host.h"
#include "platform/render/window.h"
#include "platform/render/window_frontend.h"
#include "platform/store/progress_store.h"

namespace {

struct DrawnLevel {
    std::filesystem::path dir;
    std::unique_ptr<engine::GameHost> host;
    engine::WindowFrontend* frontend = nullptr;

    explicit DrawnLevel(int level = 0, int mode = 0, std::optional<int> quality = {}) {
        dir = std::filesystem::temp_directory_path() /
              ("stuntdrive-bench-render-" + std::to_string(getpid()));
        std::filesystem::remove_all(dir);
        host = std::make_unique<engine::GameHost>(engine::GameHost::Options{dir, {}, 1, {}});
        engine::Engine& e = host->engine();
        engine::Window::PreferOffscreenWithoutDisplay();
        frontend = &engine::WindowFrontend::Attach(e, engine::WindowFrontend::Offscreen(1280, 720));
        if (quality) host->PinQualityLevel(*quality);
        host->Start();
        e.store().SetInt(keys::level_number, level);
        e.store().SetInt(keys::Env, mode);
        e.store().SetInt(keys::MMum, 0);
        e.RequestSceneLoad("VRO_GamePlay");
        for (int i = 0; i < 600 && !VRO_PlayUI::LevelInstantiated; ++i) host->Frame(1.0 / 60);
        for (int i = 0; i < 90; ++i) host->Frame(1.0 / 60);  // the chase camera settles
    }
    ~DrawnLevel() {
        host.reset();
        std::filesystem::remove_all(dir);
    }
};

void DrawLevel0(benchmark::State& state, bool panels) {
    DrawnLevel level;
    for (auto _ : state) {
        level.frontend->DrawFrame(panels);
        glFinish();
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_DrawLevel0WithPanels(benchmark::State& state) {
    DrawLevel0(state, true);
}
void BM_DrawLevel0SceneOnly(benchmark::State& state) {
    DrawLevel0(state, false);
}
// A level of a mode at a quality level, with the panels, as the player sees it. Run it with
// LP_NUM_THREADS=2 and without to compare the software renderer's thread counts.
void BM_DrawAtQuality(benchmark::State& state) {
    DrawnLevel level(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                     static_cast<int>(state.range(2)));
    for (auto _ : state) {
        level.frontend->DrawFrame(true);
        glFinish();
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DrawAtQuality)
    ->ArgNames({"level", "mode", "quality"})
    ->ArgsProduct({{0, 5, 12, 19}, {0, 1, 2}, {0, 3}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5)
    ->UseRealTime();
BENCHMARK(BM_DrawLevel0WithPanels)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_DrawLevel0SceneOnly)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

}  // namespace
