/*
 * Turns the host's raw arguments into the values recipes read, taking the page size from the
 * engine state at the time of the call.
 */
#include "processing/catalogue/filter_call.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/engine_state.h"
#include "core/rng.h"

namespace crv::processing::catalogue {

int32_t EffectiveSeed(int32_t seed) { return seed != 0 ? seed : core::Rand() % 32767; }

int32_t Trunc(double v) {
  if (std::isnan(v)) return 0;
  // The clamp works on doubles because converting an out-of-range double to int32_t is undefined.
  return int32_t(std::clamp(std::trunc(v), double(INT32_MIN), double(INT32_MAX)));
}

FilterCall MakeFilterCall(const FilterArgs& a) {
  FilterCall c;
  c.name = a.name;
  c.seed = EffectiveSeed(a.seed);
  for (int i = 0; i < 6; ++i) {
    c.s[i] = a.s[i];
    c.p[i] = a.s[i] * 0.1;
    c.f[i] = uint8_t(a.f[i]);
  }
  c.option = a.option;
  c.variant = a.variant;
  c.r = a.r, c.g = a.g, c.b = a.b;
  // Unsigned sums wrap instead of overflowing; channels are not masked, so r = 256 counts as g =
  // 1.
  c.rgb = int32_t(uint32_t(a.r) + uint32_t(a.g) * 256u + uint32_t(a.b) * 65536u);
  c.path = a.path;
  c.width = Engine().core.pageWidth;
  c.height = Engine().core.pageHeight;
  // In 64 bits the product cannot overflow; a 1920 x 1080 page gives densities 207 and 2073.
  const int64_t area = int64_t(c.width) * c.height;
  c.generatorDensity = int32_t(std::max<int64_t>(1, area / 10000));
  c.generatorDensity1000 = int32_t(std::max<int64_t>(1, area / 1000));
  return c;
}

}  // namespace crv::processing::catalogue
