/*
 * Counts pixel levels into 256-entry histograms, turns those into lookup tables and maps the image
 * through them in place. The equalise and stretch operations that take an image run in the same
 * order: reject a bad image or bpp, count, build a table, then rewrite the colour bytes, so
 * counting has to finish before the first byte changes. Counting runs in bands that each fill a
 * private table and add it to the shared result under a mutex. The SSE2 branches handle RGBA four
 * pixels at a time and must give the same bytes as the one-pixel lambdas beside them, which also
 * finish each band's tail.
 */
#include "platform/filters/tone/histogram.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

#include "platform/filters/pixel_bands.h"
#include "platform/filters/tone/channel_range.h"
#include "platform/filters/tone/rgba_lanes.h"

namespace crv::platform::filters {
namespace {

// The weights add up to 256, so the result stays in 0..255 and can index a 256-entry table
// unchecked: white gives 255 * 256 >> 8 = 255.
inline int32_t Grey(const uint8_t* p) { return (77 * p[0] + 150 * p[1] + 29 * p[2]) >> 8; }
inline int32_t MaxPlusMin(const uint8_t* p) {
  const int32_t r = p[0], g = p[1], b = p[2];
  return Max3(r, g, b) + Min3(r, g, b);
}
inline bool Valid(const uint8_t* image, int32_t bpp) {
  return image != nullptr && (bpp == 3 || bpp == 4);
}

// 1 for a pixel whose colour is counted (any with bpp 3, alpha above 0 with 4).
template <int32_t Bpp>
inline int64_t Counted(const uint8_t* p) {
  return Bpp < 4 || p[Bpp - 1] != 0;
}

// A band's counts: pixel pairs count into two tables, so a run of one level
// does not wait on its own last count; the tables are summed at the end.
template <int32_t Tables>
using BandCounts = int64_t[2][Tables][256];

template <int32_t Tables>
void AddBandCounts(const BandCounts<Tables>& local, std::mutex& sum,
                   int64_t* const (&out)[Tables]) {
  // This adds to out rather than assigning, so the caller must zero out before the first band. The
  // lock covers only this merge, one per band, which leaves the counting itself free of
  // contention.
  const std::lock_guard<std::mutex> hold(sum);
  for (int t = 0; t < Tables; ++t)
    for (int v = 0; v < 256; ++v) out[t][v] += local[0][t][v] + local[1][t][v];
}

// count(tables, pixel) over pixels [b, e), the pairs split over both tables.
template <int32_t Bpp, int32_t Tables, class CountFn>
void CountBand(const uint8_t* image, int64_t b, int64_t e, BandCounts<Tables>& local,
               const CountFn& count) {
  const uint8_t* p = image + b * Bpp;
  int64_t i = b;
  // Stopping at i + 1 < e keeps the second pixel of a pair inside the band. For pixels 0..4 the
  // pairs are (0, 1) and (2, 3), and pixel 4 is left for the line below, which puts it in the
  // first table.
  for (; i + 1 < e; i += 2, p += 2 * Bpp) count(local[0], p), count(local[1], p + Bpp);
  if (i < e) count(local[0], p);
}

// Sums per-band histograms of value(p) over the counted pixels.
template <int32_t Bpp, class ValueFn>
void CountLevelsOf(const uint8_t* image, int64_t count, const ValueFn& value, Histogram out) {
  std::mutex sum;
  ForPixelBands(count, [&](int64_t b, int64_t e) {
    BandCounts<1> local = {};
    CountBand<Bpp, 1>(image, b, e, local, [&value](int64_t(*t)[256], const uint8_t* p) {
      // Adding 0 or 1 instead of testing the alpha keeps the loop free of a branch; value(p) must
      // lie in 0..255 even for pixels that are not counted, as the entry is touched either way.
      t[0][value(p)] += Counted<Bpp>(p);
    });
    int64_t* const outs[1] = {out};
    AddBandCounts<1>(local, sum, outs);
  });
}

template <class ValueFn>
void CountLevels(const uint8_t* image, int64_t count, int32_t bpp, const ValueFn& value,
                 Histogram out) {
  // The bands only add to out, so it has to start at zero. A bpp other than 3 or 4 matches neither
  // line below and leaves the histogram empty.
  std::fill_n(out, 256, 0);
  if (bpp == 4) CountLevelsOf<4>(image, count, value, out);
  if (bpp == 3) CountLevelsOf<3>(image, count, value, out);
}

// The three colour channels' histograms in one pass.
template <int32_t Bpp>
void CountChannelsOf(const uint8_t* image, int64_t count, Histogram out[3]) {
  std::mutex sum;
  ForPixelBands(count, [&](int64_t b, int64_t e) {
    BandCounts<3> local = {};
    CountBand<Bpp, 3>(image, b, e, local, [](int64_t(*t)[256], const uint8_t* p) {
      const int64_t n = Counted<Bpp>(p);
      // All three channels get the same n, so their histograms have equal totals.
      t[0][p[0]] += n, t[1][p[1]] += n, t[2][p[2]] += n;
    });
    int64_t* const outs[3] = {out[0], out[1], out[2]};
    AddBandCounts<3>(local, sum, outs);
  });
}

void CountChannels(const uint8_t* image, int64_t count, int32_t bpp, Histogram out[3]) {
  for (int c = 0; c < 3; ++c) std::fill_n(out[c], 256, 0);
  if (bpp == 4) CountChannelsOf<4>(image, count, out);
  if (bpp == 3) CountChannelsOf<3>(image, count, out);
}

// The cut-off levels of a stretch, false for an empty range.
bool StretchRange(const Histogram hist, double lowPercent, double highPercent, int32_t& a,
                  int32_t& b) {
  int64_t n = 0;
  for (int v = 0; v < 256; ++v) n += hist[v];
  if (n == 0) return false;
  // NaN is turned into 0 because std::clamp would let it through. A percentage of 0 still trims
  // the empty levels at its end, since a count of 0 is within a cut of 0.
  const auto held = [](double p) { return std::isnan(p) ? 0.0 : std::clamp(p, 0.0, 100.0); };
  // The cuts are fractional pixel counts and are not rounded: 0.5 percent of 300 pixels is 1.5, so
  // one pixel may be cut off but not two.
  const double lowCut = n * held(lowPercent) / 100, highCut = n * held(highPercent) / 100;
  int64_t run = 0;
  // A level is skipped only if the whole of it fits within the cut. With 100 counted pixels, 10 of
  // them at level 0 and the next at 50, a low cut of 10 percent skips 0 and the empty levels and
  // stops at a = 50, while 5 percent stops at a = 0.
  a = 0;
  while (a < 255 && double(run + hist[a]) <= lowCut) run += hist[a++];
  run = 0;
  b = 255;
  while (b > 0 && double(run + hist[b]) <= highCut) run += hist[b--];
  // A single-level image ends with a == b, and large percentages let the two ends cross; both are
  // reported as empty, so callers may divide by b - a after true.
  return b > a;
}

#if defined(__SSE2__)
// max + min of four RGBA pixels' colours (16-bit max and min are exact on
// lanes of 0..255).
inline __m128i MaxPlusMinFour(const lanes::Channels& c) {
  return _mm_add_epi32(_mm_max_epi16(c.r, _mm_max_epi16(c.g, c.b)),
                       _mm_min_epi16(c.r, _mm_min_epi16(c.g, c.b)));
}
#endif

// Histogram of the HSL lightness (max + min) / 2, RGBA four pixels at a time.
void CountLightness(const uint8_t* image, int64_t count, int32_t bpp, Histogram out) {
  const auto lightness = [](const uint8_t* p) { return MaxPlusMin(p) / 2; };
#if defined(__SSE2__)
  if (bpp == 4) {
    std::fill_n(out, 256, 0);
    std::mutex sum;
    ForPixelBands(count, [&](int64_t b, int64_t e) {
      BandCounts<1> local = {};
      const uint8_t* p = image + b * 4;
      int64_t i = b;
      for (; i + 4 <= e; i += 4, p += 16) {
        const lanes::Channels c = lanes::Split(p);
        alignas(16) int32_t alpha[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(alpha), c.a);
        // The lanes alternate between the two tables, as the pairs do in CountBand. The largest
        // max + min is 510, so the shift gives at most 255, the same as the division in the
        // lambda.
        lanes::ForEachLane(_mm_srli_epi32(MaxPlusMinFour(c), 1),
                           [&](int k, int32_t level) { local[k & 1][0][level] += alpha[k] != 0; });
      }
      // Up to three pixels are left when the band's length is not a multiple of 4.
      for (; i < e; ++i, p += 4) local[0][0][lightness(p)] += Counted<4>(p);
      int64_t* const outs[1] = {out};
      AddBandCounts<1>(local, sum, outs);
    });
    return;
  }
#endif
  // Reached for bpp 3, and for bpp 4 in builds without SSE2.
  CountLevels(image, count, bpp, lightness, out);
}

}  // namespace

void BrightnessHistogram(const uint8_t* image, int64_t count, int32_t bpp, Histogram out) {
  // Cleared before the check, so a null image or bad bpp yields an all-zero histogram instead of
  // whatever the caller's array held.
  std::fill_n(out, 256, 0);
  if (!Valid(image, bpp)) return;
  // A lambda, not the function itself: the call is then inlined at each pixel.
  CountLevels(
      image, count, bpp, [](const uint8_t* p) { return Grey(p); }, out);
}

void EqualizeLut(const Histogram hist, int32_t lo, int32_t hi, Lut out) {
  lo = std::clamp(lo, 0, 255), hi = std::clamp(hi, 0, 255);
  int64_t n = 0, first = -1;
  for (int v = 0; v < 256; ++v) {
    // first holds the count of the lowest level present, not the level itself; -1 means none found
    // yet.
    if (first < 0 && hist[v] > 0) first = hist[v];
    n += hist[v];
  }
  // With one level n - first would be 0 and the division below undefined, so the table becomes the
  // identity.
  if (first < 0 || n == first) {
    for (int v = 0; v < 256; ++v) out[v] = uint8_t(v);
    return;
  }
  int64_t run = 0;
  for (int v = 0; v < 256; ++v) {
    run += hist[v];
    // Levels below the lowest one present have run 0 and map to lo. For counts 4, 4 and 8 at
    // levels 10, 20 and 30 with lo 0 and hi 255, first is 4 and n is 16, so level 20 gets 255 * 4
    // / 12 = 85 and level 30 gets 255.
    const double t = run < first ? 0.0 : double(run - first) / double(n - first);
    out[v] = uint8_t(std::lround(lo + (hi - lo) * t));
  }
}

void StretchLut(const Histogram hist, double lowPercent, double highPercent, Lut out) {
  int32_t a = 0, b = 255;
  if (!StretchRange(hist, lowPercent, highPercent, a, b)) {
    for (int v = 0; v < 256; ++v) out[v] = uint8_t(v);
    return;
  }
  // Levels outside a..b overshoot and are clamped. With a = 50 and b = 200, 125 gives 127.5 and
  // rounds to 128, while 20 gives -51 and becomes 0.
  for (int v = 0; v < 256; ++v)
    out[v] = uint8_t(std::clamp(std::lround((v - a) * 255.0 / (b - a)), 0l, 255l));
}

void EqualizeBrightness(uint8_t* image, int64_t count, int32_t bpp, int32_t lo, int32_t hi) {
  if (!Valid(image, bpp)) return;
  Histogram hist;
  BrightnessHistogram(image, count, bpp, hist);
  Lut t;
  EqualizeLut(hist, lo, hi, t);
  // Each grey level's move, T[L] - L.
  int32_t move[256];
  for (int l = 0; l < 256; ++l) move[l] = t[l] - l;
  const auto one = [&move](uint8_t* p) {
    // The grey is taken before any byte is written, and one d serves all three. For (200, 100, 50)
    // the grey is 124; if the table sends 124 to 154, d is 30 and the pixel becomes (230, 130,
    // 80). The differences between channels survive unless a byte is clamped.
    const int32_t d = move[Grey(p)];
    const int32_t r = p[0] + d, g = p[1] + d, b = p[2] + d;
    p[0] = uint8_t(std::clamp(r, 0, 255)), p[1] = uint8_t(std::clamp(g, 0, 255)),
    p[2] = uint8_t(std::clamp(b, 0, 255));
  };
#if defined(__SSE2__)
  // RGBA four pixels at a time; the saturating packs hold to 0..255 as above.
  if (bpp == 4) {
    ForPixelBands(count, [image, &move, &one](int64_t b, int64_t e) {
      uint8_t* p = image + b * 4;
      int64_t i = b;
      for (; i + 4 <= e; i += 4, p += 16) {
        const lanes::Channels c = lanes::Split(p);
        alignas(16) int32_t moves[4];
        lanes::ForEachLane(_mm_srli_epi32(lanes::Weighted(c.r, c.g, c.b), 8),
                           [&](int k, int32_t l) { moves[k] = move[l]; });
        const __m128i d = _mm_load_si128(reinterpret_cast<const __m128i*>(moves));
        lanes::Join(p, _mm_add_epi32(c.r, d), _mm_add_epi32(c.g, d), _mm_add_epi32(c.b, d), c.a);
      }
      for (; i < e; ++i, p += 4) one(p);
    });
    // Falling through to the call below would move every pixel a second time.
    return;
  }
#endif
  ForEachColour(image, count, bpp, one);
}

void EqualizeChannels(uint8_t* image, int64_t count, int32_t bpp, int32_t lo, int32_t hi) {
  if (!Valid(image, bpp)) return;
  Histogram hist[3];
  CountChannels(image, count, bpp, hist);
  Lut t[3];
  // Each channel finds its own range, so the balance between channels can shift; a channel with a
  // single level gets the identity and keeps its bytes.
  for (int c = 0; c < 3; ++c) EqualizeLut(hist[c], lo, hi, t[c]);
  const uint8_t* luts[4] = {t[0], t[1], t[2], nullptr};
  ApplyLuts(image, count, bpp, luts);
}

void StretchBrightness(uint8_t* image, int64_t count, int32_t bpp, double lowPercent,
                       double highPercent) {
  if (!Valid(image, bpp)) return;
  Histogram hist;
  BrightnessHistogram(image, count, bpp, hist);
  Lut t;
  StretchLut(hist, lowPercent, highPercent, t);
  ApplyColourLut(image, count, bpp, t);
}

void StretchChannels(uint8_t* image, int64_t count, int32_t bpp, double lowPercent,
                     double highPercent) {
  if (!Valid(image, bpp)) return;
  Histogram hist[3];
  CountChannels(image, count, bpp, hist);
  Lut t[3];
  for (int c = 0; c < 3; ++c) StretchLut(hist[c], lowPercent, highPercent, t[c]);
  const uint8_t* luts[4] = {t[0], t[1], t[2], nullptr};
  ApplyLuts(image, count, bpp, luts);
}

void StretchLightnessHSL(uint8_t* image, int64_t count, int32_t bpp, double lowPercent,
                         double highPercent) {
  if (!Valid(image, bpp)) return;
  Histogram hist;
  CountLightness(image, count, bpp, hist);
  int32_t a = 0, b = 255;
  // Both cases leave the image untouched: an empty range would make b - a unusable as a divisor,
  // and 0..255 is already the full range.
  if (!StretchRange(hist, lowPercent, highPercent, a, b) || (a == 0 && b == 255)) return;
  // By m = max + min (0..510, lightness m / 510): the new lightness in
  // 0..255 and the chroma scale that keeps the saturation, which grows with
  // 1 - |2L - 1|; from those, each channel value's result by m, in one table.
  std::vector<uint8_t> result(size_t(511) * 256);
  for (int32_t m = 0; m <= 510; ++m) {
    const double l = m / 510.0, l2 = std::clamp((l * 255 - a) / (b - a), 0.0, 1.0);
    const double room = 1 - std::fabs(2 * l - 1), room2 = 1 - std::fabs(2 * l2 - 1);
    // room is 0 only at m = 0 and m = 510, pure black and white, where all three colours equal mid
    // and no chroma is left to scale; k = 0 avoids dividing by zero there.
    const float lightness2 = float(l2 * 255), k = room > 0 ? float(room2 / room) : 0.0f;
    const float mid = m * 0.5f;
    // Rounded half up (the offset keeps the truncation away from negatives).
    for (int32_t v = 0; v < 256; ++v)
      result[size_t(m) * 256 + v] =
          uint8_t(std::clamp(int32_t(lightness2 + (v - mid) * k + 256.5f) - 256, 0, 255));
  }
  const auto one = [table = result.data()](uint8_t* p) {
    // With a = 50 and b = 200, the pixel (200, 50, 100) has m = 250, which moves the lightness
    // from 125 to 127.5 with k = 1.02. The row gives (204, 51, 102), and the saturation stays at
    // 0.6.
    const uint8_t* t = table + size_t(MaxPlusMin(p)) * 256;
    p[0] = t[p[0]], p[1] = t[p[1]], p[2] = t[p[2]];
  };
#if defined(__SSE2__)
  if (bpp == 4) {
    ForPixelBands(count, [image, table = result.data(), &one](int64_t b, int64_t e) {
      uint8_t* p = image + b * 4;
      int64_t i = b;
      for (; i + 4 <= e; i += 4, p += 16)
        lanes::ForEachLane(MaxPlusMinFour(lanes::Split(p)), [&](int k, int32_t m) {
          uint8_t* q = p + 4 * k;
          const uint8_t* t = table + size_t(m) * 256;
          q[0] = t[q[0]], q[1] = t[q[1]], q[2] = t[q[2]];
        });
      for (; i < e; ++i, p += 4) one(p);
    });
    return;
  }
#endif
  ForEachColour(image, count, bpp, one);
}

}  // namespace crv::platform::filters
