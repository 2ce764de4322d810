// Colorize (28): every pixel takes one hue and saturation, its own grey
// giving the lightness, moved by the lightness value. Alpha is kept.
#include <algorithm>
#include <cstdint>

#include "core/colour.h"
#include "core/row_pool.h"
#include "platform/effects/kernels.h"

namespace crv::platform::effects {

// Slots: 3 hue (0..255 for 0..360 degrees), 4 saturation (0..255 for 0..1),
// 5 lightness (0..255; 128 keeps the grey, 0 is black, 255 white). With
// l = grey / 255 and v the lightness: v < 128 gives l v / 128, above it
// l + (1 - l)(v - 128) / 127.
void RunColorize(const EffectValues& v, uint8_t* bgra, int32_t width, int32_t height) {
  const double hue = v[3] * 360.0 / 255, sat = v[4] / 255.0;
  const int32_t light = v[5];
  // One colour per grey level.
  uint8_t table[256][3];
  for (int g = 0; g < 256; ++g) {
    const double l = g / 255.0;
    const double moved = light < 128 ? l * light / 128 : l + (1 - l) * (light - 128) / 127;
    core::HSLToRGB(hue, sat, std::clamp(moved, 0.0, 1.0), table[g][0], table[g][1], table[g][2]);
  }
  core::ParallelRows(height, 16, [&](int32_t y0, int32_t y1) {
    uint8_t* p = bgra + int64_t(y0) * width * 4;
    for (int64_t i = int64_t(y0) * width; i < int64_t(y1) * width; ++i, p += 4) {
      const uint8_t* c = table[(77 * p[2] + 150 * p[1] + 29 * p[0]) >> 8];
      p[0] = c[2], p[1] = c[1], p[2] = c[0];
    }
  });
}

}  // namespace crv::platform::effects
