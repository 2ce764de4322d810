#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/engine_state.h"
#include "corvane.h"

namespace {

using crv::Engine;

class GridTest : public ::testing::Test {
 protected:
  static constexpr int kSize = 32;
  void SetUp() override {
    CRV_CreateImage(nullptr, kSize, kSize, 16, 0);
    ASSERT_EQ(CRV_CreateLayer(2, kSize, kSize), 1);
  }
  void TearDown() override { CRV_DeleteImage(); }
  uint16_t* Px(int x, int y) { return Engine().core.layers[2].pixels + (y * kSize + x) * 4; }
};

TEST_F(GridTest, BlursTheCurrentLayerWithoutUndo) {
  // One white column on opaque black: a radius-5 Gaussian lowers the column,
  // lifts its neighbours symmetrically and treats every row alike.
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      uint16_t* p = Px(x, y);
      p[0] = p[1] = p[2] = x == 16 ? 65535 : 0;
      p[3] = 65535;
    }
  CRV_SetLayer(2);
  const int undoBefore = CRV_GetUndoCount();
  CRV_SetGrid(123);
  EXPECT_LT(Px(16, 10)[0], 65535);
  EXPECT_GT(Px(14, 10)[0], 0);
  EXPECT_GT(Px(16, 10)[0], Px(15, 10)[0]);
  EXPECT_NEAR(Px(15, 10)[0], Px(17, 10)[0], 1);
  EXPECT_NEAR(Px(15, 3)[1], Px(15, 28)[1], 1);
  EXPECT_NEAR(Px(16, 0)[3], 65535, 1);  // opaque stays opaque
  EXPECT_EQ(CRV_GetUndoCount(), undoBefore);
}

TEST_F(GridTest, WithoutCurrentLayerNothingHappens) {
  Px(3, 3)[0] = 65535;
  CRV_SetLastError("before");
  CRV_SetGrid(0);
  EXPECT_EQ(Px(3, 3)[0], 65535);
  EXPECT_EQ(Px(2, 3)[0], 0);
  EXPECT_EQ(std::string(CRV_GetLastError()), "before");
  CRV_SetGridSpacing(7);  // keeps nothing, changes nothing
  EXPECT_EQ(Px(3, 3)[0], 65535);
}

}  // namespace
