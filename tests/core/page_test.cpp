#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/engine_state.h"
#include "corvane.h"

namespace {

using crv::Engine;

class PageTest : public ::testing::Test {
 protected:
  void TearDown() override { CRV_DeleteImage(); }
};

TEST_F(PageTest, ClampsSidesAndFillsMaskSelected) {
  CRV_CreateImage(nullptr, -5, 20000, 32, 0);
  EXPECT_EQ(Engine().core.pageWidth, 100);
  EXPECT_EQ(Engine().core.pageHeight, 100);
  EXPECT_EQ(Engine().core.pageRowStride, 400);
  EXPECT_EQ(Engine().mask.maskEnabled, 1);
  const uint16_t* mask = Engine().mask.mask;
  ASSERT_NE(mask, nullptr);
  for (int i = 0; i < 100 * 100; ++i) ASSERT_EQ(mask[i], 0xFFFF) << i;
}

TEST_F(PageTest, ZeroWidthGivesEmptyPage) {
  CRV_CreateImage(nullptr, 0, 50, 16, 0);
  EXPECT_EQ(Engine().core.pageWidth, 0);
  EXPECT_EQ(Engine().core.pageHeight, 50);
  EXPECT_EQ(CRV_CreateLayer(1, 0, 50), 1);
  EXPECT_EQ(CRV_IsLayerTransparent(1), 0);
}

TEST(ErrorsTest, LastErrorKeepsFirst511Characters) {
  std::string longText(600, 'x');
  CRV_SetLastError(longText.c_str());
  EXPECT_EQ(std::strlen(CRV_GetLastError()), 511u);
  CRV_SetLastError(nullptr);
  EXPECT_EQ(std::strlen(CRV_GetLastError()), 511u);
  CRV_SetLastError("short");
  EXPECT_STREQ(CRV_GetLastError(), "short");
}

TEST(FloorTest, TruncatesWithOneBelowForNegatives) {
  struct Case {
    float x, expected;
  } cases[] = {{2.7f, 2.0f}, {0.0f, 0.0f}, {-0.5f, -1.0f}, {-3.0f, -4.0f}, {-2.5f, -3.0f}};
  for (const Case& c : cases) EXPECT_EQ(CRV_Floor(c.x), c.expected) << c.x;
}

}  // namespace
