// Alpha and colour operations and the pixel queries, through the exports.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "core/alloc.h"
#include "core/engine_state.h"
#include "corvane.h"

namespace {

using crv::Engine;
using Px = std::array<uint16_t, 4>;

// Twenty pixels in rows of five. The sides differ, so a swapped x and y reads another pixel, and
// the last valid position is (4, 3).
constexpr int32_t kW = 5, kH = 4;

// The engine is global, so each fixture test starts from the same state: a fresh page with one
// transparent layer in slot 2, mode Normal, full opacity, selected as current. Tests write pixels
// straight into the slot, call an export and read the slot back.
class AlphaOpsTest : public ::testing::Test {
 protected:
  // The order matters: the layer needs the page, and selecting works only on a slot that already
  // holds pixels. Selecting also copies the still transparent layer to the back buffer.
  void SetUp() override {
    CRV_CreateImage(nullptr, kW, kH, 8, 0);
    ASSERT_EQ(CRV_CreateLayer(2, kW, kH), 1);
    CRV_SetLayerOptions(2, 1, 0, 100, "Normal");
    CRV_SetLayer(2);
  }
  // The hook is removed here because the blur test leaves one installed that refuses every
  // allocation, which would otherwise carry over into the next test.
  void TearDown() override {
    CRV_DeleteImage();
    crv::core::SetAllocFailHook(nullptr);
  }
  static uint16_t* Pixels(int32_t slot) { return Engine().core.layers[slot].pixels; }
  // Works for any unpadded buffer kW pixels wide and checks no bounds. (4, 3) gives (3 * 5 + 4) *
  // 4 = 76, the last pixel of 80 units.
  static Px At(const uint16_t* p, int32_t x, int32_t y) {
    const uint16_t* q = p + (y * kW + x) * 4;
    return {q[0], q[1], q[2], q[3]};
  }
  static void Put(uint16_t* p, int32_t x, int32_t y, Px v) {
    std::copy(v.begin(), v.end(), p + (y * kW + x) * 4);
  }
};

// Inverting gives 65535 - 1000 = 64535 and leaves the colour alone; untouched pixels go from alpha
// 0 to 65535.
TEST_F(AlphaOpsTest, InvertSetAndNormalizeLayerAlpha) {
  Put(Pixels(2), 1, 1, {1, 2, 3, 1000});
  CRV_InvertAlpha(2);
  EXPECT_EQ(At(Pixels(2), 1, 1), (Px{1, 2, 3, 64535}));
  EXPECT_EQ(At(Pixels(2), 0, 0)[3], 65535);
  CRV_SetLayerAlpha(2, 0x12345);  // low 16 bits
  EXPECT_EQ(At(Pixels(2), 4, 3)[3], 0x2345);

  // Opacity 50 % is 128: 65535 becomes (128 * 65535) >> 8 = 32767.
  CRV_SetLayerAlpha(2, 65535);
  CRV_SetLayerOptions(2, 1, 0, 50, "Normal");
  // Normalizing moves the opacity into the pixels and then resets it to 256, so the layer keeps
  // its weight in a merge without being scaled twice.
  CRV_NormalizeLayerAlpha(2);
  EXPECT_EQ(At(Pixels(2), 2, 2)[3], 32767);
  EXPECT_EQ(Engine().core.layers[2].opacity, 256);
  // An alpha mode is left alone.
  CRV_SetLayerOptions(2, 1, 0, 50, "Layer Mask");
  CRV_NormalizeLayerAlpha(2);
  EXPECT_EQ(At(Pixels(2), 2, 2)[3], 32767);
  EXPECT_EQ(Engine().core.layers[2].opacity, 128);
  CRV_InvertAlpha(9);  // empty slot: nothing
}

TEST_F(AlphaOpsTest, SetColorAlphaKeysOutNearlyTransparentPixels) {
  Put(Pixels(2), 0, 0, {5, 6, 7, 200});
  Put(Pixels(2), 1, 0, {5, 6, 7, 256});
  // Works on the current layer. Alpha 200 is keyed out and gets the new colour with alpha 0, while
  // alpha 256 keeps both colour and alpha; 0x12 * 257 is 0x1212.
  CRV_SetColorAlpha(255, 0, 0x12);
  EXPECT_EQ(At(Pixels(2), 0, 0), (Px{65535, 0, 0x1212, 0}));  // value * 257
  EXPECT_EQ(At(Pixels(2), 1, 0), (Px{5, 6, 7, 256}));
}

TEST_F(AlphaOpsTest, Rgba32BufferOperations) {
  std::vector<uint8_t> buf(kW * kH * 4, 0);
  auto px = [&](int i) {
    return std::array<uint8_t, 4>{buf[i * 4], buf[i * 4 + 1], buf[i * 4 + 2], buf[i * 4 + 3]};
  };
  for (int i = 0; i < kW * kH; ++i) buf[i * 4 + 3] = uint8_t(i * 10);  // alphas 0, 10, .. 190

  // No size is passed, so the buffer has to cover the whole page. The second inversion below
  // brings back the alphas 0 to 190 that the later steps count on.
  CRV_InvertAlpha_RGBA32(buf.data());
  EXPECT_EQ(px(3)[3], 255 - 30);
  CRV_InvertAlpha_RGBA32(buf.data());

  CRV_SetColorAlphaRGBABuf(buf.data(), kW, kH, 1, 2, 3);  // only alpha 0
  EXPECT_EQ(px(0), (std::array<uint8_t, 4>{1, 2, 3, 0}));
  EXPECT_EQ(px(1), (std::array<uint8_t, 4>{0, 0, 0, 10}));

  // Tolerance 10 % is 25: alphas 103..153 become the colour, here 110..150.
  CRV_ReplaceFromRGBAImageAlphaRange(buf.data(), 128, 10, 9, 8, 7, 6);
  // The range is 128 - 25 = 103 to 128 + 25 = 153, so pixel 10 (alpha 100) and pixel 16 (alpha
  // 160) fall just outside, and 11 to 15 are replaced.
  EXPECT_EQ(px(10), (std::array<uint8_t, 4>{0, 0, 0, 100}));
  EXPECT_EQ(px(11), (std::array<uint8_t, 4>{9, 8, 7, 6}));
  EXPECT_EQ(px(15), (std::array<uint8_t, 4>{9, 8, 7, 6}));
  EXPECT_EQ(px(16), (std::array<uint8_t, 4>{0, 0, 0, 160}));

  // Matches on colour alone: pixels 11 to 15 now hold (9, 8, 7) and lose their alpha, while pixel
  // 16 is still black and keeps 160.
  CRV_SetAlphaFromRGBAImageColor(buf.data(), 9, 8, 7);
  EXPECT_EQ(px(11)[3], 0);
  EXPECT_EQ(px(16)[3], 160);

  CRV_SetColorRGBABuf(buf.data(), kW, kH, 4, 5, 6);
  EXPECT_EQ(px(16), (std::array<uint8_t, 4>{4, 5, 6, 160}));
  CRV_SetColorRGBABuf(nullptr, kW, kH, 4, 5, 6);
}

TEST_F(AlphaOpsTest, SetPixelRGB24WritesHighBytesOnThePageOnly) {
  std::vector<uint8_t> rgb(kW * 3 * kH, 0);
  CRV_SetPixelRGB24(rgb.data(), kW * 3, 2, 1, 0xAB12, 0xCD34, 0xEF56);
  EXPECT_EQ(rgb[(1 * kW + 2) * 3 + 0], 0xAB);
  EXPECT_EQ(rgb[(1 * kW + 2) * 3 + 1], 0xCD);
  EXPECT_EQ(rgb[(1 * kW + 2) * 3 + 2], 0xEF);
  std::vector<uint8_t> before = rgb;
  // x = 5 would land on byte 15, the first pixel of row 1, so the comparison with the saved copy
  // shows whether the column is checked and not only the buffer size.
  CRV_SetPixelRGB24(rgb.data(), kW * 3, kW, 0, 0xFFFF, 0xFFFF, 0xFFFF);
  CRV_SetPixelRGB24(rgb.data(), kW * 3, 0, -1, 0xFFFF, 0xFFFF, 0xFFFF);
  EXPECT_EQ(rgb, before);
}

// l = (R + G + B) / 3; white: alpha trunc(65535 * .843 + 10239) = 65485.
TEST_F(AlphaOpsTest, BlobFromImage) {
  Put(Pixels(2), 0, 0, {65535, 65535, 65535, 65535});
  Put(Pixels(2), 1, 0, {65535, 65535, 65535, 8000});
  Put(Pixels(2), 2, 0, {0, 0, 0, 10000});
  std::vector<uint16_t> copy(Pixels(2), Pixels(2) + kW * kH * 4);
  CRV_CreateBlobFromImage(2, 0);
  // Mode 0 writes the same mid grey whatever the source colour. Alpha is not a minimum of old and
  // new: 8000 is kept, yet 10000 rises to 10239 for black.
  EXPECT_EQ(At(Pixels(2), 0, 0), (Px{32767, 32767, 32767, 65485}));
  EXPECT_EQ(At(Pixels(2), 1, 0), (Px{32767, 32767, 32767, 8000}));
  EXPECT_EQ(At(Pixels(2), 2, 0), (Px{32767, 32767, 32767, 10239}));  // l = 0

  // Mode 1: white has f = 32768 / 65534, so 65535 (1 - f) = 65535 * 32766 / 65534
  // = 32766.5; black gets 0 + 65535 * (32767 / 65534) = 32767.5.
  std::copy(copy.begin(), copy.end(), Pixels(2));
  CRV_CreateBlobFromImage(2, 1);
  EXPECT_EQ(At(Pixels(2), 0, 0), (Px{32766, 32766, 32766, 65485}));
  EXPECT_EQ(At(Pixels(2), 2, 0), (Px{32767, 32767, 32767, 10239}));
}

// One opaque paint pixel in the middle: it stays opaque (byte 255 >= 240);
// its neighbours take the 3 x 3 mean (255 + 4) / 9 = 28, i.e. 28 << 8.
TEST_F(AlphaOpsTest, BlurPaintLayerAlpha) {
  CRV_BlurPaintLayerAlpha();  // no paint layer: nothing
  CRV_CreatePaintLayer(100, 100, "Normal");
  uint16_t* paint = Engine().core.paintLayer.pixels;
  Put(paint, 2, 1, {1, 2, 3, 65535});
  // 51400 >> 8 = 200, below the 240 limit, so this pixel is blurred itself while the one at (2, 1)
  // is left as it is.
  Put(paint, 4, 3, {1, 2, 3, 51400});  // byte 200 in a corner
  CRV_BlurPaintLayerAlpha();
  EXPECT_EQ(At(paint, 2, 1), (Px{1, 2, 3, 65535}));
  // Row -1 repeats row 0, which holds no paint, so the opaque pixel is counted once: 259 / 9 = 28.
  EXPECT_EQ(At(paint, 1, 0)[3], 28 << 8);
  EXPECT_EQ(At(paint, 3, 0)[3], 28 << 8);
  EXPECT_EQ(At(paint, 3, 2)[3], 51 << 8);  // both: (255 + 200 + 4) / 9
  EXPECT_EQ(At(paint, 0, 3)[3], 0);
  // The corner repeats itself at the edges: 4 of 9 samples are 200, (800 + 4) / 9 = 89.
  EXPECT_EQ(At(paint, 4, 3)[3], 89 << 8);

  // Refuses every allocation from here on, which is why the paint layer was created earlier. Alpha
  // 60000 is byte 234, so a blur that did run would change it.
  crv::core::SetAllocFailHook([](size_t) { return true; });
  Put(paint, 0, 3, {0, 0, 0, 60000});
  CRV_BlurPaintLayerAlpha();  // no planes: the layer stays
  EXPECT_EQ(At(paint, 0, 3)[3], 60000);
}

TEST_F(AlphaOpsTest, QueriesReadTheirSourceAndPackTheirForm) {
  Put(Pixels(2), 0, 0, {65535, 0, 0, 65535});
  Put(Pixels(2), 3, 2, {0x1234, 0x5678, 0x9ABC, 0xDEF0});
  EXPECT_EQ(uint32_t(CRV_GetRGBAAtSurface(0, 0)), 0xFF0000FFu);
  EXPECT_EQ(uint32_t(CRV_GetColorAtSurface(0, 0)), 0xFFFF0000u);
  EXPECT_EQ(uint32_t(CRV_GetRGBAAt(-1, 0, Pixels(2))), 0xFF0000FFu);  // clamped to (0, 0)
  // Off the page the colour form answers white with a zero top byte, where the RGBA form clamps to
  // the nearest pixel.
  EXPECT_EQ(CRV_GetColorAt(-1, 0, Pixels(2)), 0xFFFFFF);
  Put(Pixels(2), kW - 1, kH - 1, {0x0100, 0x0200, 0x0300, 0x0400});
  // Four different bytes settle the packing: red is the top byte and alpha the lowest. Opaque red,
  // 0xFF0000FF, reads the same from either end. The colour form below puts alpha on top, then red,
  // green and blue.
  EXPECT_EQ(uint32_t(CRV_GetRGBAAtLayer(99, 99, 2)), 0x01020304u);  // clamped to (4, 3)
  EXPECT_EQ(uint32_t(CRV_GetColorAtLayer(3, 2, 2)), 0xDE12569Au);
  EXPECT_EQ(CRV_GetRed64(3, 2), 0x1234);
  EXPECT_EQ(CRV_GetGreen64(3, 2), 0x5678);
  EXPECT_EQ(CRV_GetBlue64(3, 2), 0x9ABC);
  EXPECT_EQ(CRV_GetAlpha64(3, 2), 0xDEF0);
  EXPECT_EQ(CRV_GetAlpha64(kW, 0), 0);
  EXPECT_EQ(CRV_GetColorAt(0, 0, nullptr), 0);
  EXPECT_EQ(CRV_GetRGBAAtLayer(0, 0, 7), 0);  // empty slot
  EXPECT_EQ(CRV_GetColorAtTrace(0, 0), 0);    // no trace pixels
  EXPECT_EQ(CRV_GetColorAtPaintLayer(0, 0), 0);
  CRV_CreatePaintLayer(100, 100, "Normal");
  EXPECT_EQ(CRV_GetColorAtPaintLayer(0, 0), 0);  // transparent black
  EXPECT_EQ(CRV_GetColorAtPaintLayer(0, kH), 0xFFFFFF);
  ASSERT_EQ(CRV_CreateLayer(0, kW, kH), 1);
  EXPECT_EQ(CRV_GetRGBAAtTrace(0, 0), 0);

  // The back buffer holds the layer as it was when it became current.
  CRV_SetLayer(2);
  // Written after the selection, so the layer is now blue while the back buffer still holds red;
  // the two reads below can only get red from the buffer.
  Put(Pixels(2), 0, 0, {0, 0, 65535, 65535});
  EXPECT_EQ(uint32_t(CRV_GetRGBAAtUnderLayer(0, 0)), 0xFF0000FFu);
  EXPECT_EQ(uint32_t(CRV_GetColorAtUnderLayer(0, 0)), 0xFFFF0000u);
  // History reads only while a step can be undone.
  CRV_ClearUndo();
  EXPECT_EQ(CRV_GetColorAtHistory(0, 0), 0);
  CRV_SetUndoLevels(10);
  // No stroke has been painted, so the rectangle is set by hand before saving. The history read
  // then returns the earlier red, not the layer's blue.
  crv::Engine().history.strokeDirtyRect = {0, 0, 1, 1};
  CRV_SaveUndoBuffer(1, 0);
  ASSERT_EQ(CRV_CanUndo(), 1);
  EXPECT_EQ(uint32_t(CRV_GetColorAtHistory(0, 0)), 0xFF0000FFu);
  EXPECT_EQ(CRV_GetColorAtHistory(-1, 0), 0xFFFFFF);
}

// Uses no fixture: there is a page but no layer, so the queries have no current layer to read and
// answer 0.
TEST(AlphaOpsNoPage, QueriesWithoutALayerAnswerZero) {
  CRV_CreateImage(nullptr, 4, 4, 8, 0);
  EXPECT_EQ(CRV_GetRed64(0, 0), 0);
  EXPECT_EQ(CRV_GetRGBAAtSurface(0, 0), 0);
  EXPECT_EQ(CRV_GetColorAtSurface(0, 0), 0);
  CRV_SetColorAlpha(1, 2, 3);  // no current layer: nothing
  CRV_DeleteImage();
}

}  // namespace
