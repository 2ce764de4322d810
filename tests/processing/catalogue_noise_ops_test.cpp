// The catalogue's seeded noise and media: distributions with the promised
// mean and spread, seeds that repeat, thread counts that do not matter, and
// the guards of their degenerate settings.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "corvane.h"
#include "platform/system/cpu_paths.h"
#include "processing/catalogue/filter_random.h"
#include "processing/catalogue/noise_ops.h"
#include "processing/catalogue/stroke_ops.h"

namespace {

namespace cat = crv::processing::catalogue;
using cat::NoiseKind;

std::vector<uint8_t> Flat(int32_t w, int32_t h, int32_t bpp, uint8_t v, uint8_t alpha = 200) {
  std::vector<uint8_t> px(size_t(w) * h * bpp, v);
  if (bpp == 4)
    for (size_t i = 3; i < px.size(); i += 4) px[i] = alpha;
  return px;
}

std::vector<uint8_t> Pattern(int32_t w, int32_t h, int32_t bpp, uint32_t seed) {
  std::vector<uint8_t> px(size_t(w) * h * bpp);
  for (auto& b : px) b = uint8_t((seed = seed * 1664525u + 1013904223u) >> 24);
  return px;
}

TEST(AddNoise, DistributionsHaveMeanZeroAndTheirSpread) {
  // sigma = 1000 / 100 = 10 on mid grey (no clamping at these spreads).
  const struct {
    NoiseKind kind;
    double sd;  // of the noise in units of sigma
  } cases[] = {
      {NoiseKind::kGaussian, 1.0},
      {NoiseKind::kUniform, 1 / std::sqrt(3.0)},
      {NoiseKind::kRayleigh, std::sqrt((4 - M_PI) / 2)},
      {NoiseKind::kNegativeExponential, 1.0},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> px = Flat(256, 256, 4, 128);
    ASSERT_TRUE(cat::AddNoise(px.data(), 256, 256, 4, c.kind, 1000, 0.0, false, 7, 77));
    double sum = 0, sq = 0;
    const double n = 256.0 * 256 * 3;
    for (size_t i = 0; i < px.size(); i += 4) {
      ASSERT_EQ(px[i + 3], 200);
      for (int k = 0; k < 3; ++k)
        sum += px[i + k] - 128.0, sq += (px[i + k] - 128.0) * (px[i + k] - 128.0);
    }
    const double mean = sum / n, sd = std::sqrt(sq / n - mean * mean);
    EXPECT_NEAR(mean, 0, 0.15) << int(c.kind);
    EXPECT_NEAR(sd, 10 * c.sd, 0.3) << int(c.kind);
  }
}

TEST(AddNoise, StrengthZeroMaskAndMono) {
  const std::vector<uint8_t> base = Pattern(31, 9, 4, 2);
  std::vector<uint8_t> px = base;
  ASSERT_TRUE(cat::AddNoise(px.data(), 31, 9, 4, NoiseKind::kGaussian, 0, 0.0, false, 7, 5));
  EXPECT_EQ(px, base);
  // Only green selected: red, blue and alpha stay.
  ASSERT_TRUE(cat::AddNoise(px.data(), 31, 9, 4, NoiseKind::kUniform, 3000, 0.0, false, 2, 5));
  bool greenMoved = false;
  for (size_t i = 0; i < px.size(); i += 4) {
    EXPECT_EQ(px[i], base[i]);
    EXPECT_EQ(px[i + 2], base[i + 2]);
    EXPECT_EQ(px[i + 3], base[i + 3]);
    greenMoved |= px[i + 1] != base[i + 1];
  }
  EXPECT_TRUE(greenMoved);
  // Mono: a grey pixel stays grey.
  std::vector<uint8_t> grey = Flat(40, 10, 3, 100);
  ASSERT_TRUE(cat::AddNoise(grey.data(), 40, 10, 3, NoiseKind::kGaussian, 2000, 0.0, true, 7, 5));
  for (size_t i = 0; i < grey.size(); i += 3) {
    EXPECT_EQ(grey[i], grey[i + 1]);
    EXPECT_EQ(grey[i], grey[i + 2]);
  }
  EXPECT_NE(grey, Flat(40, 10, 3, 100));
}

// Each seeded operation on a fresh copy of the same input.
struct SeededCase {
  const char* name;
  std::function<std::vector<uint8_t>(int32_t seed)> run;
};

std::vector<SeededCase> SeededCases() {
  constexpr int32_t w = 53, h = 140;
  const std::vector<uint8_t> rgb = Pattern(w, h, 3, 21);
  const auto into = [=](auto op) {
    return [=](int32_t seed) {
      std::vector<uint8_t> out(rgb.size());
      EXPECT_TRUE(op(rgb.data(), out.data(), seed));
      return out;
    };
  };
  return {
      {"gaussian",
       [=](int32_t seed) {
         std::vector<uint8_t> px = rgb;
         EXPECT_TRUE(
             cat::AddNoise(px.data(), w, h, 3, NoiseKind::kGaussian, 4000, 0, false, 7, seed));
         return px;
       }},
      {"coloured",
       [=](int32_t seed) {
         std::vector<uint8_t> px = rgb;
         EXPECT_TRUE(cat::ColouredNoise(px.data(), w, h, 0x204080, 40, 0, seed));
         return px;
       }},
      {"hugo",
       [=](int32_t seed) {
         std::vector<uint8_t> g(size_t(w) * h);
         EXPECT_TRUE(cat::HugoNoiseField(g.data(), w, h, 4, 3.0, 0.5, seed));
         return g;
       }},
      {"perlin",
       [=](int32_t seed) {
         std::vector<uint8_t> g(size_t(w) * h);
         EXPECT_TRUE(cat::PerlinNoiseField(g.data(), w, h, 0.6, seed));
         return g;
       }},
      {"stipple", into([=](const uint8_t* s, uint8_t* d, int32_t seed) {
         return cat::StippleDots(s, w, h, d, 60, 1, 1, seed);
       })},
      {"crackle", into([=](const uint8_t* s, uint8_t* d, int32_t seed) {
         return cat::CrackleCells(s, w, h, d, 1, 12, false, seed);
       })},
      {"scribble", into([=](const uint8_t* s, uint8_t* d, int32_t seed) {
         return cat::ScribbleStrokes(s, w, h, d, 0, true, 80, seed);
       })},
  };
}

TEST(SeededMedia, SeedsRepeatAndDifferAndThreadsDoNotMatter) {
  for (const SeededCase& c : SeededCases()) {
    CRV_SetThreadCount(1);
    const std::vector<uint8_t> one = c.run(1234);
    CRV_SetThreadCount(4);
    EXPECT_EQ(c.run(1234), one) << c.name;
    EXPECT_NE(c.run(1235), one) << c.name;
  }
  CRV_SetThreadCount(0);
}

TEST(SeededMedia, NoiseFieldsMatchOnTheBaselineAndWidePaths) {
  // Widths around the 8-lane steps, a single column and row, and cells of
  // under 8 columns (small pages) as well as long ones.
  const struct {
    int32_t w, h;
  } sizes[] = {{1, 1}, {7, 3}, {8, 9}, {9, 2}, {53, 17}, {131, 40}, {300, 5}};
  const std::function<bool(uint8_t*, int32_t, int32_t)> fields[] = {
      [](uint8_t* g, int32_t w, int32_t h) { return cat::PerlinNoiseField(g, w, h, 0.7, 5); },
      [](uint8_t* g, int32_t w, int32_t h) { return cat::HugoNoiseField(g, w, h, 8, 0.4, 0.8, 5); },
      [](uint8_t* g, int32_t w, int32_t h) { return cat::HugoNoiseField(g, w, h, 3, 6, 0.5, 5); },
  };
  for (const auto& s : sizes)
    for (size_t f = 0; f < std::size(fields); ++f) {
      std::vector<uint8_t> wide(size_t(s.w) * s.h), base(wide.size());
      ASSERT_TRUE(fields[f](wide.data(), s.w, s.h));
      // The baseline path on one thread gives the same bytes.
      crv::platform::ForceBaselinePaths(true);
      CRV_SetThreadCount(1);
      const bool ok = fields[f](base.data(), s.w, s.h);
      CRV_SetThreadCount(0);
      crv::platform::ForceBaselinePaths(false);
      ASSERT_TRUE(ok);
      EXPECT_EQ(wide, base) << f << " " << s.w << " x " << s.h;
    }
}

TEST(SeededMedia, NoiseFieldsGuardTheirEnds) {
  const int32_t w = 40, h = 30;
  std::vector<uint8_t> g(size_t(w) * h);
  const auto spread = [&] {
    return *std::max_element(g.begin(), g.end()) - *std::min_element(g.begin(), g.end());
  };
  // A zero scale is the finest valid field, not a division by zero.
  ASSERT_TRUE(cat::HugoNoiseField(g.data(), w, h, 6, 0.0, 1.0, 3));
  EXPECT_GT(spread(), 40);
  ASSERT_TRUE(cat::HugoNoiseField(g.data(), w, h, 2, 10.0, 0.0, 3));
  ASSERT_TRUE(cat::PerlinNoiseField(g.data(), w, h, 0.0, 3));
  EXPECT_GT(spread(), 20);
  ASSERT_TRUE(cat::PerlinNoiseField(g.data(), 1, 1, 1.0, 3));
  EXPECT_FALSE(cat::HugoNoiseField(nullptr, w, h, 2, 1.0, 0.5, 3));
}

TEST(SeededMedia, StippleDiscsTakeTheirFirstStart) {
  // Pixel (x, y) starts a dot when row y's x-th draw below 25500 is under
  // density * (255 - grey); a pixel takes the first start in row order within
  // `size` of it (off-page pixels start none): black, or with option 1 its colour.
  const int32_t w = 37, h = 45, density = 70, seed = 11;
  const std::vector<uint8_t> src = Pattern(w, h, 3, 5);
  std::vector<uint8_t> starts(size_t(w) * h);
  for (int32_t y = 0; y < h; ++y) {
    cat::FilterRandom random(seed, uint32_t(y));
    for (int32_t x = 0; x < w; ++x) {
      const uint8_t* p = &src[(size_t(y) * w + x) * 3];
      const int32_t grey = (77 * p[0] + 150 * p[1] + 29 * p[2]) >> 8;
      starts[size_t(y) * w + x] = random.Below(25500) < density * (255 - grey);
    }
  }
  for (int32_t size = 0; size <= 3; ++size)
    for (int32_t option = 0; option <= 1; ++option) {
      std::vector<uint8_t> out(src.size());
      ASSERT_TRUE(cat::StippleDots(src.data(), w, h, out.data(), density, option, size, seed));
      for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
          int64_t hit = -1;
          for (int32_t dy = -size; dy <= size && hit < 0; ++dy)
            for (int32_t dx = -size; dx <= size && hit < 0; ++dx) {
              const int32_t xx = x + dx, yy = y + dy;
              if (dx * dx + dy * dy <= size * size && xx >= 0 && yy >= 0 && xx < w && yy < h &&
                  starts[size_t(yy) * w + xx])
                hit = int64_t(yy) * w + xx;
            }
          const uint8_t* got = &out[(size_t(y) * w + x) * 3];
          for (int c = 0; c < 3; ++c) {
            const int32_t expected = hit < 0 ? 255 : option == 1 ? src[size_t(hit) * 3 + c] : 0;
            ASSERT_EQ(got[c], expected) << size << " " << option << " at " << x << ", " << y;
          }
        }
    }
}

TEST(SeededMedia, DensityEnds) {
  const int32_t w = 20, h = 12;
  const std::vector<uint8_t> black = Flat(w, h, 3, 0), white = Flat(w, h, 3, 255);
  std::vector<uint8_t> out(black.size());
  ASSERT_TRUE(cat::StippleDots(black.data(), w, h, out.data(), 0, 0, 0, 9));
  EXPECT_EQ(out, white);  // no dots: white paper
  ASSERT_TRUE(cat::StippleDots(black.data(), w, h, out.data(), 100, 0, 0, 9));
  EXPECT_EQ(out, black);  // full darkness at full density: a dot everywhere
  ASSERT_TRUE(cat::ScribbleStrokes(white.data(), w, h, out.data(), 0, false, 100, 9));
  EXPECT_EQ(out, white);  // nothing dark to scribble
  ASSERT_TRUE(cat::ScribbleStrokes(black.data(), w, h, out.data(), 1, false, 0, 9));
  EXPECT_EQ(out, white);
}

TEST(SeededMedia, CrackleDarkensOrLightensOnlyItsCracks) {
  const int32_t w = 48, h = 48;
  const std::vector<uint8_t> grey = Flat(w, h, 3, 100);
  std::vector<uint8_t> dark(grey.size()), light(grey.size());
  ASSERT_TRUE(cat::CrackleCells(grey.data(), w, h, dark.data(), 0, 10, false, 4));
  ASSERT_TRUE(cat::CrackleCells(grey.data(), w, h, light.data(), 0, 10, true, 4));
  int32_t cracks = 0;
  for (size_t i = 0; i < grey.size(); ++i) {
    ASSERT_TRUE(dark[i] == 100 || dark[i] == 35) << i;     // 100 * 35 %
    ASSERT_TRUE(light[i] == 100 || light[i] == 201) << i;  // 100 + round(155 * 65 %)
    ASSERT_EQ(dark[i] == 35, light[i] == 201);
    cracks += dark[i] == 35;
  }
  EXPECT_GT(cracks, 0);
  EXPECT_LT(cracks, int32_t(grey.size()) / 2);
}

// RGBA with every channel goes four pixels at a time, RGB one by one: the
// colour bytes agree (rows of 4k + 3 pixels, strong noise that clamps, one
// draw a pixel or a channel, a partial mask too) and alpha stays.
TEST(AddNoise, RgbaAndRgbAgree) {
  constexpr int32_t kW = 39, kH = 5;
  const std::vector<uint8_t> rgba = Pattern(kW, kH, 4, 21);
  const struct {
    NoiseKind kind;
    int32_t strength;
    bool mono;
    uint32_t mask;
  } cases[] = {{NoiseKind::kGaussian, 6000, false, 7},
               {NoiseKind::kRayleigh, 2000, true, 7},
               {NoiseKind::kUniform, 20000, false, 5},
               {NoiseKind::kNegativeExponential, 3000, true, 6}};
  for (const auto& c : cases) {
    std::vector<uint8_t> four = rgba, three(size_t(kW) * kH * 3);
    for (size_t i = 0; i < three.size(); ++i) three[i] = rgba[i / 3 * 4 + i % 3];
    ASSERT_TRUE(cat::AddNoise(four.data(), kW, kH, 4, c.kind, c.strength, 0, c.mono, c.mask, 9));
    ASSERT_TRUE(cat::AddNoise(three.data(), kW, kH, 3, c.kind, c.strength, 0, c.mono, c.mask, 9));
    int64_t differing = 0, moved = 0;
    for (size_t i = 0; i < three.size(); ++i) {
      differing += four[i / 3 * 4 + i % 3] != three[i];
      moved += three[i] != rgba[i / 3 * 4 + i % 3];
    }
    for (size_t i = 3; i < four.size(); i += 4) differing += four[i] != rgba[i];
    EXPECT_EQ(differing, 0) << int(c.kind);
    EXPECT_GT(moved, kW * kH) << int(c.kind);
  }
}

// Each channel scatters about its own part of the colour within the half
// width (no clamping here), by one draw a pixel (kind 1) or one a channel.
TEST(ColouredNoise, ChannelsScatterAboutTheirColour) {
  constexpr int32_t kW = 67, kH = 61;
  const int32_t base[3] = {128, 100, 160}, rgb = 128 + 100 * 256 + 160 * 65536;
  const double half = 20 * 2.55;
  for (const int32_t kind : {0, 1}) {
    std::vector<uint8_t> px(size_t(kW) * kH * 3);
    ASSERT_TRUE(cat::ColouredNoise(px.data(), kW, kH, rgb, 20, kind, 4));
    double sum[3] = {};
    int64_t sameMove = 0, outside = 0;
    for (size_t i = 0; i < px.size(); i += 3) {
      for (int c = 0; c < 3; ++c) {
        outside += std::abs(px[i + c] - base[c]) > std::lround(half);
        sum[c] += px[i + c] - base[c];
      }
      sameMove +=
          px[i] - base[0] == px[i + 1] - base[1] && px[i + 1] - base[1] == px[i + 2] - base[2];
    }
    EXPECT_EQ(outside, 0) << kind;
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(sum[c] / (kW * kH), 0.0, 2.0) << kind << " " << c;
    if (kind == 1) EXPECT_EQ(sameMove, int64_t(kW) * kH);
    if (kind == 0) EXPECT_LT(sameMove, int64_t(kW) * kH / 10);
  }
}

}  // namespace
