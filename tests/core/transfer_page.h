// A small page for the transfer tests: 40 x 30 pixels (1200, so page-sized
// work takes the row-pool path), layer 2 current and transparent.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "core/alloc.h"
#include "core/engine_state.h"
#include "corvane.h"

namespace crv::test {

using Px64 = std::array<uint16_t, 4>;

class TransferPage : public ::testing::Test {
 protected:
  static constexpr int32_t W = 40, H = 30, kLayer = 2;

  void SetUp() override {
    CRV_CreateImage(nullptr, W, H, 8, 0);
    Engine().mask.maskEnabled = 0;
    ASSERT_EQ(CRV_CreateLayer(kLayer, W, H), 1);
    CRV_SetLayer(kLayer);
  }
  void TearDown() override { CRV_DeleteImage(); }

  static uint16_t* At(int32_t layer, int32_t x, int32_t y) {
    const core::LayerSlot& s = Engine().core.layers[layer];
    return s.pixels + int64_t(y) * s.rowStride + int64_t(x) * 4;
  }
  static Px64 Get(int32_t x, int32_t y, int32_t layer = kLayer) {
    const uint16_t* p = At(layer, x, y);
    return {p[0], p[1], p[2], p[3]};
  }
  static void Set(int32_t x, int32_t y, Px64 v, int32_t layer = kLayer) {
    uint16_t* p = At(layer, x, y);
    for (int k = 0; k < 4; ++k) p[k] = v[k];
  }
  static void FillLayer(Px64 v, int32_t layer = kLayer) {
    for (int32_t y = 0; y < H; ++y)
      for (int32_t x = 0; x < W; ++x) Set(x, y, v, layer);
  }
  // Enables the mask with every value 0xFFFF except the given pixel.
  static void MaskWith(int32_t x, int32_t y, uint16_t value) {
    Engine().mask.maskEnabled = 1;
    std::fill_n(Engine().mask.mask, W * H, uint16_t(0xFFFF));
    Engine().mask.mask[y * W + x] = value;
  }
  // A page texture of one value everywhere.
  static void TextureOf(uint8_t t) {
    uint8_t*& tex = Engine().brush.texture;
    if (tex == nullptr) tex = core::x_NewCharUndoReduce(W * H);
    std::fill_n(tex, W * H, t);
  }
  static void Lock(bool locked) { Engine().core.layers[kLayer].alphaLocked = locked ? 1 : 0; }

  // A page-sized RGBA32 image of one colour.
  static std::vector<uint8_t> Image32(uint8_t r, uint8_t g, uint8_t b, uint8_t a, int32_t w = W,
                                      int32_t h = H) {
    std::vector<uint8_t> v(size_t(w) * h * 4);
    for (size_t i = 0; i < v.size(); i += 4) v[i] = r, v[i + 1] = g, v[i + 2] = b, v[i + 3] = a;
    return v;
  }
};

}  // namespace crv::test
