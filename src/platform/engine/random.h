#pragma once

#include <cstdint>
#include <random>

namespace engine {

// The one seedable source of randomness, so a run with the same seed draws the same numbers.
class RandomSource {
  public:
    explicit RandomSource(std::uint32_t seed = 0) : rng_(seed) {}
    void Seed(std::uint32_t seed) { rng_.seed(seed); }
    // An integer in [min, maxExclusive); min itself when the range is empty.
    int Range(int min, int maxExclusive);
    // A float in [min, max].
    float Range(float min, float max);
    float Value() { return Range(0.0f, 1.0f); }

  private:
    std::mt19937 rng_;
};

// Game-facing access to the running engine's source.
struct Random {
    static int Range(int min, int maxExclusive);
    static float Range(float min, float max);
};

}  // namespace engine
