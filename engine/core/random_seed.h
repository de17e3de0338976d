// Seeds for the random generators of components and systems. Normally each
// seed comes from the system's entropy source; once a base seed is fixed for
// the context, the seeds follow from it in the order they are asked for, so
// a recorded run replays with the same rolls (the same gift, the same spin).
#pragma once

#include <cstdint>
#include <optional>

namespace engine {

/// A seed for a new random generator of the current context.
uint32_t RandomSeed();
/// Makes every later RandomSeed() of the current context follow from `base`.
void FixRandomSeed(uint32_t base);
/// The base fixed for the current context, if any.
std::optional<uint32_t> FixedRandomSeed();

}  // namespace engine
