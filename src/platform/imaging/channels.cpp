/*
 * Works on packed 8-bit pixels through pointers the caller owns and keeps no state between calls.
 * The byte swap, plane split, plane combine and grey conversion check their arguments and hand the
 * pixel run to ForPixelSpans, which may divide it over the row pool. Saturation, sharpen and shift
 * loop on the calling thread. Sharpening first has BlurImage build a complete mean image, then
 * pushes each selected byte away from its mean. The void functions return silently on arguments
 * they refuse, while sharpen and shift report false before writing to dst.
 */
#include "platform/imaging/channels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/row_pool.h"
#include "platform/imaging/blur.h"

namespace crv::platform::imaging {
namespace {

// The weights add up to 256, so the shift by 8 keeps the result in 0..255: white gives 255, and
// pure red gives 77 * 255 >> 8 = 76.
inline int32_t Grey(const uint8_t* p) { return (77 * p[0] + 150 * p[1] + 29 * p[2]) >> 8; }

inline bool SizesOk(int32_t width, int32_t height, int32_t bpp) {
  return width > 0 && height > 0 && bpp >= 1 && bpp <= 4;
}

// Runs body over [0, count) pixels in spans on the row pool. Each pixel's
// result depends on that pixel alone, so the split never changes a byte.
template <typename Body>
void ForPixelSpans(int64_t count, const Body& body) {
  // Up to 65536 pixels run directly on the caller as one span, without the pool.
  constexpr int64_t kSpan = int64_t(1) << 16;
  if (count <= kSpan) {
    if (count > 0) body(int64_t(0), count);
    return;
  }
  const int64_t spans = (count + kSpan - 1) / kSpan;
  // The pool counts rows in 32 bits, so a longer run is done as a single span instead of narrowing
  // the count.
  if (spans > INT32_MAX) {
    body(int64_t(0), count);
    return;
  }
  // The pool's rows are spans here. The last one is cut at count: 150000 pixels make 3 spans, the
  // last covering 131072 to 150000.
  core::ParallelRows(int32_t(spans), 4, [&](int32_t s0, int32_t s1) {
    body(int64_t(s0) * kSpan, std::min(count, int64_t(s1) * kSpan));
  });
}

// Bytes 0 and 2 of each pixel exchanged, a 32-bit word at a time (the loop
// vectorises; the pointer lives in a local so no store can alias it).
void SwapRedBlue(uint8_t* pixels, int64_t count) {
  for (int64_t i = 0; i < count; ++i) {
    uint32_t p;
    std::memcpy(&p, pixels + i * 4, 4);
    // Traced on a little-endian machine: bytes 10 20 30 40 (hex) load as 0x40302010, become
    // 0x40102030 and are stored as 30 20 10 40.
    p = (p & 0xFF00FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
    std::memcpy(pixels + i * 4, &p, 4);
  }
}

void CopyChannelOut(const uint8_t* image, int32_t bpp, int32_t channel, uint8_t* plane,
                    int64_t count) {
  for (int64_t i = 0; i < count; ++i) plane[i] = image[i * bpp + channel];
}

void CopyChannelIn(uint8_t* image, int32_t bpp, int32_t channel, const uint8_t* plane,
                   int64_t count) {
  for (int64_t i = 0; i < count; ++i) image[i * bpp + channel] = plane[i];
}

// The source coordinate of an uncovered position, or -1 for the fill.
inline int32_t EdgeCoord(int64_t v, int32_t n, ShiftEdge edge) {
  if (v >= 0 && v < n) return int32_t(v);
  // The remainder takes the sign of v, so n is added before the second one: for n = 5, v = -1
  // gives -1, then 4, while v = 7 gives 2.
  if (edge == ShiftEdge::kWrap) return int32_t(((v % n) + n) % n);
  if (edge == ShiftEdge::kClamp) return int32_t(std::clamp<int64_t>(v, 0, n - 1));
  return -1;
}

}  // namespace

void ReorderRGBABGRA(uint8_t* pixels, int64_t count) {
  if (pixels == nullptr) return;
  ForPixelSpans(count, [pixels](int64_t i0, int64_t i1) { SwapRedBlue(pixels + i0 * 4, i1 - i0); });
}

void SplitChannel(const uint8_t* image, int64_t count, int32_t bpp, int32_t channel,
                  uint8_t* plane) {
  if (image == nullptr || plane == nullptr || channel < 0 || channel >= bpp) return;
  ForPixelSpans(count, [=](int64_t i0, int64_t i1) {
    CopyChannelOut(image + i0 * bpp, bpp, channel, plane + i0, i1 - i0);
  });
}

// Makes one pass per plane, touching only byte c of each pixel. The planes array must hold at
// least min(bpp, 4) entries; with bpp 3 the fourth is not read.
void CombineChannels(uint8_t* image, int64_t count, int32_t bpp, const uint8_t* const planes[4]) {
  if (image == nullptr) return;
  for (int32_t c = 0; c < std::min(bpp, 4); ++c) {
    if (planes[c] == nullptr) continue;
    const uint8_t* from = planes[c];
    ForPixelSpans(count, [=](int64_t i0, int64_t i1) {
      CopyChannelIn(image + i0 * bpp, bpp, c, from + i0, i1 - i0);
    });
  }
}

void GreyPlane(const uint8_t* image, int64_t count, int32_t bpp, uint8_t* plane) {
  if (image == nullptr || plane == nullptr || bpp < 3) return;
  ForPixelSpans(count, [=](int64_t i0, int64_t i1) {
    for (int64_t i = i0; i < i1; ++i) plane[i] = uint8_t(Grey(image + i * bpp));
  });
}

void ModifySaturation(uint8_t* image, int64_t count, int32_t bpp, double k) {
  // A factor that is not a number leaves the image; beyond +-10^6 every
  // colour is already at an end of its range.
  if (image == nullptr || bpp < 3 || std::isnan(k)) return;
  // Holding k finite also matters when a colour equals the grey: infinity times zero would be NaN,
  // which has no valid byte value.
  k = std::clamp(k, -1e6, 1e6);
  for (int64_t i = 0; i < count; ++i) {
    uint8_t* p = image + i * bpp;
    // Taken before the loop overwrites the pixel, so the three colours share one grey. For (200,
    // 100, 50) and k = 2 the grey is 124 and the results 276, 76 and -24 are held to 255, 76 and
    // 0.
    const double l = Grey(p);
    for (int c = 0; c < 3; ++c) p[c] = uint8_t(std::clamp(l + k * (p[c] - l), 0.0, 255.0));
  }
}

bool SharpenImage(const uint8_t* src, int32_t width, int32_t height, int32_t bpp,
                  int32_t srcRowBytes, uint8_t* dst, int32_t dstRowBytes, int32_t level,
                  uint32_t channelMask) {
  if (src == nullptr || dst == nullptr || !SizesOk(width, height, bpp)) return false;
  if (srcRowBytes < width * bpp || dstRowBytes < width * bpp) return false;
  // The mean comes from the plain blur at full level, into a scratch copy.
  std::vector<uint8_t> mean(size_t(width) * height * bpp);
  // At level 100 the blur's formula reduces to the mean itself. Mask 0xF covers up to four
  // channels, so the scratch image is complete whatever channelMask selects.
  if (!BlurImage(src, width, height, bpp, srcRowBytes, mean.data(), width * bpp, 100, 0xF))
    return false;
  const int64_t lv = std::clamp(level, 0, 1000);
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* s = src + int64_t(y) * srcRowBytes;
    const uint8_t* m = mean.data() + int64_t(y) * width * bpp;
    uint8_t* d = dst + int64_t(y) * dstRowBytes;
    for (int32_t i = 0; i < width * bpp; ++i) {
      if ((channelMask >> (i % bpp) & 1) == 0) {
        d[i] = s[i];
        continue;
      }
      // With s = 100, m = 90 and level 50 this gives 100 + 500 / 100 = 105. With m = 101 the term
      // -50 / 100 truncates to 0 and the byte stays 100.
      const int64_t v = s[i] + (int64_t(s[i]) - m[i]) * lv / 100;
      d[i] = uint8_t(std::clamp<int64_t>(v, 0, 255));
    }
  }
  return true;
}

bool ShiftImage(const uint8_t* src, int32_t width, int32_t height, int32_t bpp, uint8_t* dst,
                int32_t dx, int32_t dy, ShiftEdge edge, const uint8_t fill[4]) {
  if (src == nullptr || dst == nullptr || !SizesOk(width, height, bpp)) return false;
  for (int32_t y = 0; y < height; ++y) {
    // Widened to 64 bits so that an extreme dy cannot overflow the subtraction.
    const int32_t sy = EdgeCoord(int64_t(y) - dy, height, edge);
    uint8_t* d = dst + int64_t(y) * width * bpp;
    for (int32_t x = 0; x < width; ++x) {
      // For dx = 2 and width 5, x = 0 asks for column -2: wrap reads column 3, clamp reads column
      // 0, and fill yields -1, which selects the fill bytes below.
      const int32_t sx = EdgeCoord(int64_t(x) - dx, width, edge);
      if (sx < 0 || sy < 0)
        std::memcpy(d + x * bpp, fill, size_t(bpp));
      else
        std::memcpy(d + x * bpp, src + (int64_t(sy) * width + sx) * bpp, size_t(bpp));
    }
  }
  return true;
}

}  // namespace crv::platform::imaging
