// A small page with layers 0..3 and 254, layer 2 current, for the drawing
// tools: layers are set from rows of letters and read back as 16-bit pixels.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/engine_state.h"
#include "corvane.h"

namespace crv::test {

using Px16 = std::array<uint16_t, 4>;

class ToolPageTest : public ::testing::Test {
 protected:
  static constexpr int32_t W = 8, H = 6;
  void SetUp() override {
    CRV_CreateImage(nullptr, W, H, 8, 0);
    for (int32_t i : {0, 1, 2, 3, 254}) ASSERT_EQ(CRV_CreateLayer(i, W, H), 1);
    CRV_SetLayer(2);
    CRV_SetLastError("");
  }
  void TearDown() override {
    CRV_DeleteImage();
    CRV_SetThreadCount(0);
  }

  static core::LayerSlot& L(int32_t i) { return Engine().core.layers[i]; }
  static Px16 At(int32_t i, int32_t x, int32_t y) {
    const uint16_t* p = L(i).pixels + (int64_t(y) * W + x) * 4;
    return {p[0], p[1], p[2], p[3]};
  }
  static std::vector<uint16_t> Pixels(int32_t i) { return {L(i).pixels, L(i).pixels + W * H * 4}; }
  // Layer i from letter rows: each letter is a colour from the palette, its
  // 16-bit channels carrying a low byte (0x34) an 8-bit round trip would drop.
  static void Paint(int32_t i, const std::vector<std::string>& rows,
                    const std::vector<std::array<uint8_t, 4>>& palette) {
    for (int32_t y = 0; y < H; ++y)
      for (int32_t x = 0; x < W; ++x) {
        const auto& c = palette[size_t(rows[y][x] - 'a')];
        uint16_t* p = L(i).pixels + (int64_t(y) * W + x) * 4;
        for (int k = 0; k < 4; ++k) p[k] = uint16_t(c[k] << 8 | 0x34);
      }
  }
  // '#' where pred holds for layer i's pixel.
  template <class Pred>
  static std::string Where(int32_t i, Pred pred) {
    std::string s;
    for (int32_t y = 0; y < H; ++y, s += '|')
      for (int32_t x = 0; x < W; ++x) s += pred(At(i, x, y)) ? '#' : '.';
    return s;
  }
  static uint16_t& Mask(int32_t x, int32_t y) { return Engine().mask.mask[y * W + x]; }
  static std::string MaskWhere(uint16_t v) {
    std::string s;
    for (int32_t y = 0; y < H; ++y, s += '|')
      for (int32_t x = 0; x < W; ++x) s += Mask(x, y) == v ? '#' : '.';
    return s;
  }
  // Marks the dirty rectangle so a test can tell whether a tool invalidated it.
  static void MarkDirtyRectSmall() { Engine().history.strokeDirtyRect = {1, 1, 2, 2}; }
  static bool DirtyRectIsWholePage() {
    const auto& r = Engine().history.strokeDirtyRect;
    return r.left == 0 && r.top == 0 && r.right == W - 1 && r.bottom == H - 1;
  }
};

}  // namespace crv::test
