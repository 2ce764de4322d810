// The drawn and relief effects: coverage, shading, the bevel and the slots
// the catalogue's recipes set.
#include <gtest/gtest.h>

#include <vector>

#include "platform/effects/drawn.h"
#include "platform/effects/effects.h"
#include "platform/effects/kernels.h"
#include "platform/effects/relief.h"

namespace {

namespace fx = crv::platform::effects;

std::vector<uint8_t> Flat(int32_t w, int32_t h, uint8_t grey, uint8_t alpha = 255) {
  std::vector<uint8_t> px(size_t(w) * h * 4, grey);
  for (size_t i = 3; i < px.size(); i += 4) px[i] = alpha;
  return px;
}

// A horizontal segment along y = 5.5 with half width 1.25 and a 1-pixel
// ramp: coverage clamp(1.25 - d + 0.5, 0, 1) at distance d from the axis.
TEST(DrawShapes, CoversByDistanceFromTheShape) {
  const int32_t w = 24, h = 12;
  std::vector<uint8_t> px = Flat(w, h, 0);
  fx::Shape s;
  s.x0 = 4, s.y0 = 5.5f, s.x1 = 20, s.y1 = 5.5f, s.radius = 1.25f, s.soft = 1;
  const uint8_t ink[3] = {255, 255, 255};
  fx::DrawShapes({s}, fx::kStyleNormal, ink, px.data(), w, h);
  const auto at = [&](int32_t x, int32_t y) { return px[(size_t(y) * w + x) * 4]; };
  EXPECT_EQ(at(10, 5), 255);  // d = 0
  EXPECT_EQ(at(10, 6), 191);  // d = 1: coverage 0.75
  EXPECT_EQ(at(10, 4), 191);
  EXPECT_EQ(at(10, 7), 0);  // d = 2: outside
  EXPECT_EQ(at(0, 5), 0);   // beyond the end cap
  EXPECT_EQ(px[(size_t(5) * w + 10) * 4 + 3], 255);
}

TEST(DrawShapes, UncoveredPixelsKeepEveryByte) {
  const int32_t w = 16, h = 16;
  std::vector<uint8_t> px = Flat(w, h, 77, 0);
  const std::vector<uint8_t> before = px;
  fx::Shape far;
  far.kind = fx::Shape::kDisc;
  far.x0 = 200, far.y0 = 200, far.radius = 3;
  const uint8_t ink[3] = {1, 2, 3};
  fx::DrawShapes({far}, fx::kStyleReplace, ink, px.data(), w, h);
  EXPECT_EQ(px, before);
}

// A grey ramp rising to the right faces left: lit from the left (azimuth
// 180 degrees) it brightens above the flat 128, lit from the right it darkens.
TEST(ReliefEffects, EmbossShadesByTheLightsSide) {
  const int32_t w = 16, h = 8;
  std::vector<uint8_t> ramp(size_t(w) * h * 4, 255);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      for (int32_t c = 0; c < 3; ++c) ramp[(size_t(y) * w + x) * 4 + c] = uint8_t(x * 16);
  const auto emboss = [&](int32_t azimuth) {
    std::vector<uint8_t> px = ramp;
    fx::EffectChain chain;
    EXPECT_TRUE(chain.AddEffect(23));
    chain.SetEffectValue(0, 3, 64);
    chain.SetEffectValue(0, 4, azimuth);
    chain.SetEffectValue(0, 5, 45);
    EXPECT_TRUE(chain.ExecuteOnImage(px.data(), w, h));
    return px[(size_t(4) * w + 8) * 4];
  };
  EXPECT_GT(emboss(180), 128);
  EXPECT_LT(emboss(0), 128);
}

TEST(ReliefEffects, FlatImagesStayFlat) {
  const int32_t w = 8, h = 8;
  struct Case {
    int32_t id;
    uint8_t expected;
  };
  for (const Case c : {Case{23, 128}, Case{27, 90}, Case{19, 0}}) {
    std::vector<uint8_t> px = Flat(w, h, 90, 40);
    fx::EffectChain chain;
    ASSERT_TRUE(chain.AddEffect(c.id));
    ASSERT_TRUE(chain.ExecuteOnImage(px.data(), w, h));
    EXPECT_EQ(px[0], c.expected) << c.id;
    EXPECT_EQ(px[3], 40) << c.id;  // alpha kept
  }
}

TEST(ReliefEffects, BevelLightsTopLeftAndShadesBottomRight) {
  const int32_t w = 10, h = 10;
  std::vector<uint8_t> rgb(size_t(w) * h * 3, 100);
  ASSERT_TRUE(fx::ShadeBevelEdge(rgb.data(), w, h, 2, 255, 255, 250, 10, 0));
  const auto at = [&](int32_t x, int32_t y) { return rgb[(size_t(y) * w + x) * 3]; };
  EXPECT_EQ(at(0, 5), 250);
  EXPECT_EQ(at(1, 5), 250);  // profile 0: a flat step
  EXPECT_EQ(at(9, 5), 10);
  EXPECT_EQ(at(5, 8), 10);
  EXPECT_EQ(at(5, 5), 100);
  // Profile 100: linear fade, half way at t = 1 of width 2.
  std::vector<uint8_t> soft(size_t(w) * h * 3, 100);
  ASSERT_TRUE(fx::ShadeBevelEdge(soft.data(), w, h, 2, 255, 255, 200, 0, 100));
  EXPECT_EQ(soft[(size_t(5) * w + 1) * 3], 150);
  EXPECT_FALSE(fx::ShadeBevelEdge(nullptr, w, h, 2, 0, 0, 0, 0, 0));
}

// Every slot the catalogue's recipes set exists (an unknown slot would be
// dropped without a word).
TEST(DrawnEffects, RegisterTheSlotsTheRecipesSet) {
  struct Case {
    int32_t id;
    std::vector<int32_t> slots;
  };
  const Case cases[] = {
      {1, {3, 4, 5, 6, 7, 8, 9, 10, 14, 15, 16, 17, 18}},
      {2, {3, 4, 5, 7, 8, 9, 10, 14, 15, 16, 17, 18}},
      {3, {3, 4, 5, 6, 7, 8, 9, 10, 14, 15, 16, 17, 18}},
      {4, {3, 4, 5, 7, 8, 9, 10, 11, 15, 16, 17, 18}},
      {19, {3, 4, 5}},
      {20, {3, 4, 5, 7, 8, 9, 13, 14}},
      {23, {3, 4, 5, 7}},
      {24, {3, 4, 5, 6, 7, 8, 9, 13}},
      {27, {3, 4, 5}},
      {37, {3, 4, 5, 6, 7, 8, 9, 10, 14, 15, 16}},
      {42, {3, 4, 5, 6, 10, 11, 12, 13}},
      {43, {3, 4, 5, 6, 7, 8, 12, 13, 14}},
      {55, {3, 4, 5, 6, 10, 11}},
      {58, {3, 4, 5, 6, 8, 9, 10, 11, 15, 16, 17, 19}},
      {59, {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 16}},
  };
  for (const Case& c : cases) {
    const fx::EffectSpec* e = fx::FindEffect(c.id);
    ASSERT_NE(e, nullptr) << c.id;
    EXPECT_EQ(e->slotCount, int32_t(c.slots.size())) << c.id;
    for (int32_t slot : c.slots) EXPECT_NE(fx::FindSlot(*e, slot), nullptr) << c.id << " " << slot;
  }
}

TEST(DrawnEffects, RepeatForASeedAndDifferForAnother) {
  const int32_t w = 48, h = 32;
  for (int32_t id : {1, 2, 3, 4, 20, 37, 43, 55, 58, 59}) {
    const auto run = [&](int32_t seed) {
      std::vector<uint8_t> px = Flat(w, h, 30);
      fx::EffectChain chain;
      EXPECT_TRUE(chain.AddEffect(id));
      chain.SetEffectValue(0, 3, seed);
      EXPECT_TRUE(chain.ExecuteOnImage(px.data(), w, h));
      return px;
    };
    const std::vector<uint8_t> a = run(11);
    EXPECT_EQ(a, run(11)) << id;
    EXPECT_NE(a, run(12)) << id;
    EXPECT_NE(a, Flat(w, h, 30)) << id;
  }
}

// A cell of 8 x 8 with half coverage: column stripes 4 pixels wide centred
// on each cell, in white over black with the replace style.
TEST(DrawnEffects, PatternDrawsItsKind) {
  const int32_t w = 16, h = 4;
  std::vector<uint8_t> px = Flat(w, h, 0);
  fx::EffectChain chain;
  ASSERT_TRUE(chain.AddEffect(42));
  chain.SetEffectValue(0, 3, 8);
  chain.SetEffectValue(0, 4, 8);
  chain.SetEffectValue(0, 5, 0);
  chain.SetEffectValue(0, 6, 2);
  chain.SetEffectValue(0, 12, 50);
  ASSERT_TRUE(chain.ExecuteOnImage(px.data(), w, h));
  std::vector<int32_t> row;
  for (int32_t x = 0; x < w; ++x) row.push_back(px[size_t(x) * 4]);
  // Distance into the stripe at x + 0.5: 2 - |x + 0.5 - 4|, ramp of 1 pixel, so the
  // stripe's edges fall on pixel boundaries.
  const std::vector<int32_t> expected = {0, 0, 255, 255, 255, 255, 0, 0,
                                         0, 0, 255, 255, 255, 255, 0, 0};
  EXPECT_EQ(row, expected);
}

}  // namespace
