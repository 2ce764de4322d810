// The distortion effects of the effect library: identities at neutral values,
// every byte moved alike, hand-derived mappings, seeds, and the documented
// example scripts.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "corvane.h"
#include "platform/effects/effects.h"

namespace {

namespace fx = crv::platform::effects;

struct SlotValue {
  int32_t slot, value;
};

struct EffectCase {
  const char* label;
  int32_t id;
  std::vector<SlotValue> values;
};

std::vector<uint8_t> Seeded(int32_t w, int32_t h, uint32_t seed) {
  std::vector<uint8_t> px(size_t(w) * h * 4);
  for (auto& b : px) b = uint8_t((seed = seed * 1664525u + 1013904223u) >> 24);
  return px;
}

bool RunEffect(int32_t id, const std::vector<SlotValue>& values, std::vector<uint8_t>& img,
               int32_t w, int32_t h) {
  fx::EffectChain chain;
  if (!chain.AddEffect(id)) return false;
  for (const SlotValue& v : values)
    if (!chain.SetEffectValue(0, v.slot, v.value)) return false;
  return chain.ExecuteOnImage(img.data(), w, h);
}

// Neutral values, with the effect's other slots set away from their defaults
// so they are shown not to matter.
const EffectCase kNeutral[] = {
    {"twirl angle 0", 6, {{3, 0}, {4, 40}, {5, 70}, {7, 1}}},
    {"sine amplitudes 0", 13, {{3, 0}, {4, 0}, {5, 3}, {6, 4}, {7, 5}, {9, 1}}},
    {"sine wave counts 0", 13, {{3, 5}, {4, 5}, {5, 0}, {6, 0}}},
    {"waves amplitude 0", 16, {{3, 0}, {4, 9}, {5, 1}, {6, 30}}},
    {"waves wavelength 1", 16, {{3, 50}, {4, 1}}},
    {"divider one strip", 17, {{3, 1}, {4, 50}}},
    {"divider no roll", 17, {{3, 4}, {4, 0}}},
    {"carpet whole image", 18, {{3, 500}, {4, 500}}},
    {"voxel block 1", 22, {{3, 1}}},
    {"glass shift 0", 39, {{3, 5}, {4, 0}, {5, 3}}},
    {"kaleidoscope no segments", 49, {{3, 4}, {4, 4}, {5, 0}}},
    {"kaleidoscope one repeated segment", 49, {{3, 3}, {4, 2}, {5, 1}, {6, 1}}},
    {"zoom 100 %", 50, {{3, 100}, {4, 500}, {5, -300}, {7, 1}}},
    {"seamless band 0", 52, {{3, 0}}},
    {"tilt flat", 54, {{3, 0}, {4, 0}}},
    {"scratch none", 56, {{3, 1}, {4, 0}, {5, 90}}},
    {"scratch length 0", 56, {{3, 1}, {4, 50}, {5, 0}}},
};

// Values that move pixels, one case per effect.
const EffectCase kMoving[] = {
    {"twirl", 6, {{3, 200}, {4, 80}, {5, 100}}},
    {"sine", 13, {{3, 3}, {4, 2}, {5, 2}, {6, 1}, {7, 4}, {8, -3}}},
    {"waves", 16, {{3, 25}, {4, 6}, {6, 30}}},
    {"waves circular", 16, {{3, 25}, {4, 5}, {5, 1}}},
    {"divider", 17, {{3, 3}, {4, 30}}},
    {"carpet", 18, {{3, 150}, {4, 220}}},
    {"voxel", 22, {{3, 3}}},
    {"glass", 39, {{3, 7}, {4, 25}, {5, 3}}},
    {"kaleidoscope", 49, {{3, 9}, {4, 5}, {5, 3}}},
    {"zoom", 50, {{3, 170}, {4, 200}}},
    {"seamless", 52, {{3, 250}}},
    {"tilt", 54, {{3, 600}, {4, -300}}},
    {"scratch", 56, {{3, 3}, {4, 60}, {5, 9}, {7, 1}, {9, 1}}},
};

constexpr int32_t kW = 21, kH = 14;

TEST(DistortEffects, NeutralValuesKeepTheImage) {
  const auto image = Seeded(kW, kH, 3);
  for (const EffectCase& c : kNeutral) {
    auto out = image;
    ASSERT_TRUE(RunEffect(c.id, c.values, out, kW, kH)) << c.label;
    EXPECT_EQ(out, image) << c.label;
  }
}

// The alpha pass carries a plane in byte 0 while byte 3 keeps the old
// alpha: byte k of the result must be the effect of byte k alone.
TEST(DistortEffects, EveryByteMovesAloneAndAlike) {
  const auto image = Seeded(kW, kH, 8);
  for (const EffectCase& c : kMoving) {
    auto whole = image;
    ASSERT_TRUE(RunEffect(c.id, c.values, whole, kW, kH)) << c.label;
    EXPECT_NE(whole, image) << c.label << " moved nothing";
    for (int k = 0; k < 4; ++k) {
      // Plane k alone in byte 0, the other bytes a different pattern.
      auto plane = Seeded(kW, kH, 99 + k);
      for (size_t i = 0; i < plane.size(); i += 4) plane[i] = image[i + k];
      ASSERT_TRUE(RunEffect(c.id, c.values, plane, kW, kH)) << c.label;
      for (size_t i = 0; i < plane.size(); i += 4)
        ASSERT_EQ(plane[i], whole[i + k]) << c.label << " byte " << k << " at " << i / 4;
    }
  }
}

// The map builders keep per-thread state (glass) and per-row work split
// across threads: bands of rows on one thread or several give the same bytes.
TEST(DistortEffects, ResultsDoNotDependOnTheThreadCount) {
  const int32_t w = 203, h = 171;
  const auto image = Seeded(w, h, 5);
  const EffectCase cases[] = {
      {"twirl", 6, {{3, 288}, {4, 60}, {5, 90}, {7, 1}}},
      {"waves", 16, {{3, 300}, {4, 9}, {6, 30}}},
      {"glass", 39, {{3, 7}, {4, 300}, {5, 12}}},
      {"kaleidoscope", 49, {{3, 90}, {4, 70}, {5, 6}}},
  };
  for (const EffectCase& c : cases) {
    auto one = image, many = image;
    CRV_SetThreadCount(1);
    ASSERT_TRUE(RunEffect(c.id, c.values, one, w, h)) << c.label;
    CRV_SetThreadCount(4);
    ASSERT_TRUE(RunEffect(c.id, c.values, many, w, h)) << c.label;
    EXPECT_NE(one, image) << c.label;
    EXPECT_EQ(one, many) << c.label;
  }
  CRV_SetThreadCount(0);
}

TEST(DistortEffects, SeedsRepeatAndDecide) {
  const auto image = Seeded(kW, kH, 4);
  for (const EffectCase& c : {kMoving[7], kMoving[12]}) {  // glass, scratch
    auto a = image, b = image, other = image;
    ASSERT_TRUE(RunEffect(c.id, c.values, a, kW, kH));
    ASSERT_TRUE(RunEffect(c.id, c.values, b, kW, kH));
    auto values = c.values;
    values[0].value += 1;  // slot 3, the seed
    ASSERT_TRUE(RunEffect(c.id, values, other, kW, kH));
    EXPECT_EQ(a, b) << c.label;
    EXPECT_NE(a, other) << c.label;
  }
}

// Whole-pixel mappings worked out by hand on an 8 x 4 image whose pixel
// (x, y) holds bytes x, y, x + 10 * y, 200.
std::vector<uint8_t> Coordinates() {
  std::vector<uint8_t> px(8 * 4 * 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) {
      uint8_t* p = &px[(y * 8 + x) * 4];
      p[0] = uint8_t(x), p[1] = uint8_t(y), p[2] = uint8_t(x + 10 * y), p[3] = 200;
    }
  return px;
}

TEST(DistortEffects, DividerAndCarpetMapWholePixels) {
  // Divider: 2 strips, roll 25 % of 4 rows = 1: the right strip's row y shows row y - 1.
  auto div = Coordinates();
  ASSERT_TRUE(RunEffect(17, {{3, 2}, {4, 25}}, div, 8, 4));
  EXPECT_EQ(div[(0 * 8 + 2) * 4 + 1], 0);  // left strip stays
  EXPECT_EQ(div[(0 * 8 + 5) * 4 + 1], 3);  // wraps from the bottom
  EXPECT_EQ(div[(2 * 8 + 7) * 4 + 1], 1);
  // Carpet: tile width 250 / 500 of 8 = 4, centred at x = 2..5; the tiles on
  // either side are mirrored: columns 3 2 | 2 3 4 5 | 5 4. Height 500 / 500 keeps the rows.
  auto carpet = Coordinates();
  ASSERT_TRUE(RunEffect(18, {{3, 250}, {4, 500}}, carpet, 8, 4));
  const int expected[8] = {3, 2, 2, 3, 4, 5, 5, 4};
  for (int x = 0; x < 8; ++x) {
    EXPECT_EQ(carpet[(1 * 8 + x) * 4 + 0], expected[x]) << x;
    EXPECT_EQ(carpet[(1 * 8 + x) * 4 + 1], 1) << x;
  }
}

TEST(DistortEffects, VoxelAndSeamlessArithmetic) {
  // Voxel 3 on 8 x 4: block (0..2, 0..2) has x mean 1, y mean 1; the edge
  // block (6..7, 3) has x mean 6.5 -> 7 (rounded), y 3.
  auto vox = Coordinates();
  ASSERT_TRUE(RunEffect(22, {{3, 3}}, vox, 8, 4));
  EXPECT_EQ(vox[(2 * 8 + 2) * 4 + 0], 1);
  EXPECT_EQ(vox[(2 * 8 + 2) * 4 + 1], 1);
  EXPECT_EQ(vox[(3 * 8 + 7) * 4 + 0], 7);
  EXPECT_EQ(vox[(3 * 8 + 7) * 4 + 1], 3);
  // Seamless 250 per mille of 8 = a band of 2 columns (and of 1 row): column
  // 0 keeps 1/4 of itself (weight 64) and takes 3/4 of column 7; column 1
  // keeps 3/4 (192) of itself against column 6. Row 0 then keeps 128 / 256
  // of itself against row 3.
  std::vector<uint8_t> row(8 * 4 * 4, 0);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) row[(y * 8 + x) * 4] = uint8_t(x * 20);
  ASSERT_TRUE(RunEffect(52, {{3, 250}}, row, 8, 4));
  EXPECT_EQ(row[(2 * 8 + 0) * 4], (0 * 64 + 140 * 192 + 128) >> 8);   // 105
  EXPECT_EQ(row[(2 * 8 + 1) * 4], (20 * 192 + 120 * 64 + 128) >> 8);  // 45
  EXPECT_EQ(row[(2 * 8 + 5) * 4], 100);
}

TEST(DistortEffects, KaleidoscopeMirrorsAndZoomLeavesTransparentEdges) {
  // One mirrored segment about the centre of pixel (8, 5) folds the lower
  // half onto the upper: rows y and 10 - y agree.
  const int32_t w = 16, h = 11;
  auto k = Seeded(w, h, 6);
  ASSERT_TRUE(RunEffect(49, {{3, 8}, {4, 5}, {5, 1}, {6, 0}}, k, w, h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int b = 0; b < 4; ++b)
        ASSERT_NEAR(k[(y * w + x) * 4 + b], k[((h - 1 - y) * w + x) * 4 + b], 1) << x << "," << y;
  // Zoom 50 %: the corners sample outside and become transparent, unless repeated.
  auto out = Seeded(w, h, 2), wrapped = out;
  ASSERT_TRUE(RunEffect(50, {{3, 50}}, out, w, h));
  ASSERT_TRUE(RunEffect(50, {{3, 50}, {7, 1}}, wrapped, w, h));
  EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 4), std::vector<uint8_t>(4, 0));
  EXPECT_NE(std::vector<uint8_t>(wrapped.begin(), wrapped.begin() + 4), std::vector<uint8_t>(4, 0));
  // Tilt with the top far away: the top corners come from outside.
  auto tilt = Seeded(w, h, 2);
  ASSERT_TRUE(RunEffect(54, {{3, 1000}}, tilt, w, h));
  EXPECT_EQ(tilt[3], 0);
}

TEST(DistortEffects, KaleidoscopeOfFourSegmentsHasQuarterTurnSymmetry) {
  // About the centre of pixel (16, 16), four repeated wedges of a quarter
  // turn, or four mirrored pairs of an eighth, look the same turned by a
  // quarter: pixel (16 + dx, 16 + dy) equals pixel (16 - dy, 16 + dx). The
  // wedge edges and mirror lines (the axes and diagonals here) are left out,
  // where either side's rule may serve.
  const int32_t w = 33, h = 33;
  for (int32_t mode : {0, 1}) {
    auto out = Seeded(w, h, 31);
    ASSERT_TRUE(RunEffect(49, {{3, 16}, {4, 16}, {5, 4}, {6, mode}}, out, w, h));
    for (int dy = -16; dy <= 16; ++dy)
      for (int dx = -16; dx <= 16; ++dx) {
        if (dx == 0 || dy == 0 || dx == dy || dx == -dy) continue;
        const uint8_t* a = &out[size_t((16 + dy) * w + 16 + dx) * 4];
        const uint8_t* b = &out[size_t((16 + dx) * w + 16 - dy) * 4];
        ASSERT_EQ(0, std::memcmp(a, b, 4)) << mode << ": " << dx << "," << dy;
      }
  }
}

TEST(DistortEffects, FarPositionsStillRepeat) {
  // Zoom 1 % on 700 x 1 about x = 350 * 1.01 = 353.5 (offset 10 per mille):
  // output x samples 353.5 + (x + 0.5 - 353.5) * 100 - 0.5 = 100 x - 34947,
  // beyond 16 bits for small x; repeated, that is column (100 x + 53) mod 700.
  const int32_t w = 700;
  const auto image = Seeded(w, 1, 21);
  auto out = image;
  ASSERT_TRUE(RunEffect(50, {{3, 1}, {4, 10}, {7, 1}}, out, w, 1));
  for (int32_t x = 0; x < w; ++x)
    ASSERT_EQ(0, std::memcmp(&out[size_t(x) * 4], &image[size_t((100 * x + 53) % w) * 4], 4)) << x;
}

TEST(DistortEffects, TwirlKeepsEverythingOutsideItsEllipse) {
  const int32_t w = 20, h = 20;
  const auto image = Seeded(w, h, 12);
  auto out = image;
  ASSERT_TRUE(RunEffect(6, {{3, 300}, {4, 50}, {5, 50}}, out, w, h));  // radius 5 about (10, 10)
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double dx = x + 0.5 - 10, dy = y + 0.5 - 10;
      if (dx * dx + dy * dy >= 25)
        ASSERT_EQ(0, std::memcmp(&out[(y * w + x) * 4], &image[(y * w + x) * 4], 4)) << x << y;
    }
  EXPECT_NE(out, image);
}

// Every documented distortion example renders identically twice, and its
// distortions change what the first effect drew.
TEST(DistortEffects, DocumentedExamplesRenderTheSameTwice) {
  for (const char* name : {"distort-swirls.effects", "distort-waves.effects",
                           "distort-tiles.effects", "distort-scratch.effects"}) {
    const std::string path = std::string(CORVANE_SOURCE_DIR) + "/docs/" + name;
    fx::EffectScript script;
    ASSERT_TRUE(fx::LoadEffectScript(path.c_str(), script)) << name;
    const size_t bytes = size_t(script.width) * script.height * 4;
    std::vector<uint8_t> a(bytes), b(bytes, 9), first(bytes);
    ASSERT_TRUE(fx::RenderEffectScript(script, a.data()));
    ASSERT_TRUE(fx::RenderEffectScript(script, b.data()));
    EXPECT_EQ(a, b) << name;
    fx::EffectScript generatorOnly = script;
    generatorOnly.chain.Clear();
    const fx::EffectStep& step = script.chain.Steps().front();
    ASSERT_TRUE(generatorOnly.chain.AddEffect(step.effect->id));
    for (int32_t i = 0; i < step.effect->slotCount; ++i) {
      const int32_t slot = step.effect->slots[i].index;
      generatorOnly.chain.SetEffectValue(0, slot, step.values[slot]);
    }
    ASSERT_TRUE(fx::RenderEffectScript(generatorOnly, first.data()));
    EXPECT_NE(a, first) << name;
  }
}

}  // namespace
