#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/engine/engine.h"

namespace engine {

// Everything a run of the game needs, put together the same way for the window, the headless
// runner, the tests and the benchmarks: the engine with its store and settings, asset
// streaming, the SDK stand-ins and the game's scenes. Each host starts from the class-wide
// state of a fresh process (see ClassWideState), so runs in one process do not depend on each
// other.
class GameHost {
  public:
    struct Options {
        std::filesystem::path dataDir;    // empty: the user's data folder
        std::filesystem::path assetsDir;  // empty: found next to the binary or in the source tree
        std::uint32_t seed = 0;
        std::optional<LocalDate> date;
    };

    explicit GameHost(Options options);
    ~GameHost();

    // Pins the graphics quality level over the settings' pin (--quality); a level that does
    // not exist is written to the engine log and the game chooses.
    void PinQualityLevel(int level);

    Engine& engine() { return *engine_; }
    // Loads the first scene (build index 0), as the game starts. False when it cannot be loaded.
    bool Start();
    // One frame of the game. After Ctrl-C or SIGTERM the game is asked to quit, so every loop
    // that stops on a quit stops on those too.
    void Frame(double realSeconds);

    static std::filesystem::path DefaultDataDir();
    static std::filesystem::path FindAssetsDir();

  private:
    std::unique_ptr<Engine> engine_;
};

}  // namespace engine
