#pragma once

#include <string>

namespace engine {

// The game's sound, as game code asks for it. The calls reach the running engine's
// SoundService; where there is none (headless runs, tests without sound) they do nothing.
struct Audio {
    // Plays a clip from the assets folder ("sounds/coin.wav") once, over whatever plays.
    static void PlayOneShot(const std::string& clipPath);
    // The car's engine: rpm from idle (0) to the limiter (1), throttle 0..1. The engine voice
    // starts with the first call and follows each one, smoothed.
    static void SetEngine(float rpmFraction, float throttle);
    // Fades the engine voice out.
    static void StopEngine();
};

}  // namespace engine
