// Effects 13 (sine distortion), 16 (waves) and 39 (glass): displacements
// sampled bilinearly through the remap frame, edges clamped (or wrapped).
#include <cmath>
#include <numbers>
#include <vector>

#include "platform/effects/distort_kernels.h"
#include "platform/effects/kernels.h"

namespace crv::platform::effects {

using imaging::RemapEdge;

// Columns move sideways by ax * sin(2 pi nx (y + phaseY) / h), rows up and
// down by ay * sin(2 pi ny (x + phaseX) / w): nx, ny whole waves over the
// image. A zero amplitude or wave count moves nothing on that axis.
void RunSineDistort(const EffectValues& v, uint8_t* bgra, int32_t width, int32_t height) {
  const bool moveX = v[3] != 0 && v[5] != 0, moveY = v[4] != 0 && v[6] != 0;
  if (!moveX && !moveY) return;
  const double tau = 2 * std::numbers::pi;
  std::vector<float> down(size_t(width), 0.0f);  // vertical shift of each column
  if (moveY)
    for (int32_t x = 0; x < width; ++x)
      down[size_t(x)] = float(v[4] * std::sin(tau * v[6] * (double(x) + v[7]) / width));
  RemapInPlace(
      bgra, width, height,
      [&](int32_t y, float* mx, float* my) {
        const float side =
            moveX ? float(v[3] * std::sin(tau * v[5] * (double(y) + v[8]) / height)) : 0.0f;
        for (int32_t x = 0; x < width; ++x) mx[x] = float(x) + side, my[x] = float(y) + down[x];
      },
      v[9] != 0 ? RemapEdge::kWrap : RemapEdge::kClamp);
}

// Straight waves travel in direction v6 (degrees) and shift pixels across
// it; circular waves (v5) shift them along the radius from the centre, with
// v6 as the phase. Amplitude v3 in tenths of a pixel, wavelength v4 pixels;
// a wavelength below 2 makes no waves.
void RunWaves(const EffectValues& v, uint8_t* bgra, int32_t width, int32_t height) {
  if (v[3] == 0 || v[4] < 2) return;
  const double amp = v[3] * 0.1, k = 2 * std::numbers::pi / v[4];
  const double dir = v[6] * std::numbers::pi / 180.0;
  const double c = std::cos(dir), s = std::sin(dir);
  const double cx = width * 0.5, cy = height * 0.5;
  const bool circular = v[5] != 0;
  RemapInPlace(
      bgra, width, height,
      [&](int32_t y, float* mx, float* my) {
        const double dy = y + 0.5 - cy;
        for (int32_t x = 0; x < width; ++x) {
          const double dx = x + 0.5 - cx;
          double ox, oy;
          if (circular) {
            const double r = std::sqrt(dx * dx + dy * dy);
            const double d = amp * std::sin(float(k * r + dir));
            ox = r > 0 ? d * dx / r : 0.0, oy = r > 0 ? d * dy / r : 0.0;
          } else {
            const double d = amp * std::sin(float(k * (dx * c + dy * s)));
            ox = -d * s, oy = d * c;
          }
          mx[x] = float(x + ox), my[x] = float(y + oy);
        }
      },
      RemapEdge::kClamp);
}

// Square cells of v5 pixels (0 counts as 1), each showing the image shifted
// by its own seeded offset of up to v4 tenths of a pixel on each axis.
void RunGlass(const EffectValues& v, uint8_t* bgra, int32_t width, int32_t height) {
  if (v[4] == 0) return;
  const uint32_t seed = uint32_t(v[3]);
  const int32_t cell = std::max(1, v[5]);
  const double amp = v[4] * 0.1;
  const auto offset = [&](int32_t cx, int32_t cy, uint32_t axis) {
    return float(amp * (Hash(seed, uint32_t(cx), uint32_t(cy), axis) * (2.0 / 4294967296.0) - 1));
  };
  RemapInPlace(
      bgra, width, height,
      [&](int32_t y, float* mx, float* my) {
        const int32_t cy = y / cell;
        for (int32_t x0 = 0; x0 < width; x0 += cell) {
          const int32_t cx = x0 / cell, x1 = std::min(width, x0 + cell);
          const float ox = offset(cx, cy, 0), oy = offset(cx, cy, 1);
          for (int32_t x = x0; x < x1; ++x) mx[x] = float(x) + ox, my[x] = float(y) + oy;
        }
      },
      RemapEdge::kClamp);
}

}  // namespace crv::platform::effects
