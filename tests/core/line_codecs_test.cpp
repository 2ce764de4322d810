#include "core/line_codecs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using namespace crv::core;

std::vector<uint16_t> Line(int n, uint16_t r, uint16_t g, uint16_t b, uint16_t a) {
  std::vector<uint16_t> px;
  for (int i = 0; i < n; ++i) px.insert(px.end(), {r, g, b, a});
  return px;
}

TEST(LineCodecRGBA, RunsOfHighBytes) {
  // 300 equal pixels whose low bytes differ: one run of 255 and one of 45.
  std::vector<uint16_t> px = Line(300, 0x12AB, 0x3400, 0x56FF, 0x7801);
  px[7 * 4] = 0x1200;
  std::vector<uint8_t> out(5 * 300, 0xEE);
  ASSERT_EQ(RLECompressRGBA64ToRGBA32(px.data(), out.data(), 300), 10);
  const uint8_t want[10] = {255, 0x12, 0x34, 0x56, 0x78, 45, 0x12, 0x34, 0x56, 0x78};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(out[i], want[i]) << i;
  EXPECT_EQ(out[10], 0xEE);

  // Alternating colours: one record per pixel.
  std::vector<uint16_t> alt;
  for (int i = 0; i < 7; ++i) alt.insert(alt.end(), {uint16_t(i % 2 << 8), 0, 0, 0});
  EXPECT_EQ(RLECompressRGBA64ToRGBA32(alt.data(), out.data(), 7), 35);
  EXPECT_EQ(RLECompressRGBA64ToRGBA32(alt.data(), out.data(), 1), 5);
  EXPECT_EQ(RLECompressRGBA64ToRGBA32(nullptr, out.data(), 7), 0);
  EXPECT_EQ(RLECompressRGBA64ToRGBA32(alt.data(), nullptr, 7), 0);
  EXPECT_EQ(RLECompressRGBA64ToRGBA32(alt.data(), out.data(), 0), 0);

  // Decoding writes byte << 8 on every channel.
  std::vector<uint16_t> back(300 * 4, 1);
  RLEUncompressRGBA32ToRGBA64(want, back.data(), 300);
  EXPECT_EQ(back, Line(300, 0x1200, 0x3400, 0x5600, 0x7800));
}

TEST(LineCodecRGBA, UntrustedRecordsStayInsideTheLine) {
  constexpr uint16_t kKeep = 0xBEEF;
  // Count 0 ends the decode: pixels 2.. keep their values.
  const uint8_t zero[] = {2, 1, 2, 3, 4, 0, 9, 9, 9, 9, 3, 5, 5, 5, 5};
  std::vector<uint16_t> dst(7 * 4, kKeep);
  RLEUncompressRGBA32ToRGBA64(zero, dst.data(), 6);
  EXPECT_EQ(dst[4], 0x0100);
  EXPECT_EQ(dst[7], 0x0400);
  for (size_t i = 8; i < dst.size(); ++i) EXPECT_EQ(dst[i], kKeep) << i;

  // A run past the line is cut at its end; the pixel after the line is untouched.
  const uint8_t over[] = {4, 1, 1, 1, 1, 200, 2, 2, 2, 2};
  dst.assign(7 * 4, kKeep);
  RLEUncompressRGBA32ToRGBA64(over, dst.data(), 6);
  EXPECT_EQ(dst[5 * 4 + 3], 0x0200);
  for (size_t i = 6 * 4; i < dst.size(); ++i) EXPECT_EQ(dst[i], kKeep) << i;

  // One-pixel records fill an exact 5 x n byte source; the decoder reads no further (ASan).
  std::vector<uint8_t> exact(5 * 3);
  for (int i = 0; i < 3; ++i) exact[i * 5] = 1, exact[i * 5 + 1] = uint8_t(i);
  dst.assign(3 * 4, kKeep);
  RLEUncompressRGBA32ToRGBA64(exact.data(), dst.data(), 3);
  EXPECT_EQ(dst[8], 0x0200);
  RLEUncompressRGBA32ToRGBA64(nullptr, dst.data(), 3);
  RLEUncompressRGBA32ToRGBA64(exact.data(), nullptr, 3);
}

TEST(LineCodecGrey, RunsRoundTripAndUntrustedInput) {
  std::vector<uint16_t> g(300, 0xFF00);
  g[10] = 0xFF7F;  // low byte only: same run
  g[299] = 0x0100;
  std::vector<uint8_t> out(600, 0xEE);
  ASSERT_EQ(RLECompressG16ToG8(g.data(), out.data(), 300), 6);
  const uint8_t want[6] = {255, 0xFF, 44, 0xFF, 1, 0x01};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(out[i], want[i]) << i;
  EXPECT_EQ(RLECompressG16ToG8(g.data(), out.data(), 1), 2);
  EXPECT_EQ(RLECompressG16ToG8(nullptr, out.data(), 3), 0);

  std::vector<uint16_t> back(301, 7);
  RLEUncompressG8ToG16(want, back.data(), 300);
  EXPECT_EQ(back[0], 0xFF00);
  EXPECT_EQ(back[298], 0xFF00);
  EXPECT_EQ(back[299], 0x0100);
  EXPECT_EQ(back[300], 7);

  const uint8_t bad[] = {3, 0x10, 0, 0x20, 9, 0x30};
  back.assign(6, 7);
  RLEUncompressG8ToG16(bad, back.data(), 5);  // count 0 stops after three pixels
  EXPECT_EQ(back, (std::vector<uint16_t>{0x1000, 0x1000, 0x1000, 7, 7, 7}));
  const uint8_t over[] = {3, 0x10, 9, 0x30};
  back.assign(6, 7);
  RLEUncompressG8ToG16(over, back.data(), 5);
  EXPECT_EQ(back, (std::vector<uint16_t>{0x1000, 0x1000, 0x1000, 0x3000, 0x3000, 7}));
}

}  // namespace
