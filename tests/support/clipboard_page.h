// A small page for the clipboard tests: W x H, layer 2 current and
// transparent, no mask, the EX2 cache empty. Without a display the clipboard
// is the in-process one: the fixture hides DISPLAY and restores it after.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/engine_state.h"
#include "corvane.h"
#include "platform/clipboard/clipboard.h"
#include "support/xvfb.h"

namespace crv::test {

using Px = std::array<uint8_t, 4>;

// A packed RGBA32 image with a pixel accessor.
struct Rgba {
  int32_t w = 0, h = 0;
  std::vector<uint8_t> px;
  Rgba() = default;
  Rgba(int32_t width, int32_t height, Px fill = {0, 0, 0, 0}) : w(width), h(height) {
    px.resize(size_t(w) * h * 4);
    for (size_t i = 0; i < px.size(); i += 4) std::memcpy(&px[i], fill.data(), 4);
  }
  uint8_t* At(int32_t x, int32_t y) { return &px[(size_t(y) * w + x) * 4]; }
  Px Get(int32_t x, int32_t y) const {
    const uint8_t* p = &px[(size_t(y) * w + x) * 4];
    return {p[0], p[1], p[2], p[3]};
  }
  void Set(int32_t x, int32_t y, Px v) { std::memcpy(At(x, y), v.data(), 4); }
};

// A pattern with distinct opaque pixels, so any misplacement shows.
inline Rgba Distinct(int32_t w, int32_t h, uint8_t alpha = 255) {
  Rgba img(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      img.Set(x, y,
              {uint8_t(10 + x * 7), uint8_t(20 + y * 11), uint8_t((x * 31 + y * 17) % 250), alpha});
  return img;
}

class ClipboardPage : public ::testing::Test {
 protected:
  static constexpr int32_t W = 24, H = 16, kLayer = 2;

  void SetUp() override {
    unsetenv("DISPLAY");
    platform::clipboard::ReleaseX11();
    CRV_CreateImage(nullptr, W, H, 8, 0);
    Engine().mask.maskEnabled = 0;
    ASSERT_EQ(CRV_CreateLayer(kLayer, W, H), 1);
    CRV_SetLayer(kLayer);
    CRV_ClearClipEX2Cache();
    Clear();
  }
  void TearDown() override {
    CRV_ClearClipEX2Cache();
    CRV_DeleteNewRGBA();
    Clear();
    CRV_DeleteImage();
  }

  // The in-process clipboard emptied, or holding an image as it is.
  static void Clear() { platform::clipboard::PutInProcess(platform::imaging::Image{}); }
  static void Hold(const Rgba& img) {
    platform::imaging::Image copy;
    ASSERT_TRUE(copy.Allocate(img.w, img.h, 4));
    std::memcpy(copy.pixels.get(), img.px.data(), img.px.size());
    platform::clipboard::PutInProcess(std::move(copy));
  }
  static Rgba Held() {
    platform::imaging::Image out;
    Rgba img;
    if (!platform::clipboard::GetInProcess(out)) return img;
    img = Rgba(out.width, out.height);
    std::memcpy(img.px.data(), out.pixels.get(), img.px.size());
    return img;
  }
  static Rgba NewRGBA() {
    Rgba img(CRV_GetNewRGBAWidth(), CRV_GetNewRGBAHeight());
    if (Engine().interchange.NewRGBA == nullptr) return Rgba();
    CRV_GetNewRGBA32(img.px.data());
    return img;
  }
  static void SetLayer(const Rgba& page) { CRV_LoadRGBA32(page.px.data(), W * 4, 0); }
  static Rgba Layer() {
    Rgba page(W, H);
    CRV_GetRGBA32(page.px.data(), W * 4);
    return page;
  }
  DisplayEnv env_;
};

}  // namespace crv::test
