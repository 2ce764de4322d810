#include "platform/filters/media/media.h"

#include <emmintrin.h>
#include <immintrin.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "core/lanes.h"
#include "core/row_pool.h"
#include "platform/system/cpu_paths.h"

namespace crv::platform::filters {
namespace {

constexpr int64_t kMaxPixels = int64_t(1) << 30;

inline bool SizesOk(const void* p, int32_t w, int32_t h, int32_t bpp = 3) {
  return p != nullptr && w > 0 && h > 0 && int64_t(w) * h <= kMaxPixels && bpp >= 1 && bpp <= 4;
}
inline int32_t Grey(const uint8_t* p) { return (77 * p[0] + 150 * p[1] + 29 * p[2]) >> 8; }
// std::lround (halves away from zero) held to 0..255, without the library call.
inline uint8_t Byte(double v) {
  if (!(v > -0.5)) return 0;
  if (v >= 254.5) return 255;
  const int32_t i = int32_t(v);
  return uint8_t(i + int32_t(v - i >= 0.5));
}

}  // namespace

bool Deinterlace(uint8_t* image, int32_t width, int32_t height, int32_t bpp, int32_t mode) {
  if (!SizesOk(image, width, height, bpp)) return false;
  const int64_t row = int64_t(width) * bpp;
  const int32_t oddRows = height / 2;
  core::ParallelRows(oddRows, 16, [&](int32_t r0, int32_t r1) {
    for (int32_t r = r0; r < r1; ++r) {
      const int32_t y = 2 * r + 1;
      uint8_t* out = image + y * row;
      const uint8_t* above = out - row;
      if (mode == 1 || y + 1 >= height) {
        std::memcpy(out, above, size_t(row));
        continue;
      }
      const uint8_t* below = out + row;
      for (int64_t i = 0; i < row; ++i) out[i] = uint8_t((above[i] + below[i] + 1) / 2);
    }
  });
  return true;
}

bool Mosaic(uint8_t* image, int32_t width, int32_t height, int32_t bpp, int32_t block) {
  if (!SizesOk(image, width, height, bpp)) return false;
  if (block <= 1) return true;
  const int32_t cols = (width + block - 1) / block, blockRows = (height + block - 1) / block;
  const int64_t row = int64_t(width) * bpp;
  core::ParallelRows(blockRows, 1, [&](int32_t b0, int32_t b1) {
    std::vector<uint32_t> sums(size_t(cols) * bpp);
    for (int32_t by = b0; by < b1; ++by) {
      const int32_t y0 = by * block, y1 = std::min(height, y0 + block);
      std::fill(sums.begin(), sums.end(), 0u);
      for (int32_t y = y0; y < y1; ++y) {
        const uint8_t* p = image + y * row;
        for (int32_t x = 0; x < width; ++x)
          for (int32_t c = 0; c < bpp; ++c) sums[size_t(x / block) * bpp + c] += p[x * bpp + c];
      }
      for (int32_t bx = 0; bx < cols; ++bx) {
        const int32_t x0 = bx * block, x1 = std::min(width, x0 + block);
        const uint32_t n = uint32_t(x1 - x0) * uint32_t(y1 - y0);
        uint8_t mean[4];
        for (int32_t c = 0; c < bpp; ++c)
          mean[c] = uint8_t((sums[size_t(bx) * bpp + c] + n / 2) / n);
        for (int32_t y = y0; y < y1; ++y)
          for (int32_t x = x0; x < x1; ++x)
            std::memcpy(image + y * row + x * bpp, mean, size_t(bpp));
      }
    }
  });
  return true;
}

bool Halftone(uint8_t* image, int32_t width, int32_t height, int32_t bpp, bool grey) {
  if (!SizesOk(image, width, height, bpp) || bpp < 3) return false;
  // The screen: positions ranked by cos a(x + y) + cos a(x - y), a = 2 pi /
  // cell (ties in row order), rank k giving the threshold k * 255 / cells, so
  // a grey v lights about v / 256 of every cell, 0 none and 255 all.
  constexpr int32_t kCells = kHalftoneCell * kHalftoneCell;
  const double a = 2 * std::numbers::pi / kHalftoneCell;
  double level[kCells];
  int32_t order[kCells];
  for (int32_t i = 0; i < kCells; ++i) {
    const int32_t x = i % kHalftoneCell, y = i / kHalftoneCell;
    level[i] = std::cos(a * (x + y)) + std::cos(a * (x - y));
    order[i] = i;
  }
  std::stable_sort(order, order + kCells,
                   [&](int32_t l, int32_t r) { return level[l] < level[r]; });
  uint8_t screen[kHalftoneCell][kHalftoneCell];
  for (int32_t k = 0; k < kCells; ++k)
    screen[order[k] / kHalftoneCell][order[k] % kHalftoneCell] = uint8_t(k * 255 / kCells);
  const int64_t row = int64_t(width) * bpp;
  core::ParallelRows(height, 16, [&](int32_t y0, int32_t y1) {
    for (int32_t y = y0; y < y1; ++y) {
      const uint8_t* t = screen[y % kHalftoneCell];
      uint8_t* p = image + y * row;
      for (int32_t x = 0; x < width; ++x, p += bpp) {
        const uint8_t limit = t[x % kHalftoneCell];
        if (grey) {
          const uint8_t v = Grey(p) > limit ? 255 : 0;
          p[0] = p[1] = p[2] = v;
        } else {
          for (int c = 0; c < 3; ++c) p[c] = p[c] > limit ? 255 : 0;
        }
      }
    }
  });
  return true;
}

bool OilPaint(const uint8_t* src, int32_t width, int32_t height, uint8_t* dst, int32_t radius,
              int32_t levels, int32_t mode) {
  if (!SizesOk(src, width, height) || dst == nullptr || src == dst) return false;
  const int32_t r = std::clamp(radius, 1, 32), bins = std::clamp(levels, 1, 256);
  const bool perChannel = (mode & 1) != 0, disc = (mode & 2) != 0;
  const int32_t keys = perChannel ? 3 : 1;
  uint8_t binLut[256];
  for (int v = 0; v < 256; ++v) binLut[v] = uint8_t(v * bins / 256);
  // Each pixel's colour with its grey bin in the top byte, worked out once.
  const int64_t n = int64_t(width) * height;
  std::vector<uint32_t> packed(static_cast<size_t>(n));
  core::ParallelRows(height, 16, [&](int32_t y0, int32_t y1) {
    for (int64_t i = int64_t(y0) * width; i < int64_t(y1) * width; ++i) {
      const uint8_t* p = src + i * 3;
      packed[size_t(i)] = p[0] | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                          uint32_t(perChannel ? 0 : binLut[Grey(p)]) << 24;
    }
  });
  std::vector<int32_t> half(size_t(2 * r + 1));
  for (int32_t dy = -r; dy <= r; ++dy)
    half[size_t(dy + r)] = disc ? int32_t(std::sqrt(double(r * r - dy * dy))) : r;
  // Window sums of R, G and B packed in 21-bit fields of one word (a window
  // of at most 65 x 66 pixels, with the column entering it, sums to under 2^21).
  const auto spread = [](uint32_t v) {
    return uint64_t(v & 255) | uint64_t(v >> 8 & 255) << 21 | uint64_t(v >> 16 & 255) << 42;
  };
  const int32_t maxCount = (2 * r + 1) * (2 * r + 2);  // a window and the column entering it
  core::ParallelRows(height, 4, [&](int32_t y0, int32_t y1) {
    // Per key: the count and packed sums of each bin, how many bins hold each
    // count, the highest count and the first bin holding it.
    std::vector<int32_t> count(size_t(keys) * 256), holding(size_t(keys) * (maxCount + 1));
    std::vector<uint64_t> sum(size_t(keys) * 256);
    int32_t top[3] = {}, best[3] = {};
    const auto touch = [&](uint32_t px, int32_t sign) {
      for (int32_t k = 0; k < keys; ++k) {
        const uint32_t v = px >> (8 * k) & 255;
        const int32_t b = perChannel ? binLut[v] : int32_t(px >> 24);
        int32_t* c = &count[size_t(k) * 256];
        int32_t* h = &holding[size_t(k) * (maxCount + 1)];
        const uint64_t add = perChannel ? uint64_t(v) : spread(px);
        --h[c[b]];
        if (sign > 0) {
          ++h[++c[b]];
          sum[size_t(k) * 256 + b] += add;
          if (c[b] > top[k] || (c[b] == top[k] && b < best[k])) top[k] = c[b], best[k] = b;
        } else {
          ++h[--c[b]];
          sum[size_t(k) * 256 + b] -= add;
          if (b == best[k]) {
            // The best bin lost a pixel: the top count stays if another bin
            // holds it, else drops by one; the first bin holding it is best.
            if (h[top[k]] == 0) --top[k];
            int32_t j = 0;
            while (c[j] != top[k]) ++j;
            best[k] = j;
          }
        }
      }
    };
    const auto column = [&](int32_t x, int32_t y, int32_t sign, int32_t side) {
      for (int32_t dy = -r; dy <= r; ++dy) {
        const int32_t yy = y + dy, xx = x + side * half[size_t(dy + r)];
        if (yy >= 0 && yy < height && xx >= 0 && xx < width)
          touch(packed[size_t(int64_t(yy) * width + xx)], sign);
      }
    };
    for (int32_t y = y0; y < y1; ++y) {
      std::fill(count.begin(), count.end(), 0);
      std::fill(sum.begin(), sum.end(), 0);
      std::fill(holding.begin(), holding.end(), 0);
      for (int32_t k = 0; k < keys; ++k)
        top[k] = 0, best[k] = 0, holding[size_t(k) * (maxCount + 1)] = 256;
      for (int32_t dy = -r; dy <= r; ++dy) {
        const int32_t yy = y + dy;
        if (yy < 0 || yy >= height) continue;
        for (int32_t xx = 0; xx <= std::min(width - 1, half[size_t(dy + r)]); ++xx)
          touch(packed[size_t(int64_t(yy) * width + xx)], 1);
      }
      for (int32_t x = 0; x < width; ++x) {
        if (x > 0) {
          column(x, y, 1, 1);        // the new right edge enters first, so no bin empties
          column(x - 1, y, -1, -1);  // then the left edge of the window one step back leaves
        }
        uint8_t* out = dst + (int64_t(y) * width + x) * 3;
        for (int32_t k = 0; k < keys; ++k) {
          const int32_t m = top[k];
          const uint64_t s = sum[size_t(k) * 256 + best[k]];
          if (perChannel) {
            out[k] = uint8_t((int64_t(s) + m / 2) / m);
          } else {
            out[0] = uint8_t((int64_t(s & 0x1FFFFF) + m / 2) / m);
            out[1] = uint8_t((int64_t(s >> 21 & 0x1FFFFF) + m / 2) / m);
            out[2] = uint8_t((int64_t(s >> 42 & 0x1FFFFF) + m / 2) / m);
          }
        }
      }
    }
  });
  return true;
}

namespace {

using core::D4;
using core::I4;

// The Taylor coefficients of cos in r^2: (-1)^j / (2j)!, j = 0..7.
constexpr std::array<double, 8> CosTerms() {
  std::array<double, 8> c{};
  double f = 1;
  for (int32_t j = 0; j < 8; ++j) {
    if (j > 0) f *= double(2 * j - 1) * (2 * j);
    c[size_t(j)] = (j % 2 ? -1 : 1) / f;
  }
  return c;
}
constexpr std::array<double, 8> kCosTerms = CosTerms();

// cos(a) for 0 <= a < 10^8 in four lanes, within 1e-10 of std::cos: r = a
// less the nearest multiple n pi (pi in three parts, the first two of 26 bits
// so that n times each is exact), cos r by its Taylor series to r^14 on
// -pi/2..pi/2, negated for odd n.
[[gnu::always_inline]] inline D4 Cos4(D4 a) {
  typedef uint64_t L4 __attribute__((vector_size(32)));
  constexpr double kRound = 0x1.8p52;  // adding it rounds to a whole number in the low bits
  constexpr double kPi1 = 0x1.921fb5p+1, kPi2 = 0x1.110b46p-25, kPi3 = 1.2246467991473532e-16;
  const D4 t = a * (1 / std::numbers::pi) + kRound, n = t - kRound;
  const D4 r = ((a - n * kPi1) - n * kPi2) - n * kPi3, q = r * r;
  D4 c = D4{} + kCosTerms[7];
  for (int32_t j = 6; j >= 0; --j) c = c * q + kCosTerms[size_t(j)];
  // n's parity is the lowest bit of t: move it to the sign.
  return (D4)((L4)c ^ ((L4)t << 63));
}

// The square roots of four lanes (SSE2's, correctly rounded like std::sqrt).
[[gnu::always_inline]] inline D4 Sqrt4(D4 v) {
  __m128d lo, hi;
  std::memcpy(&lo, &v, 16);
  std::memcpy(&hi, reinterpret_cast<const char*>(&v) + 16, 16);
  lo = _mm_sqrt_pd(lo), hi = _mm_sqrt_pd(hi);
  std::memcpy(&v, &lo, 16);
  std::memcpy(reinterpret_cast<char*>(&v) + 16, &hi, 16);
  return v;
}

struct RidgeRows {
  const uint8_t* grey;
  uint8_t* out;
  int32_t width, padded;
  double k, push, cx, cy;
  bool hard;
};

// Rows y0..y1: a row's phases from the centre (mirrored about the middle
// column), then the cosine of phase + grey * push four columns at a time.
[[gnu::always_inline]] inline void Ridges(const RidgeRows& f, int32_t y0, int32_t y1) {
  typedef uint8_t U4 __attribute__((vector_size(4)));
  // The phases start four entries in (a mirrored step may read before column
  // 0) and run a step past the padded row (the left half's last step).
  std::vector<double> phases(size_t(f.padded) + 8);
  double* const phase = phases.data() + 4;
  std::vector<uint8_t> greys(size_t(f.padded)), levels(size_t(f.padded));
  const int32_t half = (f.width + 1) / 2;
  for (int32_t y = y0; y < y1; ++y) {
    const double dy = y - f.cy;
    for (int32_t x = 0; x < half; x += 4) {
      const D4 dx = D4{0, 1, 2, 3} + (x - f.cx);
      core::StoreD4(phase + x, Sqrt4(dx * dx + dy * dy) * f.k);
    }
    for (int32_t x = half; x < f.width; x += 4) {
      const D4 m = core::LoadD4(phase + (f.width - 4 - x));
      core::StoreD4(phase + x, __builtin_shufflevector(m, m, 3, 2, 1, 0));
    }
    std::memcpy(greys.data(), f.grey + int64_t(y) * f.width, size_t(f.width));
    for (int32_t x = 0; x < f.padded; x += 4) {
      U4 g;
      std::memcpy(&g, &greys[size_t(x)], sizeof g);
      const D4 c = Cos4(core::LoadD4(phase + x) + __builtin_convertvector(g, D4) * f.push);
      I4 level;
      if (f.hard) {
        level = __builtin_convertvector(c >= 0.0, I4) & 255;
      } else {
        // Byte(128 + 127 c): truncation plus one from a half up, 0..255.
        D4 v = 128 + 127 * c;
        v = v > 0.0 ? v : 0.0;
        v = v < 255.0 ? v : 255.0;
        const I4 i = __builtin_convertvector(v, I4);
        level = i - __builtin_convertvector(v - __builtin_convertvector(i, D4) >= 0.5, I4);
      }
      const U4 bytes = __builtin_convertvector(level, U4);
      std::memcpy(&levels[size_t(x)], &bytes, sizeof bytes);
    }
    std::memcpy(f.out + int64_t(y) * f.width, levels.data(), size_t(f.width));
  }
}
void RidgesBaseline(const RidgeRows& f, int32_t y0, int32_t y1) { Ridges(f, y0, y1); }
[[gnu::target("avx2")]] void RidgesAvx2(const RidgeRows& f, int32_t y0, int32_t y1) {
  Ridges(f, y0, y1);
}

}  // namespace

bool Fingerprint(const uint8_t* grey, int32_t width, int32_t height, uint8_t* out, int32_t strength,
                 int32_t period, bool hard) {
  if (!SizesOk(grey, width, height, 1) || out == nullptr) return false;
  const double k = 2 * std::numbers::pi / std::clamp(period, 2, 1000);
  const double push = 2 * std::numbers::pi * std::clamp(strength, 0, 100) / 25.0 / 255.0;
  const RidgeRows rows{
      grey, out, width, (width + 3) / 4 * 4, k, push, (width - 1) / 2.0, (height - 1) / 2.0, hard};
  const auto render = platform::UseAvx2() ? RidgesAvx2 : RidgesBaseline;
  core::ParallelRows(height, 16, [&](int32_t y0, int32_t y1) { render(rows, y0, y1); });
  return true;
}

namespace {

// One pixel of the tint from its three (mean) colours.
inline void WashPixel(double m0, double m1, double m2, double sat, double wash, uint8_t* out) {
  const double l = (77 * m0 + 150 * m1 + 29 * m2) / 256;
  const auto channel = [&](double m) {
    const double v = l + sat * (m - l);
    return Byte(v + (255 - v) * wash);
  };
  out[0] = channel(m0), out[1] = channel(m1), out[2] = channel(m2);
}

#if defined(__SSE2__)
// WashRow's steps four pixels at a time with AVX2 (no fused multiply-add, so
// every lane rounds as the SSE2 form does); returns the pixels done.
__attribute__((target("avx2"))) int32_t WashRowAvx2(const double* const m[3], int32_t n, double sat,
                                                    double wash, uint8_t* out) {
  const __m256d kS = _mm256_set1_pd(sat), kW = _mm256_set1_pd(wash), k255 = _mm256_set1_pd(255);
  const __m256d kZero = _mm256_setzero_pd(), kHalf = _mm256_set1_pd(0.5), kOne = _mm256_set1_pd(1);
  const __m256d k77 = _mm256_set1_pd(77), k150 = _mm256_set1_pd(150), k29 = _mm256_set1_pd(29);
  const __m256d kBy256 = _mm256_set1_pd(1.0 / 256);
  int32_t x = 0;
  for (; x + 4 <= n; x += 4, out += 12) {
    const __m256d c0 = _mm256_loadu_pd(m[0] + x), c1 = _mm256_loadu_pd(m[1] + x),
                  c2 = _mm256_loadu_pd(m[2] + x);
    const __m256d l =
        _mm256_mul_pd(_mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(k77, c0), _mm256_mul_pd(k150, c1)),
                                    _mm256_mul_pd(k29, c2)),
                      kBy256);
    const auto channel = [&](__m256d c) __attribute__((target("avx2"))) {
      const __m256d v = _mm256_add_pd(l, _mm256_mul_pd(kS, _mm256_sub_pd(c, l)));
      const __m256d t = _mm256_add_pd(v, _mm256_mul_pd(_mm256_sub_pd(k255, v), kW));
      const __m256d held = _mm256_min_pd(_mm256_max_pd(t, kZero), k255);
      const __m256d whole = _mm256_cvtepi32_pd(_mm256_cvttpd_epi32(held));
      const __m256d up =
          _mm256_and_pd(_mm256_cmp_pd(_mm256_sub_pd(held, whole), kHalf, _CMP_GE_OQ), kOne);
      return _mm256_cvttpd_epi32(_mm256_add_pd(whole, up));
    };
    const __m128i rgb = _mm_or_si128(
        channel(c0), _mm_or_si128(_mm_slli_epi32(channel(c1), 8), _mm_slli_epi32(channel(c2), 16)));
    alignas(16) uint32_t words[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(words), rgb);
    for (int i = 0; i < 4; ++i)
      out[3 * i] = uint8_t(words[i]), out[3 * i + 1] = uint8_t(words[i] >> 8),
              out[3 * i + 2] = uint8_t(words[i] >> 16);
  }
  return x;
}
#endif

// A row of the tint from its planar mean colours m[0..2][x]. With SSE2 two
// pixels at a time: the same double operations in the same order (the grey's
// division by 256 is the exact multiplication by 1 / 256), and Byte as
// trunc + (fraction >= 1/2) of the value held to 0..255, which is lround
// held to 0..255; the odd pixel goes through WashPixel.
void WashRow(const double* const m[3], int32_t n, double sat, double wash, uint8_t* out) {
  int32_t x = 0;
#if defined(__SSE2__)
  if (UseAvx2()) x = WashRowAvx2(m, n, sat, wash, out), out += 3 * x;
  const __m128d kS = _mm_set1_pd(sat), kW = _mm_set1_pd(wash), k255 = _mm_set1_pd(255);
  const __m128d kZero = _mm_setzero_pd(), kHalf = _mm_set1_pd(0.5), kOne = _mm_set1_pd(1);
  const __m128d k77 = _mm_set1_pd(77), k150 = _mm_set1_pd(150), k29 = _mm_set1_pd(29);
  const __m128d kBy256 = _mm_set1_pd(1.0 / 256);
  for (; x + 2 <= n; x += 2, out += 6) {
    const __m128d c0 = _mm_loadu_pd(m[0] + x), c1 = _mm_loadu_pd(m[1] + x),
                  c2 = _mm_loadu_pd(m[2] + x);
    const __m128d l = _mm_mul_pd(
        _mm_add_pd(_mm_add_pd(_mm_mul_pd(k77, c0), _mm_mul_pd(k150, c1)), _mm_mul_pd(k29, c2)),
        kBy256);
    const auto channel = [&](__m128d c) {
      const __m128d v = _mm_add_pd(l, _mm_mul_pd(kS, _mm_sub_pd(c, l)));
      const __m128d t = _mm_add_pd(v, _mm_mul_pd(_mm_sub_pd(k255, v), kW));
      const __m128d held = _mm_min_pd(_mm_max_pd(t, kZero), k255);
      const __m128d whole = _mm_cvtepi32_pd(_mm_cvttpd_epi32(held));
      const __m128d up = _mm_and_pd(_mm_cmpge_pd(_mm_sub_pd(held, whole), kHalf), kOne);
      return _mm_cvttpd_epi32(_mm_add_pd(whole, up));  // lanes 0 and 1
    };
    // Each pixel's bytes as one word, R in the low byte.
    const __m128i rgb = _mm_or_si128(
        channel(c0), _mm_or_si128(_mm_slli_epi32(channel(c1), 8), _mm_slli_epi32(channel(c2), 16)));
    const uint32_t first = uint32_t(_mm_cvtsi128_si32(rgb)),
                   second = uint32_t(_mm_cvtsi128_si32(_mm_srli_si128(rgb, 4)));
    out[0] = uint8_t(first), out[1] = uint8_t(first >> 8), out[2] = uint8_t(first >> 16);
    out[3] = uint8_t(second), out[4] = uint8_t(second >> 8), out[5] = uint8_t(second >> 16);
  }
#endif
  for (; x < n; ++x, out += 3) WashPixel(m[0][x], m[1][x], m[2][x], sat, wash, out);
}

// column[i] = above[i] + here[i] + below[i] over a row of n bytes.
void ColumnSums(const uint8_t* above, const uint8_t* here, const uint8_t* below, int64_t n,
                uint16_t* column) {
  int64_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (; i + 16 <= n; i += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(above + i)),
                  h = _mm_loadu_si128(reinterpret_cast<const __m128i*>(here + i)),
                  b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(below + i));
    const __m128i lo =
        _mm_add_epi16(_mm_add_epi16(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(h, zero)),
                      _mm_unpacklo_epi8(b, zero));
    const __m128i hi =
        _mm_add_epi16(_mm_add_epi16(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(h, zero)),
                      _mm_unpackhi_epi8(b, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(column + i), lo);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(column + i + 8), hi);
  }
#endif
  for (; i < n; ++i) column[i] = uint16_t(above[i] + here[i] + below[i]);
}

// sum[i] = column[i - 3] + column[i] + column[i + 3]: each byte's column with
// the ones a pixel either side (column[-3..-1] and column[n..n + 2] are set).
void WindowSums(const uint16_t* column, int64_t n, uint16_t* sum) {
  int64_t i = 0;
#if defined(__SSE2__)
  const auto at = [](const uint16_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  };
  for (; i + 8 <= n; i += 8)
    _mm_storeu_si128(
        reinterpret_cast<__m128i*>(sum + i),
        _mm_add_epi16(_mm_add_epi16(at(column + i - 3), at(column + i)), at(column + i + 3)));
#endif
  for (; i < n; ++i) sum[i] = uint16_t(column[i - 3] + column[i] + column[i + 3]);
}

}  // namespace

bool WatercolorTint(const uint8_t* src, int32_t width, int32_t height, uint8_t* dst, double amount,
                    int32_t mode) {
  if (!SizesOk(src, width, height) || dst == nullptr || src == dst) return false;
  const double a = std::isnan(amount) ? 0.0 : std::clamp(amount, 0.0, 1.0);
  const bool sharp = (mode & 1) != 0, keepSaturation = (mode & 2) != 0;
  const double wash = a / 2, sat = keepSaturation ? 1.0 : 1 - a / 2;
  const int64_t row = int64_t(width) * 3;
  // Each 3 x 3 sum's mean, worked out once.
  std::vector<double> mean(9 * 255 + 1);
  for (size_t sum = 0; sum < mean.size(); ++sum) mean[sum] = double(sum) / 9.0;
  core::ParallelRows(height, 16, [&](int32_t y0, int32_t y1) {
    // Locals only in the pixel loops: the byte stores could alias anything
    // reached through a reference, which would be reloaded at every pixel.
    const double* meanOf = mean.data();
    const int32_t last = height - 1, n = width;
    const int64_t stride = row;
    // The column sums of the window's three rows (the edge rows repeated),
    // with the edge columns repeated one pixel out on either side, and the
    // row's mean colours, one plane a channel.
    std::vector<uint16_t> columns(static_cast<size_t>(stride + 6)),
        sums(static_cast<size_t>(stride));
    uint16_t* column = columns.data() + 3;
    uint16_t* sum = sums.data();
    std::vector<double> planes(size_t(n) * 3);
    const double* const m[3] = {planes.data(), planes.data() + n, planes.data() + 2 * n};
    double *m0 = planes.data(), *m1 = m0 + n, *m2 = m1 + n;
    for (int32_t y = y0; y < y1; ++y) {
      const uint8_t* here = src + y * stride;
      if (sharp) {
        for (int32_t x = 0; x < n; ++x, here += 3)
          m0[x] = here[0], m1[x] = here[1], m2[x] = here[2];
      } else {
        ColumnSums(src + std::max(0, y - 1) * stride, here, src + std::min(last, y + 1) * stride,
                   stride, column);
        for (int c = 0; c < 3; ++c)
          column[c - 3] = column[c], column[stride + c] = column[stride - 3 + c];
        // The 3 x 3 sums: each byte's column with the ones a pixel either side.
        WindowSums(column, stride, sum);
        const uint16_t* at = sum;
        for (int32_t x = 0; x < n; ++x, at += 3)
          m0[x] = meanOf[at[0]], m1[x] = meanOf[at[1]], m2[x] = meanOf[at[2]];
      }
      WashRow(m, n, sat, wash, dst + y * stride);
    }
  });
  return true;
}

}  // namespace crv::platform::filters
