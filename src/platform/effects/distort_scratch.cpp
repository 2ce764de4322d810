// Effect 56: scratches that drag pixels along seeded straight lines. Each
// scratch takes the colour at its start and smears it forward, fading from
// full weight at the start to none at its end; later scratches drag what
// earlier ones left. Serial, so the result depends only on the values.
#include <cmath>
#include <numbers>

#include "platform/effects/distort_kernels.h"
#include "platform/effects/kernels.h"

namespace crv::platform::effects {
namespace {

void Drag(uint8_t* bgra, int32_t width, int32_t height, int32_t x, int32_t y, double dx, double dy,
          int32_t length) {
  uint8_t start[4];
  std::copy_n(bgra + (size_t(y) * width + x) * 4, 4, start);
  for (int32_t i = 1; i < length; ++i) {
    const int64_t px = std::llround(x + dx * i), py = std::llround(y + dy * i);
    if (px < 0 || py < 0 || px >= width || py >= height) return;
    uint8_t* p = bgra + (size_t(py) * width + size_t(px)) * 4;
    const uint32_t w = uint32_t(int64_t(length - i) * 256 / length);  // start's weight
    for (int k = 0; k < 4; ++k) p[k] = uint8_t((start[k] * w + p[k] * (256 - w) + 128) >> 8);
  }
}

}  // namespace

// v4 scratches per 256 x 256 pixels (at least v4 on any image), v5 pixels
// long, at v6 degrees (each its own seeded angle with v7), dragged both ways
// from the start with v9.
void RunScratch(const EffectValues& v, uint8_t* bgra, int32_t width, int32_t height) {
  if (v[4] == 0 || v[5] < 2) return;
  const uint32_t seed = uint32_t(v[3]);
  const int64_t areas = std::max<int64_t>(1, int64_t(width) * height / 65536);
  const int64_t count = areas * v[4];
  const double fixed = v[6] * std::numbers::pi / 180.0;
  for (int64_t k = 0; k < count; ++k) {
    const uint32_t lo = uint32_t(k), hi = uint32_t(k >> 32);
    const int32_t x = int32_t(Hash(seed, lo, hi, 1) % uint32_t(width));
    const int32_t y = int32_t(Hash(seed, lo, hi, 2) % uint32_t(height));
    const double a =
        v[7] != 0 ? Hash(seed, lo, hi, 3) * (2 * std::numbers::pi / 4294967296.0) : fixed;
    const double dx = std::cos(a), dy = std::sin(a);
    Drag(bgra, width, height, x, y, dx, dy, v[5]);
    if (v[9] != 0) Drag(bgra, width, height, x, y, -dx, -dy, v[5]);
  }
}

}  // namespace crv::platform::effects
