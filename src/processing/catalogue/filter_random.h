// The one random source of the catalogue's own stand-in operations (noise,
// stipples, random transforms): seeded by the call's effective seed, so a
// call with a fixed seed repeats bit for bit. A stream number gives each row
// band (or each use within a recipe) its own sequence, so results do not
// depend on how rows are spread over threads.
#pragma once

#include <cstddef>
#include <cstdint>

namespace crv::processing::catalogue {

class FilterRandom {
 public:
  FilterRandom(int32_t seed, uint32_t stream = 0);
  // The next 32 random bits.
  uint32_t Next();
  // The next n words into out, as n calls of Next() would give them.
  void Fill(uint32_t* out, size_t n);
  // Uniform in [0, 1).
  double Uniform();
  // Uniform in [0, n) for n >= 1 (0 for n <= 0).
  int32_t Below(int32_t n);
  // groups x perGroup calls of Below at once, into out: each group draws
  // below limits[0], ..., limits[perGroup - 1] in turn.
  void BelowRun(const int32_t* limits, int32_t perGroup, int32_t* out, int32_t groups);
  // Moves on as n calls of Next() would (each call steps the state by one
  // constant), so a sequence can be cut into parts drawn side by side.
  void Skip(uint64_t n);

 private:
  uint64_t state_;
};

}  // namespace crv::processing::catalogue
