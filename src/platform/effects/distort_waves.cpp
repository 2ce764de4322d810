// Effects 13 (sine distortion), 16 (waves) and 39 (glass): displacements
// sampled bilinearly through the remap frame, edges clamped (or wrapped).
#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/effects/distort_kernels.h"
#include "platform/effects/distort_maps.h"
#include "platform/effects/distort_rows.h"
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
  std::vector<float> columns(static_cast<size_t>(width));
  for (int32_t x = 0; x < width; ++x) columns[size_t(x)] = float(x);
  RemapInPlace(
      bgra, width, height,
      [&](int32_t y, float* mx, float* my) {
        const float side =
            moveX ? float(v[3] * std::sin(tau * v[5] * (double(y) + v[8]) / height)) : 0.0f;
        AddToRow(side, columns.data(), mx, width);
        AddToRow(float(y), down.data(), my, width);
      },
      v[9] != 0 ? RemapEdge::kWrap : RemapEdge::kClamp);
}

StraightWavesMap::StraightWavesMap(double amp, double k, double c, double s, int32_t width,
                                   int32_t height)
    : amp_(amp), k_(k), c_(c), s_(s), cx_(width * 0.5), cy_(height * 0.5), width_(width) {
  const double step = k * c;  // the phase step from column to column
  for (int32_t x = 0; x < width; ++x) {
    sines_.push_back(std::sin(x * step));
    cosines_.push_back(std::cos(x * step));
  }
}

// Along a row the phase p0 + x k c steps evenly: its sine follows from the
// angle sum, sin p0 cos(x k c) + cos p0 sin(x k c), with one sine and cosine
// per row and the column tables.
void StraightWavesMap::operator()(int32_t y, float* mx, float* my) const {
  const double p0 = k_ * ((y + 0.5 - cy_) * s_ + (0.5 - cx_) * c_);
  const double s0 = std::sin(p0), c0 = std::cos(p0), fy = y;
  int32_t x = 0;
#if defined(__SSE2__)
  // Two pixels at a time, the same operations in the same order.
  const __m128d vs0 = _mm_set1_pd(s0), vc0 = _mm_set1_pd(c0), va = _mm_set1_pd(amp_),
                vs = _mm_set1_pd(s_), vc = _mm_set1_pd(c_), vy = _mm_set1_pd(fy),
                two = _mm_set1_pd(2.0);
  __m128d vx = _mm_set_pd(1.0, 0.0);
  for (; x + 2 <= width_; x += 2, vx = _mm_add_pd(vx, two)) {
    const __m128d wave = _mm_add_pd(_mm_mul_pd(vs0, _mm_loadu_pd(cosines_.data() + x)),
                                    _mm_mul_pd(vc0, _mm_loadu_pd(sines_.data() + x)));
    const __m128d d = _mm_mul_pd(va, wave);
    _mm_storel_pi(reinterpret_cast<__m64*>(mx + x),
                  _mm_cvtpd_ps(_mm_sub_pd(vx, _mm_mul_pd(d, vs))));
    _mm_storel_pi(reinterpret_cast<__m64*>(my + x),
                  _mm_cvtpd_ps(_mm_add_pd(vy, _mm_mul_pd(d, vc))));
  }
#endif
  for (; x < width_; ++x) {
    const double d = amp_ * (s0 * cosines_[size_t(x)] + c0 * sines_[size_t(x)]);
    mx[x] = float(x - d * s_), my[x] = float(fy + d * c_);
  }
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
  if (v[5] == 0) {
    const StraightWavesMap straight(amp, k, c, s, width, height);
    RemapInPlace(
        bgra, width, height, [&](int32_t y, float* mx, float* my) { straight(y, mx, my); },
        RemapEdge::kClamp);
    return;
  }
  const double cx = width * 0.5, cy = height * 0.5;
  RemapInPlace(
      bgra, width, height,
      [&](int32_t y, float* mx, float* my) {
        const double dy = y + 0.5 - cy;
        for (int32_t x = 0; x < width; ++x) {
          const double dx = x + 0.5 - cx;
          const double r = std::sqrt(dx * dx + dy * dy);
          const double d = amp * std::sin(float(k * r + dir));
          const double ox = r > 0 ? d * dx / r : 0.0, oy = r > 0 ? d * dy / r : 0.0;
          mx[x] = float(x + ox), my[x] = float(y + oy);
        }
      },
      RemapEdge::kClamp);
}

namespace {

// One row of cells' offsets spread over the columns. The rows of a cell
// share them, so each thread keeps the last ones it made until the cell row
// changes, tagged with the call they belong to (the scratch outlives it).
struct GlassRow {
  uint64_t call = 0;
  int32_t cy = -1;
  std::vector<float> ox, oy;
};

std::atomic<uint64_t> glassCalls{0};

}  // namespace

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
  const uint64_t call = ++glassCalls;
  std::vector<float> columns(static_cast<size_t>(width));
  for (int32_t x = 0; x < width; ++x) columns[size_t(x)] = float(x);
  RemapInPlace(
      bgra, width, height,
      [&](int32_t y, float* mx, float* my) {
        thread_local GlassRow row;
        const int32_t cy = y / cell;
        if (row.call != call || row.cy != cy) {
          row.ox.resize(size_t(width));
          row.oy.resize(size_t(width));
          for (int32_t x0 = 0; x0 < width; x0 += cell) {
            const int32_t cx = x0 / cell, n = std::min(width, x0 + cell) - x0;
            FillRow(row.ox.data() + x0, n, offset(cx, cy, 0));
            FillRow(row.oy.data() + x0, n, offset(cx, cy, 1));
          }
          row.call = call, row.cy = cy;
        }
        AddRows(columns.data(), row.ox.data(), mx, width);
        AddToRow(float(y), row.oy.data(), my, width);
      },
      RemapEdge::kClamp);
}

}  // namespace crv::platform::effects
