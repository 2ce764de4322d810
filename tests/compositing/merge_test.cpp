// The layer merges through the exported interface: the page composite and
// its layer masks, layer-into-layer merges, the stroke commit, RGBA32 merges
// and the small compositing settings.
#include "compositing/merge.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "core/alloc.h"
#include "core/engine_state.h"
#include "corvane.h"
#include "history/undo.h"

namespace {

using crv::Engine;
using Px = std::array<uint16_t, 4>;

constexpr int32_t kW = 6, kH = 3;

// The tests work on the engine's global state, so a new image is made before a test and deleted
// after it.
class MergeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CRV_CreateImage(nullptr, kW, kH, 8, 0);
    Engine().core.alphaLayerOpacity = 65535;
  }
  void TearDown() override {
    CRV_DeleteImage();
    // Tests that install a failing allocator leave it in place; without this line the allocations
    // of later tests would fail as well.
    crv::core::SetAllocFailHook(nullptr);
  }

  static uint16_t* Pixels(int32_t slot) { return Engine().core.layers[slot].pixels; }
  static Px At(const uint16_t* p, int32_t x, int32_t y) {
    const uint16_t* q = p + (y * kW + x) * 4;
    return {q[0], q[1], q[2], q[3]};
  }
  static void Put(uint16_t* p, int32_t x, int32_t y, Px v) {
    std::copy(v.begin(), v.end(), p + (y * kW + x) * 4);
  }
  static void Fill(uint16_t* p, Px v) {
    for (int32_t i = 0; i < kW * kH; ++i) std::copy(v.begin(), v.end(), p + i * 4);
  }
  // A slot with pixels, options and one colour everywhere.
  static void Layer(int32_t slot, int32_t visible, const char* mode, Px fill,
                    int32_t opacity = 100) {
    // A failed ASSERT here leaves only this helper; the calling test goes on.
    ASSERT_EQ(CRV_CreateLayer(slot, kW, kH), 1);
    CRV_SetLayerOptions(slot, visible, 0, opacity, mode);
    Fill(Pixels(slot), fill);
  }
  static std::vector<uint16_t> Composite() {
    // The filler shows that CRV_Merge writes the whole buffer: a page with nothing visible must
    // come out as zeros, not 0xABCD.
    std::vector<uint16_t> out(kW * kH * 4, 0xABCD);
    CRV_Merge(out.data());
    return out;
  }
};

constexpr Px kRed{65535, 0, 0, 65535};
constexpr Px kWhite{65535, 65535, 65535, 65535};
constexpr Px kOpaqueBlack{0, 0, 0, 65535};
constexpr Px kClear{0, 0, 0, 0};

TEST_F(MergeTest, PageOfOnlyTheBackgroundIsItsCopy) {
  Layer(1, 1, "Normal", kClear);
  // Alphas run from 0 to 7. Pixel (0, 0) has alpha 0 but blue 65535; merging it onto an empty page
  // would leave zeros, so equality means a straight copy.
  for (int32_t y = 0; y < kH; ++y)
    for (int32_t x = 0; x < kW; ++x)
      Put(Pixels(1), x, y, {uint16_t(x * 1000), uint16_t(y * 7), 65535, uint16_t(x + y)});
  std::vector<uint16_t> base(Pixels(1), Pixels(1) + kW * kH * 4);
  EXPECT_EQ(Composite(), base);  // copied unchanged, even its odd alphas

  CRV_SetLayerOptions(1, 0, 0, 100, "Normal");
  EXPECT_EQ(Composite(), std::vector<uint16_t>(kW * kH * 4, 0));
  CRV_SetLayerOptions(1, 2, 0, 100, "Normal");  // only exactly 1 copies the background
  EXPECT_EQ(Composite(), std::vector<uint16_t>(kW * kH * 4, 0));
}

TEST_F(MergeTest, TraceLayerNeverTakesPart) {
  // The trace slot is visible red and the background hidden, so red would show if slot 0 were
  // drawn.
  Layer(0, 1, "Normal", kRed);
  Layer(1, 0, "Normal", kWhite);
  EXPECT_EQ(Composite(), std::vector<uint16_t>(kW * kH * 4, 0));
}

// "No mask" is index 0, which is also the tracing image's slot: a page must
// composite and merge the same whether or not a tracing image is loaded.
TEST_F(MergeTest, TracingImageNeverMasksALayer) {
  struct Results {
    std::vector<uint16_t> page, rect, merged;
  };
  auto run = [&](bool withTrace) {
    CRV_DeleteImage();
    CRV_CreateImage(nullptr, kW, kH, 8, 0);
    if (withTrace) Layer(0, 0, "Normal", {0, 0, 0, 65535});  // black: would hide everything
    Layer(1, 1, "Normal", {20000, 30000, 40000, 65535});
    Layer(2, 1, "Normal", {65280, 0, 0, 40000});
    Layer(3, 1, "Multiply", {0, 65280, 32640, 50000});  // topmost: no mask slot above
    Results r;
    r.page = Composite();
    r.rect.assign(3 * 2 * 4, 0xABCD);
    CRV_MergeRect(r.rect.data(), 2, 1, 3, 2);
    CRV_MergeLayer(3, 2);
    r.merged.assign(Pixels(2), Pixels(2) + kW * kH * 4);
    return r;
  };
  const Results plain = run(false), traced = run(true);
  EXPECT_EQ(traced.page, plain.page);
  EXPECT_EQ(traced.rect, plain.rect);
  EXPECT_EQ(traced.merged, plain.merged);
  // And the composite really holds the top layers (not a copy of the background).
  EXPECT_NE(At(plain.page.data(), 0, 0), (Px{20000, 30000, 40000, 65535}));
}

// Slot 2 red under a mask slot: black hides it (grey 0 makes a0 = 0), white
// keeps it (65535 * 65535 >> 16 = 65534) and a transparent mask pixel leaves it.
TEST_F(MergeTest, LayerMaskHidesKeepsAndPassesThrough) {
  Layer(2, 1, "Normal", kRed);
  // Three mask pixels cover the cases: opaque black, opaque white, and transparent at (2, 0). When
  // the link is broken (1, 0) must stay red, which also shows that a mask slot is not painted
  // itself.
  auto check = [&](int32_t maskSlot, bool linked) {
    Fill(Pixels(maskSlot), kClear);
    Put(Pixels(maskSlot), 0, 0, kOpaqueBlack);
    Put(Pixels(maskSlot), 1, 0, kWhite);
    std::vector<uint16_t> out = Composite();
    if (linked) {
      EXPECT_EQ(At(out.data(), 0, 0), kClear);
      // The colour stays 65535, not 65280: the page is empty there, so the source is written
      // unblended with its masked alpha.
      EXPECT_EQ(At(out.data(), 1, 0), (Px{65535, 0, 0, 65534}));
    } else {
      EXPECT_EQ(At(out.data(), 0, 0), kRed);
      EXPECT_EQ(At(out.data(), 1, 0), kRed);
    }
    EXPECT_EQ(At(out.data(), 2, 0), kRed);
  };
  Layer(3, 1, "Layer Mask", kClear);
  EXPECT_EQ(crv::compositing::FindLayerMask(2), 3);
  check(3, true);

  // An invisible slot between keeps the link; a visible non-mask slot breaks it.
  CRV_DeleteLayer(3);
  Layer(3, 0, "Normal", kClear);
  Layer(4, 1, "Layer Mask", kClear);
  check(4, true);
  // Slot 3 is fully transparent, so making it visible adds no colour; it changes the link alone.
  CRV_SetLayerOptions(3, 1, 0, 100, "Normal");
  EXPECT_EQ(crv::compositing::FindLayerMask(2), 0);
  check(4, false);
}

TEST_F(MergeTest, MergeLayerWithTheSameAlphaFilterModeCopiesWhereverThereIsAlpha) {
  Layer(2, 1, "Alpha Filter", kClear);
  Layer(3, 1, "Alpha Filter", {9, 9, 9, 65535});
  Put(Pixels(2), 0, 0, {1000, 2000, 3000, 500});
  Put(Pixels(2), 1, 0, {4000, 5000, 6000, 65535});
  CRV_MergeLayer(2, 3);
  // Even alpha 500 replaces the opaque pixel instead of blending with it.
  EXPECT_EQ(At(Pixels(3), 0, 0), (Px{1000, 2000, 3000, 500}));
  EXPECT_EQ(At(Pixels(3), 1, 0), (Px{4000, 5000, 6000, 65535}));
  EXPECT_EQ(At(Pixels(3), 2, 0), (Px{9, 9, 9, 65535}));  // no alpha: untouched
}

// The same-mode rule lets the source replace the destination wherever a0 > 0
// for these modes, whatever the colours (here at opacity 256, strength 255).
TEST_F(MergeTest, SameAlphaModeReplaces) {
  for (const char* mode :
       {"Alpha Normal", "Alpha Filter", "Alpha Black Outline", "Alpha Outline Tint 1",
        "Alpha Outline Tint 2", "Alpha Invert", "Alpha Shader", "Alpha Shader Color",
        "Alpha Shader Texture2", "Alpha Highlight Texture2", "Alpha Smooth"}) {
    SCOPED_TRACE(mode);
    Layer(2, 1, mode, kClear);
    Layer(3, 1, mode, {7, 8, 9, 40000});
    for (int32_t x = 0; x < kW; ++x)
      Put(Pixels(2), x, 1, {uint16_t(100 * x), 65535, 3, uint16_t(1 + 13000 * x)});
    CRV_MergeLayer(2, 3);
    for (int32_t x = 0; x < kW; ++x)
      EXPECT_EQ(At(Pixels(3), x, 1), (Px{uint16_t(100 * x), 65535, 3, uint16_t(1 + 13000 * x)}));
    EXPECT_EQ(At(Pixels(3), 0, 0), (Px{7, 8, 9, 40000}));
  }
}

TEST_F(MergeTest, AlphaLockKeepsEveryAlphaInEveryMode) {
  std::vector<uint16_t> src(kW * kH * 4), dst(kW * kH * 4);
  for (size_t i = 0; i < src.size(); ++i) {
    src[i] = uint16_t(i * 7919 + 13);
    dst[i] = uint16_t(i * 104729 + 5);
  }
  // Index 3 is the first alpha, and a step of 16 empties one pixel in four. These go through the
  // empty-destination branch, where colour may be written but alpha must stay 0.
  for (size_t i = 3; i < dst.size(); i += 16) dst[i] = 0;  // some empty pixels too
  for (int32_t mode = 0; mode <= 54; ++mode)
    for (bool same : {false, true}) {
      std::vector<uint16_t> out = dst;
      // Opacity 200 keeps mode 0 from taking its plain copy, since 201 * 65535 >> 8 is 51454, so
      // the lock is tested on blended pixels.
      crv::compositing::MergeRGBA64(src.data(), 0, 0, kW, kH, kW * 4, nullptr, out.data(), 0, 0,
                                    kW * 4, mode, 0, 200, 255, true, same);
      for (size_t i = 3; i < out.size(); i += 4) ASSERT_EQ(out[i], dst[i]) << mode;
    }
}

class PaintLayerTest : public MergeTest {
 protected:
  void SetUp() override {
    MergeTest::SetUp();
    // 32640 / 65280 is exactly .5, which keeps the expected values easy to work out. The base
    // SetUp has to run first, as the slot belongs to its image.
    Layer(2, 1, "Normal", {32640, 32640, 32640, 65535});
    CRV_SetLayer(2);
    // Commits widen this rectangle, so it is reset for a test to see its own commit alone.
    crv::history::ResetDirtyRect();
  }
  uint16_t* Paint() { return Engine().core.paintLayer.pixels; }
};

TEST_F(PaintLayerTest, EmptyExtentsMergeNothingAndClear) {
  CRV_CreatePaintLayer(100, 100, "Normal");
  // Fill writes straight into the buffer, so the extents stay empty and the red is outside what
  // gets merged. It is cleared all the same: the clear is not limited to the extents.
  Fill(Paint(), kRed);  // outside the (empty) extents
  std::vector<uint16_t> before(Pixels(2), Pixels(2) + kW * kH * 4);
  CRV_MergePaintLayer(2);
  EXPECT_EQ(std::vector<uint16_t>(Pixels(2), Pixels(2) + kW * kH * 4), before);
  EXPECT_EQ(At(Paint(), 0, 0), kClear);
  EXPECT_EQ(Engine().core.paintLayer.left, kW);
}

// Strength 50 % gives 127: a0 = 128 * 65535 >> 8 = 32767 (sa = .4999924)
// over grey .5: R = sa + .5 (1 - sa) = .7499962 -> 48959.75, G = B = .2500038 -> 16320.25.
TEST_F(PaintLayerTest, StrengthScalesTheSourceBeforeOpacity) {
  CRV_CreatePaintLayer(100, 50, "Normal");
  // 50 % of 255 is 127.5, cut to 127.
  EXPECT_EQ(Engine().core.paintLayer.strength, 127);
  Fill(Paint(), {65280, 0, 0, 65535});
  // Right and bottom are exclusive: this covers x 1 to 2 and y 0 to 1, which the undo rectangle
  // below records as right 2 and bottom 1.
  CRV_SetPaintLayerExtents(1, 0, 3, 2);
  CRV_MergePaintLayer(2);
  EXPECT_EQ(At(Pixels(2), 1, 0), (Px{48959, 16320, 16320, 65535}));
  EXPECT_EQ(At(Pixels(2), 2, 1), (Px{48959, 16320, 16320, 65535}));
  EXPECT_EQ(At(Pixels(2), 0, 0), (Px{32640, 32640, 32640, 65535}));  // outside the extents
  EXPECT_EQ(At(Pixels(2), 3, 1), (Px{32640, 32640, 32640, 65535}));
  EXPECT_EQ(At(Pixels(2), 1, 2), (Px{32640, 32640, 32640, 65535}));
  EXPECT_EQ(At(Paint(), 1, 0), kClear);
  // The commit widens the undo rectangle by its inclusive bounds.
  const auto& d = Engine().history.strokeDirtyRect;
  EXPECT_EQ(d.left, 1);
  EXPECT_EQ(d.top, 0);
  EXPECT_EQ(d.right, 2);
  EXPECT_EQ(d.bottom, 1);
}

// Opacity 0 still lets a0 >> 8 = 255 through: 255 * 65280 / 65535 = 254.01 of
// white over black. With strength 0 as well, a0 = 255 and then 255 >> 8 = 0.
TEST_F(PaintLayerTest, OpacityAndStrengthZero) {
  Fill(Pixels(2), kOpaqueBlack);
  CRV_CreatePaintLayer(0, 100, "Normal");
  Fill(Paint(), {65280, 65280, 65280, 65535});
  CRV_SetPaintLayerExtents(0, 0, kW, kH);
  CRV_MergePaintLayer(2);
  EXPECT_EQ(At(Pixels(2), 4, 2), (Px{254, 254, 254, 65535}));

  // The first commit changed the layer and cleared the paint, so both are set up again.
  Fill(Pixels(2), kOpaqueBlack);
  CRV_CreatePaintLayer(0, 0, "Normal");
  Fill(Paint(), {65280, 65280, 65280, 65535});
  CRV_SetPaintLayerExtents(0, 0, kW, kH);
  CRV_MergePaintLayer(2);
  EXPECT_EQ(At(Pixels(2), 4, 2), kOpaqueBlack);
}

TEST_F(PaintLayerTest, CurrentLayerAlphaLockAndExtentsOffThePage) {
  Fill(Pixels(2), {0, 0, 0, 30000});
  CRV_SetLayerOptions(2, 1, 1, 100, "Normal");
  CRV_CreatePaintLayer(100, 100, "Normal");
  // Normal at full alpha is a copy, so the colours arrive exact; 30000 remains because the layer's
  // lock, the third option, withholds the alpha.
  Fill(Paint(), {1000, 2000, 3000, 65535});
  CRV_SetPaintLayerExtents(-5, -5, 100, 100);  // clipped to the page
  CRV_MergePaintLayer(2);
  for (int32_t y = 0; y < kH; ++y)
    for (int32_t x = 0; x < kW; ++x) EXPECT_EQ(At(Pixels(2), x, y), (Px{1000, 2000, 3000, 30000}));
}

TEST_F(PaintLayerTest, ToolAlphaLock) {
  Fill(Pixels(2), {0, 0, 0, 30000});
  // Here the layer's own lock is off and the tool's global one is on, with the same result. It is
  // turned off again so that later tests do not inherit it.
  CRV_SetAlphaLocked(1);
  CRV_CreatePaintLayer(100, 100, "Normal");
  Fill(Paint(), {1000, 2000, 3000, 65535});
  CRV_SetPaintLayerExtents(0, 0, 1, 1);
  CRV_MergePaintLayer(2);
  CRV_SetAlphaLocked(0);
  EXPECT_EQ(At(Pixels(2), 0, 0), (Px{1000, 2000, 3000, 30000}));
}

TEST_F(MergeTest, LayerIntoRectClipsToThePage) {
  Layer(2, 1, "Normal", kRed);
  std::vector<uint16_t> out(4 * 2 * 4, 7);
  // The rectangle starts at (4, 2), so just its first two pixels lie on the page. The others keep
  // their 7: the call leaves them alone instead of clearing them.
  CRV_MergeLayerIntoRect(2, out.data(), kW - 2, kH - 1, 4, 2);  // 2 x 1 of it on the page
  const std::vector<uint16_t> red(kRed.begin(), kRed.end()), seven(4, 7);
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 4; ++x) {
      std::vector<uint16_t> px(out.begin() + (y * 4 + x) * 4, out.begin() + (y * 4 + x) * 4 + 4);
      EXPECT_EQ(px, (x < 2 && y == 0) ? red : seven) << x << "," << y;
    }
  CRV_MergeLayerIntoRect(2, nullptr, 0, 0, 2, 2);     // no output: nothing
  CRV_MergeLayerIntoRect(9, out.data(), 0, 0, 2, 2);  // empty slot: nothing
}

TEST_F(MergeTest, RectOfOneRowAndLayerInto) {
  Layer(1, 1, "Normal", kWhite);
  Layer(2, 1, "Multiply", {32640, 65280, 0, 65535});
  std::vector<uint16_t> row(kW * 4);
  CRV_MergeRect(row.data(), 0, 1, kW, 1);
  // White 65535 is 1.00390625: times .5 = .501953125 -> 32767.5, times 1 clamps, times 0.
  EXPECT_EQ((Px{row[0], row[1], row[2], row[3]}), (Px{32767, 65280, 0, 65535}));

  std::vector<uint16_t> page(kW * kH * 4, 0);
  CRV_MergeLayerInto(2, page.data());  // onto transparent: the source is copied
  EXPECT_EQ(At(page.data(), 5, 2), (Px{32640, 65280, 0, 65535}));
}

TEST_F(MergeTest, ColorAtMerged) {
  Layer(1, 1, "Normal", kWhite);
  Layer(2, 1, "Normal", {0x1200, 0x3400, 0x5600, 0x7800});
  // Normal of .0703 / .2031 / .3359 at sa = .4688 over 1.0039 white: not pinned here,
  // only its packing: alpha stays 65535, so the top byte is FF.
  const uint32_t c = uint32_t(CRV_GetColorAtMerged(2, 1));
  EXPECT_EQ(c >> 24, 0xFFu);
  std::vector<uint16_t> page(kW * kH * 4);
  CRV_Merge(page.data());
  const Px p = At(page.data(), 2, 1);
  EXPECT_EQ(c, uint32_t(p[3] >> 8) << 24 | uint32_t(p[0] >> 8) << 16 | uint32_t(p[1] >> 8) << 8 |
                   uint32_t(p[2] >> 8));
  // Off the page the result has a zero top byte; merged opaque white has FF there, so the two can
  // be told apart.
  EXPECT_EQ(CRV_GetColorAtMerged(-1, 0), 0xFFFFFF);
  EXPECT_EQ(CRV_GetColorAtMerged(kW, 0), 0xFFFFFF);
  // The hook refuses every request, so the temporary memory cannot be had. The call then returns 0
  // rather than a colour.
  crv::core::SetAllocFailHook([](size_t) { return true; });
  EXPECT_EQ(CRV_GetColorAtMerged(0, 0), 0);
}

TEST_F(MergeTest, RGBA32LayerIsExpandedAndMerged) {
  Layer(2, 1, "Normal", {9, 9, 9, 65535});
  std::vector<uint8_t> rgba(kW * kH * 4, 0);
  rgba[0] = 255, rgba[3] = 255;  // pixel 0: opaque red; the rest transparent
  CRV_MergeRGBA32Layer(rgba.data(), 2, 0, 256);
  EXPECT_EQ(At(Pixels(2), 0, 0), (Px{65280, 0, 0, 65280}));  // 255 << 8, copied (a > 65279)
  EXPECT_EQ(At(Pixels(2), 1, 0), (Px{9, 9, 9, 65535}));
  CRV_MergeRGBA32Layer(nullptr, 2, 0, 256);
  crv::core::SetAllocFailHook([](size_t) { return true; });
  // Pixel 1 is made opaque red so that a merge would be visible; its unchanged value shows that
  // nothing was merged.
  rgba[4] = 255, rgba[7] = 255;
  CRV_MergeRGBA32Layer(rgba.data(), 2, 0, 256);  // no temporary page: nothing
  EXPECT_EQ(At(Pixels(2), 1, 0), (Px{9, 9, 9, 65535}));
}

TEST(CompositingSettings, MixModeTracingAndSmoothLum4) {
  // The rest is 256 - 127 = 129, and 127 is the neutral amount, so both biases are 0.
  CRV_SetMixMode(0, 127);
  EXPECT_EQ(Engine().compositing.mixType, 0);
  EXPECT_EQ(Engine().compositing.mixRest, 129);
  EXPECT_EQ(Engine().compositing.mixBias10, 0);
  EXPECT_EQ(Engine().compositing.mixBias16, 0);
  CRV_SetMixMode(40, 254);  // (254 - 127) / 127 = 1
  EXPECT_EQ(Engine().compositing.mixType, 40);
  EXPECT_EQ(Engine().compositing.mixAmount, 254);
  EXPECT_EQ(Engine().compositing.mixBias10, 10);
  EXPECT_EQ(Engine().compositing.mixBias16, 16);
  CRV_SetMixMode(40, 0);  // -127 / 127 = -1
  EXPECT_EQ(Engine().compositing.mixBias16, -16);

  // 0x101 reads back as 1, so bit 8 does not survive.
  CRV_SetTracingMode(0x101);
  EXPECT_EQ(Engine().compositing.tracingMode, 1);
  CRV_SetTracingMode(0);

  // slope = 57344 / 57344; knee = trunc(0 * .875 + 8191); boost = 1 * 57344 / 57344 * .5.
  CRV_SetAlphaSmoothLum4Values(0, 57344, 0, 1.0f);
  // 57344 is 65535 - 8191, the alpha span above the cut-off, so a range of the same size from low
  // to high gives slope 1.
  EXPECT_EQ(Engine().compositing.smoothLumSlope, 1.0f);
  EXPECT_EQ(Engine().compositing.smoothLumKnee, 8191);
  EXPECT_EQ(Engine().compositing.smoothLumBoost, 0.5f);
  EXPECT_EQ(Engine().compositing.smoothLumHigh, 57344);
  // A knee that can never be passed keeps a finite boost.
  CRV_SetAlphaSmoothLum4Values(0, 65535, 70000, 1.0f);
  // trunc(70000 * .875 + 8191) = 69441 lies above the highest alpha, so the boost of mode 48 stays
  // out of play; it must still be a finite number.
  EXPECT_GT(Engine().compositing.smoothLumKnee, 65535);
  EXPECT_TRUE(std::isfinite(Engine().compositing.smoothLumBoost));
  CRV_SetAlphaLumHighlightStrength(0.25f);
  CRV_SetAlphaLumHighlightTransparent(0.75f);
  EXPECT_EQ(Engine().compositing.lumHighlightStrength, 0.25f);
  EXPECT_EQ(Engine().compositing.lumHighlightTransparent, 0.75f);
  // The settings are global; without this the next test would start with them.
  Engine().compositing = {};
}

}  // namespace
