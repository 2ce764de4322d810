// The value generators: a value f per pixel laid on with the effect's style.
#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>
#include <vector>

#include "core/row_pool.h"
#include "platform/effects/drawn.h"
#include "platform/effects/kernels.h"

namespace crv::platform::effects {
namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
constexpr int32_t kMinBandRows = 32;

// Lays f(x, y) (0..255) onto every pixel in row bands.
template <typename Field>
void LayField(int32_t style, const uint8_t ink[3], bool invert, uint8_t* bgra, int32_t width,
              int32_t height, const Field& field) {
  core::ParallelRows(height, kMinBandRows, [&](int32_t y0, int32_t y1) {
    for (int32_t y = y0; y < y1; ++y) {
      uint8_t* row = bgra + int64_t(y) * width * 4;
      for (int32_t x = 0; x < width; ++x) {
        int32_t f = std::clamp(int32_t(field(x, y)), 0, 255);
        if (invert) f = 255 - f;
        const uint8_t fv[3] = {uint8_t(f), uint8_t(f), uint8_t(f)};
        ApplyStyle(style, ink, fv, row + x * 4);
      }
    }
  });
}

}  // namespace

// 3 and 4: wavelengths across and down, (value + 1) * 8 pixels; 5 and 6:
// their phases in 1/250 turns; 7-9 ink; 13 style. Four sines: across, down,
// diagonal and around the centre.
void RunSinePlasma(const EffectValues& v, uint8_t* bgra, int32_t width, int32_t height) {
  const float lx = float(v[3] + 1) * 8.0f, ly = float(v[4] + 1) * 8.0f;
  const float px = float(v[5]) * kTwoPi / 250.0f, py = float(v[6]) * kTwoPi / 250.0f;
  const float cx = float(width) * 0.5f, cy = float(height) * 0.5f, lr = (lx + ly) * 0.5f;
  const uint8_t ink[3] = {uint8_t(v[7]), uint8_t(v[8]), uint8_t(v[9])};
  LayField(v[13], ink, false, bgra, width, height, [&](int32_t ix, int32_t iy) {
    const float x = float(ix), y = float(iy);
    const float s = std::sin(kTwoPi * x / lx + px) + std::sin(kTwoPi * y / ly + py) +
                    std::sin(kTwoPi * (x + y) / (lx + ly) + px + py) +
                    std::sin(kTwoPi * std::hypot(x - cx, y - cy) / lr);
    return 127.5f + 127.5f * s * 0.25f;
  });
}

namespace {

// Diamond-square over an (n + 1)^2 grid, n a power of two: every level halves
// the displacement, seeded per grid point. Values end normalised to 0..255.
std::vector<float> DiamondSquare(uint32_t seed, int32_t n) {
  const int32_t side = n + 1;
  std::vector<float> g(size_t(side) * side, 0.0f);
  const auto at = [&](int32_t x, int32_t y) -> float& { return g[size_t(y) * side + x]; };
  const auto rnd = [&](int32_t x, int32_t y) {
    return float(Hash(seed, 55, uint32_t(x), uint32_t(y)) >> 8) * (1.0f / 8388608.0f) - 1.0f;
  };
  for (int32_t y : {0, n})
    for (int32_t x : {0, n}) at(x, y) = rnd(x, y);
  float amplitude = 1.0f;
  for (int32_t step = n; step > 1; step /= 2, amplitude *= 0.55f) {
    const int32_t half = step / 2;
    for (int32_t y = half; y < side; y += step)
      for (int32_t x = half; x < side; x += step)
        at(x, y) = (at(x - half, y - half) + at(x + half, y - half) + at(x - half, y + half) +
                    at(x + half, y + half)) *
                       0.25f +
                   rnd(x, y) * amplitude;
    for (int32_t y = 0; y < side; y += half)
      for (int32_t x = (y / half) % 2 == 0 ? half : 0; x < side; x += step) {
        float sum = 0.0f;
        int32_t count = 0;
        for (const auto& [dx, dy] : {std::pair{-half, 0}, {half, 0}, {0, -half}, {0, half}}) {
          const int32_t sx = x + dx, sy = y + dy;
          if (sx < 0 || sy < 0 || sx >= side || sy >= side) continue;
          sum += at(sx, sy), ++count;
        }
        at(x, y) = sum / float(count) + rnd(x, y) * amplitude;
      }
  }
  const auto [lo, hi] = std::minmax_element(g.begin(), g.end());
  const float low = *lo, scale = *hi > *lo ? 255.0f / (*hi - *lo) : 0.0f;
  for (float& value : g) value = (value - low) * scale;
  return g;
}

constexpr int32_t kMaxPlasmaGrid = 1024;

}  // namespace

// 3 seed, 4-6 ink, 10 style, 11 invert. The plasma is computed on a grid of
// up to 1025 x 1025 points and sampled bilinearly over larger images.
void RunFractalPlasma(const EffectValues& v, uint8_t* bgra, int32_t width, int32_t height) {
  const int32_t longest = std::max(width, height);
  const int32_t n =
      std::min(kMaxPlasmaGrid, int32_t(std::bit_ceil(uint32_t(std::max(2, longest)))));
  const std::vector<float> g = DiamondSquare(uint32_t(v[3]), n);
  const float scale = float(n) / float(longest);
  const uint8_t ink[3] = {uint8_t(v[4]), uint8_t(v[5]), uint8_t(v[6])};
  LayField(v[10], ink, v[11] != 0, bgra, width, height, [&](int32_t x, int32_t y) {
    const float gx = float(x) * scale, gy = float(y) * scale;
    const int32_t ix = std::min(int32_t(gx), n - 1), iy = std::min(int32_t(gy), n - 1);
    const float tx = gx - float(ix), ty = gy - float(iy);
    const float* r0 = &g[size_t(iy) * (n + 1) + ix];
    const float* r1 = r0 + n + 1;
    const float top = r0[0] + (r0[1] - r0[0]) * tx, bottom = r1[0] + (r1[1] - r1[0]) * tx;
    return top + (bottom - top) * ty;
  });
}

namespace {

enum PatternKind : int32_t {
  kChecker,
  kRowStripes,
  kColumnStripes,
  kGrid,
  kDots,
  kDiagonalStripes,
  kDiamonds,
  kPatternKinds,
};

// Signed distance in pixels into the covered part of the cell (negative
// outside), for a cell of cw x ch at local (u, v) with coverage d (0..1).
float PatternEdge(int32_t kind, float u, float v, float cw, float ch, float d, float x, float y,
                  int64_t parity) {
  const float m = std::min(cw, ch);
  switch (kind) {
    case kChecker: {
      const float e = std::min(std::min(u, cw - u), std::min(v, ch - v));
      return parity % 2 == 0 ? e : -e;
    }
    case kRowStripes:
      return d * ch * 0.5f - std::fabs(v - ch * 0.5f);
    case kColumnStripes:
      return d * cw * 0.5f - std::fabs(u - cw * 0.5f);
    case kGrid:
      return d * m * 0.25f - std::min(std::min(u, cw - u), std::min(v, ch - v));
    case kDots:
      return d * m * 0.5f - std::hypot(u - cw * 0.5f, v - ch * 0.5f);
    case kDiagonalStripes: {
      const float s = std::fmod(x + y, cw);
      return (d * cw * 0.5f - std::fabs(s - cw * 0.5f)) * 0.7071f;
    }
    default:  // kDiamonds
      return (d - std::fabs(u - cw * 0.5f) / (cw * 0.5f) - std::fabs(v - ch * 0.5f) / (ch * 0.5f)) *
             m * 0.5f;
  }
}

}  // namespace

// 3 cell width and 4 cell height (pixels), 5 softness, 6 kind (0 checker,
// 1 row stripes, 2 column stripes, 3 grid, 4 dots, 5 diagonal stripes,
// 6 diamonds; others wrap), 10 style, 11 shift of each cell row (percent of
// a cell), 12 coverage percent, 13 invert. The ink is white.
void RunPattern(const EffectValues& v, uint8_t* bgra, int32_t width, int32_t height) {
  const float cw = float(v[3]), ch = float(v[4]), soft = SoftFromSlot(v[5]);
  const int32_t kind = int32_t(uint32_t(v[6]) % kPatternKinds);
  const float shift = float(v[11]) * 0.01f * cw, d = float(v[12]) * 0.01f;
  const uint8_t ink[3] = {255, 255, 255};
  LayField(v[10], ink, v[13] != 0, bgra, width, height, [&](int32_t ix, int32_t iy) {
    const float x0 = float(ix) + 0.5f, y = float(iy) + 0.5f;
    const int64_t row = int64_t(std::floor(y / ch));
    const float x = x0 + shift * float(row);
    const int64_t col = int64_t(std::floor(x / cw));
    const float u = x - float(col) * cw, vv = y - float(row) * ch;
    const float e = PatternEdge(kind, u, vv, cw, ch, d, x, y, col + row + (int64_t(1) << 40));
    return std::clamp(e / soft + 0.5f, 0.0f, 1.0f) * 255.0f;
  });
}

}  // namespace crv::platform::effects
