// The mask against grey images, the current layer and host RGBA32 copies.
#include <gtest/gtest.h>

#include <vector>

#include "fence_buffer.h"
#include "mask_fixture.h"

namespace crv::test {
namespace {

using MaskImageTest = MaskPageTest;

// A page-sized RGB24 image in a fenced buffer with rows of `stride` bytes.
struct Rgb24 {
  FenceBuffer buf;
  int32_t stride;
  Rgb24(int32_t w, int32_t h, int32_t strideBytes)
      : buf(size_t(strideBytes) * (h - 1) + size_t(w) * 3), stride(strideBytes) {
    buf.Fill(0);
  }
  void Set(int32_t x, int32_t y, uint8_t r, uint8_t g, uint8_t b) {
    uint8_t* p = buf.data() + y * stride + x * 3;
    p[0] = r, p[1] = g, p[2] = b;
  }
  const uint8_t* At(int32_t x, int32_t y) { return buf.data() + y * stride + x * 3; }
};

TEST_F(MaskImageTest, LoadReadsGivenRowsAndColumnsInverted) {
  Rgb24 img(kW, kH, kW * 3 + 5);
  img.Set(0, 0, 255, 255, 255);  // white: 0
  img.Set(1, 0, 128, 128, 128);  // 65280 - 32768
  img.Set(2, 0, 10, 20, 31);     // mean 20: 65280 - 5120
  // (3, 0) and row 1 stay black: 65535
  FillMask(0x1111);
  CRV_LoadMask(img.buf.data(), img.stride, 4, 2);
  EXPECT_EQ(M(0, 0), 0);
  EXPECT_EQ(M(1, 0), 32512);
  EXPECT_EQ(M(2, 0), 60160);
  EXPECT_EQ(M(3, 0), 65535);
  EXPECT_EQ(M(3, 1), 65535);
  EXPECT_EQ(M(4, 0), 0x1111);  // beyond the given columns
  EXPECT_EQ(M(0, 2), 0x1111);  // beyond the given rows
}

TEST_F(MaskImageTest, LoadClampsToPageAndRefusesShortStrides) {
  Rgb24 img(kW, kH, kW * 3);
  for (int32_t y = 0; y < kH; ++y)
    for (int32_t x = 0; x < kW; ++x) img.Set(x, y, 255, 255, 255);
  FillMask(0x1111);
  CRV_LoadMask(img.buf.data(), kW * 3 - 1, kW, kH);  // stride one byte short
  CRV_LoadMask(img.buf.data(), kW * 3, 0, kH);
  CRV_LoadMask(nullptr, kW * 3, kW, kH);
  EXPECT_EQ(M(0, 0), 0x1111);
  CRV_LoadMask(img.buf.data(), kW * 3, 1000, 1000);  // read as the page: no overrun of the fence
  EXPECT_EQ(M(kW - 1, kH - 1), 0);
}

TEST_F(MaskImageTest, SaveWritesInvertedHighBytesAndKeepsRowPadding) {
  M(0, 0) = 0;       // 255
  M(1, 0) = 0x7F12;  // 255 - 0x7F = 128
  M(2, 3) = 0xFF00;  // 0
  Rgb24 img(kW, kH, kW * 3 + 2);
  img.buf.Fill(9);
  CRV_SaveMask(img.buf.data(), img.stride);
  EXPECT_EQ(img.At(0, 0)[0], 255);
  EXPECT_EQ(img.At(1, 0)[1], 128);
  EXPECT_EQ(img.At(2, 3)[2], 0);
  EXPECT_EQ(img.At(5, 3)[2], 0);
  EXPECT_EQ(img.buf.data()[kW * 3], 9);  // padding between rows untouched
  CRV_SaveMask(img.buf.data(), kW * 3 - 1);
  EXPECT_EQ(img.buf.data()[kW * 3], 9);
}

TEST_F(MaskImageTest, CombineAppliesEachOperation) {
  // Source row 0: greys 0, 1, 100, 255 and a colour of mean 85; every mask value
  // starts at 40000. v = mean << 8: 0 (skip), 256, 25600, 65280, 21760.
  const uint8_t greys[] = {0, 1, 100, 255};
  struct Case {
    const char* op;
    uint16_t expected[5];
  } cases[] = {
      {"Add", {40000, 39744, 14400, 0, 18240}},           // max(m - v, 0)
      {"Subtract", {40000, 40256, 65535, 65535, 61760}},  // min(m + v, 65535)
      {"Replace", {40000, 65024, 39680, 0, 43520}},       // 65280 - v
      {"add", {40000, 39744, 14400, 0, 18240}},           // unknown: as "Add"
      {nullptr, {40000, 39744, 14400, 0, 18240}},
  };
  for (const Case& c : cases) {
    Rgb24 img(kW, kH, kW * 3);
    for (int32_t x = 0; x < 4; ++x) img.Set(x, 0, greys[x], greys[x], greys[x]);
    img.Set(4, 0, 255, 0, 0);
    FillMask(40000);
    CRV_CombineMask(img.buf.data(), img.stride, 0, 0, c.op);
    for (int32_t x = 0; x < 5; ++x) EXPECT_EQ(M(x, 0), c.expected[x]) << (c.op ? c.op : "null");
  }
}

TEST_F(MaskImageTest, CombineBlackOnlyUsesLevelForBlack) {
  // Black pixels get v = level << 8 = 2560, all others v = 0 (untouched).
  struct Case {
    int32_t blackOnly, level;
    const char* op;
    uint16_t black, white;
  } cases[] = {
      {1, 10, "Add", 37440, 40000},
      {1, 10, "Subtract", 42560, 40000},
      {1, 10, "Replace", 62720, 40000},
      {0x101, 10, "Add", 37440, 40000},
      {1, 0, "Replace", 40000, 40000},  // v = 0: nothing
      {1, 300, "Replace", 0, 40000},    // 65280 - 76800 stays at 0
      {1, 300, "Subtract", 65535, 40000},
      {2, 10, "Replace", 40000, 0},  // not black-only: white replaces with 0
  };
  for (const Case& c : cases) {
    Rgb24 img(kW, kH, kW * 3);
    img.Set(1, 0, 255, 255, 255);
    FillMask(40000);
    CRV_CombineMask(img.buf.data(), img.stride, c.blackOnly, c.level, c.op);
    EXPECT_EQ(M(0, 0), c.black) << c.blackOnly << " " << c.level << " " << c.op;
    EXPECT_EQ(M(1, 0), c.white) << c.blackOnly << " " << c.level << " " << c.op;
  }
}

TEST_F(MaskImageTest, CombineRefusesShortStride) {
  Rgb24 img(kW, kH, kW * 3);
  img.buf.Fill(255);
  FillMask(40000);
  CRV_CombineMask(img.buf.data(), kW * 3 - 3, 0, 0, "Replace");
  CRV_CombineMask(nullptr, kW * 3, 0, 0, "Replace");
  EXPECT_EQ(M(0, 0), 40000);
}

TEST_F(MaskImageTest, MaskFromLayerGreyLumaAndAlpha) {
  SetPx(0, 0, 65535, 65535, 65535, 1);  // mean 65535: 0
  SetPx(1, 0, 65280, 65280, 65280, 2);  // 8-bit white: 0
  SetPx(2, 0, 0, 0, 0, 3);              // black: 65535
  SetPx(3, 0, 30000, 30001, 30002, 4);  // mean 30001: 35279
  SetPx(4, 0, 1000, 2000, 8000, 5);     // mean 3666: 61614; luma 19000 >> 3 = 2375: 62905
  CRV_CreateMaskFromImage();
  const uint16_t grey[] = {0, 0, 65535, 35279, 61614};
  for (int32_t x = 0; x < 5; ++x) EXPECT_EQ(M(x, 0), grey[x]) << x;
  EXPECT_EQ(M(5, 3), 0);  // the rest of the layer is opaque white

  CRV_CreateMaskFromImageLuma();  // luma of the first four equals their mean
  const uint16_t luma[] = {0, 0, 65535, 65280 - ((90000 + 120004 + 30002) >> 3), 62905};
  for (int32_t x = 0; x < 5; ++x) EXPECT_EQ(M(x, 0), luma[x]) << x;

  CRV_CreateMaskFromAlpha();
  for (int32_t x = 0; x < 5; ++x) EXPECT_EQ(M(x, 0), x + 1);
  EXPECT_EQ(M(5, 3), 65535);
}

TEST_F(MaskImageTest, ImageFromMaskIsOpaqueInvertedGrey) {
  const uint16_t masks[] = {65535, 0, 254, 255, 1000};
  const uint16_t greys[] = {0, 65280, 65280, 65280, 64535};  // 65535 - m, at most 65280
  for (int32_t x = 0; x < 5; ++x) M(x, 0) = masks[x];
  SetPx(0, 0, 1, 2, 3, 0);
  CRV_CreateImageFromMask();
  for (int32_t x = 0; x < 5; ++x) {
    const uint16_t* p = Px(x, 0);
    EXPECT_EQ(p[0], greys[x]);
    EXPECT_EQ(p[1], greys[x]);
    EXPECT_EQ(p[2], greys[x]);
    EXPECT_EQ(p[3], 65535);
  }
}

TEST_F(MaskImageTest, AlphaFromMaskByKind) {
  struct Case {
    int32_t kind;
    uint16_t alpha, mask, expected;
  } cases[] = {
      {0, 40000, 30000, 30000},  {1, 40000, 30000, 65535}, {1, 40000, 10000, 50000},
      {2, 40000, 30000, 10000},  {2, 20000, 30000, 0},     {3, 40000, 30000, 40000},
      {-1, 40000, 30000, 40000},
  };
  for (const Case& c : cases) {
    SetPx(2, 1, 7, 8, 9, c.alpha);
    M(2, 1) = c.mask;
    CRV_CreateAlphaFromMask(c.kind);
    EXPECT_EQ(Px(2, 1)[3], c.expected) << c.kind;
    EXPECT_EQ(Px(2, 1)[0], 7);
  }
}

TEST_F(MaskImageTest, LayerOperationsNeedACurrentLayer) {
  CRV_DeleteLayer(1);
  FillMask(1234);
  CRV_CreateMaskFromImage();
  CRV_CreateMaskFromImageLuma();
  CRV_CreateMaskFromAlpha();
  CRV_CreateImageFromMask();
  CRV_CreateAlphaFromMask(0);
  EXPECT_EQ(M(0, 0), 1234);
  // A layer of another size than the page is not read either.
  ASSERT_EQ(CRV_CreateLayer(1, kW + 1, kH), 1);
  CRV_CreateMaskFromImage();
  EXPECT_EQ(M(0, 0), 1234);
}

TEST_F(MaskImageTest, DiffMarksPixelsDifferingInAnyByte) {
  std::vector<uint8_t> a(kW * kH * 4, 50), b(a);
  b[1 * 4 + 3] = 51;            // pixel 1: alpha differs
  b[(2 * kW + 5) * 4 + 0] = 0;  // pixel (5, 2): red differs
  FillMask(7);
  CRV_CreateMaskFromDiff_RGBA32(a.data(), b.data(), 0x12345);  // low 16 bits: 0x2345
  EXPECT_EQ(M(1, 0), 0x2345);
  EXPECT_EQ(M(5, 2), 0x2345);
  EXPECT_EQ(M(0, 0), 7);
  EXPECT_EQ(M(4, 2), 7);
  CRV_CreateMaskFromDiff_RGBA32(a.data(), nullptr, 0);
  EXPECT_EQ(M(1, 0), 0x2345);
}

TEST_F(MaskImageTest, ApplyToAlphaScalesByHighByte) {
  // h = 0 gives 0, 255 keeps, 127 gives 200 * 128 >> 8 = 100, 1 gives 200 * 2 >> 8 = 1.
  const uint16_t masks[] = {0x00FF, 0xFF00, 0x7FFF, 0x0100};
  const uint8_t alphas[] = {0, 200, 100, 1};
  FenceBuffer buf(kW * kH * 4);
  buf.Fill(200);
  for (int32_t x = 0; x < 4; ++x) M(x, 1) = masks[x];
  CRV_ApplyMaskToAlpha_RGBA32(buf.data());
  for (int32_t x = 0; x < 4; ++x) {
    EXPECT_EQ(buf.data()[(kW + x) * 4 + 3], alphas[x]) << x;
    EXPECT_EQ(buf.data()[(kW + x) * 4 + 2], 200);
  }
  EXPECT_EQ(buf.data()[kW * kH * 4 - 1], 200);  // mask 65535 keeps
}

TEST_F(MaskImageTest, ApplyToAlphaRectAddressesTheBufferFromItsOrigin) {
  // Rectangle x -1..1, y 2..4 of the page: buffer (1, 0) is page (0, 2); column 0
  // and row 2 lie off the page and keep their alpha.
  M(0, 2) = 0;
  M(1, 3) = 0x7FFF;
  const int32_t stride = 3 * 4 + 4;
  FenceBuffer buf(size_t(stride) * 2 + 3 * 4);
  buf.Fill(200);
  CRV_ApplyMaskToAlphaRect_RGBA32(buf.data(), stride, -1, 2, 1, 4);
  auto alpha = [&](int32_t c, int32_t r) { return buf.data()[r * stride + c * 4 + 3]; };
  EXPECT_EQ(alpha(0, 0), 200);
  EXPECT_EQ(alpha(1, 0), 0);
  EXPECT_EQ(alpha(2, 0), 200);
  EXPECT_EQ(alpha(2, 1), 100);
  EXPECT_EQ(alpha(2, 2), 200);
  EXPECT_EQ(buf.data()[12 + 3], 200);  // row padding untouched

  M(0, 0) = 0;
  buf.Fill(200);
  CRV_ApplyMaskToAlphaRect_RGBA32(buf.data(), 11, 0, 0, 2, 0);          // stride below 3 * 4
  CRV_ApplyMaskToAlphaRect_RGBA32(buf.data(), stride, 2, 0, 1, 0);      // x1 < x0
  CRV_ApplyMaskToAlphaRect_RGBA32(buf.data(), stride, 10, 10, 12, 12);  // off the page
  CRV_ApplyMaskToAlphaRect_RGBA32(nullptr, stride, 0, 0, 2, 0);
  EXPECT_EQ(alpha(0, 0), 200);
}

}  // namespace
}  // namespace crv::test
