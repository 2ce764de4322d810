// The blur, sharpen, glow and neighbourhood names through the catalogue: zero
// sizes copy, alpha is handled as each name documents, the effect-backed
// names match the filter they stand on, and results do not depend on the
// thread count.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/engine_state.h"
#include "corvane.h"
#include "platform/filters/neighbourhood/neighbourhood.h"
#include "processing/catalogue_fixture.h"

namespace {

using crv::Engine;
using crv::test::CallArgs;
using crv::test::RunFilter;
namespace pf = crv::platform::filters;
using Bytes = std::vector<uint8_t>;

// Builds on the fixture's 24 x 16 page: a test puts known bytes in the layer with SetLayer, calls
// Run, and compares the returned bytes with a page or with a result computed by hand. A run
// overwrites the layer, so the page has to be set again before the next one.
class NeighbourhoodNames : public crv::test::CataloguePage {
 protected:
  // Alpha 255 everywhere lets colours survive a premultiply and its reverse unchanged, so a test
  // can compare whole pages byte for byte.
  Bytes Opaque() {
    Bytes px = crv::test::SeededImage(W, H, 31);
    for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
    return px;
  }
  // The source buffer is allocated after any SetLayer the test made, and the error string is
  // cleared so that only this call's error can show. The checks are EXPECT because ASSERT needs a
  // void function; after a failure the layer is still returned.
  Bytes Run(const char* name, const CallArgs& a) {
    CRV_IPLAllocSrcBuffer32();
    CRV_SetLastError("");
    EXPECT_EQ(RunFilter(name, a), 1) << name;
    EXPECT_STREQ(CRV_GetLastError(), "") << name;
    return Layer();
  }
};

// The thread-count and extreme-slider tests both walk this list, so a name added here gets both
// checks.
constexpr const char* kNames[] = {"Blur",
                                  "Blur More",
                                  "Gaussian Blur",
                                  "Motion Blur",
                                  "Motion Blur 2",
                                  "Radial Blur",
                                  "Radial Blur 2",
                                  "Zoom Blur",
                                  "Zoom Blur 2",
                                  "Surface Blur",
                                  "Noise Reduction 2",
                                  "Contrast Mask",
                                  "Photo Detailer",
                                  "Tone Mapping",
                                  "Enhance Detail",
                                  "HDRI",
                                  "Despeckle",
                                  "Dust and Scratches",
                                  "Arithmetic Mean",
                                  "Geometric Mean",
                                  "Harmonic Mean",
                                  "Maximum2",
                                  "Minimum2",
                                  "Midpoint",
                                  "Median",
                                  "Maximum",
                                  "Minimum",
                                  "Sharpen More",
                                  "Unsharp Mask",
                                  "Adaptive Unsharp Mask",
                                  "Radiant",
                                  "Radiant 2",
                                  "Feather",
                                  "Drop Shadow",
                                  "Glow Inner",
                                  "Glow Outer",
                                  "Edge2",
                                  "Gausy"};

// Sliders left out of the braces are 0: With({40, 800}) sets the first two and zeroes the other
// four. The fixed seed makes two runs of one name comparable.
CallArgs With(std::array<int32_t, 6> s, int32_t f1 = 0) {
  CallArgs a;
  a.seed = 5;
  a.s = s;
  a.f[0] = f1;
  return a;
}

// Some rows pass a small slider instead of 0, such as 40 for the means or 99 for "Sharpen More",
// and these must still come out as no effect. Others, like {300, 500, 0}, keep the remaining
// sliders nonzero, so the zero alone has to stop the filter.
TEST_F(NeighbourhoodNames, ZeroSizesLeaveTheLayer) {
  const struct {
    const char* name;
    CallArgs args;
  } cases[] = {
      {"Blur", With({0})},
      {"Blur More", With({40, 800})},
      {"Gaussian Blur", With({0}, 1)},
      {"Arithmetic Mean", With({40})},
      {"Geometric Mean", With({40})},
      {"Harmonic Mean", With({40})},
      {"Maximum2", With({49})},
      {"Minimum2", With({49})},
      {"Midpoint", With({49})},
      {"Median", With({49})},
      {"Sharpen More", With({99, 900})},
      {"Motion Blur", With({300, 500, 0})},
      {"Radial Blur", With({500, 0})},
      {"Zoom Blur", With({500, 0})},
      {"Zoom Blur 2", With({0, 500, 500})},
      {"Feather", With({0})},
  };
  const Bytes page = Opaque();
  for (const auto& t : cases) {
    SetLayer(page);
    EXPECT_EQ(Run(t.name, t.args), page) << t.name;
  }
}

// The seeded page mixes alphas of 0, 254, 255 and multiples of 3 from 120 to 177, so a name that
// rewrites alpha is caught on partly transparent pixels too.
TEST_F(NeighbourhoodNames, ColourOnlyNamesKeepAlpha) {
  const Bytes page = crv::test::SeededImage(W, H, 8);
  for (const char* name :
       {"Despeckle", "HDRI", "Dust and Scratches", "Sharpen More", "Unsharp Mask", "Tone Mapping",
        "Enhance Detail", "Gausy", "Surface Blur", "Edge2"}) {
    SetLayer(page);
    const Bytes out = Run(name, With({400, 300, 600, 900, 500}));
    int changed = 0;
    for (size_t i = 0; i < out.size(); ++i) {
      if (i % 4 == 3)
        ASSERT_EQ(out[i], page[i]) << name << " alpha at " << i / 4;
      else
        changed += out[i] != page[i];
    }
    EXPECT_GT(changed, 0) << name;
  }
}

// Feather moves only the alpha: the colours are put back as they were.
TEST_F(NeighbourhoodNames, FeatherChangesAlphaOnly) {
  // Columns 0 to 11 become transparent and 12 to 23 stay opaque, which gives the feather one
  // straight alpha edge to work on.
  Bytes page = Opaque();
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W / 2; ++x) page[(size_t(y) * W + x) * 4 + 3] = 0;
  SetLayer(page);
  // Read back from the layer instead of using page, so anything the load and read do to the bytes
  // is on both sides of the comparison.
  const Bytes before = Layer();
  const Bytes out = Run("Feather", With({20}));
  int changed = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    // i - i % 4 + 3 is the alpha byte of the same pixel: for i = 49 it is 51. Colours are compared
    // only where that alpha was not 0 beforehand.
    if (i % 4 == 3)
      changed += out[i] != before[i];
    else if (before[i - i % 4 + 3] != 0)
      ASSERT_EQ(out[i], before[i]) << i;
  }
  EXPECT_GT(changed, 0);
}

// With the threshold at 255 nothing is sharpened: every pixel comes back
// through one premultiply and one un-premultiply, never two.
TEST_F(NeighbourhoodNames, AdaptiveUnsharpMaskWritesEveryPixelOnce) {
  // Partly transparent pixels are what make an extra pass visible: at alpha 120 a premultiplied
  // byte has only 121 possible values, so colours are rounded on the way through.
  Bytes expected = Layer();
  CRV_AdjustRGBA32PreFilter(expected.data(), W, H);
  CRV_AdjustRGBA32PostFilter(expected.data(), W, H);
  EXPECT_EQ(Run("Adaptive Unsharp Mask", With({0, 1000})), expected);
}

// "Maximum" is effect 25 on the layer's bytes; "Minimum" effect 26 on the
// premultiplied source.
TEST_F(NeighbourhoodNames, MaximumAndMinimumAreTheSquareFilters) {
  const Bytes page = Layer();
  Bytes want(page.size());
  ASSERT_TRUE(pf::Rank({page.data(), W, H, 4}, {want.data(), W, H, 4}, pf::RankFilter::kMaximum, 3,
                       pf::kAllChannels));  // trunc(8 * 0.25 + 1)
  EXPECT_EQ(Run("Maximum", With({80})), want);

  // The layer now holds the result of "Maximum", so the page is put back first.
  SetLayer(page);
  Bytes pre = page;
  CRV_AdjustRGBA32PreFilter(pre.data(), W, H);
  // Slider 40 is half of the 80 above, and the same sum gives trunc(4 * 0.25 + 1) = 2.
  ASSERT_TRUE(pf::Rank({pre.data(), W, H, 4}, {want.data(), W, H, 4}, pf::RankFilter::kMinimum, 2,
                       pf::kAllChannels));
  CRV_AdjustRGBA32PostFilter(want.data(), W, H);
  EXPECT_EQ(Run("Minimum", With({40})), want);
}

// An opaque square on a transparent page: "Glow Outer" paints the slider
// colour next to it at the opacity, "Glow Inner" tints its edge.
TEST_F(NeighbourhoodNames, GlowsPaintAboutTheShape) {
  Bytes page(size_t(W) * H * 4, 0);
  for (int32_t y = 4; y < 12; ++y)
    for (int32_t x = 8; x < 16; ++x) {
      uint8_t* p = &page[(size_t(y) * W + x) * 4];
      p[0] = p[1] = p[2] = 90, p[3] = 255;
    }
  CallArgs a = With({1000, 0, 0, 30, 1000});  // red, 3 pixels wide, opacity 1
  SetLayer(page);
  EXPECT_EQ(Run("Glow Outer", a).begin()[(size_t(8) * W + 7) * 4 + 3], 255);
  // x = 7 touches the square's left edge at x = 8, while x = 3 is 5 pixels away and beyond the
  // 3-pixel glow.
  EXPECT_EQ(LayerAt(7, 8), (std::array<int, 4>{255, 0, 0, 255}));
  EXPECT_EQ(LayerAt(3, 8)[3], 0);
  SetLayer(page);
  Run("Glow Inner", a);
  EXPECT_EQ(LayerAt(8, 8), (std::array<int, 4>{255, 0, 0, 255}));
  // The nearest transparent pixel is 4 away from (12, 8), so a 3-pixel inner glow must leave the
  // grey as it was.
  EXPECT_EQ(LayerAt(12, 8), (std::array<int, 4>{90, 90, 90, 255}));
}

// With f1 the sigma follows the page: slider 1000 on a 2000-pixel-wide page
// is sigma 100, on premultiplied pixels.
TEST_F(NeighbourhoodNames, GaussianBlurScalesWithThePage) {
  // W and H become 2000 and 6 here, and the calls below use them. Sigma 100 is a twentieth of the
  // 2000 pixels.
  MakePage(2000, 6, 4);
  Bytes want = Layer(), pre = want;
  CRV_AdjustRGBA32PreFilter(pre.data(), W, H);
  ASSERT_TRUE(pf::GaussianBlur({pre.data(), W, H, 4}, {want.data(), W, H, 4}, 100.0, 15));
  CRV_AdjustRGBA32PostFilter(want.data(), W, H);
  EXPECT_EQ(Run("Gaussian Blur", With({1000}, 1)), want);
}

// The square's shadow lands at (+4, +3) (20 % of the page right and down),
// black, under an unchanged copy of the square.
TEST_F(NeighbourhoodNames, DropShadowLiesUnderTheLayer) {
  // On 24 x 16 the offsets are trunc(4.8) = 4 and trunc(3.2) = 3, so the square at columns 8-15,
  // rows 4-11 casts its shadow on columns 12-19, rows 7-14. Of the points read, (18, 13) is in the
  // shadow only, (10, 6) in the square only, and (3, 2) in neither.
  Bytes page(size_t(W) * H * 4, 0);
  for (int32_t y = 4; y < 12; ++y)
    for (int32_t x = 8; x < 16; ++x) {
      uint8_t* p = &page[(size_t(y) * W + x) * 4];
      p[0] = p[1] = p[2] = 90, p[3] = 255;
    }
  SetLayer(page);
  Run("Drop Shadow", With({600, 600, 0, 1000}));
  const std::array<int, 4> shadow = LayerAt(18, 13);
  EXPECT_EQ(shadow[0], 0);
  EXPECT_GT(shadow[3], 200);
  EXPECT_EQ(LayerAt(10, 6), (std::array<int, 4>{90, 90, 90, 255}));
  EXPECT_EQ(LayerAt(3, 2)[3], 0);
}

TEST_F(NeighbourhoodNames, BlurMoreBufferIsTheMixedBoxMean) {
  const int32_t w = 7, h = 5;
  Bytes rgb(size_t(w) * h * 3);
  uint32_t seed = 3;
  for (auto& b : rgb) b = uint8_t((seed = seed * 1664525u + 1013904223u) >> 24);
  // The blur works in place, so rgb is kept untouched as the source for the means below. Rows are
  // packed at w * 3 = 21 bytes with no padding.
  Bytes buf = rgb;
  CRV_BlurMoreBufferRGB24(buf.data(), w, h, 4, 100);  // size 4 / 5 = 0: unchanged
  EXPECT_EQ(buf, rgb);
  // 5 / 5 = 1 gives a radius of one pixel, a 3 x 3 box, and 100 takes the mean in full.
  CRV_BlurMoreBufferRGB24(buf.data(), w, h, 5, 100);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      for (int k = 0; k < 3; ++k) {
        int s = 0;
        // Neighbours off the page repeat the border pixel. At (0, 0) the corner counts four times,
        // (1, 0) and (0, 1) twice each and (1, 1) once, which still makes nine.
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx)
            s += rgb[(size_t(std::clamp(y + dy, 0, h - 1)) * w + std::clamp(x + dx, 0, w - 1)) * 3 +
                     k];
        // Rounding a ninth to the nearest integer is off by at most 4 / 9, within 0.51; cutting
        // off the fraction could be off by 8 / 9 and would fail.
        EXPECT_NEAR(buf[(size_t(y) * w + x) * 3 + k], s / 9.0, 0.51);
      }
  // A null buffer must simply return; there is no result to compare.
  CRV_BlurMoreBufferRGB24(nullptr, w, h, 5, 100);
}

TEST_F(NeighbourhoodNames, ResultsDoNotDependOnTheThreadCount) {
  MakePage(180, 130, 12);
  const Bytes page = Layer();
  CallArgs a = With({520, 610, 330, 470, 800, 250}, 1);
  a.option = 2;
  a.r = 30, a.g = 200, a.b = 90;
  for (const char* name : kNames) {
    // Both runs start from identical bytes, so a difference can come only from the run itself.
    SetLayer(page);
    CRV_SetThreadCount(1);
    const Bytes one = Run(name, a);
    SetLayer(page);
    CRV_SetThreadCount(4);
    EXPECT_EQ(Run(name, a), one) << name;
  }
  // TearDown does not reset the thread count, so it is set back to 0 here. The checks in the loop
  // do not end the test early, so a mismatch still reaches this line.
  CRV_SetThreadCount(0);
}

// Host values far outside the dialog's range reach no assert and no
// unbounded work: every name still returns 1.
TEST_F(NeighbourhoodNames, ExtremeSlidersAreSafe) {
  // Each name runs four times, with both signs and both flag values, and the option takes the
  // extreme value as well.
  for (const int32_t v : {-100000, 100000})
    for (const int32_t flag : {0, 1})
      for (const char* name : kNames) {
        CallArgs a = With({v, v, v, v, v, v}, flag);
        a.option = v;
        SetLayer(crv::test::SeededImage(W, H, 2));
        // RunFilter is called without Run here, so the error string has to be cleared by hand or
        // an earlier name's error would be blamed on this one.
        CRV_SetLastError("");
        EXPECT_EQ(RunFilter(name, a), 1) << name << " " << v;
        EXPECT_STREQ(CRV_GetLastError(), "") << name << " " << v << " " << flag;
      }
}

}  // namespace
