/*
 * Verifies that random draws can be repeated from a seed, and that ranges keep to their bounds.
 * Sources built directly are used to compare sequences, seeds and limits; the last test goes
 * through the static Random calls, which draw from the running engine. ChooseSeed sits between the
 * two kinds of seed: it takes the requested one if there is one and calls the entropy function
 * otherwise.
 */
#include "platform/engine/random.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <vector>

#include "engine_test_support.h"

namespace engine::enginetest {
namespace {

std::vector<int> Draw(RandomSource& source, int count) {
    std::vector<int> out;
    // The wide range makes it practically impossible for two different seeds to give equal lists
    // of 100 draws by chance.
    for (int i = 0; i < count; ++i) out.push_back(source.Range(0, 1000000));
    return out;
}

TEST(RandomSourceTest, SameSeedDrawsTheSameNumbers) {
    RandomSource a(42), b(42), c(43);
    const std::vector<int> first = Draw(a, 100);
    EXPECT_EQ(first, Draw(b, 100));
    EXPECT_NE(first, Draw(c, 100));
    a.Seed(42);
    EXPECT_EQ(Draw(a, 100), first) << "reseeding starts the sequence again";
}

TEST(RandomSourceTest, KnowsItsSeedForReplays) {
    RandomSource source(12345);
    EXPECT_EQ(source.seed(), 12345u);
    source.Range(0, 10);
    EXPECT_EQ(source.seed(), 12345u) << "drawing does not change the seed a replay needs";
    source.Seed(7);
    EXPECT_EQ(source.seed(), 7u);
}

TEST(RandomSourceTest, ASeedAskedForWinsOverEntropy) {
    int drawn = 0;
    const auto entropy = [&drawn] {
        ++drawn;
        return 31337u;
    };
    // Only the empty optional reaches the entropy function, so the counter stays at 1 through the
    // later calls.
    EXPECT_EQ(ChooseSeed(std::nullopt, entropy), 31337u);
    EXPECT_EQ(drawn, 1);
    EXPECT_EQ(ChooseSeed(0u, entropy), 0u) << "0 is a seed like any other";
    EXPECT_EQ(ChooseSeed(99u, entropy), 99u);
    EXPECT_EQ(drawn, 1) << "a given seed draws nothing from the system";
}

TEST(RandomSourceTest, EntropySeedsDifferFromCallToCall) {
    // Eight 32-bit draws all alike would be a fixed seed in disguise (chance by luck: 2^-224).
    std::set<std::uint32_t> seeds;
    for (int i = 0; i < 8; ++i) seeds.insert(EntropySeed());
    EXPECT_GT(seeds.size(), 1u);
}

TEST(RandomSourceTest, IntegerRangeExcludesItsMaximum) {
    struct Case {
        int min, maxExclusive;
    };
    RandomSource source(7);
    // The last two cases sit at the ends of int, where careless arithmetic on the bounds would
    // overflow. The widest case has 6 values, so 2000 draws miss one with negligible probability.
    for (const Case& c : {Case{0, 2}, Case{-3, 3}, Case{5, 6}, Case{INT_MIN, INT_MIN + 3},
                          Case{INT_MAX - 3, INT_MAX}}) {
        SCOPED_TRACE(c.min);
        std::set<int> seen;
        for (int i = 0; i < 2000; ++i) {
            const int v = source.Range(c.min, c.maxExclusive);
            ASSERT_GE(v, c.min);
            ASSERT_LT(v, c.maxExclusive);
            seen.insert(v);
        }
        EXPECT_EQ(seen.size(), static_cast<size_t>(c.maxExclusive - c.min)) << "every value shows";
    }
}

TEST(RandomSourceTest, EmptyRangeGivesItsMinimum) {
    RandomSource source(1);
    // A maximum below the minimum also counts as empty: Range(4, 3) gives 4 and Range(-1, -10)
    // gives -1.
    for (auto [min, max] : {std::pair{4, 4}, std::pair{4, 3}, std::pair{-1, -10}})
        EXPECT_EQ(source.Range(min, max), min);
    EXPECT_EQ(source.Range(2.5f, 2.5f), 2.5f);
}

TEST(RandomSourceTest, GameFacingCallsUseTheEnginesSeed) {
    Engine::Options options;
    options.seed = 99;
    std::vector<int> first, second;
    {
        Engine e(options);
        for (int i = 0; i < 20; ++i) first.push_back(Random::Range(0, 100));
    }
    {
        Engine e(options);
        for (int i = 0; i < 20; ++i) second.push_back(Random::Range(0, 100));
    }
    EXPECT_EQ(first, second);
}

}  // namespace
}  // namespace engine::enginetest
