#include "platform/imaging/blur.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using crv::platform::BlurImage;

// A 3 x 2 two-channel image; only channel 1 is selected.
TEST(PlatformBlur, BoxMeanByLevelOnSelectedChannels) {
  // Channel 1 values:   0  90   0      channel 0: 7 everywhere
  //                    90   0  90
  const std::vector<uint8_t> src = {7, 0, 7, 90, 7, 0, 7, 90, 7, 0, 7, 90};
  std::vector<uint8_t> dst(src.size(), 0xEE);
  ASSERT_TRUE(BlurImage(src.data(), 3, 2, 2, 6, dst.data(), 6, 100, 0b10));
  // (0, 0): rows 0, 0, 1 and columns 0, 0, 1 -> 0 0 90 / 0 0 90 / 90 90 0 = 360; (360 + 4) / 9
  // = 40.
  EXPECT_EQ(dst[1], 40);
  // (1, 0): rows 0, 0, 1 -> 0 90 0 / 0 90 0 / 90 0 90 = 360 -> 40.
  EXPECT_EQ(dst[3], 40);
  // (1, 1): rows 0, 1, 1 -> 0 90 0 / 90 0 90 / 90 0 90 = 450 -> 50.
  EXPECT_EQ(dst[9], 50);
  for (int i = 0; i < 12; i += 2) EXPECT_EQ(dst[i], 7);  // unselected: copied

  // Level 50: out = in + (mean - in) * 50 / 100, truncated toward zero.
  ASSERT_TRUE(BlurImage(src.data(), 3, 2, 2, 6, dst.data(), 6, 50, 0b10));
  EXPECT_EQ(dst[1], 20);  // 0 + 40 / 2
  EXPECT_EQ(dst[3], 65);  // 90 + (40 - 90) / 2
  EXPECT_EQ(dst[9], 25);  // 0 + 50 / 2
}

TEST(PlatformBlur, RefusesBadArguments) {
  std::vector<uint8_t> a(16), b(16, 3);
  EXPECT_FALSE(BlurImage(nullptr, 2, 2, 1, 2, b.data(), 2, 100, 1));
  EXPECT_FALSE(BlurImage(a.data(), 0, 2, 1, 2, b.data(), 2, 100, 1));
  EXPECT_FALSE(BlurImage(a.data(), 4, 2, 1, 2, b.data(), 4, 100, 1));  // rows too short
  EXPECT_EQ(b[0], 3);
}

}  // namespace
