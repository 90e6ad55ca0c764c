#pragma once

namespace engine {

// The process-wide master volume, 0 to 1. The game uses it as state (0 under every panel), so
// changes are traced; the sound back-end reads it when it mixes.
struct AudioListener {
    static float volume();
    static void SetVolume(float volume);
};

}  // namespace engine
