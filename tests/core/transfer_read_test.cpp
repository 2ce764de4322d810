#include <cstring>

#include "core/transfer.h"
#include "core/transfer_page.h"

namespace {

using crv::Engine;
using crv::test::Px64;

class Read : public crv::test::TransferPage {
 protected:
  // Pixel (x, y) = (x * 256 + 0x11, y * 256 + 0x22, 0x3344, (x + y) * 256 + 0xFF).
  static void Pattern(int32_t layer = kLayer) {
    for (int32_t y = 0; y < H; ++y)
      for (int32_t x = 0; x < W; ++x)
        Set(x, y,
            {uint16_t(x * 256 + 0x11), uint16_t(y * 256 + 0x22), 0x3344,
             uint16_t((x + y) * 256 + 0xFF)},
            layer);
  }
};

TEST_F(Read, EightBitReadsKeepHighBytesAndPadding) {
  Pattern();
  const int32_t stride = W * 4 + 8;
  std::vector<uint8_t> out(size_t(stride) * H, 0xEE);
  CRV_GetRGBA32Layer(out.data(), stride, kLayer);
  const uint8_t* p = &out[size_t(stride) * 29 + 39 * 4];
  EXPECT_EQ(p[0], 39);
  EXPECT_EQ(p[1], 29);
  EXPECT_EQ(p[2], 0x33);
  EXPECT_EQ(p[3], 68);
  EXPECT_EQ(out[W * 4], 0xEE);  // row padding untouched

  std::vector<uint8_t> rgb(size_t(W * 3) * H, 0xEE);
  CRV_GetRGB24(rgb.data(), W * 3);
  EXPECT_EQ(rgb[(5 * W + 7) * 3 + 0], 7);
  EXPECT_EQ(rgb[(5 * W + 7) * 3 + 1], 5);
  EXPECT_EQ(rgb[(5 * W + 7) * 3 + 2], 0x33);
  CRV_GetRGB24FromAlpha(rgb.data(), W * 3);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(rgb[(5 * W + 7) * 3 + k], 12);

  // A slot not of the page's size, an empty slot or a null buffer: nothing.
  std::fill(out.begin(), out.end(), 0xEE);
  ASSERT_EQ(CRV_CreateLayer(3, W - 1, H), 1);
  CRV_GetRGBA32Layer(out.data(), stride, 3);
  CRV_GetRGB24Layer(out.data(), stride, 7);
  CRV_GetRGBA32Layer(nullptr, stride, kLayer);
  EXPECT_EQ(out[0], 0xEE);
}

TEST_F(Read, SixteenBitCopies) {
  Pattern();
  std::vector<uint16_t> page(size_t(W) * H * 4 + 4, 7);
  CRV_GetRGBA64Layer(page.data(), W * 8, kLayer);
  EXPECT_EQ(std::memcmp(page.data(), At(kLayer, 0, 0), size_t(W) * H * 8), 0);
  EXPECT_EQ(page.back(), 7);

  // Into another layer through a padded stride.
  std::vector<uint16_t> padded(size_t(W + 1) * H * 4, 0);
  for (int32_t y = 0; y < H; ++y)
    std::memcpy(&padded[size_t(y) * (W + 1) * 4], At(kLayer, 0, y), W * 8);
  ASSERT_EQ(CRV_CreateLayer(4, W, H), 1);
  CRV_SetRGBA64Layer(padded.data(), (W + 1) * 8, 4);
  EXPECT_EQ(Get(39, 29, 4), Get(39, 29));

  // The rectangle from (-1, 28): only its part inside the slot is copied,
  // dst (0, 0) stands for slot (-1, 28).
  std::vector<uint16_t> rect(3 * 3 * 4, 7);
  CRV_GetRGBA64LayerRect(rect.data(), 3 * 8, kLayer, -1, 28, 3, 3);
  EXPECT_EQ(rect[0], 7);                            // (-1, 28) outside
  EXPECT_EQ(rect[4], Get(0, 28)[0]);                // dst (1, 0) = slot (0, 28)
  EXPECT_EQ(rect[(3 + 2) * 4 + 1], Get(1, 29)[1]);  // dst (2, 1) = slot (1, 29)
  EXPECT_EQ(rect[(6 + 1) * 4], 7);                  // row 30 is outside
}

TEST_F(Read, RGBA64BufferConversions) {
  // An RGBA64 image 40 wide: pixel (x, y) channel k = (x + k) << 8 | y.
  std::vector<uint16_t> img(size_t(W) * H * 4);
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x)
      for (int k = 0; k < 4; ++k) img[(size_t(y) * W + x) * 4 + k] = uint16_t((x + k) << 8 | y);

  std::vector<uint8_t> out(size_t(W) * H * 4, 0xEE);
  EXPECT_EQ(CRV_RGBA64RectToRGBA32(img.data(), 0, 0, W, H, W, 0, out.data()), 1);
  EXPECT_EQ(out.back(), 39 + 3);  // the whole page, last byte = (39 + 3)

  // x = -5 clamps to 0; x = 38, width 5 clips to 2 columns, packed rows of 2.
  std::fill(out.begin(), out.end(), 0xEE);
  EXPECT_EQ(CRV_RGBA64RectToRGBA32(img.data(), 38, -5, 5, 2, W, 0, out.data()), 1);
  EXPECT_EQ(out[0], 38);
  EXPECT_EQ(out[4], 39);
  EXPECT_EQ(out[8], 38);  // second row starts after 2 pixels
  EXPECT_EQ(out[16], 0xEE);
  EXPECT_EQ(CRV_RGBA64RectToRGBA32(nullptr, 0, 0, W, H, W, 0, out.data()), 0);

  // RGB24 is not clipped to the page: a 3-wide rectangle at x = 38 of a wider image.
  std::vector<uint16_t> wide(size_t(W + 2) * 4, 0);
  for (int32_t x = 0; x < W + 2; ++x) wide[x * 4] = uint16_t(x << 8);
  EXPECT_EQ(CRV_RGBA64RectToRGBA24(wide.data(), 38, 0, 3, 1, W + 2, 0, out.data()), 1);
  EXPECT_EQ(out[0], 38);
  EXPECT_EQ(out[6], 40);

  // Rows from the start of src into dst at (x, y).
  std::vector<uint8_t> dst(10 * 10 * 4, 0xEE);
  EXPECT_EQ(CRV_GetRGBA32FromRGBA64Rect(dst.data(), 40, img.data(), W * 8, 2, 3, 2, 2), 1);
  EXPECT_EQ(dst[(3 * 10 + 2) * 4], 0);      // src (0, 0) R high byte
  EXPECT_EQ(dst[(4 * 10 + 3) * 4 + 3], 4);  // src (1, 1) A = (1 + 3)
  EXPECT_EQ(dst[(3 * 10 + 1) * 4], 0xEE);
  // At (-1, -1) only src (1, 1) lands inside, at dst (0, 0).
  std::fill(dst.begin(), dst.end(), 0xEE);
  EXPECT_EQ(CRV_GetRGBA32FromRGBA64Rect(dst.data(), 40, img.data(), W * 8, -1, -1, 2, 2), 1);
  EXPECT_EQ(dst[0], 1);  // R high byte x + 0
  EXPECT_EQ(dst[1], 2);  // G high byte x + 1
  EXPECT_EQ(dst[4], 0xEE);
  EXPECT_EQ(dst[40], 0xEE);
  EXPECT_EQ(CRV_GetRGB24FromRGBA64Rect(dst.data(), 30, img.data(), W * 8, 1, 1, 1, 1), 1);
  EXPECT_EQ(dst[33 + 2], 2);  // B of src (0, 0)
  EXPECT_EQ(CRV_GetRGBA32FromRGBA64(dst.data(), 40, 1, 1, nullptr, W * 8), 0);
  std::vector<uint8_t> rgb(size_t(W) * H * 3);
  EXPECT_EQ(CRV_GetRGB24FromRGBA64(rgb.data(), W * 3, img.data(), W * 8), 1);
  EXPECT_EQ(rgb.back(), 39 + 2);
}

TEST_F(Read, ExpandAndReduce) {
  const uint8_t px[8] = {0xAB, 0, 255, 1, 2, 3, 4, 5};
  uint16_t wide[9] = {};
  wide[8] = 7;
  crv::core::ExpandRGBA32ToRGBA64(px, wide, 2, 1);
  EXPECT_EQ(wide[0], 0xAB00);
  EXPECT_EQ(wide[2], 65280);
  EXPECT_EQ(wide[7], 0x0500);
  EXPECT_EQ(wide[8], 7);
  wide[0] = 0xABFF;
  uint8_t back[9] = {};
  back[8] = 9;
  crv::core::ReduceRGBA64ToRGBA32(wide, back, 1, 2);
  EXPECT_EQ(std::memcmp(back, px, 8), 0);
  EXPECT_EQ(back[8], 9);
  crv::core::ExpandRGBA32ToRGBA64(nullptr, wide, 2, 1);
}

TEST_F(Read, Fills) {
  CRV_Clear(1, 2, 3, 4);
  EXPECT_EQ(Get(39, 29), (Px64{256, 512, 768, 1024}));
  CRV_ClearLayer(kLayer, 5, 6, 7, 8);
  EXPECT_EQ(Get(0, 0), (Px64{1280, 1536, 1792, 2048}));

  // Mask 65535 sets the colour, 32767 blends with alpha 65535, 0 keeps the pixel.
  FillLayer({0, 0, 0, 7});
  MaskWith(1, 0, 0x7FFF);
  Engine().mask.mask[2] = 0;
  CRV_ClearMasked(200, 0, 100, 9);
  EXPECT_EQ(Get(0, 0), (Px64{51200, 0, 25600, 2304}));
  EXPECT_EQ(Get(1, 0), (Px64{25599, 0, 12799, 65535}));  // 200 * 32767 >> 8 >> 8
  EXPECT_EQ(Get(2, 0), (Px64{0, 0, 0, 7}));

  std::vector<uint16_t> b64(size_t(W + 1) * H * 4, 1);
  CRV_ClearRGBA64(b64.data(), (W + 1) * 8, 70000, 2, -3, 65535);
  EXPECT_EQ(b64[0], 65535);  // clamped
  EXPECT_EQ(b64[2], 0);
  EXPECT_EQ(b64[W * 4], 1);  // the stride's padding pixel
  EXPECT_EQ(b64[(size_t(W + 1) * (H - 1) + W - 1) * 4 + 1], 2);

  std::vector<uint8_t> b32(size_t(W + 1) * H * 4, 1);
  CRV_ClearRGBA32(b32.data(), (W + 1) * 4, 9, 8, 7, 6);
  EXPECT_EQ(b32[3], 6);
  EXPECT_EQ(b32[W * 4], 1);
  CRV_ClearRGBA32Buf(b32.data(), 2, 1, 5, 5, 5, 5);
  EXPECT_EQ(b32[7], 5);
  EXPECT_EQ(b32[8], 9);
}

TEST(Layouts, EightBitConversions) {
  const uint8_t rgb[6] = {10, 20, 31, 255, 254, 0};
  uint8_t rgba[8] = {0, 0, 0, 77, 0, 0, 0, 88};
  CRV_RGBToRGBA(rgba, 2, 1, rgb);
  EXPECT_EQ(rgba[0], 10);
  EXPECT_EQ(rgba[3], 77);  // alpha left
  EXPECT_EQ(rgba[6], 0);
  CRV_RGBToRGBAlpha(rgba, 1, 2, rgb);
  EXPECT_EQ(rgba[3], 20);   // 61 / 3
  EXPECT_EQ(rgba[7], 169);  // 509 / 3
  EXPECT_EQ(rgba[4], 255);  // colour left
  uint8_t out[6] = {};
  CRV_RGBAToRGB(out, 2, 1, rgba);
  EXPECT_EQ(out[3], 255);
  EXPECT_EQ(out[5], 0);
  CRV_RGBAlphaToRGB(out, 2, 1, rgba);
  EXPECT_EQ(out[0], 20);
  EXPECT_EQ(out[2], 20);
  EXPECT_EQ(out[5], 169);
}

}  // namespace
