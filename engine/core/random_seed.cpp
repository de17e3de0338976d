/*
 * Hands out generator seeds, drawn from std::random_device until FixRandomSeed stores a base in
 * the current Context.
 */
#include "engine/core/random_seed.h"

#include <random>

#include "engine/core/context.h"

namespace engine {
namespace {

struct RandomSeeds {
    std::optional<uint32_t> base;
    std::mt19937 sequence;
};

RandomSeeds& Seeds() { return Context::Current().Get<RandomSeeds>(); }

}  // namespace

uint32_t RandomSeed() {
    RandomSeeds& seeds = Seeds();
    if (!seeds.base) return std::random_device{}();
    return static_cast<uint32_t>(seeds.sequence());
}

void FixRandomSeed(uint32_t base) {
    RandomSeeds& seeds = Seeds();
    seeds.base = base;
    // Restarts the sequence, so fixing the same base again repeats the same seeds from the first
    // one.
    seeds.sequence.seed(base);
}

std::optional<uint32_t> FixedRandomSeed() { return Seeds().base; }

}  // namespace engine
