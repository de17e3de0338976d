// Fixed seeds: two contexts fixed to the same base hand out the same seeds in
// the same order, and a context's base does not leak into the next one.
#include "engine/core/random_seed.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/context.h"

namespace {

std::vector<uint32_t> SeedsFrom(uint32_t base) {
    engine::Context context;
    engine::FixRandomSeed(base);
    return {engine::RandomSeed(), engine::RandomSeed(), engine::RandomSeed()};
}

TEST(RandomSeedTest, AFixedBaseGivesTheSameSeedsInEveryContext) {
    EXPECT_EQ(SeedsFrom(91), SeedsFrom(91));
    EXPECT_NE(SeedsFrom(91), SeedsFrom(92));
    const auto seeds = SeedsFrom(91);
    EXPECT_NE(seeds[0], seeds[1]) << "each generator gets a seed of its own";
}

TEST(RandomSeedTest, AFreshContextHasNoFixedBase) {
    {
        engine::Context context;
        engine::FixRandomSeed(5);
        EXPECT_EQ(engine::FixedRandomSeed(), 5u);
    }
    engine::Context context;
    EXPECT_FALSE(engine::FixedRandomSeed().has_value());
}

}  // namespace
