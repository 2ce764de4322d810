// A small page with an opaque white current layer, and direct access to the
// mask plane and the layer's pixels.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "core/engine_state.h"
#include "corvane.h"

namespace crv::test {

class MaskPageTest : public ::testing::Test {
 public:
  static constexpr int32_t kW = 6, kH = 4;

  // Indexes with the current page width, not kW, so it stays right after NewPage with another
  // size; x and y are not checked.
  uint16_t& M(int32_t x, int32_t y) { return Engine().mask.mask[y * W() + x]; }

 protected:
  void SetUp() override { NewPage(kW, kH); }
  void TearDown() override {
    // The engine's state outlives a test, so the page and any thread count the test chose are
    // dropped here before the next one.
    CRV_DeleteImage();
    CRV_SetThreadCount(0);
  }

  void NewPage(int32_t w, int32_t h) {
    CRV_DeleteImage();
    CRV_CreateImage(nullptr, w, h, 16, 0);
    // A failed assertion returns from NewPage alone, and layer 1 is then not made current.
    ASSERT_EQ(CRV_CreateLayer(1, w, h), 1);
    CRV_SetLayer(1);
  }

  int32_t W() const { return Engine().core.pageWidth; }
  int32_t H() const { return Engine().core.pageHeight; }
  void FillMask(uint16_t v) { std::fill_n(Engine().mask.mask, W() * H(), v); }
  uint16_t* Px(int32_t x, int32_t y) {
    return Engine().core.currentLayer->pixels + (int64_t(y) * W() + x) * 4;
  }
  void SetPx(int32_t x, int32_t y, uint16_t r, uint16_t g, uint16_t b, uint16_t a) {
    uint16_t* p = Px(x, y);
    p[0] = r, p[1] = g, p[2] = b, p[3] = a;
  }
};

}  // namespace crv::test
