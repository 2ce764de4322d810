// The media operations: hand-worked small images, the guards of their
// degenerate settings, and oil paint against a direct window count.
#include "platform/filters/media/media.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "corvane.h"
#include "platform/system/cpu_paths.h"

namespace {

namespace pf = crv::platform::filters;

std::vector<uint8_t> Pattern(int32_t w, int32_t h, int32_t bpp, uint32_t seed) {
  std::vector<uint8_t> px(size_t(w) * h * bpp);
  for (auto& b : px) b = uint8_t((seed = seed * 1664525u + 1013904223u) >> 24);
  return px;
}

TEST(MediaOps, DeinterlaceRebuildsOddRows) {
  std::vector<uint8_t> rows = {10, 99, 30, 77};  // one byte a pixel, one pixel a row
  std::vector<uint8_t> copy = rows;
  ASSERT_TRUE(pf::Deinterlace(copy.data(), 1, 4, 1, 1));
  EXPECT_EQ(copy, (std::vector<uint8_t>{10, 10, 30, 30}));
  copy = rows;
  ASSERT_TRUE(pf::Deinterlace(copy.data(), 1, 4, 1, 5));
  EXPECT_EQ(copy, (std::vector<uint8_t>{10, 20, 30, 30}));  // the last odd row repeats
  EXPECT_FALSE(pf::Deinterlace(nullptr, 1, 4, 1, 5));
}

TEST(MediaOps, MosaicBlockMeansAndSmallBlocks) {
  std::vector<uint8_t> px = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  std::vector<uint8_t> copy = px;
  ASSERT_TRUE(pf::Mosaic(copy.data(), 3, 3, 1, 2));
  EXPECT_EQ(copy, (std::vector<uint8_t>{3, 3, 5, 3, 3, 5, 8, 8, 9}));
  for (int32_t block : {-3, 0, 1}) {
    copy = px;
    ASSERT_TRUE(pf::Mosaic(copy.data(), 3, 3, 1, block));
    EXPECT_EQ(copy, px) << block;
  }
}

TEST(MediaOps, HalftoneScreensToTwoLevels) {
  std::vector<uint8_t> px(16 * 16 * 4);
  for (size_t i = 0; i < px.size(); i += 4)
    px[i] = 0, px[i + 1] = 128, px[i + 2] = 255, px[i + 3] = 77;
  ASSERT_TRUE(pf::Halftone(px.data(), 16, 16, 4, false));
  int32_t lit = 0;
  for (size_t i = 0; i < px.size(); i += 4) {
    EXPECT_EQ(px[i], 0);        // black stays black
    EXPECT_EQ(px[i + 2], 255);  // white stays white
    EXPECT_EQ(px[i + 3], 77);
    EXPECT_TRUE(px[i + 1] == 0 || px[i + 1] == 255);
    lit += px[i + 1] == 255;
  }
  EXPECT_EQ(lit, 4 * 33);  // 128 is above the thresholds of ranks 0..32 of each 64-pixel cell
  std::vector<uint8_t> grey = Pattern(8, 8, 3, 4);
  ASSERT_TRUE(pf::Halftone(grey.data(), 8, 8, 3, true));
  for (size_t i = 0; i < grey.size(); i += 3) {
    EXPECT_EQ(grey[i], grey[i + 1]);
    EXPECT_EQ(grey[i], grey[i + 2]);
  }
}

// The oil-paint rule counted directly for every window.
std::vector<uint8_t> NaiveOilPaint(const std::vector<uint8_t>& src, int32_t w, int32_t h, int32_t r,
                                   int32_t levels, int32_t mode) {
  std::vector<uint8_t> out(src.size());
  const bool perChannel = mode & 1, disc = mode & 2;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      for (int32_t k = 0; k < (perChannel ? 3 : 1); ++k) {
        std::vector<int64_t> count(static_cast<size_t>(levels)),
            sum(static_cast<size_t>(levels) * 3);
        for (int32_t dy = -r; dy <= r; ++dy)
          for (int32_t dx = -r; dx <= r; ++dx) {
            const int32_t xx = x + dx, yy = y + dy;
            if (xx < 0 || yy < 0 || xx >= w || yy >= h) continue;
            if (disc) {
              int32_t hw = 0;
              while ((hw + 1) * (hw + 1) <= r * r - dy * dy) ++hw;
              if (dx < -hw || dx > hw) continue;
            }
            const uint8_t* p = &src[(size_t(yy) * w + xx) * 3];
            const int32_t v = perChannel ? p[k] : (77 * p[0] + 150 * p[1] + 29 * p[2]) >> 8;
            const int32_t b = v * levels / 256;
            ++count[size_t(b)];
            for (int c = 0; c < 3; ++c) sum[size_t(b) * 3 + c] += p[c];
          }
        const int32_t best = int32_t(std::max_element(count.begin(), count.end()) - count.begin());
        const int64_t n = count[size_t(best)];
        uint8_t* o = &out[(size_t(y) * w + x) * 3];
        if (perChannel)
          o[k] = uint8_t((sum[size_t(best) * 3 + k] + n / 2) / n);
        else
          for (int c = 0; c < 3; ++c) o[c] = uint8_t((sum[size_t(best) * 3 + c] + n / 2) / n);
      }
  return out;
}

TEST(MediaOps, OilPaintTakesTheMostFrequentBin) {
  // Two dark greys and a light one, levels 2, radius 1 on one row: ties go to the lower bin.
  const std::vector<uint8_t> row = {10, 10, 10, 200, 200, 200, 20, 20,
                                    20, 20, 20, 20,  200, 200, 200};
  std::vector<uint8_t> out(row.size());
  ASSERT_TRUE(pf::OilPaint(row.data(), 5, 1, out.data(), 1, 2, 0));
  EXPECT_EQ(out,
            (std::vector<uint8_t>{10, 10, 10, 15, 15, 15, 20, 20, 20, 20, 20, 20, 20, 20, 20}));
}

TEST(MediaOps, OilPaintMatchesTheDirectCountInEveryMode) {
  const int32_t w = 23, h = 17;
  const std::vector<uint8_t> src = Pattern(w, h, 3, 9);
  for (int32_t mode = 0; mode < 4; ++mode)
    for (int32_t levels : {1, 5, 256}) {
      std::vector<uint8_t> out(src.size());
      ASSERT_TRUE(pf::OilPaint(src.data(), w, h, out.data(), 3, levels, mode));
      EXPECT_EQ(out, NaiveOilPaint(src, w, h, 3, levels, mode)) << mode << " " << levels;
    }
  // No levels: one bin, the same as asking for one.
  std::vector<uint8_t> zero(src.size()), one(src.size());
  ASSERT_TRUE(pf::OilPaint(src.data(), w, h, zero.data(), 2, 0, 0));
  ASSERT_TRUE(pf::OilPaint(src.data(), w, h, one.data(), 2, 1, 0));
  EXPECT_EQ(zero, one);
}

TEST(MediaOps, OilPaintIsTheSameOnOneThreadAndMany) {
  const int32_t w = 64, h = 200;
  const std::vector<uint8_t> src = Pattern(w, h, 3, 3);
  std::vector<uint8_t> one(src.size()), many(src.size());
  CRV_SetThreadCount(1);
  ASSERT_TRUE(pf::OilPaint(src.data(), w, h, one.data(), 4, 40, 3));
  CRV_SetThreadCount(4);
  ASSERT_TRUE(pf::OilPaint(src.data(), w, h, many.data(), 4, 40, 3));
  CRV_SetThreadCount(0);
  EXPECT_EQ(one, many);
}

TEST(MediaOps, FingerprintRingsAndPeriodGuard) {
  const std::vector<uint8_t> flat(9, 0);
  std::vector<uint8_t> soft(9), hard(9);
  ASSERT_TRUE(pf::Fingerprint(flat.data(), 3, 3, soft.data(), 50, 8, false));
  EXPECT_EQ(soft[4], 255);  // the centre: cos 0
  ASSERT_TRUE(pf::Fingerprint(flat.data(), 3, 3, hard.data(), 50, 8, true));
  for (uint8_t v : hard) EXPECT_TRUE(v == 0 || v == 255);
  std::vector<uint8_t> zero(9), two(9);
  ASSERT_TRUE(pf::Fingerprint(flat.data(), 3, 3, zero.data(), 50, 0, false));
  ASSERT_TRUE(pf::Fingerprint(flat.data(), 3, 3, two.data(), 50, 2, false));
  EXPECT_EQ(zero, two);
}

TEST(MediaOps, FingerprintFollowsTheCosineOnBothPaths) {
  // cos(hypot(x - cx, y - cy) 2 pi / period + grey 2 pi strength / 25 / 255),
  // soft as round(128 + 127 cos), hard as 255 where cos >= 0. The wide pages
  // reach phases of thousands of radians.
  const struct {
    int32_t w, h, strength, period;
  } cases[] = {{1, 1, 50, 8},    {5, 3, 100, 7},      {13, 11, 0, 3},    {61, 37, 40, 6},
               {3001, 4, 25, 2}, {1999, 3, 100, 997}, {1201, 241, 70, 5}};
  for (const auto& c : cases) {
    const std::vector<uint8_t> grey = Pattern(c.w, c.h, 1, uint32_t(c.w));
    const double k = 2 * std::numbers::pi / c.period;
    const double push = 2 * std::numbers::pi * c.strength / 25.0 / 255.0;
    for (const bool hard : {false, true}) {
      std::vector<uint8_t> out(grey.size()), base(grey.size());
      ASSERT_TRUE(pf::Fingerprint(grey.data(), c.w, c.h, out.data(), c.strength, c.period, hard));
      // The baseline path on one thread gives the same bytes.
      crv::platform::ForceBaselinePaths(true);
      CRV_SetThreadCount(1);
      const bool ok =
          pf::Fingerprint(grey.data(), c.w, c.h, base.data(), c.strength, c.period, hard);
      CRV_SetThreadCount(0);
      crv::platform::ForceBaselinePaths(false);
      ASSERT_TRUE(ok);
      EXPECT_EQ(out, base) << c.w << " x " << c.h;
      for (int32_t y = 0; y < c.h; ++y)
        for (int32_t x = 0; x < c.w; ++x) {
          const size_t i = size_t(y) * c.w + x;
          const double cosine =
              std::cos(std::hypot(x - (c.w - 1) / 2.0, y - (c.h - 1) / 2.0) * k + grey[i] * push);
          const double v = 128 + 127 * cosine;
          const double expected = hard ? (cosine >= 0 ? 255 : 0) : std::lround(v);
          // Only a value within a hair of a rounding edge may land on the other side.
          const bool edge =
              hard ? std::abs(cosine) < 1e-7 : std::abs(v - std::floor(v) - 0.5) < 1e-7;
          if (!edge) ASSERT_EQ(out[i], expected) << c.w << " x " << c.h << " at " << x << ", " << y;
        }
    }
  }
}

TEST(MediaOps, WatercolorTintWashesTowardsWhite) {
  const std::vector<uint8_t> src = Pattern(5, 4, 3, 8);
  std::vector<uint8_t> out(src.size());
  ASSERT_TRUE(pf::WatercolorTint(src.data(), 5, 4, out.data(), 0, 1));
  EXPECT_EQ(out, src);  // no wash, no softening
  const std::vector<uint8_t> px = {0, 100, 255};
  std::vector<uint8_t> washed(3);
  ASSERT_TRUE(pf::WatercolorTint(px.data(), 1, 1, washed.data(), 1, 3));
  EXPECT_EQ(washed, (std::vector<uint8_t>{128, 178, 255}));  // c + (255 - c) / 2
  EXPECT_FALSE(pf::WatercolorTint(px.data(), 1, 1, const_cast<uint8_t*>(px.data()), 1, 3));
}

// The tint against its formula evaluated here, on sizes whose rows end on an
// odd pixel and images one pixel wide or high, where the edges repeat; with
// the wider form where the CPU has it and with the baseline form.
TEST(MediaOps, WatercolorTintFollowsItsFormulaToTheEdges) {
  for (const bool baseline : {false, true}) {
    crv::platform::ForceBaselinePaths(baseline);
    const struct { int32_t w, h; } sizes[] = {{1, 1}, {1, 4}, {2, 2}, {7, 3}, {16, 5}, {33, 2}};
    for (const auto& size : sizes)
      for (const double amount : {0.4, 1.0, 0.137})
        for (const int32_t mode : {0, 1, 2}) {
          const int32_t w = size.w, h = size.h;
          const std::vector<uint8_t> src = Pattern(w, h, 3, uint32_t(w * 31 + h));
          std::vector<uint8_t> out(src.size()), expected(src.size());
          const double wash = amount / 2, sat = mode == 2 ? 1.0 : 1 - amount / 2;
          for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
              double m[3];
              for (int c = 0; c < 3; ++c) {
                int32_t sum = 0;
                for (int32_t dy = -1; dy <= 1; ++dy)
                  for (int32_t dx = -1; dx <= 1; ++dx) {
                    const int32_t sx = std::clamp(x + dx, 0, w - 1),
                                  sy = std::clamp(y + dy, 0, h - 1);
                    sum += src[(size_t(sy) * w + sx) * 3 + c];
                  }
                m[c] = mode == 1 ? src[(size_t(y) * w + x) * 3 + c] : sum / 9.0;
              }
              const double l = (77 * m[0] + 150 * m[1] + 29 * m[2]) / 256;
              for (int c = 0; c < 3; ++c) {
                const double v = l + sat * (m[c] - l);
                expected[(size_t(y) * w + x) * 3 + c] =
                    uint8_t(std::clamp(std::lround(v + (255 - v) * wash), 0l, 255l));
              }
            }
          ASSERT_TRUE(pf::WatercolorTint(src.data(), w, h, out.data(), amount, mode));
          EXPECT_EQ(out, expected) << w << " x " << h << " amount " << amount << " mode " << mode
                                   << (baseline ? " baseline" : "");
        }
  }
  crv::platform::ForceBaselinePaths(false);
}

}  // namespace
