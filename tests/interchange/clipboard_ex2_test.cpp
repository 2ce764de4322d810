// The scaled, rotated, cached and clipped paste, and the stretched paste,
// through the in-process clipboard.
#include <gtest/gtest.h>

#include "platform/imaging/geometry.h"
#include "support/clipboard_page.h"

namespace {

using crv::Engine;
using crv::test::ClipboardPage;
using crv::test::Distinct;
using crv::test::Px;
using crv::test::Rgba;

using ClipboardEX2 = ClipboardPage;

// An opaque source merged in Normal mode at full opacity replaces the pixel.
Px Opaque(const Rgba& img, int32_t x, int32_t y) {
  const Px p = img.Get(x, y);
  return {p[0], p[1], p[2], 255};
}

// Pastes at (x, y) without scaling (size = the longer side), nearest pixel.
void PastePlain(const Rgba& img, int32_t x, int32_t y) {
  CRV_FromClipboardIntoEX2(x, y, std::max(img.w, img.h), 0, 0, 0, 256, 0, 0);
}

TEST_F(ClipboardEX2, ScalesTheLongerSideToSize) {
  // 8 x 4 pasted with size 4: every other pixel (nearest), 4 x 2.
  const Rgba img = Distinct(8, 4);
  Hold(img);
  CRV_FromClipboardIntoEX2(0, 0, 4, 0, 0, 0, 256, 0, 0);
  const Rgba page = Layer();
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(page.Get(x, y), Opaque(img, x * 2 + 1, y * 2 + 1));
  EXPECT_EQ(page.Get(4, 0)[3], 0);
  EXPECT_EQ(page.Get(0, 2)[3], 0);
  // Smooth scaling of a flat image keeps its colour, at 2 x 1.
  Hold(Rgba(8, 4, {40, 80, 120, 255}));
  CRV_ClearClipEX2Cache();
  CRV_FromClipboardIntoEX2(10, 10, 2, 0, 0, 1, 256, 0, 0);
  EXPECT_EQ(Layer().Get(11, 10), (Px{40, 80, 120, 255}));
  EXPECT_EQ(Layer().Get(10, 11)[3], 0);
}

TEST_F(ClipboardEX2, QuarterTurnEqualsTheRightTurn) {
  const Rgba img = Distinct(5, 3);
  Rgba turned(3, 5);
  ASSERT_TRUE(crv::platform::imaging::QuickRotateImage(img.px.data(), 5, 3, 20, turned.px.data(),
                                                       12, 0, 4));
  for (int32_t smooth : {0, 1}) {
    SCOPED_TRACE(smooth);
    CRV_ClearClipEX2Cache();
    SetLayer(Rgba(W, H));
    Hold(img);
    CRV_FromClipboardIntoEX2(0, 0, 5, 9000, 0, smooth, 256, 0, 0);
    const Rgba page = Layer();
    for (int32_t y = 0; y < 5; ++y)
      for (int32_t x = 0; x < 3; ++x) EXPECT_EQ(page.Get(x, y), turned.Get(x, y));
    EXPECT_EQ(page.Get(3, 0)[3], 0);
  }
  // 36000 and 0 do not turn.
  CRV_ClearClipEX2Cache();
  SetLayer(Rgba(W, H));
  CRV_FromClipboardIntoEX2(0, 0, 5, 36000, 0, 0, 256, 0, 0);
  EXPECT_EQ(Layer().Get(4, 2), img.Get(4, 2));
  EXPECT_EQ(Layer().Get(0, 4)[3], 0);
}

TEST_F(ClipboardEX2, CacheIsReusedUntilCleared) {
  const Rgba first = Distinct(4, 4);
  Hold(first);
  PastePlain(first, 0, 0);
  Hold(Rgba(4, 4, {9, 9, 9, 255}));  // the clipboard changes
  SetLayer(Rgba(W, H));
  PastePlain(first, 0, 0);  // same size, angle and smoothing: the cached image
  EXPECT_EQ(Layer().Get(1, 1), first.Get(1, 1));
  // Other keys miss the cache.
  CRV_FromClipboardIntoEX2(0, 0, 4, 0, 0, 1, 256, 0, 0);
  EXPECT_EQ(Layer().Get(1, 1), (Px{9, 9, 9, 255}));
  ASSERT_EQ(CRV_ClearClipEX2Cache(), 1);
  EXPECT_EQ(Engine().interchange.clipEX2Cache.pixels, nullptr);
  EXPECT_EQ(Engine().interchange.clipEX2Cache.size, 0);
  SetLayer(Rgba(W, H));
  PastePlain(first, 0, 0);
  EXPECT_EQ(Layer().Get(1, 1), (Px{9, 9, 9, 255}));
}

TEST_F(ClipboardEX2, ClipsAtEveryEdgeAndIgnoresPastesOffThePage) {
  const Rgba img = Distinct(6, 5);
  struct Case {
    int32_t x, y;
  } cases[] = {{-2, 3}, {3, -2}, {W - 3, 4}, {4, H - 2}, {-3, -3}, {W - 2, H - 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
    CRV_ClearClipEX2Cache();
    SetLayer(Rgba(W, H));
    Hold(img);
    PastePlain(img, c.x, c.y);
    const Rgba page = Layer();
    for (int32_t y = 0; y < H; ++y)
      for (int32_t x = 0; x < W; ++x) {
        const int32_t ix = x - c.x, iy = y - c.y;
        const bool inside = ix >= 0 && iy >= 0 && ix < img.w && iy < img.h;
        EXPECT_EQ(page.Get(x, y), inside ? img.Get(ix, iy) : (Px{0, 0, 0, 0}));
      }
  }
  for (const Case& off : {Case{W, 0}, Case{0, H}, Case{-6, 0}, Case{0, -5}}) {
    CRV_ClearClipEX2Cache();
    SetLayer(Rgba(W, H));
    PastePlain(img, off.x, off.y);
    EXPECT_EQ(Layer().px, Rgba(W, H).px);
  }
}

TEST_F(ClipboardEX2, CentredPasteAndThePaintLayerTarget) {
  const Rgba img = Distinct(4, 2);
  Hold(img);
  ASSERT_GE(CRV_CreatePaintLayer(100, 100, "Normal"), 0);
  auto& paint = Engine().core.paintLayer;
  CRV_FromClipboardIntoEX2(10, 10, 4, 0, 1, 0, 256, 1, 0);
  // Centred on (10, 10): top-left at (8, 9); the layer itself is untouched.
  const uint16_t* p = paint.pixels + (9 * paint.rowStride) + 8 * 4;
  EXPECT_EQ(p[0] >> 8, img.Get(0, 0)[0]);
  EXPECT_EQ(p[3] >> 8, 255);
  EXPECT_EQ(Layer().Get(8, 9)[3], 0);
  EXPECT_EQ(paint.left, 0);
  EXPECT_EQ(paint.top, 0);
  EXPECT_EQ(paint.right, W);
  EXPECT_EQ(paint.bottom, H);
  // The high byte only asks for the paint layer when the low byte does.
  CRV_FromClipboardIntoEX2(10, 10, 4, 0, 1, 0, 256, 0x100, 0);
  EXPECT_EQ(Layer().Get(8, 9), img.Get(0, 0));
}

TEST_F(ClipboardEX2, MaskWeighsThePasteWhenAsked) {
  const Rgba img = Distinct(3, 3);
  Hold(img);
  Engine().mask.maskEnabled = 1;
  Engine().mask.mask[1 * W + 1] = 0;
  CRV_FromClipboardIntoEX2(0, 0, 3, 0, 0, 0, 256, 0, 1);
  EXPECT_EQ(Layer().Get(1, 1)[3], 0);
  EXPECT_EQ(Layer().Get(0, 0), img.Get(0, 0));
}

TEST_F(ClipboardEX2, WarpStretchesToTheSizeAndRefusesAbsurdSizes) {
  Rgba img(2, 2);
  img.Set(0, 0, {200, 0, 0, 255});
  img.Set(1, 0, {0, 200, 0, 255});
  img.Set(0, 1, {0, 0, 200, 255});
  img.Set(1, 1, {50, 50, 50, 255});
  Hold(img);
  CRV_FromClipboardWarpSize(2, 1, 4, 6, 0, 256, 0, 0);
  const Rgba page = Layer();
  EXPECT_EQ(page.Get(2, 1), img.Get(0, 0));
  EXPECT_EQ(page.Get(5, 3), img.Get(1, 0));
  EXPECT_EQ(page.Get(3, 4), img.Get(0, 1));
  EXPECT_EQ(page.Get(5, 6), img.Get(1, 1));
  EXPECT_EQ(page.Get(6, 1)[3], 0);
  EXPECT_EQ(page.Get(2, 7)[3], 0);
  // Sizes beyond any image are refused before anything is allocated.
  SetLayer(Rgba(W, H));
  CRV_FromClipboardWarpSize(0, 0, 40000, 2, 0, 256, 0, 0);
  CRV_FromClipboardWarpSize(0, 0, 30000, 30000, 0, 256, 0, 0);
  CRV_FromClipboardIntoEX2(0, 0, 40000, 0, 0, 0, 256, 0, 0);
  EXPECT_EQ(Layer().px, Rgba(W, H).px);
}

}  // namespace
