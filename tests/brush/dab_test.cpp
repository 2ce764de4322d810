// The layer dab and the mask-maker dab on a 64 x 48 page (maxBrushSize 64).
// Expected values are worked out from the dab's formulas in the comments.
#include "brush/dab.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "brush_test_util.h"
#include "core/engine_state.h"
#include "corvane.h"
#include "history/undo.h"

namespace {

using brush_test::BrushPage;
using crv::Engine;

constexpr int kW = 64, kH = 48;

struct Pixel {
  uint16_t r, g, b, a;
  bool operator==(const Pixel&) const = default;
};

Pixel At(const uint16_t* p, int x, int y) {
  const uint16_t* q = p + (int64_t(y) * kW + x) * 4;
  return {q[0], q[1], q[2], q[3]};
}
Pixel PaintAt(int x, int y) { return At(Engine().core.paintLayer.pixels, x, y); }
Pixel LayerAt(int slot, int x, int y) { return At(Engine().core.layers[slot].pixels, x, y); }

void FillLayer(int slot, Pixel p) {
  std::vector<uint16_t> page(size_t(kW) * kH * 4);
  for (size_t i = 0; i < page.size(); i += 4)
    page[i] = p.r, page[i + 1] = p.g, page[i + 2] = p.b, page[i + 3] = p.a;
  CRV_SetLayerData(page.data(), slot);
}

// A hard disc of side `size`, no grit, no blending, normal mix.
void HardTool(int size, float tipScale = 1.0f) {
  CRV_SetSize(size);
  CRV_SetTool(tipScale, 0, 0, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, "", "", 0);
}

class Dab : public BrushPage {
 protected:
  void SetUp() override {
    BrushPage::SetUp();
    CRV_CreateLayer(1, kW, kH);
    CRV_CreateLayer(2, kW, kH);
    CRV_SetLayer(2);
    CRV_SetThreadCount(1);
    // The tool settings live for the process: start every test from neutral ones.
    for (auto set : {CRV_SetAlphaLocked, CRV_SetColorLocked, CRV_SetBlobLocked, CRV_SetAlphaLevel,
                     CRV_SetImageBrushMode, CRV_SetSolidBrushMode, CRV_SetColorVary,
                     CRV_SetPixColorVary, CRV_SetPixLumVary})
      set(0);
    CRV_SetRotateBrushMode(0, 0);
    CRV_SetAlpha(100);
  }
  void TearDown() override {
    crv::brush::SetDabBandObserver(nullptr);
    crv::brush::SetDabFastPaths(true);
    CRV_SetThreadCount(0);
    BrushPage::TearDown();
  }
};

// Side 4: the disc keeps the 12 pixels whose centres lie within 2 of (2, 2)
// (the corners are 2.12 away). Onto the transparent paint layer the normal mix
// gives the paint colour exactly and alpha (65535 * 65535) >> 16 = 65534.
TEST_F(Dab, PaintsTheDiscIntoThePaintLayerAndWidensBothRectangles) {
  HardTool(4);
  CRV_CreatePaintLayer(100, 100, "Normal");
  CRV_DrawDabGrit(10, 10, 0xFF12, 0x0034, 0x8056);  // only the high bytes count
  const Pixel painted{65280, 0, 32768, 65534};
  EXPECT_EQ(PaintAt(9, 8), painted);              // tip (1, 0)
  EXPECT_EQ(PaintAt(11, 10), painted);            // tip (3, 2)
  EXPECT_EQ(PaintAt(8, 8), (Pixel{0, 0, 0, 0}));  // a corner
  EXPECT_EQ(PaintAt(12, 10), (Pixel{0, 0, 0, 0}));
  EXPECT_EQ(LayerAt(2, 9, 8), (Pixel{0, 0, 0, 0}));
  const auto& p = Engine().core.paintLayer;
  EXPECT_EQ(std::vector<int>({p.left, p.top, p.right, p.bottom}), std::vector<int>({8, 8, 12, 12}));
  const auto& d = Engine().history.strokeDirtyRect;
  EXPECT_EQ(std::vector<int>({d.left, d.top, d.right, d.bottom}), std::vector<int>({8, 8, 12, 12}));
  EXPECT_EQ(Engine().brush.tool.dabColor.g, 0u);
}

// Paint (65280, 0, 0, 65535) onto opaque (65280, 65280, 65280, 65535) in the
// current layer: e = (a * 65535) >> 16, A = 65535; with pc = (e * X) >> 16 and
// pd = (65280 * 65535) >> 16 = 65279, X = ((65535 - e) pd & ~0xFFFF + pc << 16) / 65535.
// a = 65535: e = 65534, q = 0, R = (65278 << 16) / 65535 = 65278, G = 0.
// a = 32768 (tipScale 0.50001): e = 32767, pc = 32638, q = 32768 * 65279 & ~0xFFFF
// = 32639 << 16: R = (65277 << 16) / 65535 = 65278, G = (32639 << 16) / 65535 = 32639.
TEST_F(Dab, NormalMixOntoAnOpaqueLayer) {
  struct Case {
    float tipScale;
    uint16_t tip;
    Pixel expected;
  } cases[] = {{1.0f, 65535, {65278, 0, 0, 65535}},
               {0.50001f, 32768, {65278, 32639, 32639, 65535}}};
  for (const Case& c : cases) {
    FillLayer(2, {65280, 65280, 65280, 65535});
    HardTool(4, c.tipScale);
    ASSERT_EQ(Engine().brush.tipBuffer[1 * 64 + 1], c.tip);
    CRV_DrawDabGrit(10, 10, 0xFF00, 0, 0);
    EXPECT_EQ(LayerAt(2, 9, 9), c.expected) << c.tipScale;
  }
}

// d = (0, 0, 0, 30000): A = ((35535 * 65534) >> 16) + 30000 = 65533 and
// R = (65278 << 16) / 65533 = 65280. Slots 0 and 1 keep their alpha unless a
// paint layer exists; the alpha lock of the layer and of the tool keep it too.
TEST_F(Dab, AlphaIsWrittenOnlyWhereTheLocksAllow) {
  struct Case {
    int slot;
    bool layerLocked, toolLocked;
    uint16_t alpha;
  } cases[] = {{2, false, false, 65533},
               {1, false, false, 30000},
               {0, false, false, 30000},
               {2, true, false, 30000},
               {2, false, true, 30000}};
  CRV_CreateLayer(0, kW, kH);
  for (const Case& c : cases) {
    FillLayer(c.slot, {0, 0, 0, 30000});
    CRV_SetLayerOptions(c.slot, 1, c.layerLocked, 100, "Normal");
    CRV_SetLayer(c.slot);
    CRV_SetAlphaLocked(c.toolLocked);
    HardTool(4);
    CRV_DrawDabGrit(10, 10, 0xFF00, 0, 0);
    EXPECT_EQ(LayerAt(c.slot, 10, 10), (Pixel{65280, 0, 0, c.alpha})) << c.slot;
    CRV_SetAlphaLocked(0);
  }
}

// With the blob lock alpha moves only where old and new alpha exceed 8191;
// colour is still written.
// The eraser (full coverage, no blending) gives oA = ((65535 - a) dA) >> 16 = 0
// and writes no colour; with the blob lock it leaves alpha <= 8191 and writes
// max(0, 9216) elsewhere. The eraser is one-shot.
TEST_F(Dab, BlobLockAndEraser) {
  HardTool(4);
  CRV_SetBlobLocked(1);
  FillLayer(2, {0, 0, 0, 8000});
  CRV_DrawDabGrit(10, 10, 0xFF00, 0, 0);
  EXPECT_EQ(LayerAt(2, 10, 10).a, 8000);
  EXPECT_GT(LayerAt(2, 10, 10).r, 60000);
  struct Case {
    int blob;
    uint16_t before, after;
  } cases[] = {{0, 65535, 0}, {0, 5000, 0}, {1, 65535, 9216}, {1, 8191, 8191}};
  for (const Case& c : cases) {
    CRV_SetBlobLocked(c.blob);
    FillLayer(2, {1000, 2000, 3000, c.before});
    CRV_SetEraseModeOn();
    CRV_DrawDabGrit(10, 10, 0xFF00, 0xFF00, 0xFF00);
    EXPECT_EQ(LayerAt(2, 10, 10), (Pixel{1000, 2000, 3000, c.after})) << c.blob << " " << c.before;
    EXPECT_EQ(Engine().brush.tool.eraseOn, 0);
  }
}

// A dab half off the left edge: x0 = 1 - 4 = -3. Only page columns 0..4 are
// painted, strokeDirtyRect reaches -3 and the paint layer extents stop at 0.
TEST_F(Dab, HalfOffTheLeftEdge) {
  HardTool(8);
  CRV_CreatePaintLayer(100, 100, "Normal");
  CRV_DrawDabGrit(1, 20, 0xFF00, 0xFF00, 0);
  EXPECT_EQ(PaintAt(0, 20).a, 65534);  // tip (3, 4)
  EXPECT_EQ(PaintAt(4, 20).a, 65534);
  EXPECT_EQ(PaintAt(5, 20).a, 0);
  EXPECT_EQ(Engine().history.strokeDirtyRect.left, -3);
  const auto& p = Engine().core.paintLayer;
  EXPECT_EQ(std::vector<int>({p.left, p.top, p.right, p.bottom}), std::vector<int>({0, 16, 5, 24}));
}

// Bad input paints nothing and reads nothing out of bounds (ASan watches):
// dabs far off the page, dab size 0, no current layer or paint layer, a tip
// size left over from a larger brush, no blend buffer.
TEST_F(Dab, BadInputIsHarmless) {
  HardTool(16);
  CRV_CreatePaintLayer(100, 100, "Normal");
  for (int xy : {100000, -100000, 2147483647, -2147483647 - 1})
    CRV_DrawDabGrit(xy, xy, 0xFF00, 0, 0);
  for (int x : {-8, 71}) CRV_DrawDabGrit(x, 20, 0xFF00, 0, 0);
  CRV_SetSize(0);
  CRV_DrawDabGrit(20, 20, 0xFF00, 0, 0);
  CRV_SetSize(16);
  CRV_SetBlendBufferCount(0);
  CRV_SelectBlendBuffer(3);
  CRV_SetBlendStrength(200);
  CRV_SetBlendRemix(1);
  CRV_SetRotateBrushMode(1, 45);
  CRV_DrawDabGrit(20, 20, 0xFF00, 0, 0);  // blends with nothing: paints its own colour
  EXPECT_EQ(PaintAt(20, 20), (Pixel{65280, 0, 0, 65534}));
  CRV_ClearPaintLayer();
  for (int x = -40; x < 100; x += 7) CRV_DrawDabGrit(x, x / 2, 0xFF00, 0, 0);
  CRV_DeletePaintLayer();
  Engine().core.currentLayer = nullptr;
  CRV_DrawDabGrit(20, 20, 0xFF00, 0, 0);
  // A page made again with a smaller brush size: tipSize 16 no longer fits.
  CRV_SetLayer(2);
  CRV_NewSize(nullptr, kW, kH, 8, 0);
  CRV_CreateLayer(2, kW, kH);
  CRV_SetLayer(2);
  CRV_DrawDabGrit(20, 20, 0xFF00, 0, 0);
  CRV_SetMaskMakerOn();
  CRV_DrawDabGrit(-3, 20, 0xFF00, 0, 0);
  SUCCEED();
}

// Opacity, texture and mask scale the coverage: 50 % gives (65535 * 64) >> 7
// = 32767; texture byte 128 gives (128 * 65535) >> 8 = 32767; mask 32768 (no
// paint layer, so it scales) gives (32768 * 65535) >> 16 = 32767. Each then
// paints alpha (32767 * 65535) >> 16 = 32766 onto nothing. With a paint layer
// the mask caps the written alpha instead: 65534 lowered to 20000.
TEST_F(Dab, OpacityTextureAndMaskScaleTheCoverage) {
  std::vector<uint16_t> mask(size_t(kW) * kH, 65535);
  enum Kind { kOpacity, kTexture, kMask } kinds[] = {kOpacity, kTexture, kMask};
  for (Kind kind : kinds) {
    FillLayer(2, {0, 0, 0, 0});
    HardTool(4);
    if (kind == kOpacity) CRV_SetAlpha(50);
    if (kind == kTexture) {
      CRV_CreateLayer(3, kW, kH);
      FillLayer(3, {32768, 32768, 32768, 65535});  // ((3 * 32768) / 3) / 256 = 128
      ASSERT_EQ(CRV_CreateTexture(3), 1);
    }
    mask[10 * kW + 10] = kind == kMask ? 32768 : 65535;
    CRV_SetMaskData16(mask.data());
    CRV_DrawDabGrit(10, 10, 0xFF00, 0, 0);
    EXPECT_EQ(LayerAt(2, 10, 10), (Pixel{65280, 0, 0, 32766})) << kind;
    CRV_SetAlpha(100);
    CRV_DeleteTexture();
  }
  mask[10 * kW + 10] = 20000;
  CRV_SetMaskData16(mask.data());
  CRV_CreatePaintLayer(100, 100, "Normal");
  CRV_DrawDabGrit(10, 10, 0xFF00, 0, 0);
  EXPECT_EQ(PaintAt(10, 10), (Pixel{65280, 0, 0, 20000}));
  EXPECT_EQ(PaintAt(11, 10), (Pixel{65280, 0, 0, 65534}));
  // Unmasked, the next dab composites over alpha 20000:
  // ((45535 * 65534) >> 16) + 20000 = 45533 + 20000.
  CRV_EnableMask(0);
  CRV_DrawDabGrit(10, 10, 0xFF00, 0, 0);
  EXPECT_EQ(PaintAt(10, 10).a, 65533);
}

// Grit: a pixel is skipped when its grit byte exceeds densityLimit = density - 1.
// Every pattern byte is 7: density 256 and 8 paint, density 7 does not.
// A countdown below 1 draws a new position and reloads it from drawingLength.
TEST_F(Dab, GritScreensAndMovesWhenTheCountdownRunsOut) {
  CRV_SetSize(4);
  CRV_SetTool(1.0f, 2, 100, 100, 0, 0, 5, 0, 0, 0, 0, 0, 0, "", "", 0);
  auto& b = Engine().brush;
  for (uint8_t* p : b.gritPatterns) std::fill_n(p, (64 + 25) * (64 + 25), uint8_t(7));
  struct Case {
    int density;
    uint16_t alpha;
  } cases[] = {{256, 65534}, {8, 65534}, {7, 0}};
  for (const Case& c : cases) {
    FillLayer(2, {0, 0, 0, 0});
    CRV_SetDensity(c.density);
    CRV_DrawDabGrit(10, 10, 0xFF00, 0, 0);
    EXPECT_EQ(LayerAt(2, 10, 10).a, c.alpha) << c.density;
  }
  const crv::brush::GritCursor before = b.gritCursor;
  b.gritCountdown = 0;
  CRV_DrawDabGrit(10, 10, 0xFF00, 0, 0);
  EXPECT_NE(b.gritCursor.pattern, before.pattern);
  EXPECT_LE(b.gritCursor.offset, 24 * 64 + 24);
  EXPECT_EQ(b.gritCountdown, 5);
}

// Rotation by a quarter turn (sin 1, cos 0, h = 2): (nu, nv) = (2 - v, u + 2) =
// (4 - sy, sx); row sy = 0 would read column 4, outside the tip, so it reads
// unrotated. The only inked tip pixel (3, 1) is then painted from dab pixel (1, 1).
TEST_F(Dab, RotationReadsTheTurnedTip) {
  HardTool(4);
  uint16_t* tip = Engine().brush.tipBuffer;
  std::fill_n(tip, 64 * 64, uint16_t(0));
  tip[1 * 64 + 3] = 65535;
  CRV_DrawDabGrit(10, 10, 0xFF00, 0, 0);  // square 8..11
  EXPECT_EQ(LayerAt(2, 11, 9).a, 65534);
  FillLayer(2, {0, 0, 0, 0});
  CRV_SetRotateBrushMode(1, 90);
  Engine().brush.tool.rotateSin = 1.0f, Engine().brush.tool.rotateCos = 0.0f;
  CRV_DrawDabGrit(10, 10, 0xFF00, 0, 0);
  for (int y = 8; y < 12; ++y)
    for (int x = 8; x < 12; ++x)
      EXPECT_EQ(LayerAt(2, x, y).a, x == 9 && y == 9 ? 65534 : 0) << x << "," << y;
}

// A mode above 33 at full coverage onto opaque (1000, 2000, 3000): no tint,
// alpha cA; mode 47 (add) gives m = min(65535, d + c) and the amount step
// ((rest c) >> 4 + (m amount) >> 4) >> 4 is c at amount 0 and m at 256.
TEST_F(Dab, ModesAboveNormalGoThroughTheAmountStep) {
  struct Case {
    int mode, amount;
    Pixel expected;
  } cases[] = {{47, 0, {65280, 0, 32768, 65535}},
               {47, 256, {65535, 2000, 35768, 65535}},
               {35, 256, {1000, 0, 3000, 65535}}};  // darken: min(d, c)
  for (const Case& c : cases) {
    FillLayer(2, {1000, 2000, 3000, 65535});
    HardTool(4);
    CRV_SetMixMode(c.mode, c.amount);
    CRV_DrawDabGrit(10, 10, 0xFF00, 0, 0x8000);
    EXPECT_EQ(LayerAt(2, 10, 10), c.expected) << c.mode << " " << c.amount;
  }
}

// Per-pixel variation with every table byte 0 (so the row starts do not
// matter): colour offset ((2 & ~1) - 0) * 128 = 256 on all four channels;
// lightness f = (128 - 1 + 0) / 256 = 0.49609375, t = (0.5 - f) * 2 = 1/128,
// X - X t from the dab colour: 65280 -> 64770, 32768 -> 32512; the alpha keeps
// its offset (65535 + 256, clamped).
TEST_F(Dab, PerPixelColourAndLightnessVariation) {
  struct Case {
    int colourVary, lumVary;
    Pixel expected;
  } cases[] = {{2, 0, {65535, 256, 33024, 65534}}, {2, 2, {64770, 0, 32512, 65534}}};
  for (const Case& c : cases) {
    FillLayer(2, {0, 0, 0, 0});
    HardTool(4);
    CRV_SetPixColorVary(c.colourVary);
    CRV_SetPixLumVary(c.lumVary);
    for (auto* table : {&Engine().brush.pixColorTable, &Engine().brush.pixLumTable})
      if (table->data != nullptr) std::fill_n(table->data, table->length, uint8_t(0));
    CRV_DrawDabGrit(10, 10, 0xFF00, 0, 0x8000);
    EXPECT_EQ(LayerAt(2, 10, 10), c.expected) << c.lumVary;
  }
}

// Blending paints the blend buffer's colour. Every buffer value 0x8040 = 32832:
// onto nothing A = (65535 * 32832) >> 16 = 32831. The remix stores
// (cRGB, (cA * 128) >> 8) = 16416 where the paint met nothing. Image-brush mode
// folds cA into the coverage: a = 32831, A = (32831 * 65535) >> 16 = 32830.
// Primary colour 64 (keep 192): R = (32832 * 192 + 65280 * 64) >> 8 = 40944,
// G = (32832 * 192) >> 8 = 24624, A = (32832 * 192 + 65535 * 64) >> 8 = 41007,
// painted alpha (65535 * 41007) >> 16 = 41006.
TEST_F(Dab, BlendingPaintsAndRemixesTheBuffer) {
  struct Case {
    int image, primary, remix;
    Pixel painted;
  } cases[] = {{0, 0, 1, {32832, 32832, 32832, 32831}},
               {1, 0, 0, {32832, 32832, 32832, 32830}},
               {0, 64, 0, {40944, 24624, 24624, 41006}}};
  for (const Case& c : cases) {
    CRV_SetSize(4);
    CRV_SetTool(1.0f, 0, 0, 0, 0, 0, 8, 128, c.primary, c.remix, 0, 0, 0, "", "", 0);
    CRV_SetImageBrushMode(c.image);
    CRV_FillBlendBuffer(0, 0, 0x80, 0x40);
    CRV_CreatePaintLayer(100, 100, "Normal");
    CRV_DrawDabGrit(10, 10, 0xFF00, 0, 0);
    EXPECT_EQ(PaintAt(10, 10), c.painted) << c.image << c.primary;
    const uint16_t* buffer = Engine().brush.blendBuffers[0].pixels;
    const Pixel remixed = At(buffer, 2, 2);  // tip (2, 2), row stride 64 pixels
    const Pixel expected =
        c.remix ? Pixel{32832, 32832, 32832, 16416} : Pixel{32832, 32832, 32832, 32832};
    EXPECT_EQ(remixed, expected);
    EXPECT_EQ(At(buffer, 0, 0).a, 32832);  // outside the disc
    CRV_ClearPaintLayer();
  }
  CRV_SetImageBrushMode(0);
  // Suspended for one dab: the dab colour, then blending again.
  CRV_TempDisableBlend();
  CRV_DrawDabGrit(10, 10, 0xFF00, 0, 0);
  EXPECT_EQ(PaintAt(10, 10), (Pixel{65280, 0, 0, 65534}));
  EXPECT_EQ(Engine().brush.tool.blendSuspended, 0);
}

// The mask-maker dab: white (lum 65280) gives 0 and deselects,
// ((1 * 65535) >> 8 + 0) >> 8 = 0; black gives 65535 and selects,
// (0 + (65535 * 65535) >> 8) >> 8 = 65534. Mask-maker mode and the eraser stay
// on; only the suspension is cleared. strokeDirtyRect takes the clipped square.
TEST_F(Dab, MaskMakerPaintsTheSelection) {
  HardTool(4);
  crv::history::ResetDirtyRect();
  CRV_SetMaskMakerOn();
  CRV_TempDisableBlend();
  CRV_DrawDabGrit(1, 10, 0xFF00, 0xFF00, 0xFF00);  // square -1..2, clipped to 0..2
  const uint16_t* m = Engine().mask.mask;
  EXPECT_EQ(m[10 * kW + 0], 0);
  EXPECT_EQ(m[10 * kW + 3], 65535);
  EXPECT_EQ(LayerAt(2, 0, 10).a, 0);
  const auto& d = Engine().history.strokeDirtyRect;
  EXPECT_EQ(std::vector<int>({d.left, d.top, d.right, d.bottom}), std::vector<int>({0, 8, 3, 12}));
  EXPECT_EQ(Engine().mask.maskMakerOn, 1);
  EXPECT_EQ(Engine().brush.tool.blendSuspended, 0);
  CRV_DrawDabGrit(1, 10, 0, 0, 0);
  EXPECT_EQ(m[10 * kW + 0], 65534);
  CRV_SetEraseModeOn();  // erasing selects: value 65535
  CRV_DrawDabGrit(1, 10, 0xFF00, 0xFF00, 0xFF00);
  EXPECT_EQ(Engine().brush.tool.eraseOn, 1);
  CRV_SetTool(1.0f, 0, 0, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, "", "", 0);
  EXPECT_EQ(Engine().mask.maskMakerOn, 0);
}

// Squares of more than 35 rows are painted in bands on the pool; 35 rows are
// painted in one piece on the calling thread.
TEST_F(Dab, TallSquaresRunOnThePool) {
  static std::mutex lock;
  static std::vector<std::pair<int, int>> bands;
  crv::brush::SetDabBandObserver([](int32_t r0, int32_t r1) {
    std::lock_guard guard(lock);
    bands.push_back({r0, r1});
  });
  CRV_SetThreadCount(4);
  for (int size : {35, 36}) {
    bands.clear();
    HardTool(size);
    CRV_DrawDabGrit(32, 24, 0xFF00, 0, 0);
    if (size == 35) {
      EXPECT_EQ(bands, (std::vector<std::pair<int, int>>{{0, 35}}));
    } else {
      EXPECT_GT(bands.size(), 1u);
      int rows = 0;
      for (auto [r0, r1] : bands) rows += r1 - r0;
      EXPECT_EQ(rows, 36);
    }
  }
}

// The fast normal kernel and the reference kernel paint the same bits, and the
// pool paints what one thread paints, over soft dabs with per-pixel variation,
// and over grit dabs blending (with remix) from a buffer picked off the layer,
// on a random opaque-to-transparent layer.
TEST_F(Dab, FastPathsAndThreadsPaintTheSameBits) {
  std::vector<uint16_t> page(size_t(kW) * kH * 4);
  uint32_t s = 99;
  for (auto& v : page) v = uint16_t((s = s * 1103515245u + 12345u) >> 16);
  enum Brush { kSoft, kVaried, kGritBlend };
  auto paint = [&](bool fast, int threads, Brush brush) {
    const bool variation = brush == kVaried;
    crv::brush::SetDabFastPaths(fast);
    CRV_SetThreadCount(threads);
    CRV_SetRandomSeed(5);
    CRV_SetLayerData(page.data(), 2);
    CRV_SetSize(44);
    CRV_SetPixColorVary(variation ? 9 : 0);  // before SetTool, which reseeds
    CRV_SetPixLumVary(variation ? 40 : 0);
    if (brush == kGritBlend) {
      // Cells of 3, blending at strength 128 with remix, from a buffer filled
      // (the remix of the last run is overwritten) and then picked up.
      CRV_SetTool(1.0f, 3, 128, 200, 200, 30, 8, 128, 0, 1, 0, 0, 0, "", "", 0);
      CRV_SetDensity(160);
      CRV_FillBlendBuffer(0, 0, 0x50, 0x20);
      CRV_CopyBlendBufferSurface(30, 30, 44, 0);
    } else {
      CRV_SetTool(1.0f, 0, 0, 0, 200, 30, 8, 0, 0, 0, 0, 0, 0, "", "", 0);
    }
    for (int i = 0; i < 12; ++i)
      CRV_DrawDabGrit(5 + i * 5, 40 - i * 3, 0x4000 + i * 0x1000, 0x9900, 0x2200);
    std::vector<uint16_t> out(page.size());
    CRV_GetLayerData(out.data(), 2);
    return out;
  };
  for (Brush brush : {kSoft, kVaried, kGritBlend}) {
    const auto reference = paint(false, 1, brush);
    EXPECT_NE(reference, page);
    EXPECT_EQ(paint(true, 1, brush), reference) << brush;
    EXPECT_EQ(paint(true, 4, brush), reference) << brush;
  }
}

// Dabs into the paint layer take shortcuts: flat dabs (one colour, no
// pick-up) store runs of equal coverage over equal pixels eight at a time,
// blending dabs read the buffer straight; both paint what the reference kernel
// paints pixel by pixel. The paint layer starts as runs of 1 to 20 equal random
// pixels (a third of them transparent), the mask (capping the written alpha,
// or off) as runs of random values and of 65535; hard and soft tips of odd and
// even sides, some off the edges, under the colour lock (the general write),
// and grit dabs blending with remix from a filled buffer, with and without
// the image-brush mode.
TEST_F(Dab, PaintLayerDabsPaintTheReferenceBits) {
  const size_t pixels = size_t(kW) * kH;
  std::vector<uint16_t> start(pixels * 4), mask(pixels);
  uint32_t s = 7;
  auto next = [&] { return (s = s * 1103515245u + 12345u) >> 8; };
  for (size_t i = 0; i < pixels;) {
    const size_t run = std::min<size_t>(pixels - i, 1 + next() % 20);
    const uint32_t rgb = next(), alpha = next() % 3 == 0 ? 0 : next();
    for (size_t k = i; k < i + run; ++k)
      for (int c = 0; c < 4; ++c) start[k * 4 + c] = uint16_t(c < 3 ? rgb >> (4 * c) : alpha);
    const uint16_t m = next() % 2 ? 65535 : uint16_t(next());
    std::fill_n(mask.begin() + i, run, m);
    i += run;
  }
  struct Case {
    int size, softness;
    bool masked, colourLocked, blend, image;
  } cases[] = {{44, 0, true, false, false, false},   {13, 0, true, false, false, false},
               {20, 200, true, false, false, false}, {44, 0, false, false, false, false},
               {17, 0, false, false, false, false},  {21, 0, true, true, false, false},
               {44, 0, true, false, true, false},    {15, 200, false, false, true, false},
               {44, 0, true, false, true, true},     {15, 200, false, false, true, true}};
  auto paint = [&](bool fast, int threads, const Case& c) {
    crv::brush::SetDabFastPaths(fast);
    CRV_SetThreadCount(threads);
    CRV_SetSize(c.size);
    const int grit = c.blend ? 3 : 0, strength = c.blend ? 128 : 0;
    CRV_SetTool(1.0f, grit, 128, 200, c.softness, c.softness / 7, 8, strength, 0, c.blend, 0, 0, 0,
                "", "", 0);
    CRV_SetColorLocked(c.colourLocked);
    CRV_SetImageBrushMode(c.image);
    if (c.blend) {
      CRV_SetDensity(160);
      CRV_FillBlendBuffer(0, 0, 0x50, 0x20);
      CRV_CopyBlendBufferSurface(30, 30, c.size, 0);
    }
    CRV_CreatePaintLayer(100, 100, "Normal");
    std::copy(start.begin(), start.end(), Engine().core.paintLayer.pixels);
    CRV_SetMaskData16(mask.data());
    CRV_EnableMask(c.masked);
    for (int i = 0; i < 10; ++i)
      CRV_DrawDabGrit(-6 + i * 8, 50 - i * 6, 0x1000 + i * 0x1700, 0x9900, 0x2200);
    const uint16_t* p = Engine().core.paintLayer.pixels;
    return std::vector<uint16_t>(p, p + pixels * 4);
  };
  for (const Case& c : cases) {
    const auto reference = paint(false, 1, c);
    EXPECT_NE(reference, start);
    EXPECT_EQ(paint(true, 1, c), reference) << c.size << " " << c.softness;
    EXPECT_EQ(paint(true, 4, c), reference) << c.size << " " << c.softness;
  }
  CRV_SetImageBrushMode(0);
  CRV_EnableMask(1);
}

}  // namespace
