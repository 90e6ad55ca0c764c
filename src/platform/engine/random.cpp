/*
 * Draws numbers from a seeded generator and picks the seed for a run. The static Random calls
 * forward to the current engine's source, so they share one sequence.
 */
#include "platform/engine/random.h"

#include <sys/random.h>

#include <cerrno>

#include "platform/engine/engine.h"

namespace engine {

int RandomSource::Range(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    // The distribution includes both ends, hence the minus one: Range(1, 4) yields 1, 2 or 3. An
    // empty range returned above draws nothing, leaving the sequence where it was.
    std::uniform_int_distribution<int> dist(min, maxExclusive - 1);
    return dist(rng_);
}

float RandomSource::Range(float min, float max) {
    if (max <= min) return min;
    std::uniform_real_distribution<float> dist(min, max);
    return dist(rng_);
}

std::uint32_t EntropySeed() {
    std::uint32_t seed = 0;
    ssize_t got = -1;
    // A signal can interrupt the call, which is then simply repeated; other failures leave the
    // loop.
    do {
        got = ::getrandom(&seed, sizeof seed, 0);
    } while (got < 0 && errno == EINTR);
    if (got == static_cast<ssize_t>(sizeof seed)) return seed;
    // A kernel without getrandom (or a sandbox refusing it) still has the library's source.
    return std::random_device{}();
}

std::uint32_t ChooseSeed(std::optional<std::uint32_t> asked,
                         const std::function<std::uint32_t()>& entropy) {
    return asked ? *asked : entropy();
}

int Random::Range(int min, int maxExclusive) {
    return Engine::Current().random().Range(min, maxExclusive);
}
float Random::Range(float min, float max) {
    return Engine::Current().random().Range(min, max);
}

}  // namespace engine
