#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/engine_state.h"
#include "platform/imaging/geometry.h"
#include "platform/imaging/overlay.h"
#include "platform/imaging/resample.h"
#include "platform/imaging/seam.h"

namespace {

namespace im = crv::platform::imaging;
using Px = std::array<uint8_t, 4>;
using Img = std::vector<uint8_t>;

Img Filled(int w, int h, Px p) {
  Img v(size_t(w) * h * 4);
  for (size_t i = 0; i < v.size(); i += 4) std::memcpy(&v[i], p.data(), 4);
  return v;
}
Px At(const Img& v, int w, int x, int y) {
  Px p;
  std::memcpy(p.data(), &v[(size_t(y) * w + x) * 4], 4);
  return p;
}
void Put(Img& v, int w, int x, int y, Px p) {
  std::memcpy(&v[(size_t(y) * w + x) * 4], p.data(), 4);
}

constexpr int32_t kAllMethods[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 15, 17, 18};

TEST(ResampleTest, EveryKernelKeepsAUniformImage) {
  // Weights are normalised to 1, so a flat opaque colour stays exact at any size.
  const Img src = Filled(37, 23, {200, 17, 90, 255});
  for (int32_t m : kAllMethods)
    for (auto [nw, nh] : {std::pair{11, 7}, {37, 23}, {80, 51}}) {
      Img dst(size_t(nw) * nh * 4);
      ASSERT_TRUE(im::ResizeRGBA32(src.data(), 37, 23, 37 * 4, dst.data(), nw, nh, nw * 4, m));
      for (int y = 0; y < nh; ++y)
        for (int x = 0; x < nw; ++x) ASSERT_EQ(At(dst, nw, x, y), (Px{200, 17, 90, 255})) << m;
    }
  std::vector<uint16_t> s64(20 * 10 * 4), d64(7 * 33 * 4);
  for (size_t i = 0; i < s64.size(); i += 4)
    s64[i] = 1234, s64[i + 1] = 65535, s64[i + 2] = 0, s64[i + 3] = 65535;
  for (int32_t m : kAllMethods) {
    ASSERT_TRUE(im::ResizeRGBA64(s64.data(), 20, 10, 160, d64.data(), 7, 33, 56, m));
    for (size_t i = 0; i < d64.size(); i += 4) {
      ASSERT_EQ(d64[i], 1234) << m;
      ASSERT_EQ(d64[i + 1], 65535) << m;
      ASSERT_EQ(d64[i + 3], 65535) << m;
    }
  }
}

TEST(ResampleTest, InterpolatingKernelsAreIdentityAtScaleOne) {
  // Kernels with f(0) = 1 and f(n) = 0 at other integers copy at scale 1; the
  // smoothing ones (Gaussian, Bell, B-Spline, Cubic 2) do not.
  Img src(9 * 5 * 4);
  for (size_t i = 0; i < src.size(); ++i) src[i] = uint8_t(i * 37 % 251);
  for (size_t i = 3; i < src.size(); i += 4) src[i] = 255;
  for (int32_t m : {0, 1, 2, 6, 8, 10, 11, 12, 13, 15, 17, 18}) {
    Img dst(src.size());
    ASSERT_TRUE(im::ResizeRGBA32(src.data(), 9, 5, 36, dst.data(), 9, 5, 36, m));
    EXPECT_EQ(dst, src) << m;
  }
  for (int32_t m : {3, 4, 5, 7}) {
    Img dst(src.size());
    ASSERT_TRUE(im::ResizeRGBA32(src.data(), 9, 5, 36, dst.data(), 9, 5, 36, m));
    EXPECT_NE(dst, src) << m;
  }
}

TEST(ResampleTest, HandDerivedSamples) {
  // Box 4 -> 2: output i covers source 2i and 2i+1 with equal weight.
  Img row = Filled(4, 1, {0, 0, 0, 255});
  Put(row, 4, 0, 0, {10, 0, 0, 255});
  Put(row, 4, 1, 0, {20, 0, 0, 255});
  Put(row, 4, 2, 0, {100, 0, 0, 255});
  Put(row, 4, 3, 0, {201, 0, 0, 255});
  Img out(2 * 4);
  ASSERT_TRUE(im::ResizeRGBA32(row.data(), 4, 1, 16, out.data(), 2, 1, 8, im::kResampleBox));
  EXPECT_EQ(At(out, 2, 0, 0), (Px{15, 0, 0, 255}));
  EXPECT_EQ(At(out, 2, 1, 0), (Px{151, 0, 0, 255}));  // 150.5 rounds up
  // Area average 3 -> 2: output 0 covers [0, 1.5): (0 * 1 + 90 * 0.5) / 1.5 = 30.
  Img three = Filled(3, 1, {0, 0, 0, 255});
  Put(three, 3, 1, 0, {90, 0, 0, 255});
  ASSERT_TRUE(
      im::ResizeRGBA32(three.data(), 3, 1, 12, out.data(), 2, 1, 8, im::kResampleAreaAverage));
  EXPECT_EQ(At(out, 2, 0, 0), (Px{30, 0, 0, 255}));
  EXPECT_EQ(At(out, 2, 1, 0), (Px{30, 0, 0, 255}));
  // Colour is weighted by alpha: opaque red beside transparent green gives
  // alpha 127.5 -> 128 and pure red (premultiplied 127.5 / 0.5 = 255).
  Img two = Filled(2, 1, {255, 0, 0, 255});
  Put(two, 2, 1, 0, {0, 255, 0, 0});
  ASSERT_TRUE(im::ResizeRGBA32(two.data(), 2, 1, 8, out.data(), 1, 1, 4, im::kResampleBox));
  EXPECT_EQ(At(out, 1, 0, 0), (Px{255, 0, 0, 128}));
  // Nearest 4 -> 2 samples floor((2x + 1) * 4 / 4) = 1 and 3, all channels as they are.
  Put(row, 4, 1, 0, {20, 1, 2, 3});
  ASSERT_TRUE(im::ResizeRGBA32(row.data(), 4, 1, 16, out.data(), 2, 1, 8, im::kResampleNearest));
  EXPECT_EQ(At(out, 2, 0, 0), (Px{20, 1, 2, 3}));
  EXPECT_EQ(At(out, 2, 1, 0), (Px{201, 0, 0, 255}));
}

TEST(ResampleTest, RefusesBadArgumentsAndMatchesAcrossThreadCounts) {
  Img src(16 * 4), dst(16 * 4);
  EXPECT_FALSE(im::ResizeRGBA32(src.data(), 4, 4, 16, dst.data(), 2, 2, 8, 9));
  EXPECT_FALSE(im::ResizeRGBA32(src.data(), 4, 4, 16, dst.data(), 0, 2, 8, 8));
  EXPECT_FALSE(im::ResizeRGBA32(nullptr, 4, 4, 16, dst.data(), 2, 2, 8, 8));
  // Bands share no state: one thread and many give the same bytes.
  Img big(301 * 257 * 4);
  for (size_t i = 0; i < big.size(); ++i) big[i] = uint8_t((i * 2654435761u) >> 13);
  auto& pool = crv::Engine().core.pool;
  for (int32_t m : {8, 15, 5}) {
    Img a(123 * 611 * 4), b(a.size());
    pool.SetThreadCount(1);
    ASSERT_TRUE(im::ResizeRGBA32(big.data(), 301, 257, 301 * 4, a.data(), 123, 611, 123 * 4, m));
    pool.SetThreadCount(8);
    ASSERT_TRUE(im::ResizeRGBA32(big.data(), 301, 257, 301 * 4, b.data(), 123, 611, 123 * 4, m));
    EXPECT_EQ(a, b) << m;
  }
  // A reduction on many threads splits into strips of columns as well.
  Img wide(1100 * 420 * 4);
  for (size_t i = 0; i < wide.size(); ++i) wide[i] = uint8_t((i * 2246822519u) >> 17);
  for (int32_t m : {8, 15, 0}) {
    Img a(290 * 105 * 4), b(a.size());
    pool.SetThreadCount(1);
    ASSERT_TRUE(im::ResizeRGBA32(wide.data(), 1100, 420, 1100 * 4, a.data(), 290, 105, 290 * 4, m));
    pool.SetThreadCount(8);
    ASSERT_TRUE(im::ResizeRGBA32(wide.data(), 1100, 420, 1100 * 4, b.data(), 290, 105, 290 * 4, m));
    EXPECT_EQ(a, b) << m;
  }
  pool.SetThreadCount(0);
}

// A 3 x 2 image numbered 0..5 row by row (value in red).
Img Numbered() {
  Img v(3 * 2 * 4, 255);
  for (int i = 0; i < 6; ++i) v[i * 4] = uint8_t(i);
  return v;
}
std::vector<int> Reds(const Img& v) {
  std::vector<int> r;
  for (size_t i = 0; i < v.size(); i += 4) r.push_back(v[i]);
  return r;
}

TEST(GeometryTest, CropTurnsAndFlips) {
  //  0 1 2      right (clockwise):  3 0     left:  2 5
  //  3 4 5                          4 1            1 4
  //                                 5 2            0 3
  const Img src = Numbered();
  Img out(6 * 4);
  ASSERT_TRUE(im::QuickRotateImage(src.data(), 3, 2, 12, out.data(), 8, 0, 4));
  EXPECT_EQ(Reds(out), (std::vector<int>{3, 0, 4, 1, 5, 2}));
  ASSERT_TRUE(im::QuickRotateImage(src.data(), 3, 2, 12, out.data(), 8, 2, 4));
  EXPECT_EQ(Reds(out), (std::vector<int>{2, 5, 1, 4, 0, 3}));
  Img f = src;
  ASSERT_TRUE(im::HorizontalFlipImage(f.data(), 3, 2, 4, 12));
  EXPECT_EQ(Reds(f), (std::vector<int>{2, 1, 0, 5, 4, 3}));
  f = src;
  ASSERT_TRUE(im::VerticalFlipImage(f.data(), 12, 2));
  EXPECT_EQ(Reds(f), (std::vector<int>{3, 4, 5, 0, 1, 2}));
  Img c(2 * 4);
  ASSERT_TRUE(im::CropImage(src.data(), 3, 2, 12, c.data(), 8, {1, 1, 3, 2}, 4));
  EXPECT_EQ(Reds(c), (std::vector<int>{4, 5}));
  EXPECT_FALSE(im::CropImage(src.data(), 3, 2, 12, c.data(), 8, {2, 0, 4, 1}, 4));
  EXPECT_FALSE(im::CropImage(src.data(), 3, 2, 12, c.data(), 8, {1, 0, 1, 1}, 4));
}

TEST(OverlayTest, CopiesOntoClearBlendsOverAndClips) {
  Img dst = Filled(3, 3, {0, 0, 0, 0});
  Img src = Filled(2, 2, {10, 20, 30, 0});
  Put(src, 2, 1, 1, {200, 100, 50, 128});
  // At (-1, -1) only the source's bottom-right pixel lands, at (0, 0);
  // onto a transparent pixel it is copied as it is.
  ASSERT_TRUE(im::OverlayImage(dst.data(), 3, 3, 4, 12, src.data(), 2, 2, 8, -1, -1, 1.0));
  EXPECT_EQ(At(dst, 3, 0, 0), (Px{200, 100, 50, 128}));
  EXPECT_EQ(At(dst, 3, 1, 0), (Px{0, 0, 0, 0}));
  // Over an opaque white pixel, sa = 128, d' = 255 * 127 = 32385, total = 65025:
  // R = (255 * 128 * 200 + 32385 * 255) / 65025 = 227.4 -> 227,
  // G = (255 * 128 * 100 + 32385 * 255) / 65025 = 177.2 -> 177, B = 152.1 -> 152, A = 255.
  Img white = Filled(1, 1, {255, 255, 255, 255});
  Img one = Filled(1, 1, {200, 100, 50, 128});
  ASSERT_TRUE(im::OverlayImage(white.data(), 1, 1, 4, 4, one.data(), 1, 1, 4, 0, 0, 1.0));
  EXPECT_EQ(At(white, 1, 0, 0), (Px{227, 177, 152, 255}));
  // A fully transparent source pixel leaves a visible one alone.
  Img keep = Filled(1, 1, {1, 2, 3, 4});
  Img clear = Filled(1, 1, {9, 9, 9, 0});
  ASSERT_TRUE(im::OverlayImage(keep.data(), 1, 1, 4, 4, clear.data(), 1, 1, 4, 0, 0, 1.0));
  EXPECT_EQ(At(keep, 1, 0, 0), (Px{1, 2, 3, 4}));
  EXPECT_FALSE(im::OverlayImage(keep.data(), 1, 1, 3, 4, clear.data(), 1, 1, 4, 0, 0, 1.0));
}

TEST(SeamCarveTest, RemovesAndInsertsAroundProtection) {
  // Four columns of equal luminance (30) have zero energy everywhere, so the
  // first least seam is column 0 unless it is protected.
  const Px cols[4] = {{90, 0, 0, 255}, {0, 90, 0, 255}, {0, 0, 90, 255}, {30, 30, 30, 255}};
  Img src(4 * 3 * 4);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) Put(src, 4, x, y, cols[x]);
  Img out(3 * 3 * 4);
  ASSERT_TRUE(im::SeamCarveImage(src.data(), 4, 3, 16, nullptr, 0, out.data(), 12, -1));
  for (int y = 0; y < 3; ++y) EXPECT_EQ(At(out, 3, 0, y), cols[1]);
  std::vector<uint16_t> mask(12, 65535);
  for (int y = 0; y < 3; ++y) mask[y * 4] = mask[y * 4 + 1] = 0;
  ASSERT_TRUE(im::SeamCarveImage(src.data(), 4, 3, 16, mask.data(), 4, out.data(), 12, -1));
  for (int y = 0; y < 3; ++y) {
    EXPECT_EQ(At(out, 3, 0, y), cols[0]);
    EXPECT_EQ(At(out, 3, 1, y), cols[1]);
    EXPECT_EQ(At(out, 3, 2, y), cols[3]);
  }
  // Insertion repeats column 0 as the mean of columns 0 and 1: (45, 45, 0, 255).
  Img wide(5 * 3 * 4);
  ASSERT_TRUE(im::SeamCarveImage(src.data(), 4, 3, 16, nullptr, 0, wide.data(), 20, 1));
  EXPECT_EQ(At(wide, 5, 1, 2), (Px{45, 45, 0, 255}));
  EXPECT_EQ(At(wide, 5, 4, 2), cols[3]);
  // Doubling and more take several rounds.
  Img triple(12 * 3 * 4);
  ASSERT_TRUE(im::SeamCarveImage(src.data(), 4, 3, 16, nullptr, 0, triple.data(), 48, 8));
  EXPECT_EQ(At(triple, 12, 11, 1), cols[3]);
  EXPECT_FALSE(im::SeamCarveImage(src.data(), 4, 3, 16, nullptr, 0, out.data(), 12, -4));
}

}  // namespace
