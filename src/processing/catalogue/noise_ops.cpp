#include "processing/catalogue/noise_ops.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/lanes.h"
#include "core/row_pool.h"
#include "platform/system/cpu_paths.h"
#include "processing/catalogue/filter_random.h"

namespace crv::processing::catalogue {
namespace {

constexpr int64_t kMaxPixels = int64_t(1) << 30;
constexpr int32_t kSteps = 65536;  // the 16-bit uniform steps of a draw

bool SizesOk(const void* p, int32_t w, int32_t h) {
  return p != nullptr && w > 0 && h > 0 && int64_t(w) * h <= kMaxPixels;
}

// The standard normal quantile (rational approximation, relative error
// below 1.2e-9).
double NormalQuantile(double p) {
  static constexpr double a[] = {-3.969683028665376e+01, 2.209460984245205e+02,
                                 -2.759285104469687e+02, 1.383577518672690e+02,
                                 -3.066479806614716e+01, 2.506628277459239e+00};
  static constexpr double b[] = {-5.447609879822406e+01, 1.615858368580409e+02,
                                 -1.556989798598866e+02, 6.680131188771972e+01,
                                 -1.328068155288572e+01};
  static constexpr double c[] = {-7.784894002430293e-03, -3.223964580411365e-01,
                                 -2.400758277161838e+00, -2.549732539343734e+00,
                                 4.374664141464968e+00,  2.938163982698783e+00};
  static constexpr double d[] = {7.784695709041462e-03, 3.224671290700398e-01,
                                 2.445134137142996e+00, 3.754408661907416e+00};
  const auto tail = [&](double q) {
    return (((((c[0] * q + c[1]) * q + c[2]) * q + c[3]) * q + c[4]) * q + c[5]) /
           ((((d[0] * q + d[1]) * q + d[2]) * q + d[3]) * q + 1);
  };
  if (p < 0.02425) return tail(std::sqrt(-2 * std::log(p)));
  if (p > 1 - 0.02425) return -tail(std::sqrt(-2 * std::log(1 - p)));
  const double q = p - 0.5, r = q * q;
  return (((((a[0] * r + a[1]) * r + a[2]) * r + a[3]) * r + a[4]) * r + a[5]) * q /
         (((((b[0] * r + b[1]) * r + b[2]) * r + b[3]) * r + b[4]) * r + 1);
}

double Quantile(NoiseKind kind, double u) {
  switch (kind) {
    case NoiseKind::kGaussian:
      return NormalQuantile(u);
    case NoiseKind::kUniform:
      return 2 * u - 1;
    case NoiseKind::kRayleigh:
      return std::sqrt(-2 * std::log(1 - u)) - std::sqrt(std::numbers::pi / 2);
    case NoiseKind::kNegativeExponential:
      return -std::log(1 - u) - 1;
  }
  return 0;
}

// The offset of every 16-bit uniform step, offset(k) for k in 0..65535,
// worked out on the pool (the quantiles take a logarithm in the tails).
template <class OffsetFn>
std::vector<int16_t> StepOffsets(const OffsetFn& offset) {
  std::vector<int16_t> table(kSteps);
  core::ParallelRows(kSteps, 4096, [&](int32_t k0, int32_t k1) {
    for (int32_t k = k0; k < k1; ++k) table[size_t(k)] = offset(k);
  });
  return table;
}

// A row's 16-bit draws from stream `row`: the low then the high half of
// each word, as many as `draws` holds (`words` is the row's scratch).
void RowDraws(int32_t seed, int32_t row, std::vector<uint32_t>& words,
              std::vector<uint16_t>& draws) {
  const size_t n = draws.size();
  words.resize((n + 1) / 2);
  FilterRandom(seed, uint32_t(row)).Fill(words.data(), words.size());
  uint16_t* d = draws.data();
  const uint32_t* w = words.data();
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(d, w, n * sizeof(uint16_t));  // a word's halves lie low first
    return;
  }
  for (size_t i = 0; i < n / 2; ++i) d[2 * i] = uint16_t(w[i]), d[2 * i + 1] = uint16_t(w[i] >> 16);
  if (n % 2 != 0) d[n - 1] = uint16_t(w[n / 2]);
}

inline uint8_t HeldByte(int32_t v) { return uint8_t(std::clamp(v, 0, 255)); }

#if defined(__SSE2__)
// Four RGBA pixels' colours plus their noise, alpha kept: the draws are one
// a pixel (shared) or one a channel; the sums, in 16 bits, are held to
// 0..255 by the saturating pack as HeldByte does.
inline void AddToFour(uint8_t* p, const int16_t* off, const uint16_t* d, bool shared) {
  const auto at = [&](int pixel, int c) { return off[d[shared ? pixel : 3 * pixel + c]]; };
  const __m128i first =
                    _mm_set_epi16(0, at(1, 2), at(1, 1), at(1, 0), 0, at(0, 2), at(0, 1), at(0, 0)),
                second =
                    _mm_set_epi16(0, at(3, 2), at(3, 1), at(3, 0), 0, at(2, 2), at(2, 1), at(2, 0));
  const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)),
                zero = _mm_setzero_si128();
  const __m128i sum = _mm_packus_epi16(_mm_add_epi16(_mm_unpacklo_epi8(px, zero), first),
                                       _mm_add_epi16(_mm_unpackhi_epi8(px, zero), second));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), sum);
}
#endif

float Smooth(float t) { return t * t * (3 - 2 * t); }

// A lattice of (cols + 1) x (rows + 1) random words, row j drawn from stream
// (tag, j), so a lattice does not depend on the order it is filled in.
std::vector<uint32_t> Lattice(int32_t seed, uint32_t tag, int32_t cols, int32_t rows) {
  std::vector<uint32_t> words(size_t(cols + 1) * (rows + 1));
  for (int32_t j = 0; j <= rows; ++j) {
    FilterRandom random(seed, tag << 24 | uint32_t(j));
    for (int32_t i = 0; i <= cols; ++i) words[size_t(j) * (cols + 1) + i] = random.Next();
  }
  return words;
}

struct Octave {
  double cell;
  float weight;
  int32_t cols, rows;
  std::vector<uint32_t> lattice;
  std::vector<float> unit;    // the lattice words as 24-bit fractions in 0..1, for value noise
  std::vector<float> gx, gy;  // each lattice point's direction, for Perlin noise
};

// Where a pixel column (or row) falls in an octave's lattice: the cell, the
// fraction into it and its smoothed weight.
struct Place {
  int32_t i;
  float d, t;
};
inline Place PlaceOf(int32_t x, double cell) {
  const float f = float(x / cell);
  const int32_t i = int32_t(f);
  return {i, f - i, Smooth(f - i)};
}

// An octave's columns: each cell's first column (start[cols] = width) and
// every column's fraction d and weight t, padded by a step past the last
// whole 8-lane step (a cell's last step may start at the last column).
struct Columns {
  std::vector<int32_t> start;
  std::vector<float> d, t;
};
Columns ColumnsOf(const Octave& o, int32_t width, int32_t padded) {
  Columns c{std::vector<int32_t>(size_t(o.cols) + 1, width), std::vector<float>(size_t(padded) + 8),
            std::vector<float>(size_t(padded) + 8)};
  for (int32_t x = width - 1; x >= 0; --x) {
    const Place p = PlaceOf(x, o.cell);
    c.d[size_t(x)] = p.d, c.t[size_t(x)] = p.t;
    c.start[size_t(p.i)] = x;
  }
  for (int32_t i = o.cols - 1; i >= 0; --i)
    c.start[size_t(i)] = std::min(c.start[size_t(i)], c.start[size_t(i) + 1]);
  return c;
}

using core::F8;
using core::LoadF8;
using core::StoreF8;

// One octave's values along a row, cell by cell: the lattice terms are the
// cell's constants and the 8-lane steps run from the cell's first column (a
// step running past the cell is overwritten by the next cell's). The
// operations are those of the per-pixel formula, in its order.
struct PerlinCells {
  [[gnu::always_inline]] static void Row(const Octave& o, const Columns& c, const Place& row,
                                         float* v) {
    const size_t stride = size_t(o.cols) + 1, r0 = size_t(row.i) * stride, r1 = r0 + stride;
    const float dy = row.d, dy1 = row.d - 1, ty = row.t;
    for (int32_t i = 0; i < o.cols; ++i) {
      const size_t a = size_t(i);
      const float gx00 = o.gx[r0 + a], gx10 = o.gx[r0 + a + 1];
      const float gx01 = o.gx[r1 + a], gx11 = o.gx[r1 + a + 1];
      const float c00 = o.gy[r0 + a] * dy, c10 = o.gy[r0 + a + 1] * dy;
      const float c01 = o.gy[r1 + a] * dy1, c11 = o.gy[r1 + a + 1] * dy1;
      for (int32_t x = c.start[a]; x < c.start[a + 1]; x += 8) {
        const F8 dx = LoadF8(&c.d[size_t(x)]), tx = LoadF8(&c.t[size_t(x)]), dx1 = dx - 1.0f;
        const F8 d00 = gx00 * dx + c00, d10 = gx10 * dx1 + c10;
        const F8 d01 = gx01 * dx + c01, d11 = gx11 * dx1 + c11;
        const F8 top = d00 + (d10 - d00) * tx, bottom = d01 + (d11 - d01) * tx;
        StoreF8(v + x, top + (bottom - top) * ty);
      }
    }
  }
  [[gnu::always_inline]] static F8 Map(F8 n) { return 0.5f + n * 0.7071f; }
};

struct ValueCells {
  [[gnu::always_inline]] static void Row(const Octave& o, const Columns& c, const Place& row,
                                         float* v) {
    const size_t stride = size_t(o.cols) + 1, r0 = size_t(row.i) * stride, r1 = r0 + stride;
    const float ty = row.t;
    for (int32_t i = 0; i < o.cols; ++i) {
      const size_t a = size_t(i);
      const float u00 = o.unit[r0 + a], du0 = o.unit[r0 + a + 1] - u00;
      const float u01 = o.unit[r1 + a], du1 = o.unit[r1 + a + 1] - u01;
      for (int32_t x = c.start[a]; x < c.start[a + 1]; x += 8) {
        const F8 tx = LoadF8(&c.t[size_t(x)]);
        const F8 top = u00 + du0 * tx, bottom = u01 + du1 * tx;
        StoreF8(v + x, top + (bottom - top) * ty);
      }
    }
  }
  [[gnu::always_inline]] static F8 Map(F8 n) { return n; }
};

// Rows y0..y1 of a field: each octave's row values weighted into the sum in
// octave order, then map(sum / total) as grey levels.
struct Band {
  const std::vector<Octave>& octaves;
  const std::vector<Columns>& columns;
  float total;
  int32_t width, padded;
  uint8_t* grey;
};
template <class Cells>
[[gnu::always_inline]] inline void RenderBand(const Band& b, int32_t y0, int32_t y1) {
  // v runs 8 columns past the padding: a cell's last step may start there.
  std::vector<float> sum(size_t(b.padded)), v(size_t(b.padded) + 8);
  typedef uint8_t U8 __attribute__((vector_size(8)));
  std::vector<uint8_t> level(size_t(b.padded));
  for (int32_t y = y0; y < y1; ++y) {
    std::fill(sum.begin(), sum.end(), 0.0f);
    for (size_t k = 0; k < b.octaves.size(); ++k) {
      const Octave& o = b.octaves[k];
      Cells::Row(o, b.columns[k], PlaceOf(y, o.cell), v.data());
      for (int32_t x = 0; x < b.padded; x += 8)
        StoreF8(&sum[size_t(x)], LoadF8(&sum[size_t(x)]) + o.weight * LoadF8(&v[size_t(x)]));
    }
    for (int32_t x = 0; x < b.padded; x += 8) {
      const F8 n = LoadF8(&sum[size_t(x)]) / b.total;
      const U8 bytes = __builtin_convertvector(core::UnitToLevel8(Cells::Map(n)), U8);
      std::memcpy(&level[size_t(x)], &bytes, sizeof bytes);
    }
    std::memcpy(b.grey + int64_t(y) * b.width, level.data(), size_t(b.width));
  }
}
template <class Cells>
void RenderBandBaseline(const Band& b, int32_t y0, int32_t y1) {
  RenderBand<Cells>(b, y0, y1);
}
template <class Cells>
[[gnu::target("avx2")]] void RenderBandAvx2(const Band& b, int32_t y0, int32_t y1) {
  RenderBand<Cells>(b, y0, y1);
}

// Sums the octaves' lattice values at every pixel and writes map(sum / total).
template <class Cells>
void RenderField(uint8_t* grey, int32_t width, int32_t height, const std::vector<Octave>& octaves) {
  float total = 0;
  for (const Octave& o : octaves) total += o.weight;
  if (total <= 0) total = 1;
  const int32_t padded = (width + 7) / 8 * 8;
  std::vector<Columns> columns;
  for (const Octave& o : octaves) columns.push_back(ColumnsOf(o, width, padded));
  const Band band{octaves, columns, total, width, padded, grey};
  const auto render = platform::UseAvx2() ? RenderBandAvx2<Cells> : RenderBandBaseline<Cells>;
  core::ParallelRows(height, 8, [&](int32_t y0, int32_t y1) { render(band, y0, y1); });
}

}  // namespace

bool AddNoise(uint8_t* image, int32_t width, int32_t height, int32_t bpp, NoiseKind kind,
              int32_t strength, double mean, bool mono, uint32_t channelMask, int32_t seed) {
  if (!SizesOk(image, width, height) || bpp < 3 || bpp > 4) return false;
  const double sigma = std::clamp(strength, 0, 20000) / 100.0;
  const double m = std::isnan(mean) ? 0.0 : std::clamp(mean, -255.0, 255.0);
  // The noise of every uniform step, already scaled and rounded.
  const std::vector<int16_t> offset = StepOffsets([&](int32_t k) {
    return int16_t(
        std::clamp(std::lround(m + sigma * Quantile(kind, (k + 0.5) / kSteps)), -1024l, 1024l));
  });
  const bool use[3] = {(channelMask & 1) != 0, (channelMask & 2) != 0, (channelMask & 4) != 0};
  const int32_t used = use[0] + use[1] + use[2];
  if (used == 0) return true;
  const int32_t perPixel = mono ? 1 : used;
  const int64_t row = int64_t(width) * bpp;
  core::ParallelRows(height, 16, [&](int32_t y0, int32_t y1) {
    // Everything the pixel loop reads is held in locals: the byte stores
    // could alias anything reached through a reference.
    const int16_t* off = offset.data();
    const bool r = use[0], g = use[1], b = use[2];
    const bool shared = mono;
    const int32_t step = bpp, n = width;
    std::vector<uint16_t> draws(size_t(width) * perPixel);
    std::vector<uint32_t> words;
    for (int32_t y = y0; y < y1; ++y) {
      RowDraws(seed, y, words, draws);
      const uint16_t* d = draws.data();
      uint8_t* p = image + y * row;
      int32_t x = 0;
#if defined(__SSE2__)
      if (step == 4 && r && g && b)
        for (; x + 4 <= n; x += 4, p += 16, d += shared ? 4 : 12) AddToFour(p, off, d, shared);
#endif
      for (; x < n; ++x, p += step) {
        if (shared) {
          const int32_t noise = off[*d++];
          if (r) p[0] = HeldByte(p[0] + noise);
          if (g) p[1] = HeldByte(p[1] + noise);
          if (b) p[2] = HeldByte(p[2] + noise);
          continue;
        }
        if (r) p[0] = HeldByte(p[0] + off[*d++]);
        if (g) p[1] = HeldByte(p[1] + off[*d++]);
        if (b) p[2] = HeldByte(p[2] + off[*d++]);
      }
    }
  });
  return true;
}

bool ColouredNoise(uint8_t* rgb24, int32_t width, int32_t height, int32_t rgb, int32_t amount,
                   int32_t kind, int32_t seed) {
  if (!SizesOk(rgb24, width, height)) return false;
  const double half = std::clamp(amount, 0, 100) * 2.55;
  const bool perPixel = kind == 1;
  // Uniform offsets in -half..half at the 16-bit steps of a draw, and from
  // them each channel's byte at every step.
  const std::vector<int16_t> offset = StepOffsets([&](int32_t k) {
    return int16_t(std::lround(half * Quantile(NoiseKind::kUniform, (k + 0.5) / kSteps)));
  });
  const int32_t base[3] = {rgb & 255, rgb >> 8 & 255, rgb >> 16 & 255};
  std::vector<uint8_t> bytes(size_t(kSteps) * 3);
  core::ParallelRows(3, 1, [&](int32_t c0, int32_t c1) {
    for (int32_t c = c0; c < c1; ++c)
      for (int32_t k = 0; k < kSteps; ++k)
        bytes[size_t(c) * kSteps + k] = HeldByte(base[c] + offset[size_t(k)]);
  });
  core::ParallelRows(height, 16, [&](int32_t y0, int32_t y1) {
    const uint8_t *r = bytes.data(), *g = r + kSteps, *b = g + kSteps;
    const bool shared = perPixel;
    const int32_t n = width;
    std::vector<uint16_t> draws(size_t(width) * (shared ? 1 : 3));
    std::vector<uint32_t> words;
    for (int32_t y = y0; y < y1; ++y) {
      RowDraws(seed, y, words, draws);
      const uint16_t* d = draws.data();
      uint8_t* p = rgb24 + int64_t(y) * width * 3;
      if (shared)
        for (int32_t x = 0; x < n; ++x, p += 3, ++d) p[0] = r[*d], p[1] = g[*d], p[2] = b[*d];
      else
        for (int32_t x = 0; x < n; ++x, p += 3, d += 3)
          p[0] = r[d[0]], p[1] = g[d[1]], p[2] = b[d[2]];
    }
  });
  return true;
}

bool HugoNoiseField(uint8_t* grey, int32_t width, int32_t height, int32_t octaves, double scale,
                    double persistence, int32_t seed) {
  if (!SizesOk(grey, width, height)) return false;
  const double s = std::isnan(scale) ? 0.0 : std::clamp(scale, 0.0, 10.0);
  const double keep = std::isnan(persistence) ? 0.0 : std::clamp(persistence, 0.0, 1.0);
  const double longer = std::max(width, height);
  std::vector<Octave> field;
  double cell = std::max(2.0, s / 10 * longer);
  float weight = 1;
  for (int32_t o = 0; o < std::clamp(octaves, 1, 8) && cell >= 2;
       ++o, cell /= 2, weight *= float(keep)) {
    const int32_t cols = int32_t(width / cell) + 1, rows = int32_t(height / cell) + 1;
    field.push_back({cell, weight, cols, rows, Lattice(seed, uint32_t(o), cols, rows), {}, {}, {}});
    Octave& added = field.back();
    added.unit.resize(added.lattice.size());
    for (size_t i = 0; i < added.lattice.size(); ++i)
      added.unit[i] = float(added.lattice[i] >> 8) * (1.0f / 16777216.0f);
  }
  RenderField<ValueCells>(grey, width, height, field);
  return true;
}

bool PerlinNoiseField(uint8_t* grey, int32_t width, int32_t height, double persistence,
                      int32_t seed) {
  if (!SizesOk(grey, width, height)) return false;
  const double keep = std::isnan(persistence) ? 0.0 : std::clamp(persistence, 0.0, 1.0);
  // Gradients: one of eight unit directions a lattice point.
  static constexpr float kGx[8] = {1, -1, 0, 0, 0.7071f, -0.7071f, 0.7071f, -0.7071f};
  static constexpr float kGy[8] = {0, 0, 1, -1, 0.7071f, 0.7071f, -0.7071f, -0.7071f};
  std::vector<Octave> field;
  double cell = std::max(2.0, std::max(width, height) / 4.0);
  float weight = 1;
  for (int32_t o = 0; o < 8 && cell >= 2; ++o, cell /= 2, weight *= float(keep)) {
    const int32_t cols = int32_t(width / cell) + 1, rows = int32_t(height / cell) + 1;
    field.push_back(
        {cell, weight, cols, rows, Lattice(seed, 16 + uint32_t(o), cols, rows), {}, {}, {}});
    Octave& added = field.back();
    for (const uint32_t word : added.lattice) {
      added.gx.push_back(kGx[word >> 29]);
      added.gy.push_back(kGy[word >> 29]);
    }
  }
  RenderField<PerlinCells>(grey, width, height, field);
  return true;
}

}  // namespace crv::processing::catalogue
