// A small page with a background and one paint target, for history tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/alloc.h"
#include "core/engine_state.h"
#include "corvane.h"

namespace crv::testing {

class HistoryTest : public ::testing::Test {
 protected:
  static constexpr int32_t kLayer = 2;

  void CreatePage(int32_t w, int32_t h) {
    w_ = w;
    h_ = h;
    CRV_CreateImage(nullptr, w, h, 8, 0);
    ASSERT_EQ(CRV_CreateLayer(1, w, h), 1);
    ASSERT_EQ(CRV_CreateLayer(kLayer, w, h), 1);
    CRV_SetLayer(kLayer);
    // The history's settings outlive pages: start each test from the defaults.
    CRV_SetUndoLevels(0);
    CRV_SetUndoMB(0);
  }
  void TearDown() override {
    core::SetAllocFailHook({});
    CRV_SetUndoMB(0);
    CRV_DeleteImage();
  }

  uint16_t* Layer(int32_t i = kLayer) { return Engine().core.layers[i].pixels; }
  uint16_t* Mask() { return Engine().mask.mask; }
  int64_t Units() const { return int64_t(w_) * h_ * 4; }
  std::vector<uint16_t> LayerCopy(int32_t i = kLayer) {
    return std::vector<uint16_t>(Layer(i), Layer(i) + Units());
  }
  std::vector<uint16_t> MaskCopy() { return std::vector<uint16_t>(Mask(), Mask() + w_ * h_); }
  std::vector<uint16_t> BackCopy() {
    const uint16_t* b = Engine().history.backBuffer.pixels;
    return std::vector<uint16_t>(b, b + Units());
  }

  // One edit as a writer makes it: change the pixels, widen the dirty rectangle.
  void FillRect(int32_t l, int32_t t, int32_t r, int32_t b, uint16_t v) {
    for (int32_t y = t; y <= b; ++y)
      for (int32_t x = l; x <= r; ++x)
        for (int32_t c = 0; c < 4; ++c) Layer()[(int64_t(y) * w_ + x) * 4 + c] = v;
    CRV_InvalidateDirtyUndoCanvas();
    Engine().history.strokeDirtyRect = {l, t, r, b};
  }
  // A whole-page edit of one value, saved as one pixel step.
  void SaveFullPageStep(uint16_t v) {
    std::fill(Layer(), Layer() + Units(), v);
    CRV_InvalidateDirtyUndoCanvas();
    CRV_SaveUndoBuffer(1, 0);
  }

  int32_t w_ = 0, h_ = 0;
};

}  // namespace crv::testing
