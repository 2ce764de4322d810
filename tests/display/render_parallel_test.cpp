#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "core/engine_state.h"
#include "core/merge_modes.h"
#include "corvane.h"
#include "display/composite_row.h"
#include "display/render.h"
#include "display/render_plan.h"

namespace {

using crv::Engine;

// A busy page: every kind of list entry, a stroke, tracing and the mask overlay.
class RenderParallelTest : public ::testing::Test {
 protected:
  static constexpr int kW = 320, kH = 240;
  void SetUp() override {
    CRV_CreateImage(nullptr, kW, kH, 16, 0);
    std::mt19937 rng(6);
    const char* modes[] = {"Normal",
                           "Multiply",
                           "Overlay",
                           "Soft Light",
                           "Color",
                           "HSL Hue",
                           "Texturize",
                           "Alpha Smooth",
                           "Layer Mask",
                           "Difference",
                           "Alpha Shader Texture2",
                           "Add"};
    for (int i = 0; i <= 12; ++i) {
      ASSERT_EQ(CRV_CreateLayer(i, kW, kH), 1);
      Randomize(Engine().core.layers[i].pixels, rng);
      if (i >= 1) CRV_SetLayerOptions(i, 1, 0, 30 + 5 * i, i == 1 ? "Normal" : modes[i - 1]);
    }
    CRV_SetLayer(5);
    CRV_CreatePaintLayer(80, 60, "Multiply");
    Randomize(Engine().core.paintLayer.pixels, rng);
    CRV_SetTracingMode(1);
    for (int64_t i = 0; i < int64_t(kW) * kH; ++i) Engine().mask.mask[i] = uint16_t(rng());
    CRV_SetMaskOptions(200, 10, 30, 0, 90, 250, 0);
    CRV_DisplayMask(1);
    CRV_SetViewSize(kW * 3, kH * 3);
  }
  void TearDown() override {
    CRV_DeleteImage();
    CRV_SetTracingMode(0);
    CRV_DisplayMask(0);
    CRV_SetThreadCount(0);
    crv::display::SetSerialRenderForTesting(false);
    crv::display::SetOnePixelRenderForTesting(false);
  }
  static void Randomize(uint16_t* p, std::mt19937& rng) {
    for (int64_t i = 0; i < int64_t(kW) * kH * 4; ++i) {
      const uint32_t v = rng();
      // Many fully transparent and fully opaque pixels, so every shortcut runs.
      p[i] = (i & 3) == 3 ? ((v & 7) == 0   ? 0
                             : (v & 7) == 1 ? 65535
                                            : uint16_t(v >> 8))
                          : uint16_t(v >> 8);
    }
  }
  std::vector<uint8_t> RenderOnce(bool serial, int threads, int w = kW, int h = kH) {
    crv::display::SetSerialRenderForTesting(serial);
    CRV_SetThreadCount(threads);
    const int stride = w * 3 * 3 + 5;
    std::vector<uint8_t> out(size_t(stride) * h * 3, 0x5A);
    CRV_Render(out.data(), stride, 3, 2, w, h);
    return out;
  }
};

TEST_F(RenderParallelTest, ParallelRowsMatchTheSerialRender) {
  struct Scale {
    int32_t i;
    float f;
  } scales[] = {{1, 1.0f}, {1, 1.7f}, {1, 4.0f}, {3, 1.0f}};
  for (const Scale& s : scales) {
    CRV_SetScale(s.i, s.f);
    const std::vector<uint8_t> serial = RenderOnce(true, 1);
    // Guards against two untouched buffers comparing equal.
    EXPECT_NE(serial, std::vector<uint8_t>(serial.size(), 0x5A)) << s.f;
    EXPECT_EQ(RenderOnce(false, 8), serial) << s.i << " " << s.f;
    EXPECT_EQ(RenderOnce(false, 3), serial) << s.i << " " << s.f;
  }
}

struct Scale {
  int32_t i;
  float f;
};
constexpr Scale kScales[] = {{1, 1.0f}, {1, 1.7f}, {1, 4.0f}, {3, 1.0f}};

// The pair and run paths against the one-pixel path on the busy page
// (stroke, tracing, layer mask, alpha modes, mask overlay), then without
// tracing and overlay (where opaque pixels store in runs), serial and on
// threads.
TEST_F(RenderParallelTest, PairPathsMatchTheOnePixelPath) {
  for (int overlays = 1; overlays >= 0; --overlays) {
    CRV_SetTracingMode(overlays);
    CRV_DisplayMask(overlays);
    for (const Scale& s : kScales) {
      CRV_SetScale(s.i, s.f);
      crv::display::SetOnePixelRenderForTesting(true);
      const std::vector<uint8_t> reference = RenderOnce(true, 1);
      crv::display::SetOnePixelRenderForTesting(false);
      EXPECT_EQ(RenderOnce(true, 1), reference) << overlays << " " << s.i << " " << s.f;
      EXPECT_EQ(RenderOnce(false, 6), reference) << overlays << " " << s.i << " " << s.f;
    }
  }
}

// Every merge mode as a plain layer between two others, over an opaque
// background and over nothing, with and without opacity: pairs over opaque
// and over translucent composites, pairs broken by transparent, opaque and
// empty neighbours, at consecutive, stepped and scattered columns. Compared
// as 16-bit results, where a one-ulp change of a fraction shows.
TEST_F(RenderParallelTest, EveryModeMatchesTheOnePixelPath) {
  using crv::display::Pixel16;
  for (int i = 4; i <= 12; ++i) CRV_SetLayerOptions(i, 0, 0, 100, "Normal");
  CRV_SetLayerOptions(2, 1, 0, 100, "Overlay");
  auto& layers = Engine().core.layers;
  std::vector<int32_t> columns[3];
  std::mt19937 rng(9);
  for (int32_t c = 0; c < kW; ++c) {
    columns[0].push_back(c);
    if (c % 3 == 0) columns[1].push_back(c);
    columns[2].push_back(int32_t(rng() % kW));
  }
  auto composite = [&](const std::vector<int32_t>& cols, int32_t row, bool onePixel) {
    crv::display::SetOnePixelCompositeForTesting(onePixel);
    const crv::display::CompositeList list =
        crv::display::BuildCompositeList(layers, Engine().core.layers[5].pixels, nullptr, kW, kH);
    crv::display::CompositeSetup setup;
    setup.list = &list;
    setup.alphaParams = crv::compositing::CurrentAlphaModeParams();
    setup.rowStride = Engine().core.pageRowStride;
    std::vector<Pixel16> px(cols.size());
    crv::display::CompositeRow(setup, row, cols.data(), int32_t(cols.size()), px.data());
    std::vector<uint32_t> flat;
    for (const Pixel16& p : px) flat.insert(flat.end(), {p.r, p.g, p.b, p.a});
    return flat;
  };
  for (int32_t mode = 0; mode <= crv::core::kMaxMergeMode; ++mode) {
    if (mode == 52) continue;  // a layer mask is not a blend
    for (int variant = 0; variant < 4; ++variant) {
      layers[1].visible = variant < 2 ? 1 : 0;
      layers[3].mergeMode = mode;
      layers[3].opacity = variant % 2 == 0 ? 256 : 150;
      for (int k = 0; k < 3; ++k)
        for (int32_t row = 0; row < kH; row += 23)
          ASSERT_EQ(composite(columns[k], row, false), composite(columns[k], row, true))
              << "mode " << mode << " variant " << variant << " columns " << k << " row " << row;
    }
  }
}

}  // namespace
