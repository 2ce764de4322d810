#include "processing/native_filters/native_filters.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "core/engine_state.h"
#include "corvane.h"
#include "processing/native_filters/filter_access.h"
#include "support/native_filter_names.h"

namespace {

using crv::Engine;
namespace nf = crv::processing::native;
using Px = std::array<int, 4>;

struct Image {
  int32_t w, h;
  std::vector<uint8_t> px;
  Image(int32_t w_, int32_t h_, Px fill = {0, 0, 0, 255}) : w(w_), h(h_), px(size_t(w_) * h_ * 4) {
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) Set(x, y, fill);
  }
  Px At(int32_t x, int32_t y) const {
    const uint8_t* p = &px[(size_t(y) * w + x) * 4];
    return {p[0], p[1], p[2], p[3]};
  }
  void Set(int32_t x, int32_t y, Px v) {
    for (int c = 0; c < 4; ++c) px[(size_t(y) * w + x) * 4 + c] = uint8_t(v[c]);
  }
};

Image Noise(int32_t w, int32_t h, uint32_t seed) {
  Image im(w, h);
  for (auto& b : im.px) b = uint8_t((seed = seed * 214013u + 2531011u) >> 16);
  return im;
}

nf::NativeArgs Args(std::array<int32_t, 6> s, std::array<int32_t, 6> f = {}, int32_t option = 0) {
  nf::NativeArgs a;
  for (int i = 0; i < 6; ++i) a.s[i] = s[i], a.f[i] = f[i];
  a.option = option;
  return a;
}

// Runs a filter in the image form with inPlace 0 and returns dst.
Image Filter(const char* name, Image src, const nf::NativeArgs& args) {
  Image dst(src.w, src.h, {1, 2, 3, 4});
  nf::SetNativeFilterParams(src.px.data(), dst.px.data(), src.w, src.h, name, args);
  return dst;
}

TEST(NativeFiltersTest, BlendAndUnknownNames) {
  // blend(200, 100, 32768) = ((32768 * 200) >> 8 + (100 * 32767) >> 8) >> 8
  //                        = (25600 + 12799) >> 8 = 149; full weight loses a unit.
  EXPECT_EQ(nf::Blend(200, 100, 32768), 149);
  EXPECT_EQ(nf::Blend(100, 0, 65535), 99);
  const Image src = Noise(9, 7, 1);
  EXPECT_EQ(Filter("No Such Filter", src, Args({})).px, src.px);
  EXPECT_EQ(Filter("grayscale", src, Args({})).px, src.px);
  EXPECT_FALSE(nf::RunNativeFilter("Box blur"));
}

TEST(NativeFiltersTest, ThresholdsAndContrast) {
  Image src(3, 1);
  src.Set(0, 0, {255, 255, 255, 9});
  src.Set(1, 0, {255, 255, 254, 9});  // lum 254
  src.Set(2, 0, {0, 0, 0, 9});
  Image all = Filter("Basic Threshold", src, Args({0}));
  for (int x = 0; x < 3; ++x) EXPECT_EQ(all.At(x, 0), (Px{255, 255, 255, 9}));
  Image top = Filter("Basic Threshold", src, Args({1000}));
  EXPECT_EQ(top.At(0, 0), (Px{255, 255, 255, 9}));
  EXPECT_EQ(top.At(1, 0), (Px{0, 0, 0, 9}));
  // Hyper Contrast at 0: A = 255 -> 250; pixel (200, 100, 50), L = 250 / 510:
  // R dark 255 - 55^2 / 250 = 243, light 40000 / 250 = 160 -> 202.3 -> 202;
  // G 159, 40 -> 100.7 -> 100; B 87, 10 -> 49.3 -> 49. Alpha kept.
  Image one(1, 1, {200, 100, 50, 77});
  EXPECT_EQ(Filter("Hyper Contrast", one, Args({0})).At(0, 0), (Px{202, 100, 49, 77}));
  // At 1000, A = 0 becomes 1: white stays white (dark 255, light 65025 -> 255).
  EXPECT_EQ(Filter("Hyper Contrast", Image(1, 1, {255, 255, 255, 255}), Args({1000})).At(0, 0),
            (Px{255, 255, 255, 255}));
  EXPECT_EQ(Filter("Grayscale", one, Args({})).At(0, 0), (Px{116, 116, 116, 77}));
  EXPECT_EQ(Filter("Invert", one, Args({})).At(0, 0), (Px{55, 155, 205, 77}));
}

TEST(NativeFiltersTest, NeutralSlidersChangeNothing) {
  const Image src = Noise(16, 9, 3);
  EXPECT_EQ(Filter("Adjust Lab", src, Args({500, 500, 500})).px, src.px);
  EXPECT_EQ(Filter("Adjust RGBA", src, Args({500, 500, 500, 500})).px, src.px);
  // Adjust RGBA: k = 0 takes a channel to 0, k = 1 to 255.
  EXPECT_EQ(
      Filter("Adjust RGBA", Image(1, 1, {80, 80, 80, 80}), Args({0, 500, 1000, 1000})).At(0, 0),
      (Px{0, 80, 255, 255}));
}

TEST(NativeFiltersTest, ChannelAlphaEdgeAndClamp) {
  EXPECT_EQ(Filter("Channel", Image(1, 1, {200, 10, 10, 255}), Args({}, {1})).At(0, 0),
            (Px{255, 0, 0, 200}));
  EXPECT_EQ(Filter("Channel", Image(1, 1, {0, 10, 10, 255}), Args({}, {1})).At(0, 0),
            (Px{0, 0, 0, 0}));
  // Red then green: (200, 10, ...) -> (255, 0, 0, 200) -> green 0 -> transparent.
  EXPECT_EQ(Filter("Channel", Image(1, 1, {200, 10, 10, 255}), Args({}, {1, 1})).At(0, 0),
            (Px{0, 0, 0, 0}));
  // lo = trunc(0.2 * 255) = 51, hi = trunc(0.8 * 255) = 204, colour (255, 0, 0).
  Image edge(3, 1);
  edge.Set(0, 0, {9, 9, 9, 40});
  edge.Set(1, 0, {9, 9, 9, 100});
  edge.Set(2, 0, {9, 9, 9, 220});
  Image plain = Filter("Alpha Edge Color", edge, Args({1000, 0, 0, 200, 800}));
  EXPECT_EQ(plain.At(0, 0), (Px{9, 9, 9, 0}));
  EXPECT_EQ(plain.At(1, 0), (Px{255, 0, 0, 100}));
  EXPECT_EQ(plain.At(2, 0), (Px{9, 9, 9, 220}));
  Image opaque = Filter("Alpha Edge Color", edge, Args({1000, 0, 0, 200, 800}, {1}));
  EXPECT_EQ(opaque.At(1, 0), (Px{255, 0, 0, 255}));
  EXPECT_EQ(opaque.At(2, 0), (Px{9, 9, 9, 255}));
  // Red only: below 102 -> trunc(25.5) = 25, above 153 -> trunc(229.5) = 229.
  Image c(3, 1);
  c.Set(0, 0, {50, 50, 50, 50});
  c.Set(1, 0, {200, 200, 200, 200});
  c.Set(2, 0, {120, 120, 120, 120});
  Image clamped = Filter("Clamp", c, Args({400, 100, 600, 900}, {1}));
  EXPECT_EQ(clamped.At(0, 0), (Px{25, 50, 50, 50}));
  EXPECT_EQ(clamped.At(1, 0), (Px{229, 200, 200, 200}));
  EXPECT_EQ(clamped.At(2, 0), (Px{120, 120, 120, 120}));
}

TEST(NativeFiltersTest, FaderFactorsAndOnePixelArea) {
  // One row: the vertical factor stays at top = 2 * 0.5 = 1; across three
  // columns it runs 0, 0.5, 1 (left 0, right 2 * 0.5), so alpha 200 -> 0, 100, 200.
  Image row = Filter("Fader", Image(3, 1, {10, 10, 10, 200}), Args({500, 0, 0, 500}, {0, 0, 0, 1}));
  EXPECT_EQ(row.At(0, 0)[3], 0);
  EXPECT_EQ(row.At(1, 0)[3], 100);
  EXPECT_EQ(row.At(2, 0)[3], 200);
  // One pixel: F = left x top = (2 * 0.25) (2 * 0.5) = 0.5.
  EXPECT_EQ(
      Filter("Fader", Image(1, 1, {10, 10, 10, 200}), Args({500, 900, 250, 900}, {0, 0, 0, 1}))
          .At(0, 0)[3],
      100);
}

TEST(NativeFiltersTest, BoxBlurHandDerived) {
  // Slider 0 still gives radius 1, three times. One row [0, 90, 0]; rows are
  // cut so the vertical pass keeps it. Cut window: [45, 30, 45], then
  // [37, 40, 37], then [38, 38, 38].
  Image row(3, 1, {0, 0, 0, 255});
  row.Set(1, 0, {90, 0, 0, 255});
  Image cut = Filter("Box Blur", row, Args({0}));
  for (int x = 0; x < 3; ++x) EXPECT_EQ(cut.At(x, 0), (Px{38, 0, 0, 255})) << x;
  // Wrapping: index -1 reads 3 - 1 - 1 = 1 and index 3 reads 1, so
  // [60, 30, 60], [40, 50, 40], [46, 43, 46].
  Image wrap = Filter("Box Blur", row, Args({0}, {1}));
  EXPECT_EQ(wrap.At(0, 0)[0], 46);
  EXPECT_EQ(wrap.At(1, 0)[0], 43);
  EXPECT_EQ(wrap.At(2, 0)[0], 46);
}

// A naive transcription of one box pass, for the sweep over sizes below.
std::vector<uint8_t> NaiveBox(const std::vector<uint8_t>& in, int32_t w, int32_t h, int32_t r,
                              bool wrap, bool vertical) {
  std::vector<uint8_t> out(in.size());
  const int32_t n = vertical ? h : w;
  auto mapIndex = [&](int32_t i) {
    while (i < 0) i += n - 1;
    while (i > n - 1) i -= n - 1;
    return i;
  };
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      for (int c = 0; c < 4; ++c) {
        uint32_t sum = 0, count = 0;
        for (int32_t k = -r; k <= r; ++k) {
          int32_t i = (vertical ? y : x) + k;
          if (wrap)
            i = n == 1 ? 0 : mapIndex(i);
          else if (i < 0 || i >= n)
            continue;
          const int32_t sx = vertical ? x : i, sy = vertical ? i : y;
          sum += in[(size_t(sy) * w + sx) * 4 + c];
          ++count;
        }
        out[(size_t(y) * w + x) * 4 + c] = uint8_t(sum / count);
      }
  return out;
}

TEST(NativeFiltersTest, BoxBlurMatchesANaiveTranscription) {
  // 37 x 29: (w - 1)(h - 1) = 1008 > 1000 takes the row pool.
  for (auto [w, h, slider] : {std::array{37, 29, 10}, std::array{5, 3, 30}, std::array{64, 40, 0}})
    for (int wrap = 0; wrap < 2; ++wrap) {
      const Image src = Noise(w, h, uint32_t(w * 31 + wrap));
      const int32_t r = int32_t(slider * 0.001 * 100 + 1);
      std::vector<uint8_t> expect = src.px;
      for (int it = 0; it < 3; ++it)
        expect = NaiveBox(NaiveBox(expect, w, h, r, wrap, true), w, h, r, wrap, false);
      EXPECT_EQ(Filter("Box Blur", src, Args({slider}, {wrap})).px, expect) << w << " " << wrap;
    }
}

TEST(NativeFiltersTest, InteriorOnlyFiltersKeepTheBorder) {
  const Image src = Noise(12, 10, 11);
  const std::pair<const char*, nf::NativeArgs> runs[] = {{"Adaptive Blur", Args({900, 500, 500})},
                                                         {"Detail Blur", Args({50})},
                                                         {"Bas Relief", Args({500})}};
  for (const auto& [name, args] : runs) {
    const Image out = Filter(name, src, args);
    for (int32_t y = 0; y < src.h; ++y)
      for (int32_t x = 0; x < src.w; ++x)
        if (x == 0 || y == 0 || x == src.w - 1 || y == src.h - 1)
          ASSERT_EQ(out.At(x, y), src.At(x, y)) << name << " " << x << "," << y;
    EXPECT_NE(out.px, src.px) << name;
  }
}

TEST(NativeFiltersTest, NeighbourhoodArithmetic) {
  // Adaptive Blur, T = 127.5: the left neighbour (200) is first to differ and
  // brighter, so w = k3 = 0.5: colour t1..t4 = 100 -> 100 / 4 = 25; alpha
  // t0 = 127, t1 = 254, t2 = 508, t3 = 762, t4 = 1016 -> 254.
  Image a(3, 3, {0, 0, 0, 255});
  a.Set(0, 1, {200, 200, 200, 255});
  EXPECT_EQ(Filter("Adaptive Blur", a, Args({500, 0, 500})).At(1, 1), (Px{25, 25, 25, 254}));
  // Detail Blur: centre 90 among 0: m = 90 / 9 = 10, |90 - 10| > 25.5, so the
  // centre becomes the 3 x 3 means (10, 10, 10, 255).
  Image d(3, 3, {0, 0, 0, 255});
  d.Set(1, 1, {90, 90, 90, 255});
  EXPECT_EQ(Filter("Detail Blur", d, Args({100})).At(1, 1), (Px{10, 10, 10, 255}));
}

TEST(NativeFiltersTest, SweepsVisitInOrder) {
  // Value Blur on 3 x 3 black with (0, 0) white, k1 = 0.5 (w1 = 32767), k2 = 0.
  // Sweep 1 pairs (0,0)->(1,0) and sweep 5 (0,0)->(0,1): each n becomes
  // blend(0, 255, 32767) = (255 * 32768 >> 8) >> 8 = 127, alpha
  // ((32767 * 255 >> 8) + (255 * 32768 >> 8)) >> 8 = 254. Sweep 8 then pairs
  // (0,2)->(0,1) with c darker: weight w2 = 0, nothing. No other pair differs.
  Image v(3, 3, {0, 0, 0, 255});
  v.Set(0, 0, {255, 255, 255, 255});
  const Image out = Filter("Value Blur", v, Args({500, 0}));
  EXPECT_EQ(out.At(1, 0), (Px{127, 127, 127, 254}));
  EXPECT_EQ(out.At(0, 1), (Px{127, 127, 127, 254}));
  EXPECT_EQ(out.At(1, 1), (Px{0, 0, 0, 255}));
  EXPECT_EQ(out.At(2, 2), (Px{0, 0, 0, 255}));
  // Tiny images have empty sweeps rather than endless ones.
  for (const char* name : {"Anti Alias", "Value Blur", "Noise Reduction", "Noise Reduction RGB"}) {
    const Image one(1, 1, {5, 6, 7, 8});
    EXPECT_EQ(Filter(name, one, Args({500, 500, 500, 500, 500, 500})).px, one.px) << name;
  }
}

TEST(NativeFiltersTest, NoiseReductionRGBPerChannel) {
  // Red only (k4 = k6 = 0 make the green and blue tests |d| < 0 fail):
  // k1 = 1 -> weight trunc(0.5 * 65535) = 32767, k2 = 1 -> threshold 255.
  // (0,0) red 200 in black. Sweep 1 (0,0)->(1,0): blend(0, 200, 32767) =
  // ((200 * 32768) >> 8) >> 8 = 100; sweep 5 (0,0)->(0,1): 100; sweep 8
  // (0,2)->(0,1): blend(100, 0, 32767) = ((32767 * 100) >> 8) >> 8 = 49.
  Image n(3, 3, {0, 50, 60, 70});
  n.Set(0, 0, {200, 50, 60, 70});
  const Image out = Filter("Noise Reduction RGB", n, Args({1000, 1000, 0, 0, 0, 0}));
  EXPECT_EQ(out.At(1, 0), (Px{100, 50, 60, 70}));
  EXPECT_EQ(out.At(0, 1), (Px{49, 50, 60, 70}));
  EXPECT_EQ(out.At(0, 0), (Px{200, 50, 60, 70}));
  EXPECT_EQ(out.At(2, 2), (Px{0, 50, 60, 70}));
}

TEST(NativeFiltersTest, AntiAliasBlendsAcrossEdges) {
  // 3 x 3 black, (0, 0) and (1, 1) white; T1 = T2 = trunc(0.5 * 255) = 127,
  // k1 = k2 = 0.5. Sweep 1: c (0,0) over n (1,0) with d (1,1) bright:
  // n := 0.5 * 0 + 0.5 * 255 = 127. Sweep 3: c (2,1) under n (1,1), d (1,2)
  // dark: n := 127. Sweep 5: c (0,0) over n (0,1), d (1,1) = 127 < 255: kept
  // out, so nothing; sweep 8: (0,2) -> (0,1) differs by 0. Alpha stays 255.
  Image a(3, 3, {0, 0, 0, 255});
  a.Set(0, 0, {255, 255, 255, 255});
  a.Set(1, 1, {255, 255, 255, 255});
  const Image out = Filter("Anti Alias", a, Args({500, 500, 500, 500}));
  EXPECT_EQ(out.At(1, 0), (Px{127, 127, 127, 255}));
  EXPECT_EQ(out.At(1, 1), (Px{127, 127, 127, 255}));
  EXPECT_EQ(out.At(0, 1), (Px{0, 0, 0, 255}));
  EXPECT_EQ(out.At(0, 0), (Px{255, 255, 255, 255}));
}

TEST(NativeFiltersTest, ReflectionEdges) {
  // line = 0 and f2 give e = 0 and a first source row of -1; with no climb
  // every row reads above the image and becomes transparent black.
  const Image src = Noise(4, 20, 5);
  const Image gone = Filter("Reflection", src, Args({1000, 1000, 0, 0}, {0, 1}));
  for (int32_t y = 0; y < 20; ++y) EXPECT_EQ(gone.At(2, y), (Px{0, 0, 0, 0}));
  // Under 16 rows there is no fade: line = trunc(0.5 * 9) = 4, e = 3, rows
  // 3, 4, 5 read rows 2, 1, 0 at full opacity.
  Image small = Noise(2, 10, 6);
  for (int32_t y = 0; y < 10; ++y) small.Set(0, y, {y, y, y, 200});
  const Image r = Filter("Reflection", small, Args({500, 1000, 1000, 250}, {0, 1}));
  EXPECT_EQ(r.At(0, 3), (Px{2, 2, 2, 200}));
  EXPECT_EQ(r.At(0, 5), (Px{0, 0, 0, 200}));
  EXPECT_EQ(r.At(0, 6), (Px{0, 0, 0, 0}));
  EXPECT_EQ(r.At(0, 2), small.At(0, 2));
}

TEST(NativeFiltersTest, BorderizeRingsTakeSampledColours) {
  // k2 = 1: trunc((6 / 2) * 1) = 3 rings cover a 6 x 6 image; k1 = 0 samples
  // (0, i) for ring i.
  Image src = Noise(6, 6, 8);
  const Image out = Filter("Borderize", src, Args({0, 1000}));
  for (int32_t i = 0; i < 3; ++i) {
    const Px s = src.At(0, i);
    const Px ring = out.At(i, 5 - i);
    EXPECT_EQ((Px{ring[0], ring[1], ring[2], 0}), (Px{s[0], s[1], s[2], 0})) << i;
    EXPECT_EQ(ring[3], src.At(i, 5 - i)[3]);  // alpha kept
  }
}

TEST(NativeFiltersTest, VignetteWithAFullWeightPlaneKeepsTheImage) {
  // f3 = 0 and k6 = 0: ground 255 and shape 255, so v = 1 everywhere and
  // both fades give back the pixel.
  // (A pixel with alpha 0 takes the fade colour, so every alpha is set.)
  Image src = Noise(20, 14, 9);
  for (size_t i = 3; i < src.px.size(); i += 4) src.px[i] |= 1;
  EXPECT_EQ(Filter("Vignette", src, Args({300, 300, 300, 500, 100, 0}, {1})).px, src.px);
  // With f2 (alpha target 0) and k6 = 1 the ground is 0: far corners fade out.
  Image opaque(40, 30, {100, 100, 100, 255});
  const Image faded = Filter("Vignette", opaque, Args({0, 0, 0, 100, 200, 1000}, {0, 1}));
  EXPECT_LT(faded.At(0, 0)[3], 40);
  EXPECT_EQ(faded.At(20, 15)[3], 255);
}

TEST(NativeFiltersTest, ExtremeSlidersStayBoundedForEveryFilter) {
  // Sliders far outside 0..1000 (held at +-10^6) must neither loop for ever
  // nor step outside the image; the result is not checked, only completion.
  const Image src = Noise(7, 5, 4);
  for (const char* name : crv::test::kNativeFilterNames)
    for (int32_t v : {-2000000000, 2000000000})
      Filter(name, src, Args({v, v, v, v, v, v}, {1, 1, 1, 1, 1, 1}));
  SUCCEED();
}

class NativePageTest : public ::testing::Test {
 protected:
  static constexpr int32_t W = 12, H = 20;
  void SetUp() override {
    CRV_CreateImage(nullptr, W, H, 8, 0);
    ASSERT_EQ(CRV_CreateLayer(2, W, H), 1);
    CRV_SetLayer(2);
    CRV_IPLAllocSrcBuffer32();
    CRV_IPLAllocDstBuffer32();
  }
  void TearDown() override { CRV_DeleteImage(); }
  static uint8_t* Src() { return Engine().processing.source32.pixels; }
  static uint8_t* Dst() { return Engine().processing.destination32.pixels; }
  static void Put(uint8_t* img, int32_t x, int32_t y, Px v) {
    for (int c = 0; c < 4; ++c) img[(y * W + x) * 4 + c] = uint8_t(v[c]);
  }
  static Px LayerAt(int32_t x, int32_t y) {
    const uint16_t* p = Engine().core.layers[2].pixels + (y * W + x) * 4;
    return {p[0] >> 8, p[1] >> 8, p[2] >> 8, p[3] >> 8};
  }
};

TEST_F(NativePageTest, MaskHighLowAndMaskDetail) {
  // k1 = k2 = 0.5: hiT = loT = 127. lum 127 keeps its mask value; lum 200
  // gives trunc(55 / 128 * 65535) = 28159; lum 50 gives trunc(50 / 127 * 65535) = 25801.
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x) Put(Src(), x, y, {127, 127, 127, 255});
  Put(Src(), 3, 3, {200, 200, 200, 255});
  Put(Src(), 4, 4, {50, 50, 50, 255});
  Put(Src(), 0, 0, {200, 200, 200, 255});  // border: not visited
  uint16_t* mask = Engine().mask.mask;
  std::fill_n(mask, W * H, uint16_t(1234));
  nf::SetNativeFilterParams("Mask High Low", Args({500, 500}));
  EXPECT_EQ(mask[3 * W + 3], 28159);
  EXPECT_EQ(mask[4 * W + 4], 25801);
  EXPECT_EQ(mask[5 * W + 5], 1234);
  EXPECT_EQ(mask[0], 1234);
  // Mask Detail (no f2): a pixel whose two horizontal neighbours both differ
  // by more than trunc(0.1 * 255) = 25 gets trunc((1 - 0.25) * 65535) = 49151.
  Put(Src(), 6, 8, {0, 127, 127, 255});
  nf::SetNativeFilterParams("Mask Detail", Args({100, 250}));
  EXPECT_EQ(mask[8 * W + 6], 49151);
  // Its left neighbour has one differing horizontal neighbour only: kept.
  EXPECT_EQ(mask[8 * W + 5], 1234);
}

TEST_F(NativePageTest, TilingFollowsTheLayerExtents) {
  // Opaque 2 x 2 tile at (2..3, 1..2) of a transparent layer: left 2, top 1,
  // tw = th = 2. Auto Tile phase = 2 - 2 % 2 = 2: (x, y) reads
  // (2 + x % 2, 1 + (y + 1) % 2). Auto Mirror reads (2 + |(2 - x) % 2|, 1 + |(1 - y) % 2|).
  std::vector<uint8_t> img(W * H * 4, 0);
  const Px tile[4] = {{10, 0, 0, 255}, {20, 0, 0, 255}, {30, 0, 0, 255}, {40, 0, 0, 255}};
  for (int i = 0; i < 4; ++i) Put(img.data(), 2 + i % 2, 1 + i / 2, tile[i]);
  CRV_LoadRGBA32Layer(img.data(), W * 4, 2, 0, 0, W, H, 0);
  CRV_IPLUpdateSrcBuffer32();
  nf::SetNativeFilterParams("Auto Tile", Args({}));
  EXPECT_EQ(LayerAt(0, 0), tile[2]);
  EXPECT_EQ(LayerAt(1, 0), tile[3]);
  EXPECT_EQ(LayerAt(2, 1), tile[0]);
  EXPECT_EQ(LayerAt(11, 19), tile[1]);  // (2 + 1, 1 + 0)
  CRV_LoadRGBA32Layer(img.data(), W * 4, 2, 0, 0, W, H, 0);
  CRV_IPLUpdateSrcBuffer32();
  nf::SetNativeFilterParams("Auto Mirror", Args({}));
  EXPECT_EQ(LayerAt(0, 0), tile[2]);
  EXPECT_EQ(LayerAt(4, 1), tile[0]);
  EXPECT_EQ(LayerAt(5, 1), tile[1]);
}

TEST_F(NativePageTest, CommitsReachTheLayerBetweenStages) {
  // Mirror top with k2 = 0.3: n = trunc(0.3 * (20 / 2)) = 3, rows 0..2 copy
  // rows 6, 5, 4; the stage commits into the current layer.
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x) Put(Src(), x, y, {y * 10, x, 0, 255});
  nf::SetNativeFilterParams("Mirror", Args({0, 300}));
  EXPECT_EQ(LayerAt(5, 0), (Px{60, 5, 0, 255}));
  EXPECT_EQ(LayerAt(5, 2), (Px{40, 5, 0, 255}));
  EXPECT_EQ(LayerAt(5, 3), (Px{30, 5, 0, 255}));  // the rest of dst is committed too
  // Line Art Cleaner: a black speck in white is removed when it is darker
  // than the 3 x 3 mean (2040 / 9 = 226) minus trunc(k2 255).
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x) Put(Src(), x, y, {255, 255, 255, 255});
  Put(Src(), 5, 5, {0, 0, 0, 255});
  nf::SetNativeFilterParams("Line Art Cleaner", Args({500, 200}));
  EXPECT_EQ(Dst()[(5 * W + 5) * 4], 255);
  Put(Src(), 5, 5, {0, 0, 0, 255});
  nf::SetNativeFilterParams("Line Art Cleaner", Args({500, 900}));  // 226 - 229 < 0: kept
  EXPECT_EQ(Dst()[(5 * W + 5) * 4], 0);
  // Without both page buffers the page form does nothing.
  CRV_IPLFreeDstBuffer32();
  nf::SetNativeFilterParams("Invert", Args({}));
  EXPECT_EQ(Engine().processing.destination32.pixels, nullptr);
}

}  // namespace

namespace {

TEST(NativeFiltersTest, MirrorsAndBordersSampleInsideAtTheSliderEnds) {
  // Mirror top at k2 = 1 on height 4: n = 2, row 0 would copy row 4 (one past
  // the image); it copies the last row instead of transparent black.
  Image src = Noise(5, 4, 3);
  const Image top = Filter("Mirror", src, Args({0, 1000}));
  for (int32_t x = 0; x < 5; ++x) EXPECT_EQ(top.At(x, 0), src.At(x, 3)) << x;
  const Image left = Filter("Mirror", src, Args({0, 0, 0, 1000}));
  for (int32_t y = 0; y < 4; ++y) EXPECT_EQ(left.At(0, y), src.At(4, y)) << y;
  // Borderize at k1 = 0.5 walks to x = width on the bottom edge: it samples
  // the last pixel there.
  const Image ring = Filter("Borderize", src, Args({500, 1}));  // n = trunc(2 * 0.001) = 0
  EXPECT_EQ(ring.px, src.px);
  const Image rings = Filter("Borderize", src, Args({500, 1000}));  // 2 rings
  const Px c = src.At(4, 3);
  EXPECT_EQ(rings.At(0, 0), (Px{c[0], c[1], c[2], src.At(0, 0)[3]}));
}

}  // namespace
