#include "processing/catalogue/filter_random.h"

namespace crv::processing::catalogue {

// splitmix64: every state, including 0, yields a full-period stream.
FilterRandom::FilterRandom(int32_t seed, uint32_t stream)
    : state_((uint64_t(uint32_t(seed)) << 32 | stream) ^ 0x9E3779B97F4A7C15ull) {}

namespace {
constexpr uint64_t kStep = 0x9E3779B97F4A7C15ull;
}  // namespace

uint32_t FilterRandom::Next() {
  uint64_t z = (state_ += kStep);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return uint32_t((z ^ (z >> 31)) >> 32);
}

void FilterRandom::Fill(uint32_t* out, size_t n) {
  FilterRandom local = *this;  // a local state stays in a register across the stores
  for (size_t i = 0; i < n; ++i) out[i] = local.Next();
  *this = local;
}

void FilterRandom::Skip(uint64_t n) { state_ += n * kStep; }

double FilterRandom::Uniform() { return Next() * (1.0 / 4294967296.0); }

int32_t FilterRandom::Below(int32_t n) {
  return n <= 0 ? 0 : int32_t((uint64_t(Next()) * uint32_t(n)) >> 32);
}

}  // namespace crv::processing::catalogue
