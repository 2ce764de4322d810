/*
 * Renders one random page serially and then on several threads, and requires the same bytes from
 * both. SetUp builds the page and the view, RenderOnce picks the serial or threaded path and fills
 * a fresh buffer, and the test repeats the comparison at four scales. The serial switch, thread
 * count, tracing and mask display are global, so TearDown puts them back.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "core/engine_state.h"
#include "corvane.h"
#include "display/render.h"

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
      // Layers 1 to 12 take the 12 modes in order through modes[i - 1]; layer 0 is skipped, as its
      // index would be -1.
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
  }
  static void Randomize(uint16_t* p, std::mt19937& rng) {
    for (int64_t i = 0; i < int64_t(kW) * kH * 4; ++i) {
      // The low three bits of v pick the alpha, 0 and 65535 for one value in eight each, and the
      // remaining cases take bits 8 to 23.
      const uint32_t v = rng();
      // Many fully transparent and fully opaque pixels, so every shortcut runs.
      p[i] = (i & 3) == 3 ? ((v & 7) == 0   ? 0
                             : (v & 7) == 1 ? 65535
                                            : uint16_t(v >> 8))
                          : uint16_t(v >> 8);
    }
  }
  std::vector<uint8_t> RenderOnce(bool serial, int threads) {
    crv::display::SetSerialRenderForTesting(serial);
    CRV_SetThreadCount(threads);
    // Five spare bytes end each 2880-byte row; they keep the 0x5A fill in both buffers unless a
    // render strays into them.
    const int stride = kW * 3 * 3 + 5;
    std::vector<uint8_t> out(size_t(stride) * kH * 3, 0x5A);
    CRV_Render(out.data(), stride, 3, 2, kW, kH);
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

}  // namespace
