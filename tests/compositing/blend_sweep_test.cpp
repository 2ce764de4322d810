// Every blend mode against the naive transcription in blend_reference.h, over
// grids of source and destination alpha and colour, opacity, strength, layer
// mask, alpha lock and the same-mode rule; then seeded random regions merged
// on one thread and on many, which must agree bit for bit.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "compositing/blend_reference.h"
#include "compositing/merge.h"
#include "compositing/merge_pixel.h"
#include "compositing/settings.h"
#include "core/engine_state.h"
#include "core/layers.h"
#include "corvane.h"

namespace {

using crv::compositing::AlphaModeParams;

// Alphas at every threshold the transforms test, and the ends.
const uint32_t kAlphas[] = {0,     1,     255,   256,   8190,  8191,  9000,  9214,
                            9215,  12286, 12287, 24575, 32512, 32513, 32766, 32767,
                            32768, 36862, 36863, 49151, 65279, 65280, 65535};
// 0 takes the empty-destination branch, and 1 is the smallest divisor the formulas meet.
const uint32_t kDstAlphas[] = {0, 1, 20000, 65279, 65535};
const ref::Px kColours[] = {{0, 0, 0, 0},
                            {65535, 65535, 65535, 0},
                            {65280, 32640, 0, 0},
                            {1234, 40000, 60123, 0},
                            {32767, 32768, 8000, 0}};
// 254 is the last value that scales: 255 and 256 both leave alpha as it is. 0 does not hide the
// source, since (0 + 1) * 65535 >> 8 is still 255.
const int kOpacities[] = {0, 128, 254, 255, 256};

// -1 and 55 act as 31 in the reference, so the engine has to treat out-of-range numbers the same
// way.
std::vector<int> AllModes() {
  std::vector<int> m;
  for (int i = -1; i <= 55; ++i) m.push_back(i);  // -1 and 55 stand for unknown numbers
  return m;
}

// The engine's parameters in two settings: as loaded, and all changed.
struct ParamsScope {
  // Both settings start from a reset, so values left by an earlier test do not leak in. The alpha
  // layer opacity lives in core, not in compositing, and needs its own line.
  explicit ParamsScope(bool custom) {
    crv::Engine().compositing = {};
    crv::Engine().core.alphaLayerOpacity = 65535;
    if (!custom) return;
    CRV_SetAlphaLayerOpacity(61);  // 39976
    CRV_SetAlphaLumHighlightStrength(0.7f);
    CRV_SetAlphaLumHighlightTransparent(1.3f);
    CRV_SetAlphaSmoothLum4Values(2000, 60000, 30000, 0.8f);
  }
  // Runs also when an ASSERT leaves the test early, so the global engine state is back to defaults
  // for the next one.
  ~ParamsScope() {
    crv::Engine().compositing = {};
    crv::Engine().core.alphaLayerOpacity = 65535;
  }
};

std::string Describe(int mode, const ref::Px& s, const ref::Px& d, int opacity, bool locked) {
  char buf[160];
  snprintf(buf, sizeof buf, "mode %d src (%u %u %u %u) dst (%u %u %u %u) opacity %d lock %d", mode,
           s.r, s.g, s.b, s.a, d.r, d.g, d.b, d.a, opacity, locked);
  return buf;
}

class PixelSweep : public ::testing::TestWithParam<bool> {};

// CRV_MergePixel's path: strength 255, no mask, no same-mode rule.
TEST_P(PixelSweep, MatchesReference) {
  ParamsScope scope(GetParam());
  const AlphaModeParams p = crv::compositing::CurrentAlphaModeParams();
  int64_t checked = 0;
  for (int mode : AllModes())
    for (const ref::Px& sc : kColours)
      for (uint32_t sa : kAlphas)
        for (const ref::Px& dc : kColours)
          for (uint32_t da : kDstAlphas)
            for (int opacity : kOpacities)
              for (bool locked : {false, true}) {
                ref::Px want{dc.r, dc.g, dc.b, da};
                // sa goes in twice: with no mask and full strength, the raw alpha and a0 are the
                // same.
                ref::Merge(want, sc.r, sc.g, sc.b, sa, sa, mode, opacity, locked, false, false, p);
                uint32_t r = dc.r, g = dc.g, b = dc.b, a = da;
                crv::compositing::MergePixel(r, g, b, a, sc.r, sc.g, sc.b, sa, mode, opacity,
                                             locked, p);
                ref::Px got{r, g, b, a};
                ASSERT_EQ(got, want) << Describe(mode, {sc.r, sc.g, sc.b, sa},
                                                 {dc.r, dc.g, dc.b, da}, opacity, locked);
                ++checked;
              }
  // The grids give 57 * 5 * 23 * 5 * 5 * 5 * 2 = 1638750 cases; the bound catches a list that was
  // emptied or cut, which would otherwise pass unnoticed.
  EXPECT_GT(checked, 1000000);
}

INSTANTIATE_TEST_SUITE_P(DefaultAndCustomParameters, PixelSweep, ::testing::Bool());

// One row holding every combination of source, destination and mask grey.
struct Row {
  // Pixel i starts at index 4 * i in all three arrays, which grow together; width counts pixels,
  // not values.
  std::vector<uint16_t> src, dst, mask;
  int32_t width = 0;
};
Row BuildRow() {
  // Pairs of grey and mask alpha. The last has alpha 0, which RegionAlpha treats as no mask at
  // that pixel.
  const uint32_t maskGreys[][2] = {{0, 65535}, {32768, 65535}, {65535, 65535}, {0, 0}};
  Row row;
  for (const ref::Px& sc : kColours)
    for (uint32_t sa : kAlphas)
      for (const ref::Px& dc : kColours)
        for (uint32_t da : kDstAlphas)
          for (const auto& m : maskGreys) {
            row.src.insert(row.src.end(),
                           {uint16_t(sc.r), uint16_t(sc.g), uint16_t(sc.b), uint16_t(sa)});
            row.dst.insert(row.dst.end(),
                           {uint16_t(dc.r), uint16_t(dc.g), uint16_t(dc.b), uint16_t(da)});
            // A grey mask: R = G = B, except a tinted one for the integer mean.
            uint16_t g = uint16_t(m[0]);
            // Grey 32768 becomes 32768, 16384 and 54613, whose mean is cut to 34588; unequal
            // channels show whether all three are read.
            row.mask.insert(row.mask.end(),
                            {g, uint16_t(g / 2), uint16_t(65535 - g / 3), uint16_t(m[1])});
            ++row.width;
          }
  return row;
}

// The region driver's own steps before the pixel algorithm, transcribed.
uint32_t RegionAlpha(const uint16_t* s, const uint16_t* m, bool masked, uint32_t strength) {
  uint32_t a0 = s[3];
  // With a0 = 65535 a mean of 34588 gives 34587, and strength 127 then makes 128 * 34587 >> 8 =
  // 17293. A mean of 65535 still takes one off, leaving 65534. The largest product, 65535 * 65535,
  // fits 32 bits.
  if (masked && m[3] != 0) a0 = (((uint32_t(m[0]) + m[1] + m[2]) / 3) * a0) >> 16;
  return ((strength + 1) * a0) >> 8;
}

class RegionSweep : public ::testing::TestWithParam<bool> {};

TEST_P(RegionSweep, MatchesReference) {
  ParamsScope scope(GetParam());
  const AlphaModeParams p = crv::compositing::CurrentAlphaModeParams();
  const Row row = BuildRow();
  const int32_t stride = row.width * 4;
  for (int mode : AllModes())
    for (int opacity : {0, 128, 256})
      for (int strength : {0, 127, 255})
        for (bool locked : {false, true})
          for (bool same : {false, true})
            for (bool masked : {false, true}) {
              // The merge writes in place, so each combination needs a fresh destination.
              std::vector<uint16_t> out = row.dst;
              // The mask buffer is passed in unmasked runs too; there the 0 in place of 52 must
              // make the merge ignore it.
              crv::compositing::MergeRGBA64(row.src.data(), 0, 0, row.width, 1, stride,
                                            row.mask.data(), out.data(), 0, 0, stride, mode,
                                            masked ? 52 : 0, opacity, strength, locked, same);
              for (int32_t i = 0; i < row.width; ++i) {
                const uint16_t* s = &row.src[i * 4];
                const uint16_t* d = &row.dst[i * 4];
                ref::Px want{d[0], d[1], d[2], d[3]};
                // The unmasked source alpha goes in beside a0 because stage 1 tests the raw value:
                // a pixel the mask brings to 0 still reaches the later stages.
                ref::Merge(want, s[0], s[1], s[2], s[3],
                           RegionAlpha(s, &row.mask[i * 4], masked, strength), mode, opacity,
                           locked, same, true, p);
                ref::Px got{out[i * 4], out[i * 4 + 1], out[i * 4 + 2], out[i * 4 + 3]};
                ASSERT_EQ(got, want) << Describe(mode, {s[0], s[1], s[2], s[3]},
                                                 {d[0], d[1], d[2], d[3]}, opacity, locked)
                                     << " strength " << strength << " same " << same << " masked "
                                     << masked << " mask alpha " << row.mask[i * 4 + 3];
              }
            }
}

INSTANTIATE_TEST_SUITE_P(DefaultAndCustomParameters, RegionSweep, ::testing::Bool());

// Seeded random regions: the row pool and the fast paths must not change a
// single bit, and every run agrees with the reference.
TEST(RegionRandom, PoolAndFastPathsAreBitIdentical) {
  constexpr int32_t W = 203, H = 157;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    std::mt19937 rng(seed);
    // Half the draws are 0, 65535 or 65280, a sixth each. The order of the rng calls fixes the
    // data of a seed, so an extra draw here changes all that follows it.
    auto channel = [&] {
      // Mostly the common values, sometimes anything.
      switch (rng() % 6) {
        case 0:
          return uint16_t(0);
        case 1:
          return uint16_t(65535);
        case 2:
          return uint16_t(65280);
        default:
          return uint16_t(rng());
      }
    };
    std::vector<uint16_t> src(W * H * 4), dst(W * H * 4), mask(W * H * 4);
    for (auto* v : {&src, &dst, &mask})
      for (uint16_t& c : *v) c = channel();
    int mode = int(rng() % 56);
    int opacity = int(rng() % 257), strength = int(rng() % 256);
    const bool locked = rng() & 1, same = rng() & 1;
    bool masked = rng() & 1;
    if (seed % 4 == 0) {  // the opaque-Normal fast path's conditions
      mode = 0, opacity = 255 + int(rng() % 2), strength = 255, masked = false;
    }
    // Sizes are drawn from what the offset leaves, so both rectangles stay inside the page: x = 49
    // allows w up to 154, and dx then has W - w + 1 places.
    const int32_t x = int32_t(rng() % 50), y = int32_t(rng() % 40);
    const int32_t w = int32_t(rng() % (W - x)) + 1, h = int32_t(rng() % (H - y)) + 1;
    const int32_t dx = int32_t(rng() % (W - w + 1)), dy = int32_t(rng() % (H - h + 1));
    SCOPED_TRACE(testing::Message() << "seed " << seed << " mode " << mode);

    // Starts from its own copy of dst, so the runs can be compared. Thread count and fast paths
    // are global switches that outlast the call, hence the two calls after the last run.
    auto run = [&](int32_t threads, bool fast) {
      CRV_SetThreadCount(threads);
      crv::compositing::SetMergeFastPaths(fast);
      std::vector<uint16_t> out = dst;
      crv::compositing::MergeRGBA64(src.data(), x, y, w, h, W * 4, mask.data(), out.data(), dx, dy,
                                    W * 4, mode, masked ? 52 : 0, opacity, strength, locked, same);
      return out;
    };
    // One thread without fast paths is the baseline. The last run uses fast paths on one thread,
    // which tells a difference caused by them from one caused by the row pool.
    const std::vector<uint16_t> serial = run(1, false);
    EXPECT_EQ(run(8, true), serial);
    EXPECT_EQ(run(1, true), serial);
    CRV_SetThreadCount(0);
    crv::compositing::SetMergeFastPaths(true);

    const AlphaModeParams p = crv::compositing::CurrentAlphaModeParams();
    // The whole page is walked, not just the rectangle, so a write outside it shows: there want is
    // still dst.
    for (int32_t yy = 0; yy < H; ++yy)
      for (int32_t xx = 0; xx < W; ++xx) {
        const int64_t di = (int64_t(yy) * W + xx) * 4;
        ref::Px want{dst[di], dst[di + 1], dst[di + 2], dst[di + 3]};
        const int32_t sx = xx - dx + x, sy = yy - dy + y;
        if (xx >= dx && yy >= dy && xx < dx + w && yy < dy + h) {
          // The mask is read at the source position, not the destination's. si is computed only
          // inside the rectangle, as sx and sy can be negative outside.
          const int64_t si = (int64_t(sy) * W + sx) * 4;
          ref::Merge(want, src[si], src[si + 1], src[si + 2], src[si + 3],
                     RegionAlpha(&src[si], &mask[si], masked, uint32_t(strength)), mode,
                     uint32_t(opacity), locked, same, true, p);
        }
        ref::Px got{serial[di], serial[di + 1], serial[di + 2], serial[di + 3]};
        ASSERT_EQ(got, want) << "pixel " << xx << ", " << yy;
      }
  }
}

// The exported pixel call clamps its integer channels and forwards.
TEST(MergePixelExport, ForwardsAndClamps) {
  int32_t r = 0, g = 0, b = 0, a = 65535;
  CRV_MergePixel(&r, &g, &b, &a, 65535, 65535, 65535, 65535, 0, 256, 0);
  EXPECT_EQ(r, 65535);  // Normal, opaque: the source is copied
  EXPECT_EQ(a, 65535);
  r = g = b = 0, a = 65535;
  CRV_MergePixel(&r, &g, &b, &a, 70000, -5, 65535, 65535, 0, 256, 0);
  EXPECT_EQ(r, 65535);  // 70000 acts as 65535, -5 as 0
  EXPECT_EQ(g, 0);
  CRV_MergePixel(nullptr, &g, &b, &a, 1, 1, 1, 1, 0, 256, 0);  // no destination: nothing
}

}  // namespace
