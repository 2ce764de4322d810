#include "display/render.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/engine_state.h"
#include "corvane.h"

namespace {

using crv::Engine;

struct Bgr {
  int b, g, r;
  bool operator==(const Bgr& o) const { return b == o.b && g == o.g && r == o.r; }
};
std::ostream& operator<<(std::ostream& os, const Bgr& p) {
  return os << "(b " << p.b << ", g " << p.g << ", r " << p.r << ")";
}

constexpr uint8_t kSentinel = 0xA5;

class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override { NewPage(64, 64); }
  void TearDown() override {
    CRV_DeleteImage();
    CRV_SetTracingMode(0);
    CRV_DisplayMask(0);
    CRV_SetMaskOptions(0, 0, 0, 0, 0, 0, 0);
    CRV_SetTransCheckerColor(0x9FFF, 0xFFFF);
    CRV_SetAlphaLocked(0);
  }

  void NewPage(int w, int h) {
    CRV_DeleteImage();
    CRV_CreateImage(nullptr, w, h, 16, 0);
    width = w, height = h;
    CRV_SetViewSize(1000, 1000);
    CRV_SetScale(1, 1.0f);
  }
  // A layer filled with one pixel value, shown with the given mode and opacity.
  void Layer(int index, uint16_t r, uint16_t g, uint16_t b, uint16_t a, const char* mode = "Normal",
             int visible = 1, int opacityPercent = 100) {
    ASSERT_EQ(CRV_CreateLayer(index, width, height), 1);
    Fill(index, r, g, b, a);
    CRV_SetLayerOptions(index, visible, 0, opacityPercent, mode);
  }
  uint16_t* Px(int index, int x, int y) {
    return Engine().core.layers[index].pixels + (int64_t(y) * width + x) * 4;
  }
  void Fill(int index, uint16_t r, uint16_t g, uint16_t b, uint16_t a) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) Set(Px(index, x, y), r, g, b, a);
  }
  static void Set(uint16_t* p, uint16_t r, uint16_t g, uint16_t b, uint16_t a) {
    p[0] = r, p[1] = g, p[2] = b, p[3] = a;
  }
  // Renders into a sentinel-filled buffer with a stride wider than any row.
  void Render(int x, int y, int w, int h) {
    out.assign(size_t(stride) * 200, kSentinel);
    CRV_Render(out.data(), stride, x, y, w, h);
  }
  Bgr At(int c, int r) const {
    const uint8_t* p = &out[size_t(r) * stride + size_t(c) * 3];
    return {p[0], p[1], p[2]};
  }
  // Output columns and rows written: everything else must still be the sentinel.
  void ExpectWritten(int cols, int rows) const {
    for (int r = 0; r < 200; ++r)
      for (int i = 0; i < stride; ++i) {
        const bool inside = r < rows && i < cols * 3;
        if (!inside)
          ASSERT_EQ(out[size_t(r) * stride + i], kSentinel) << "row " << r << " byte " << i;
      }
  }

  int width = 0, height = 0;
  int stride = 3 * 300 + 7;
  std::vector<uint8_t> out;
};

TEST_F(RenderTest, WritesNothingWithoutViewOrCurrentLayer) {
  Layer(1, 65535, 65535, 65535, 65535);
  Render(0, 0, 8, 8);  // no current layer yet
  ExpectWritten(0, 0);
  CRV_SetLayer(1);
  CRV_SetViewSize(0, 0);
  Render(0, 0, 8, 8);
  ExpectWritten(0, 0);
  CRV_SetViewSize(8, 0);
  Render(0, 0, 8, 8);
  ExpectWritten(0, 0);
}

TEST_F(RenderTest, BackgroundRendersOpaqueWhateverItsAlpha) {
  Layer(1, 0x1234, 0x5678, 0x9ABC, 0);
  CRV_SetLayer(1);
  Render(0, 0, 4, 2);
  // A := 65535 on slot 1, so no checker: bytes are the high bytes.
  EXPECT_EQ(At(0, 0), (Bgr{0x9A, 0x56, 0x12}));
  EXPECT_EQ(At(3, 1), (Bgr{0x9A, 0x56, 0x12}));
  ExpectWritten(4, 2);
}

TEST_F(RenderTest, TransparencyShowsTheCheckerboard) {
  Layer(1, 65535, 65535, 65535, 65535, "Normal", 0);  // hidden background
  Layer(2, 0, 0, 0, 0);
  CRV_SetLayer(2);
  Render(0, 0, 64, 64);
  // A = 0: X = (((65535 - 0) * tone) >> 8) >> 8: 0x9FFF gives 40958 (byte 159),
  // 0xFFFF gives 65534 (byte 255). Odd cells ((c >> 5) + (r >> 5)) take tone 1.
  EXPECT_EQ(At(0, 0), (Bgr{255, 255, 255}));
  EXPECT_EQ(At(31, 31), (Bgr{255, 255, 255}));
  EXPECT_EQ(At(32, 0), (Bgr{159, 159, 159}));
  EXPECT_EQ(At(0, 32), (Bgr{159, 159, 159}));
  EXPECT_EQ(At(32, 32), (Bgr{255, 255, 255}));

  // Half alpha over tone 2 at (0, 0) on black: (32767 * 65535) >> 8 >> 8 = 32766.
  Fill(2, 0, 0, 0, 32768);
  Render(0, 0, 4, 4);
  EXPECT_EQ(At(0, 0), (Bgr{127, 127, 127}));

  // Only the low 16 bits of a tone are kept: 0x12345 -> 0x2345;
  // (65535 * 0x2345) >> 8 >> 8 = 9028 (byte 35).
  Fill(2, 0, 0, 0, 0);
  CRV_SetTransCheckerColor(0x12345, 0);
  Render(0, 0, 64, 64);
  EXPECT_EQ(At(32, 0), (Bgr{35, 35, 35}));
  EXPECT_EQ(At(0, 0), (Bgr{0, 0, 0}));
}

TEST_F(RenderTest, BlendsLayersThroughTheFloatingAccumulator) {
  struct Case {
    const char* mode;
    uint16_t bottom;      // grey of the opaque background
    uint16_t r, g, b, a;  // the layer above
    Bgr expected;
  } cases[] = {
      // Normal, sa = 32768/65535 over white (1.0039 on the 65280 scale, da = 1):
      // R = sa + 1.0039 (1 - sa) clamps to 1 -> 255; G = B = 1.0039 (1 - sa) = 32767/65280 -> 127.
      {"Normal", 65535, 65280, 0, 0, 32768, {127, 127, 255}},
      // Multiply of opaque 65280 over grey 32640: S = 1, D = 0.5, R = S D = 0.5 -> 32640 -> 127.
      {"Multiply", 32640, 65280, 65280, 65280, 65535, {127, 127, 127}},
      // Screen of opaque 32640 over 32640: 0.5 + 0.5 - 0.25 = 0.75 -> 48960 -> 191.
      {"Screen", 32640, 32640, 32640, 32640, 65535, {191, 191, 191}},
      // Opaque Normal from 65280 alpha is taken exactly (alpha := 65535), no blend.
      {"Normal", 65535, 0x1200, 0x3400, 0x5600, 65280, {0x56, 0x34, 0x12}},
      // Alpha Filter (33) on a transparent pixel: colour white, a = 65535 - 0.
      {"Alpha Filter", 0, 0, 0, 0, 0, {255, 255, 255}},
      // Texturize3 layers feed the texture and are never composited.
      {"Texturize3", 65535, 65280, 0, 0, 65535, {255, 255, 255}},
  };
  for (const Case& c : cases) {
    Layer(1, c.bottom, c.bottom, c.bottom, 65535);
    Layer(2, c.r, c.g, c.b, c.a, c.mode);
    CRV_SetLayer(1);
    Render(0, 0, 2, 2);
    EXPECT_EQ(At(1, 1), c.expected) << c.mode;
  }
}

TEST_F(RenderTest, OpacityScalesAlphaBeforeCompositing) {
  // Opacity 50 % = 128: a = (129 * 65535) >> 8 = 33023 on an empty accumulator
  // (slot 1 hidden): exact black at alpha 33023 over tone 2 at (0, 0):
  // X = ((65535 - 33023) * 65535) >> 8 >> 8 = 32511 -> byte 126.
  Layer(1, 0, 0, 0, 0, "Normal", 0);
  Layer(2, 0, 0, 0, 65535, "Normal", 1, 50);
  CRV_SetLayer(2);
  Render(0, 0, 1, 1);
  EXPECT_EQ(At(0, 0), (Bgr{126, 126, 126}));
}

TEST_F(RenderTest, StrokeFoldsIntoTheNearestListedLayer) {
  Layer(1, 65535, 65535, 65535, 65535);
  Layer(2, 0, 0, 0, 0, "Normal", 0);  // the current layer, hidden
  Layer(3, 0, 0, 0, 0);               // transparent layer above
  CRV_SetLayer(2);
  ASSERT_EQ(CRV_CreatePaintLayer(100, 100, "Normal"), 0);
  Set(Engine().core.paintLayer.pixels + (5 * width + 5) * 4, 0, 0, 65535, 65535);

  // Hidden current layer: the stroke shows on slot 1, the nearest listed below.
  Render(0, 0, 8, 8);
  EXPECT_EQ(At(5, 5), (Bgr{255, 0, 0}));
  EXPECT_EQ(At(4, 5), (Bgr{255, 255, 255}));

  // Visible current layer: the stroke shows there (transparent layer, opaque stroke).
  CRV_SetLayerOptions(2, 1, 0, 100, "Normal");
  Render(0, 0, 8, 8);
  EXPECT_EQ(At(5, 5), (Bgr{255, 0, 0}));

  // No listed layer below the hidden current one: the stroke is not shown.
  CRV_SetLayerOptions(1, 0, 0, 100, "Normal");
  CRV_SetLayerOptions(2, 0, 0, 100, "Normal");
  Render(0, 0, 8, 8);
  EXPECT_EQ(At(5, 5), (Bgr{255, 255, 255}));  // checker, tone 2
}

// The opaque background stays opaque after the stroke folds into it: a paint
// pixel of alpha 65534 shows as its pure colour, with the current layer
// hidden exactly as with it visible (no checker mixed in).
TEST_F(RenderTest, StrokeOnTheHiddenLayerKeepsTheBackgroundOpaque) {
  Layer(1, 65535, 65535, 65535, 65535);
  Layer(2, 0, 0, 0, 0);
  CRV_SetLayer(2);
  ASSERT_EQ(CRV_CreatePaintLayer(100, 100, "Normal"), 0);
  Set(Engine().core.paintLayer.pixels, 0, 0, 65280, 65534);
  Set(Engine().core.paintLayer.pixels + 4, 0, 0, 65280, 65280);
  for (const bool withMask : {false, true}) {
    SCOPED_TRACE(withMask);
    if (withMask) Layer(3, 0, 0, 0, 0, "Layer Mask");  // transparent: masks nothing
    CRV_SetLayerOptions(2, 1, 0, 100, "Normal");
    Render(0, 0, 2, 1);
    const Bgr shown0 = At(0, 0), shown1 = At(1, 0);
    EXPECT_EQ(shown0, (Bgr{255, 0, 0}));
    CRV_SetLayerOptions(2, 0, 0, 100, "Normal");
    Render(0, 0, 2, 1);
    EXPECT_EQ(At(0, 0), shown0);
    EXPECT_EQ(At(1, 0), shown1);
  }
}

TEST_F(RenderTest, StrokeKeepsLayerAlphaWhenLocked) {
  // Layer transparent everywhere; a locked layer keeps alpha 0, so the
  // folded stroke stays invisible (checker) although its colour was written.
  Layer(1, 0, 0, 0, 0, "Normal", 0);
  Layer(2, 0, 0, 0, 0);
  CRV_SetLayer(2);
  CRV_CreatePaintLayer(100, 100, "Normal");
  Set(Engine().core.paintLayer.pixels, 65535, 0, 0, 65535);
  Render(0, 0, 1, 1);
  EXPECT_EQ(At(0, 0), (Bgr{0, 0, 255}));
  CRV_SetAlphaLocked(1);
  Render(0, 0, 1, 1);
  EXPECT_EQ(At(0, 0), (Bgr{255, 255, 255}));
}

TEST_F(RenderTest, LayerMaskScalesTheLayerBelow) {
  Layer(1, 65535, 65535, 65535, 65535, "Normal", 0);
  Layer(2, 65280, 0, 0, 65535);
  Layer(3, 0, 0, 0, 0, "Layer Mask");
  CRV_SetLayer(2);
  Set(Px(3, 0, 0), 0, 0, 0, 65535);              // black: hides slot 2
  Set(Px(3, 1, 0), 65535, 65535, 65535, 65535);  // white: keeps it (alpha 65534)
  Set(Px(3, 3, 0), 32768, 32768, 32768, 65535);  // grey: halves it
  Render(0, 0, 4, 1);
  // Black mask: A = 0 -> the checker's tone 2 shows.
  EXPECT_EQ(At(0, 0), (Bgr{255, 255, 255}));
  // Transparent mask pixel: unmasked, opaque red; the mask layer adds sa = 0.
  EXPECT_EQ(At(2, 0), (Bgr{0, 0, 255}));
  // White: A = (65535 * 65535) >> 16 = 65534; red stays 65280, the checker
  // mixes 1/65535 of tone 2: B = G = ((1 * 65535) >> 8) >> 8 = 0, R = 254.
  EXPECT_EQ(At(1, 0), (Bgr{0, 0, 254}));
  // Grey: A = (32768 * 65535) >> 16 = 32767 over tone 2: B = G = ((32768 * 65535) >> 8) >> 8
  // = 32767 (byte 127, or 128 when the floating alpha loses its last bit);
  // R = ((32767 * 65280) >> 8 + (32768 * 65535) >> 8) >> 8 = 65406 -> 255.
  const Bgr grey = At(3, 0);
  EXPECT_NEAR(grey.b, 127, 1);
  EXPECT_NEAR(grey.g, 127, 1);
  EXPECT_EQ(grey.r, 255);

  // A mask over the opaque background does not hide it.
  CRV_SetLayerOptions(1, 1, 0, 100, "Normal");
  CRV_SetLayerOptions(2, 0, 0, 100, "Normal");
  CRV_SetLayerOptions(3, 1, 0, 100, "Layer Mask");
  Render(0, 0, 1, 1);
  EXPECT_EQ(At(0, 0), (Bgr{255, 255, 255}));
}

TEST_F(RenderTest, TracingAndSlotZero) {
  Layer(0, 65280, 0, 0, 65535);  // tracing image: cleared by CreateLayer, refilled here
  Layer(1, 65535, 65535, 65535, 65535);
  CRV_SetLayer(1);
  Render(0, 0, 1, 1);
  EXPECT_EQ(At(0, 0), (Bgr{255, 255, 255}));  // slot 0 is never composited
  CRV_SetTracingMode(1);
  Render(0, 0, 1, 1);
  // R = (65280 + 65535) >> 1 = 65407 -> 255; G = B = 65535 >> 1 = 32767 -> 127.
  EXPECT_EQ(At(0, 0), (Bgr{127, 127, 255}));
}

// Slot 0 is neither listed nor a mask: the render of a page is the same with
// and without a tracing image loaded while tracing is off.
TEST_F(RenderTest, TracingImageNeverMasksALayer) {
  auto render = [&](bool withTrace) {
    NewPage(64, 64);
    if (withTrace) Layer(0, 0, 0, 0, 65535);
    Layer(1, 20000, 30000, 40000, 65535);
    Layer(2, 65280, 0, 0, 40000);
    Layer(3, 0, 65280, 32640, 50000, "Multiply");
    CRV_SetLayer(3);
    Render(0, 0, 4, 4);
    return out;
  };
  const std::vector<uint8_t> plain = render(false);
  EXPECT_EQ(render(true), plain);
}

TEST_F(RenderTest, MaskOverlayTintsProtectedPixels) {
  Layer(1, 65535, 65535, 65535, 65535);
  CRV_SetLayer(1);
  uint16_t* mask = Engine().mask.mask;
  mask[0] = 0;                                  // (0, 0): protected, even cell
  mask[32] = 0;                                 // (32, 0): protected, odd cell
  CRV_SetMaskOptions(255, 0, 0, 0, 0, 255, 0);  // odd cells red, even cells blue
  CRV_DisplayMask(1);
  Render(0, 0, 40, 1);
  // Half strength: m = (0 >> 1) + 32767, inv = 32768:
  // untinted channel ((32767 * 65535) >> 8) >> 16 = 127, tinted + 32768 * 255 -> 255.
  EXPECT_EQ(At(0, 0), (Bgr{255, 127, 127}));
  EXPECT_EQ(At(32, 0), (Bgr{127, 127, 255}));
  EXPECT_EQ(At(1, 0), (Bgr{255, 255, 255}));  // selected: untinted
  // Full strength: m = 0, inv = 65535: tinted (65535 * 255) >> 16 = 254, others 0.
  CRV_SetMaskOptions(255, 0, 0, 0, 0, 255, 1);
  Render(0, 0, 40, 1);
  EXPECT_EQ(At(0, 0), (Bgr{254, 0, 0}));
  // Not shown while the mask is disabled or not displayed.
  CRV_EnableMask(0);
  Render(0, 0, 1, 1);
  EXPECT_EQ(At(0, 0), (Bgr{255, 255, 255}));
  CRV_EnableMask(1);
  CRV_DisplayMask(0);
  Render(0, 0, 1, 1);
  EXPECT_EQ(At(0, 0), (Bgr{255, 255, 255}));
}

// Page pixel (x, y) of a distinct-colour background: R = x << 8, G = y << 8.
class RenderGeometryTest : public RenderTest {
 protected:
  void SetUp() override {
    NewPage(40, 30);
    Layer(1, 0, 0, 0, 65535);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        Set(Px(1, x, y), uint16_t(x << 8), uint16_t(y << 8), 7 << 8, 0);
    CRV_SetLayer(1);
  }
  void ExpectShows(int c, int r, int x, int y) {
    EXPECT_EQ(At(c, r), (Bgr{7, y, x})) << "output " << c << "," << r;
  }
};

TEST_F(RenderGeometryTest, OneToOneClampsToPageAndView) {
  Render(-5, 25, 100, 100);  // x := 0, w := 40; h := 30 - 25
  ExpectWritten(40, 5);
  ExpectShows(0, 0, 0, 25);
  ExpectShows(39, 4, 39, 29);
  CRV_SetViewSize(3, 2);
  Render(10, 10, 20, 20);
  ExpectWritten(3, 2);
  ExpectShows(2, 1, 12, 11);
  Render(40, 0, 5, 5);  // starts past the edge
  ExpectWritten(0, 0);
  CRV_SetScale(2, 2.0f);  // equal values are 1:1 too
  Render(1, 1, 2, 2);
  ExpectWritten(2, 2);
}

TEST_F(RenderGeometryTest, ReductionStepsByTheFractionalScale) {
  CRV_SetScale(1, 2.5f);
  Render(0, 0, 20, 20);
  // x1 = trunc(20 / 2.5 - 1) = 7: 8 columns; the accumulator gives page
  // columns floor(c * 2.5) = 0, 2, 5, 7, 10, 12, 15, 17 (rows alike).
  ExpectWritten(8, 8);
  const int steps[] = {0, 2, 5, 7, 10, 12, 15, 17};
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c) ExpectShows(c, r, steps[c], steps[r]);
  Render(3, 4, 40, 40);   // clamped to 37 x 26: trunc(3 + 37 / 2.5 - 1) = 16 -> 14 columns
  ExpectWritten(14, 10);  // trunc(4 + 26 / 2.5 - 1) = 13 -> 10 rows
  ExpectShows(13, 9, 3 + 32, 4 + 22);
  CRV_SetViewSize(3, 1000);
  Render(0, 0, 20, 20);
  ExpectWritten(3, 8);
}

TEST_F(RenderGeometryTest, EnlargementRepeatsEachPagePixel) {
  CRV_SetScale(3, 1.0f);
  Render(2, 1, 4, 4);  // x1 = 2 + 12 - 1: 12 x 12 output pixels
  ExpectWritten(12, 12);
  for (int r = 0; r < 12; ++r)
    for (int c = 0; c < 12; ++c) ExpectShows(c, r, 2 + c / 3, 1 + r / 3);
  CRV_SetViewSize(7, 5);  // a view cut through a block
  Render(2, 1, 4, 4);
  ExpectWritten(7, 5);
  ExpectShows(6, 4, 4, 2);
  CRV_SetScale(0, -1.0f);  // no whole factor: nothing to enlarge by
  Render(0, 0, 4, 4);
  ExpectWritten(0, 0);
}

TEST_F(RenderGeometryTest, SkipsLayersOfAnotherSize) {
  // After a resize the layers keep their old size until recreated: the render
  // must not read them with the new geometry.
  CRV_NewSize(nullptr, 60, 50, 16, 0);
  Render(0, 0, 60, 50);
  ExpectWritten(0, 0);  // the current layer has the old size: nothing written
}

TEST(ViewStateTest, SettersStoreAndPagesReset) {
  CRV_SetScale(4, 2.5f);
  CRV_SetViewSize(640, 480);
  CRV_SetOffset(-3, 9);
  CRV_SetAOI(1, 2, 3, 4);
  const auto& v = Engine().display;
  EXPECT_EQ(v.viewScaleInt, 4);
  EXPECT_EQ(v.viewScaleFloat, 2.5f);
  EXPECT_EQ(v.viewOffsetX, -3);
  EXPECT_EQ(v.viewOffsetY, 9);
  EXPECT_EQ(v.aoi[3], 4);
  CRV_CreateImage(nullptr, 10, 10, 8, 0);
  EXPECT_EQ(v.viewScaleInt, 1);
  EXPECT_EQ(v.viewScaleFloat, 1.0f);
  EXPECT_EQ(v.viewOffsetX, 0);
  EXPECT_EQ(v.viewWidth, 640);  // the view size survives page changes
  CRV_SetScale(5, 3.0f);
  CRV_NewSize(nullptr, 12, 12, 8, 0);
  EXPECT_EQ(v.viewScaleInt, 1);
  CRV_DeleteImage();
  CRV_SetViewSize(0, 0);
}

}  // namespace
