// Flags, the polarity helpers and the operations on the plane alone.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "mask/mask_polarity.h"
#include "mask_fixture.h"

namespace crv::test {
namespace {

using mask::GreyToMask;
using mask::MarkValue;
using mask::MaskToGrey;
using mask::MaskToGrey8;

TEST(MaskPolarityTest, GreyToMaskThresholds) {
  struct Case {
    int32_t grey;
    uint16_t mask;
  } cases[] = {
      {0, 65535},     {255, 65535},  // black: fully selected
      {256, 65024},                  // 65280 - 256
      {32768, 32512},                // 65280 - 32768
      {65280, 0},                    // 8-bit white
      {65281, 0},     {65535, 0},    // whiter than 8-bit white: protected
      {-5, 65535},                   // below black still selects
  };
  // There is a step at 256: grey 255 still gives 65535, while 256 gives 65024, so the mask values
  // between these two do not come from a grey.
  for (const Case& c : cases) EXPECT_EQ(GreyToMask(c.grey), c.mask) << c.grey;
}

TEST(MaskPolarityTest, MaskToGreyIsInverted) {
  // g = 65535 - m; the 8-bit grey is 255 - high byte.
  EXPECT_EQ(MaskToGrey(65535), 0);
  EXPECT_EQ(MaskToGrey(0), 65535);
  EXPECT_EQ(MaskToGrey(0x7F12), 0x80ED);
  EXPECT_EQ(MaskToGrey8(0x7F12), 255 - 0x7F);
  // Only the high byte counts: 0x00FF has high byte 0 and reads as full white, although its 16-bit
  // grey is 65280.
  EXPECT_EQ(MaskToGrey8(0x00FF), 255);
  EXPECT_EQ(MaskToGrey8(0xFF00), 0);
}

TEST(MaskPolarityTest, MarkValueIsLow16BitsOfShiftedComplement) {
  struct Case {
    int32_t level;
    uint16_t value;
  } cases[] = {
      {0, 65280},    // (255 - 0) << 8
      {255, 0},      // (255 - 255) << 8
      {128, 32512},  // 127 << 8
      {256, 65280},  // (65279 << 8) & 0xFFFF = 0xFF00
      {-1, 0},       // (65536 << 8) & 0xFFFF
  };
  // Levels outside 0 to 255 wrap instead of clamping, because only the low byte of the level
  // survives the shift and the cut to 16 bits: 256 acts as 0, and -1 acts as 255.
  for (const Case& c : cases) EXPECT_EQ(MarkValue(c.level), c.value) << c.level;
}

TEST(MaskPolarityTest, TolerancesTruncate) {
  EXPECT_EQ(mask::ToleranceFromPercent(10), 25);  // 25.6
  EXPECT_EQ(mask::ToleranceFromPercent(2), 5);    // 5.12
  EXPECT_EQ(mask::ToleranceFromPercent(0), 0);
  EXPECT_EQ(mask::HueToleranceFromPercent(10), 18.0);  // 18.0
  // Rounding 1.8 up to 2 would widen the hue range by a whole degree; the hue maker relies on t =
  // 1 here.
  EXPECT_EQ(mask::HueToleranceFromPercent(1), 1.0);    // 1.8
}

using MaskPlaneTest = MaskPageTest;

TEST_F(MaskPlaneTest, FlagsKeepTheirLowByteAndOptionsShift) {
  // A non-zero argument can still switch the mask off: 0x100 has a low byte of 0.
  CRV_EnableMask(0x100);
  EXPECT_EQ(Engine().mask.maskEnabled, 0);
  CRV_EnableMask(0x101);
  EXPECT_EQ(Engine().mask.maskEnabled, 1);
  CRV_DisplayMask(0x202);
  EXPECT_EQ(Engine().mask.maskDisplayed, 2);
  CRV_SetMaskMakerOn();
  EXPECT_EQ(Engine().mask.maskMakerOn, 1);

  // The first three arguments are the odd tint and the next three the even one, each stored
  // shifted left by 8 (255 becomes 65280); the last is kept as given.
  CRV_SetMaskOptions(255, 1, 0, 10, 20, 30, 7);
  const mask::MaskState& m = Engine().mask;
  EXPECT_EQ(m.maskTintOdd[0], 65280);
  EXPECT_EQ(m.maskTintOdd[1], 256);
  EXPECT_EQ(m.maskTintOdd[2], 0);
  EXPECT_EQ(m.maskTintEven[0], 2560);
  EXPECT_EQ(m.maskTintEven[1], 5120);
  EXPECT_EQ(m.maskTintEven[2], 7680);
  EXPECT_EQ(m.maskTintFull, 7);
}

TEST_F(MaskPlaneTest, NewPageIsAllSelectedAndReadsBlack) {
  // A read of 0 is also what a missing layer or a disabled mask gives, so the saved image below
  // confirms the result by a second route.
  for (int32_t y = 0; y < H(); ++y)
    for (int32_t x = 0; x < W(); ++x) ASSERT_EQ(CRV_GetMask64(x, y), 0);
  // Filled with 77 so that a zero can only come from SaveMask having written the byte.
  std::vector<uint8_t> rgb(W() * H() * 3, 77);
  CRV_SaveMask(rgb.data(), W() * 3);
  for (uint8_t v : rgb) ASSERT_EQ(v, 0);
}

TEST_F(MaskPlaneTest, InvertTwiceRestores) {
  M(1, 2) = 1234;
  CRV_InvertMask();
  EXPECT_EQ(M(0, 0), 0);  // a new page inverted is all protected
  // Inversion is 65535 - m, which undoes itself: 1234 becomes 64301 and then 1234 again.
  EXPECT_EQ(M(1, 2), 65535 - 1234);
  CRV_InvertMask();
  EXPECT_EQ(M(0, 0), 65535);
  EXPECT_EQ(M(1, 2), 1234);
}

TEST_F(MaskPlaneTest, ClearFillsWithGreyOfSixteenBitChannels) {
  struct Case {
    int32_t r, g, b;
    uint16_t mask;
  } cases[] = {
      {65535, 65535, 65535, 0},
      {0, 0, 0, 65535},
      {32768, 32768, 32769, 32512},  // mean 32768: 65280 - 32768
      {255, 255, 258, 65024},        // mean 256: 65280 - 256
      {255, 255, 255, 65535},        // mean 255: still black
      {0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0},
  };
  for (const Case& c : cases) {
    // The mean is truncated: 32768 + 32768 + 32769 = 98305, and a third of that gives 32768. In
    // the last case the sum is about 6.4 billion, too large for 32 bits, so it must be formed in a
    // wider type to come out as white.
    CRV_ClearMask(c.r, c.g, c.b);
    for (int32_t i = 0; i < W() * H(); ++i) ASSERT_EQ(Engine().mask.mask[i], c.mask) << c.r;
  }
}

TEST_F(MaskPlaneTest, RawPlaneRoundTrips) {
  std::vector<uint16_t> in(W() * H());
  // The largest value is 23 * 2731 = 62813, so nothing wraps and all 24 values differ; a swapped
  // or shifted pixel would show.
  for (size_t i = 0; i < in.size(); ++i) in[i] = uint16_t(i * 2731);
  CRV_SetMaskData16(in.data());
  std::vector<uint16_t> out(in.size(), 0);
  CRV_GetMaskData16(out.data());
  EXPECT_EQ(out, in);
  CRV_SetMaskData16(nullptr);
  CRV_GetMaskData16(nullptr);
  // Index 23 is 3 * 6 + 5, the last pixel; it still holds its value after the null calls.
  EXPECT_EQ(M(5, 3), in[23]);
}

TEST_F(MaskPlaneTest, GetMask64NeedsLayerEnabledMaskAndPage) {
  M(2, 1) = 1000;
  EXPECT_EQ(CRV_GetMask64(2, 1), 64535);
  // Each point lies one step outside a different edge of the 6 by 4 page.
  for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {6, 0}, {0, 4}}) EXPECT_EQ(CRV_GetMask64(x, y), 0);
  // An unselected pixel reads 65535 when the mask is in use, so the zeros that follow can only
  // come from the disabled flag and the deleted layer.
  M(0, 0) = 0;
  CRV_EnableMask(0);
  EXPECT_EQ(CRV_GetMask64(0, 0), 0);
  CRV_EnableMask(1);
  EXPECT_EQ(CRV_GetMask64(0, 0), 65535);
  CRV_DeleteLayer(1);
  EXPECT_EQ(CRV_GetMask64(0, 0), 0);
}

TEST_F(MaskPlaneTest, LinesEncodeAndDecodeInTheGreyFormat) {
  // A count is one byte, so a run of 300 has to be split as 255 + 45; the default page is too
  // narrow to show this.
  NewPage(300, 3);
  // 300 equal high bytes (low bytes differ): two records (255, 0x12), (45, 0x12).
  for (int32_t x = 0; x < 300; ++x) M(x, 1) = uint16_t(0x1200 + (x & 0xFF));
  // Two bytes for each of the 300 pixels, the worst case of one record per pixel.
  uint8_t line[600] = {};
  // The result is the number of bytes written, not of records: two records of two bytes.
  ASSERT_EQ(CRV_GetMaskLineRLE(line, 1), 4);
  const uint8_t expected[] = {255, 0x12, 45, 0x12};
  EXPECT_EQ(std::memcmp(line, expected, 4), 0);

  // Row 2 from (100, 0xAB) (200, 0x01): decoding writes byte << 8.
  const uint8_t put[] = {100, 0xAB, 200, 0x01};
  CRV_PutMaskLineRLE(put, 2);
  EXPECT_EQ(M(0, 2), 0xAB00);
  EXPECT_EQ(M(99, 2), 0xAB00);
  EXPECT_EQ(M(100, 2), 0x0100);
  EXPECT_EQ(M(299, 2), 0x0100);
  // Row 0 keeps the new page's value, so decoding stayed within its own row.
  EXPECT_EQ(M(0, 0), 0xFFFF);
}

TEST_F(MaskPlaneTest, BadLinesAndRowsDoNothing) {
  uint8_t out[16] = {};
  EXPECT_EQ(CRV_GetMaskLineRLE(out, -1), 0);
  EXPECT_EQ(CRV_GetMaskLineRLE(out, kH), 0);
  EXPECT_EQ(CRV_GetMaskLineRLE(nullptr, 0), 0);

  FillMask(0x4444);
  const uint8_t tooLong[] = {4, 0, 3, 0};        // 7 pixels on a 6-pixel row
  const uint8_t zeroRun[] = {2, 0, 0, 0, 4, 0};  // count 0 before the row's end
  const uint8_t fits[] = {6, 0};
  CRV_PutMaskLineRLE(tooLong, 0);
  CRV_PutMaskLineRLE(zeroRun, 0);
  CRV_PutMaskLineRLE(fits, -1);
  CRV_PutMaskLineRLE(fits, kH);
  CRV_PutMaskLineRLE(nullptr, 0);
  // The first record of both bad lines would fit the row by itself, so an untouched plane means
  // the whole line is checked before anything is written. The counts of zeroRun even add up to 6;
  // the zero count alone gets it refused.
  for (int32_t i = 0; i < kW * kH; ++i) ASSERT_EQ(Engine().mask.mask[i], 0x4444) << i;
  CRV_PutMaskLineRLE(fits, 3);
  EXPECT_EQ(M(5, 3), 0);
}

TEST_F(MaskPlaneTest, WritersWidenTheDirtyRectangle) {
  CRV_ClearUndo();  // empty: left = pageWidth - 1, top = pageHeight - 1, right = bottom = 0
  const uint8_t line[] = {6, 0};
  CRV_PutMaskLineRLE(line, 2);
  // A reference to the live rectangle, so the checks after CRV_InvertMask see its new bounds
  // without fetching it again.
  const history::DirtyRect& d = Engine().history.strokeDirtyRect;
  EXPECT_EQ(d.left, 0);
  EXPECT_EQ(d.top, 2);
  EXPECT_EQ(d.right, kW - 1);
  EXPECT_EQ(d.bottom, 2);
  CRV_InvertMask();
  // The rectangle is not reset between the calls: row 2 alone grows to rows 0 to 3.
  EXPECT_EQ(d.top, 0);
  EXPECT_EQ(d.bottom, kH - 1);
}

TEST_F(MaskPlaneTest, NoPageDoesNothing) {
  CRV_DeleteImage();
  // With the plane gone, each call below has to return before it uses the null pointer.
  ASSERT_EQ(Engine().mask.mask, nullptr);
  uint8_t buf[64] = {};
  CRV_ClearMask(0, 0, 0);
  CRV_InvertMask();
  CRV_GetMaskData16(buf);
  CRV_SetMaskData16(buf);
  EXPECT_EQ(CRV_GetMaskLineRLE(buf, 0), 0);
  CRV_PutMaskLineRLE(buf, 0);
  EXPECT_EQ(CRV_GetMask64(0, 0), 0);
  CRV_SaveMask(buf, 3);
  CRV_LoadMask(buf, 3, 1, 1);
  CRV_CombineMask(buf, 3, 0, 0, "Add");
  CRV_CreateMaskFromImage();
  CRV_CreateMaskFromRGBAImageColor(buf, 0, 0, 0, 0);
  CRV_ApplyMaskToAlpha_RGBA32(buf);
  // The buffer serves as input and output alike, so any byte written by one of the reading calls
  // would show here.
  for (uint8_t v : buf) ASSERT_EQ(v, 0);
}

}  // namespace
}  // namespace crv::test
