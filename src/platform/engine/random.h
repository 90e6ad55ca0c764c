#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <random>

namespace engine {

// The one seedable source of randomness, so a run with the same seed draws the same numbers.
class RandomSource {
  public:
    explicit RandomSource(std::uint32_t seed = 0) : seed_(seed), rng_(seed) {}
    void Seed(std::uint32_t seed) {
        seed_ = seed;
        rng_.seed(seed);
    }
    // The seed of the sequence drawn from now; a run started with it draws the same numbers.
    std::uint32_t seed() const { return seed_; }
    // An integer in [min, maxExclusive); min itself when the range is empty.
    int Range(int min, int maxExclusive);
    // A float in [min, max].
    float Range(float min, float max);
    float Value() { return Range(0.0f, 1.0f); }

  private:
    std::uint32_t seed_;
    std::mt19937 rng_;
};

// A seed from the operating system's entropy, different on every call in all likelihood.
std::uint32_t EntropySeed();

// The seed a run plays with: the one asked for, or else a fresh one from `entropy`, so that
// launches without a seed do not all play alike.
std::uint32_t ChooseSeed(std::optional<std::uint32_t> asked,
                         const std::function<std::uint32_t()>& entropy = EntropySeed);

// Game-facing access to the running engine's source.
struct Random {
    static int Range(int min, int maxExclusive);
    static float Range(float min, float max);
};

}  // namespace engine
