// One call of the filter catalogue: the host's 21 arguments as recipes read
// them, with the values every recipe derives from them on entry.
#pragma once

#include <cstdint>

namespace crv::processing::catalogue {

// The host's argument row (CRV_IPLImageProcess, after the ignored first one).
struct FilterArgs {
  const char* name = nullptr;
  int32_t seed = 0;
  int32_t s[6] = {};  // sliders, 0..1000 in the dialog
  int32_t option = 0;
  int32_t variant = 0;
  int32_t f[6] = {};  // check boxes; only the low byte is read
  int32_t r = 0, g = 0, b = 0;
  const char* path = nullptr;
};

struct FilterCall {
  const char* name = nullptr;
  int32_t seed = 0;  // the effective seed: never 0
  int32_t s[6] = {};
  double p[6] = {};  // s * 0.1
  int32_t option = 0;
  int32_t variant = 0;
  uint8_t f[6] = {};
  int32_t r = 0, g = 0, b = 0;
  int32_t rgb = 0;  // r + g * 256 + b * 65536
  const char* path = nullptr;
  int32_t width = 0, height = 0;     // the page
  int32_t generatorDensity = 1;      // max(1, w * h / 10000)
  int32_t generatorDensity1000 = 1;  // max(1, w * h / 1000)

  double p1() const { return p[0]; }
  double p2() const { return p[1]; }
  double p3() const { return p[2]; }
  double p4() const { return p[3]; }
  double p5() const { return p[4]; }
  double p6() const { return p[5]; }
};

// Seed 0 becomes a fresh draw of the engine's generator (rand() % 32767);
// any other seed is kept, so a run repeats exactly.
int32_t EffectiveSeed(int32_t seed);

// Step 1 of a call: the effective seed and the derived values.
FilterCall MakeFilterCall(const FilterArgs& args);

// trunc toward zero into a 32-bit integer, held at the type's ends (and 0 for
// NaN), so slider arithmetic on any host value stays defined.
int32_t Trunc(double v);

}  // namespace crv::processing::catalogue
