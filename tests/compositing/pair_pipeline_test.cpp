// Rows that blend two (HSL modes: four) pixels at a time must store what the
// one-pixel pipeline stores, bit for bit: every colour mode, with and without
// layer mask and alpha lock, odd row ends, pixels that break a group (empty
// source or destination, opaque Normal), pairs over opaque destinations, and
// sources that share the destination's memory.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "compositing/merge.h"
#include "corvane.h"

namespace {

using crv::compositing::MergeRGBA64;
using crv::compositing::SetMergeFastPaths;

constexpr int32_t kWidth = 4 * 13 + 3;  // groups of four and a ragged end
constexpr int32_t kHeight = 6;

// Mostly alphas that take the full blend; with gaps some empty or opaque
// ones; mostly opaque puts 65535 in three pixels of four (so both, one or
// neither pixel of a pair may be opaque).
std::vector<uint16_t> RandomImage(std::mt19937& rng, bool withGaps, bool mostlyOpaque = false) {
  std::vector<uint16_t> v(size_t(kWidth) * kHeight * 4);
  for (size_t i = 0; i < v.size(); ++i) {
    v[i] = uint16_t(rng());
    if (i % 4 != 3) continue;
    if (withGaps && rng() % 9 == 0) v[i] = rng() % 2 ? 0 : 65535;
    if (mostlyOpaque && rng() % 4 != 0) v[i] = 65535;
  }
  return v;
}

// Merges src into a copy of dst with the grouped rows on or off.
std::vector<uint16_t> MergeWith(bool grouped, const uint16_t* src, const uint16_t* mask,
                                std::vector<uint16_t> dst, int32_t mode, int32_t opacity,
                                bool locked) {
  SetMergeFastPaths(grouped);
  MergeRGBA64(src, 0, 0, kWidth, kHeight, kWidth * 4, mask, dst.data(), 0, 0, kWidth * 4, mode,
              mask != nullptr ? 52 : 0, opacity, 255, locked, false);
  SetMergeFastPaths(true);
  return dst;
}

TEST(GroupedRows, EveryColourModeMatchesOnePixelAtATime) {
  CRV_SetThreadCount(1);
  std::mt19937 rng(5);
  for (int32_t mode = 0; mode <= 31; ++mode)
    for (int variant = 0; variant < 16; ++variant) {
      const bool masked = variant & 1, locked = variant & 2, gaps = variant & 4;
      const bool opaqueDst = variant & 8;
      const std::vector<uint16_t> src = RandomImage(rng, gaps);
      const std::vector<uint16_t> dst = RandomImage(rng, gaps, opaqueDst);
      const std::vector<uint16_t> mask = RandomImage(rng, true);
      const int32_t opacity = variant % 8 < 4 ? 256 : int32_t(rng() % 257);
      const uint16_t* m = masked ? mask.data() : nullptr;
      SCOPED_TRACE(testing::Message() << "mode " << mode << " variant " << variant);
      EXPECT_EQ(MergeWith(true, src.data(), m, dst, mode, opacity, locked),
                MergeWith(false, src.data(), m, dst, mode, opacity, locked));
    }
  CRV_SetThreadCount(0);
}

// In place (source = destination) the groups may read ahead of their writes;
// a source one or two pixels to the left of its destination may not, since a
// pixel then reads what an earlier one of its group wrote.
TEST(GroupedRows, SourceSharingTheDestination) {
  CRV_SetThreadCount(1);
  std::mt19937 rng(9);
  for (int32_t mode : {0, 1, 4, 23, 22}) {
    const std::vector<uint16_t> image = RandomImage(rng, true);
    for (int32_t shift : {0, 1, 2}) {
      SCOPED_TRACE(testing::Message() << "mode " << mode << " shift " << shift);
      auto run = [&](bool grouped) {
        std::vector<uint16_t> px = image;
        SetMergeFastPaths(grouped);
        MergeRGBA64(px.data(), 0, 0, kWidth - 2, kHeight, kWidth * 4, nullptr,
                    px.data() + 4 * shift, 0, 0, kWidth * 4, mode, 0, 200, 255, false, false);
        SetMergeFastPaths(true);
        return px;
      };
      EXPECT_EQ(run(true), run(false));
    }
  }
  CRV_SetThreadCount(0);
}

}  // namespace
