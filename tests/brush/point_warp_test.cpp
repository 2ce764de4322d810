// The point warp on a 64 x 48 page: the buffers it needs, a push onto its own
// point, content arriving at the target, a read between an opaque and a
// transparent pixel, pixels at the radius or beyond untouched in the layer and
// the destination buffer, a source that repeated warps leave as it was, and
// the selection.
#include "brush/point_warp.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/engine_state.h"
#include "corvane.h"

namespace {

using crv::Engine;

constexpr int kW = 64, kH = 48;

class PointWarp : public ::testing::Test {
 protected:
  std::vector<uint16_t> layer = std::vector<uint16_t>(size_t(kW) * kH * 4);
  void SetUp() override {
    CRV_CreateImage(nullptr, kW, kH, 32, 0);
    CRV_CreateLayer(2, kW, kH);
    CRV_SetLayer(2);
    // 16-bit values off the 8-bit grid (a load from 8 bits would change
    // them) and semi-transparent alphas, 254 among them.
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        uint16_t* p = &layer[(size_t(y) * kW + x) * 4];
        p[0] = uint16_t(x * 1000 + 0x7F), p[1] = uint16_t(y * 1300 + 0x33), p[2] = 0x12FF;
        p[3] = uint16_t((x + y) % 3 == 0 ? 0xFE00 : 100 << 8 | 0x55);
      }
    CRV_SetLayerData(layer.data(), 2);
    CRV_IPLAllocSrcBuffer32();
    CRV_IPLAllocDstBuffer32();
    std::fill_n(Dst(), kW * kH * 4, uint8_t(0xAB));
    Engine().history.strokeDirtyRect = {5, 5, 6, 6};
  }
  void TearDown() override { CRV_DeleteImage(); }
  static uint8_t* Src() { return Engine().processing.source32.pixels; }
  static uint8_t* Dst() { return Engine().processing.destination32.pixels; }
  std::vector<uint16_t> Layer() {
    std::vector<uint16_t> out(layer.size());
    CRV_GetLayerData(out.data(), 2);
    return out;
  }
  static void SetSrc(int x, int y, std::initializer_list<uint8_t> v) {
    std::copy(v.begin(), v.end(), Src() + (size_t(y) * kW + x) * 4);
  }
  bool PageDirty() {
    const auto& d = Engine().history.strokeDirtyRect;
    return d.left == 0 && d.top == 0 && d.right == kW - 1 && d.bottom == kH - 1;
  }
};

TEST_F(PointWarp, WithoutBothBuffersNothingHappens) {
  CRV_IPLFreeDstBuffer32();
  CRV_WarpPointToPoint(20, 20, 30, 20, 0);
  EXPECT_EQ(Layer(), layer);
  EXPECT_FALSE(PageDirty());
}

TEST_F(PointWarp, AWarpOntoItsOwnPointChangesNothing) {
  CRV_WarpPointToPoint(20, 20, 20, 20, 0);
  EXPECT_EQ(Layer(), layer);
  EXPECT_TRUE(PageDirty());
}

// d = (6, 4), R = max(8, 2 |d|) = 14.42: the source at P1 arrives at P2; the
// layer and the destination change only within R of P2.
TEST_F(PointWarp, ContentArrivesAtTheTargetAndNothingChangesAtTheRadiusOrBeyond) {
  const std::vector<uint8_t> before(Src(), Src() + kW * kH * 4);
  CRV_WarpPointToPoint(20, 20, 26, 24, 0);
  EXPECT_TRUE(PageDirty());
  EXPECT_TRUE(std::equal(before.begin(), before.end(), Src()));  // the source is not touched
  const uint8_t* src = Src() + (20 * kW + 20) * 4;
  const uint8_t* dst = Dst() + (24 * kW + 26) * 4;
  EXPECT_TRUE(std::equal(src, src + 4, dst));
  const std::vector<uint16_t> out = Layer();
  for (int k = 0; k < 4; ++k) EXPECT_EQ(out[(24 * kW + 26) * 4 + k], src[k] << 8);
  const double r2 = 4.0 * (6 * 6 + 4 * 4);
  int changed = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const double dd = (x - 26.0) * (x - 26.0) + (y - 24.0) * (y - 24.0);
      const size_t i = (size_t(y) * kW + x) * 4;
      const bool same = std::equal(&layer[i], &layer[i] + 4, &out[i]);
      changed += !same;
      if (dd < r2) continue;
      EXPECT_TRUE(same) << x << ", " << y;
      EXPECT_EQ(Dst()[i], 0xAB) << x << ", " << y;
    }
  EXPECT_GT(changed, 300);  // most of the disc moved (pi R^2 = 653)
}

// P1 = P2 - (2, 0), R = 8. At P2 + (4, 4), t^2 = 32 / 64 and w = (1 - 1/2)^2 =
// 1/4: the read lies half a pixel left, halfway between an opaque red pixel
// and a transparent green one. Premultiplied: colour 255 * 255 w / (255 w) =
// red, alpha (32768 * 255 + 32768) >> 16 = 128.
TEST_F(PointWarp, ReadsArePremultiplied) {
  SetSrc(33, 24, {255, 0, 0, 255});
  SetSrc(34, 24, {0, 255, 0, 0});
  CRV_WarpPointToPoint(28, 20, 30, 20, 0);
  const uint8_t* d = Dst() + (24 * kW + 34) * 4;
  EXPECT_EQ(std::vector<int>(d, d + 4), (std::vector<int>{255, 0, 0, 128}));
  const std::vector<uint16_t> out = Layer();
  EXPECT_EQ(out[(24 * kW + 34) * 4 + 3], 128 << 8);
}

// The source is never premultiplied in place: warping again from the same
// buffers gives the same layer, semi-transparent areas do not darken.
TEST_F(PointWarp, RepeatedWarpsFromTheSameSourceAgree) {
  CRV_WarpPointToPoint(30, 20, 36, 26, 0);
  const std::vector<uint16_t> once = Layer();
  for (int i = 0; i < 3; ++i) CRV_WarpPointToPoint(30, 20, 36, 26, 0);
  EXPECT_EQ(Layer(), once);
}

TEST_F(PointWarp, RespectsTheSelectionWhenAsked) {
  std::vector<uint16_t> mask(size_t(kW) * kH, 0);  // nothing selected
  CRV_SetMaskData16(mask.data());
  CRV_EnableMask(1);
  CRV_WarpPointToPoint(20, 20, 26, 24, 1);
  EXPECT_EQ(Layer(), layer);
  CRV_WarpPointToPoint(20, 20, 26, 24, 0);
  EXPECT_NE(Layer(), layer);
  CRV_EnableMask(0);
}

}  // namespace
