/*
 * Checks the fixed-point pixel arithmetic against numbers worked out by hand. Values move between
 * 8 and 16 bits by shifts, texture and mask terms combine into a coverage of up to 65535, and that
 * coverage weighs a new value against the old one. The alpha-load functions take the same path but
 * round differently, so the two sets are not interchangeable.
 */
#include "core/pixel.h"

#include <gtest/gtest.h>

namespace {

using namespace crv::core;

TEST(PixelExchange, ShiftRule) {
  EXPECT_EQ(Expand8(0xAB), 0xAB00);
  EXPECT_EQ(Expand8(255), 65280);
  EXPECT_EQ(Reduce16(0xABFF), 0xAB);
  EXPECT_TRUE(IsOpaque8(65280));
  EXPECT_FALSE(IsOpaque8(65279));
}

TEST(PixelCoverage, TextureAndMaskTerms) {
  struct Tex {
    uint8_t t;
    uint32_t c;
  } tex[] = {
      {0, 0},       {1, 767},  // 3 * 65535 >> 8 = 196605 >> 8
      {64, 33023},             // 129 * 65535 >> 8
      {127, 65279},            // 255 * 65535 >> 8
      {128, 65535}, {255, 65535},
  };
  for (const Tex& c : tex) EXPECT_EQ(TextureCoverage(c.t), c.c) << int(c.t);

  // Zero is a case of its own: 65535 * (0 + 1) >> 8 would leave 255.
  EXPECT_EQ(MaskCoverage(65535, 0), 0u);
  EXPECT_EQ(MaskCoverage(33023, 255), 33023u);
  EXPECT_EQ(MaskCoverage(65535, 127), 32767u);  // 65535 * 128 >> 8
  EXPECT_EQ(MaskCoverage(33023, 127), 16511u);  // 33023 * 128 >> 8

  uint8_t t = 64;
  uint16_t m = 0x7FFF;
  EXPECT_EQ(LoadCoverage(nullptr, nullptr), 65535u);
  EXPECT_EQ(LoadCoverage(&t, nullptr), 33023u);
  EXPECT_EQ(LoadCoverage(nullptr, &m), 32767u);
  EXPECT_EQ(LoadCoverage(&t, &m), 16511u);  // texture first, then mask
}

// Full coverage is also special, since 200 * 65535 >> 8 would give 51199 instead of 51200.
TEST(PixelCoverage, Blend) {
  struct Case {
    uint32_t old16;
    uint8_t s;
    uint32_t c;
    uint16_t want;
  } cases[] = {
      {1234, 200, 65535, 51200},   // full coverage is s << 8
      {65280, 0, 32767, 32640},    // (65280 * 32768 >> 8) >> 8
      {0, 255, 32767, 32639},      // 255 * 32767 = 8355585 >> 8
      {65280, 255, 32767, 65279},  // (8355585 + 8355840) >> 8
      {1234, 200, 0, 1233},        // zero coverage drifts by one: callers skip it
  };
  for (const Case& c : cases)
    EXPECT_EQ(CoverageBlend(c.old16, c.s, c.c), c.want) << c.old16 << " " << int(c.s) << " " << c.c;
}

// The texture factor is 2t here, not 2t + 1, so 64 gives 32767 instead of 33023. A full mask
// returns 40000 unchanged, where 40000 * 65535 >> 16 would give 39999.
TEST(PixelCoverage, AlphaLoadTerms) {
  EXPECT_EQ(AlphaLoadTextureCoverage(0), 0u);
  EXPECT_EQ(AlphaLoadTextureCoverage(64), 32767u);   // 128 * 65535 >> 8
  EXPECT_EQ(AlphaLoadTextureCoverage(127), 65023u);  // 16645890 >> 8, 65023 * 256 = 16645888
  EXPECT_EQ(AlphaLoadTextureCoverage(128), 65535u);
  EXPECT_EQ(AlphaLoadMaskCoverage(65535, 32768), 32767u);  // 32768 * 65535 >> 16
  EXPECT_EQ(AlphaLoadMaskCoverage(40000, 65535), 40000u);
  EXPECT_EQ(AlphaLoadMaskCoverage(40000, 0), 0u);
  EXPECT_EQ(AlphaLoadBlend(65280, 0, 32767), 32640);  // (32768 * 65280 >> 8) >> 8
  EXPECT_EQ(AlphaLoadBlend(0, 255, 32767), 32639);    // (65280 * 32767 >> 8) >> 8
  EXPECT_EQ(AlphaLoadBlend(17, 3, 65535), 768);
}

}  // namespace
