/*
 * Steps a per-thread state to yield repeatable numbers.
 */
#include "core/rng.h"

namespace crv::core {
namespace {
thread_local uint32_t tState = 1;
}

void SeedRand(uint32_t seed) { tState = seed; }

int32_t Rand() {
  // From the unseeded state 1 this gives 2745024, which returns 41.
  tState = tState * 214013u + 2531011u;
  return static_cast<int32_t>((tState >> 16) & 0x7FFF);
}

}  // namespace crv::core
