/*
 * Checks image shifts against hand-written strings for the edge modes on one row, then against an
 * index formula for wrapping in both directions. A positive shift moves content right or down, so
 * destination x reads source x - dx, and the edge mode decides what an index outside the image
 * yields.
 */
#include "platform/imaging/drawing/offset.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

namespace img = crv::platform::imaging;

// One byte per pixel of a w-wide row of letters, spread over the four channels.
std::vector<uint8_t> Row(const char* s, int32_t w) {
  std::vector<uint8_t> px;
  for (int32_t x = 0; x < w; ++x)
    for (int c = 0; c < 4; ++c) px.push_back(uint8_t(s[x]));
  return px;
}

std::string Text(const std::vector<uint8_t>& px) {
  std::string s;
  for (size_t i = 0; i < px.size(); i += 4) s += char(px[i]);
  return s;
}

TEST(OffsetImage, EdgeModesOnOneRow) {
  const uint8_t fill[4] = {'*', '*', '*', '*'};
  struct Case {
    int64_t dx;
    int32_t edge;
    const char* want;
  } cases[] = {
      {2, 1, "efabcd"}, {-1, 1, "bcdefa"}, {14, 1, "efabcd"},  // tile: modulo the width
      {2, 2, "baabcd"}, {-2, 2, "cdeffe"}, {8, 2, "effedc"},   // mirror at the edges
      {2, 3, "**abcd"}, {-7, 9, "******"},                     // other values fill
  };
  // With mirroring, the row repeats every 12 pixels as abcdeffedcba. For dx = 8, x = 0 reads index
  // -8, which is 4 in that period: 'e'.
  const auto src = Row("abcdef", 6);
  for (const Case& c : cases) {
    std::vector<uint8_t> dst(src.size());
    ASSERT_TRUE(img::OffsetImage(src.data(), dst.data(), 6, 1, c.dx, 0, c.edge, fill));
    EXPECT_EQ(Text(dst), c.want) << c.dx << " edge " << c.edge;
  }
}

TEST(OffsetImage, VerticalShiftMatchesAModularIndexCopy) {
  const int32_t w = 3, h = 5;
  std::vector<uint8_t> src(w * h * 4);
  // 7 is odd, so these 60 bytes are all different modulo 256 and a misplaced pixel or channel
  // shows.
  for (size_t i = 0; i < src.size(); ++i) src[i] = uint8_t(i * 7 + 1);
  const uint8_t fill[4] = {0, 0, 0, 0};
  for (int64_t dy : {-11, -1, 0, 3, 12}) {
    for (int64_t dx : {-4, 2}) {
      std::vector<uint8_t> dst(src.size());
      ASSERT_TRUE(img::OffsetImage(src.data(), dst.data(), w, h, dx, dy, 1, fill));
      for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
          // In C++ the remainder keeps the dividend's sign, hence the second step: x = 0, dx = 2
          // gives -2, then 1.
          const int64_t sx = ((x - dx) % w + w) % w, sy = ((y - dy) % h + h) % h;
          for (int c = 0; c < 4; ++c)
            ASSERT_EQ(dst[(y * w + x) * 4 + c], src[(sy * w + sx) * 4 + c]) << dx << " " << dy;
        }
    }
  }
}

}  // namespace
