/*
 * Holds byte-level image operations to results worked out by hand on a handful of pixels. The
 * block tests pass raw byte arrays with a pixel count or size and a number of bytes per pixel, so
 * one routine is tried on one-, three- or four-channel data. The remap test instead passes a row
 * function that writes, for a given y, the source coordinates of each output pixel, and varies
 * only what happens outside the source. Bad-argument cases look at the returned flag.
 */
#include "platform/imaging/channels.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "core/engine_state.h"
#include "corvane.h"
#include "platform/imaging/remap.h"

namespace {

namespace im = crv::platform::imaging;

TEST(ChannelBlocksTest, ReorderSplitCombineAndGrey) {
  std::vector<uint8_t> px = {10, 20, 30, 40, 200, 100, 50, 255};
  im::ReorderRGBABGRA(px.data(), 2);
  EXPECT_EQ(px, (std::vector<uint8_t>{30, 20, 10, 40, 50, 100, 200, 255}));
  std::vector<uint8_t> plane(2);
  im::SplitChannel(px.data(), 2, 4, 3, plane.data());
  EXPECT_EQ(plane, (std::vector<uint8_t>{40, 255}));
  // A null plane leaves its channel alone: only byte 1 of each pixel is replaced, 20 by 40 and 100
  // by 255.
  const uint8_t* planes[4] = {nullptr, plane.data(), nullptr, nullptr};
  im::CombineChannels(px.data(), 2, 4, planes);
  EXPECT_EQ(px, (std::vector<uint8_t>{30, 40, 10, 40, 50, 255, 200, 255}));
  // grey = (77 R + 150 G + 29 B) >> 8: (77*200 + 150*100 + 29*50) >> 8 = 31850 >> 8 = 124.
  const uint8_t rgb[] = {200, 100, 50, 255, 255, 255};
  uint8_t grey[2];
  im::GreyPlane(rgb, 2, 3, grey);
  EXPECT_EQ(grey[0], 124);
  EXPECT_EQ(grey[1], 255);  // (77 + 150 + 29) * 255 >> 8
}

TEST(ChannelBlocksTest, SaturationScalesAboutTheGrey) {
  // grey of (200, 100, 50) is 124.
  const struct {
    double k;
    std::array<int, 3> out;
  } cases[] = {
      {1.0, {200, 100, 50}},
      {0.0, {124, 124, 124}},
      {2.0, {255, 76, 0}},     // 124 + 2 * (76, -24, -74) clamped
      {-1.0, {48, 148, 198}},  // the complement about the grey
  };
  // Alpha starts at 77 and must come back as 77 for each factor, since only the three colour bytes
  // are scaled.
  for (const auto& c : cases) {
    uint8_t px[4] = {200, 100, 50, 77};
    im::ModifySaturation(px, 1, 4, c.k);
    EXPECT_EQ((std::array<int, 3>{px[0], px[1], px[2]}), c.out) << c.k;
    EXPECT_EQ(px[3], 77);
  }
  uint8_t px[4] = {200, 100, 50, 77};
  // A NaN factor has no usable result, so the pixel has to stay as it was.
  im::ModifySaturation(px, 1, 4, std::nan(""));
  EXPECT_EQ((std::array<int, 3>{px[0], px[1], px[2]}), (std::array<int, 3>{200, 100, 50}));
  // Red lies above the grey of 124 and goes to 255; green and blue lie below it and go to 0. The
  // clamp must precede the conversion to an integer, which is undefined for a double this large.
  im::ModifySaturation(px, 1, 4, 1e300);  // held: every channel at an end
  EXPECT_EQ((std::array<int, 3>{px[0], px[1], px[2]}), (std::array<int, 3>{255, 0, 0}));
}

TEST(ChannelBlocksTest, SharpenPushesAwayFromTheMean) {
  // A 3 x 3 image, one bright centre: its mean is (100 + 4) / 9 = 11, so at
  // level 100 it becomes 100 + 89 = 189; a corner's mean (repeated edges)
  // is (4 * 0 + ... + 100 + 4) / 9 = 11 too, giving 0 - 11 -> 0.
  std::vector<uint8_t> src(9, 0), dst(9, 7);
  // The output starts at 7, so the 0 expected in the corner proves that the pixel was written.
  src[4] = 100;
  ASSERT_TRUE(im::SharpenImage(src.data(), 3, 3, 1, 3, dst.data(), 3, 100, 1));
  EXPECT_EQ(dst[4], 189);
  EXPECT_EQ(dst[0], 0);
  ASSERT_TRUE(im::SharpenImage(src.data(), 3, 3, 1, 3, dst.data(), 3, 50, 1));
  EXPECT_EQ(dst[4], 144);  // 100 + 89 * 50 / 100
  ASSERT_TRUE(im::SharpenImage(src.data(), 3, 3, 1, 3, dst.data(), 3, 100, 0));
  EXPECT_EQ(dst, src);  // no channel selected: a copy
  EXPECT_FALSE(im::SharpenImage(nullptr, 3, 3, 1, 3, dst.data(), 3, 100, 1));
  EXPECT_FALSE(im::SharpenImage(src.data(), 0, 3, 1, 3, dst.data(), 3, 100, 1));
}

TEST(ChannelBlocksTest, ShiftFillsWrapsOrClamps) {
  const uint8_t src[] = {1, 2, 3, 4};  // one row of four 1-byte pixels
  const uint8_t fill[4] = {9, 9, 9, 9};
  uint8_t dst[4];
  const struct {
    int32_t dx;
    im::ShiftEdge edge;
    std::array<int, 4> out;
  } cases[] = {
      {1, im::ShiftEdge::kFill, {9, 1, 2, 3}},  {-2, im::ShiftEdge::kWrap, {3, 4, 1, 2}},
      {2, im::ShiftEdge::kClamp, {1, 1, 1, 2}}, {INT32_MIN, im::ShiftEdge::kFill, {9, 9, 9, 9}},
      {9, im::ShiftEdge::kWrap, {4, 1, 2, 3}},
  };
  // Output x takes source x - dx. A wrap by 9 on four pixels equals a wrap by 1, and INT32_MIN,
  // which cannot be negated in 32 bits, must still give only fill.
  for (const auto& c : cases) {
    ASSERT_TRUE(im::ShiftImage(src, 4, 1, 1, dst, c.dx, 0, c.edge, fill));
    EXPECT_EQ((std::array<int, 4>{dst[0], dst[1], dst[2], dst[3]}), c.out) << c.dx;
  }
}

TEST(RemapFrameTest, IdentityShiftAndEdges) {
  CRV_SetThreadCount(3);
  const int32_t w = 7, h = 40;
  std::vector<uint8_t> src(size_t(w) * h * 4), dst(src.size());
  for (size_t i = 0; i < src.size(); ++i) src[i] = uint8_t(i * 7);
  const uint8_t fill[4] = {1, 2, 3, 0};
  auto shifted = [&](float dx) {
    // dx is a parameter that ends when the outer lambda returns, so the row function has to hold a
    // copy of it.
    return [dx, w](int32_t y, float* mx, float* my) {
      for (int32_t x = 0; x < w; ++x) mx[x] = float(x) + dx, my[x] = float(y);
    };
  };
  ASSERT_TRUE(
      im::RemapRGBA32(src.data(), dst.data(), w, h, shifted(0), im::RemapEdge::kFill, fill));
  EXPECT_EQ(dst, src);
  // Sampling one pixel to the right: the last column reads outside.
  ASSERT_TRUE(
      im::RemapRGBA32(src.data(), dst.data(), w, h, shifted(1), im::RemapEdge::kFill, fill));
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(dst[c], src[4 + c]);
    EXPECT_EQ(dst[(w - 1) * 4 + c], fill[c]);
  }
  ASSERT_TRUE(
      im::RemapRGBA32(src.data(), dst.data(), w, h, shifted(1), im::RemapEdge::kWrap, fill));
  // Column 6 asks for column 7, which wraps to column 0 of the same row: 0 here, where an
  // unshifted copy would give 24 * 7 = 168.
  EXPECT_EQ(dst[(w - 1) * 4], src[0]);
  ASSERT_TRUE(
      im::RemapRGBA32(src.data(), dst.data(), w, h, shifted(1), im::RemapEdge::kClamp, fill));
  EXPECT_EQ(dst[(w - 1) * 4], src[(w - 1) * 4]);
  // Half a pixel: the bilinear mean of the two neighbours (rounded).
  ASSERT_TRUE(
      im::RemapRGBA32(src.data(), dst.data(), w, h, shifted(0.5f), im::RemapEdge::kClamp, fill));
  // Bytes 0 and 4 of the source are 0 and 28, so about 14 is expected; the tolerance leaves the
  // rounding open.
  EXPECT_NEAR(dst[0], (src[0] + src[4]) / 2.0, 1.0);
  EXPECT_FALSE(im::RemapRGBA32(nullptr, dst.data(), w, h, shifted(0), im::RemapEdge::kFill, fill));
  CRV_SetThreadCount(0);
}

}  // namespace
