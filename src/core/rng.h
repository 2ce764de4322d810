// The engine's random generator: a linear congruential generator whose state
// is per thread, so seeding affects the calling thread only.
#pragma once

#include <cstdint>

namespace crv::core {

constexpr int32_t kRandMax = 0x7FFF;

void SeedRand(uint32_t seed);
// state = state * 214013 + 2531011 (mod 2^32); result = (state >> 16) & 0x7FFF.
int32_t Rand();

}  // namespace crv::core
