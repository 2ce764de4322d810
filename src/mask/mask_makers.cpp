// The selection makers: each marks the pixels of a page-sized image that pass
// its test with MarkValue(level) and leaves every other mask value alone.
#include <cmath>
#include <cstdlib>

#include "core/colour.h"
#include "mask/mask.h"
#include "mask/mask_polarity.h"
#include "mask/mask_rows.h"

namespace crv::mask {
namespace {

// Each row gets its own copy of the test, so a test may keep state (a cache of
// the last colour) without sharing it between bands. Rows on the pool: each
// band writes only its own mask rows.
template <int kBytesPerPixel, class Test>
void MarkWhere(const uint8_t* image, int32_t level, const Test& selects) {
  const Page page = CurrentPage();
  if (page.plane == nullptr || image == nullptr) return;
  const uint16_t mark = MarkValue(level);
  const int64_t rowBytes = int64_t(page.width) * kBytesPerPixel;
  ForEachRow(page.height, [&](int32_t y) {
    Test test = selects;
    const uint8_t* s = image + y * rowBytes;
    uint16_t* m = page.Row(y);
    for (int32_t x = 0; x < page.width; ++x, s += kBytesPerPixel)
      if (test(s)) m[x] = mark;
  });
  MarkWholePageDirty();
}

inline int64_t Distance(int32_t a, int32_t b) { return std::llabs(int64_t(a) - b); }

inline int64_t Mean3(int64_t r, int64_t g, int64_t b) { return (r + g + b) / 3; }

// Remembers the verdict for the last colour seen: neighbouring pixels often
// share one, and the colour-model conversions are the costly part.
template <class Test>
struct LastColourCache {
  Test test;
  uint32_t key = 0xFFFFFFFF;  // no RGB triple packs to this
  bool verdict = false;
  bool operator()(const uint8_t* s) {
    const uint32_t k = uint32_t(s[0]) | uint32_t(s[1]) << 8 | uint32_t(s[2]) << 16;
    if (k != key) key = k, verdict = test(s[0], s[1], s[2]);
    return verdict;
  }
};
template <class Test>
LastColourCache(Test) -> LastColourCache<Test>;

}  // namespace

void CreateMaskFromRGBAImageColor(const uint8_t* rgba32, int32_t r, int32_t g, int32_t b,
                                  int32_t level) {
  MarkWhere<4>(rgba32, level,
               [=](const uint8_t* s) { return s[0] == r && s[1] == g && s[2] == b; });
}

void CreateMaskFromRGB24ImageColor(const uint8_t* rgb24, int32_t r, int32_t g, int32_t b,
                                   int32_t level) {
  MarkWhere<3>(rgb24, level, [=](const uint8_t* s) { return s[0] == r && s[1] == g && s[2] == b; });
}

void CreateMaskFromFloodMask(const uint8_t* flood, int32_t level) {
  MarkWhere<1>(flood, level, [](const uint8_t* s) { return s[0] == 1; });
}

void CreateMaskFromRGBAImageColorRange(const uint8_t* rgba32, int32_t r, int32_t g, int32_t b,
                                       int32_t tolerance, int32_t level) {
  const int64_t tol = ToleranceFromPercent(tolerance);
  MarkWhere<4>(rgba32, level, [=](const uint8_t* s) {
    return Distance(s[0], r) <= tol && Distance(s[1], g) <= tol && Distance(s[2], b) <= tol;
  });
}

void CreateMaskFromRGBAImageAlphaRange(const uint8_t* rgba32, int32_t alpha, int32_t tolerance,
                                       int32_t level) {
  const int64_t tol = ToleranceFromPercent(tolerance);
  MarkWhere<4>(rgba32, level, [=](const uint8_t* s) { return Distance(s[3], alpha) <= tol; });
}

void CreateMaskFromRGBAImageLuminanceRange(const uint8_t* rgba32, int32_t r, int32_t g, int32_t b,
                                           int32_t tolerance, int32_t level) {
  const int64_t tol = ToleranceFromPercent(tolerance);
  const int64_t key = Mean3(r, g, b);
  MarkWhere<4>(rgba32, level,
               [=](const uint8_t* s) { return std::llabs(Mean3(s[0], s[1], s[2]) - key) <= tol; });
}

void CreateMaskFromRGBAImageHueRange(const uint8_t* rgba32, int32_t r, int32_t g, int32_t b,
                                     int32_t tolerance, int32_t level) {
  double h0, s0, v0;
  core::RGBToHSV(r, g, b, h0, s0, v0);
  const double t = HueToleranceFromPercent(tolerance);
  MarkWhere<4>(rgba32, level, LastColourCache{[=](int32_t pr, int32_t pg, int32_t pb) {
                 double h, s, v;
                 core::RGBToHSV(pr, pg, pb, h, s, v);
                 return HueWithin(h, h0, t);
               }});
}

void CreateMaskFromRGBAImageHSLRange(const uint8_t* rgba32, int32_t r, int32_t g, int32_t b,
                                     double hueRange, double satRange, double lumRange,
                                     int32_t level) {
  double h0, s0, l0;
  core::RGBToHSL(r, g, b, h0, s0, l0);
  const double t = hueRange * 180;
  MarkWhere<4>(rgba32, level, LastColourCache{[=](int32_t pr, int32_t pg, int32_t pb) {
                 double h, s, l;
                 core::RGBToHSL(pr, pg, pb, h, s, l);
                 return HueWithin(h, h0, t) && std::fabs(s - s0) <= satRange &&
                        std::fabs(l - l0) <= lumRange;
               }});
}

}  // namespace crv::mask
