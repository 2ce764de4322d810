// A small page for the catalogue tests: layer 2 current, filled with a seeded
// pattern of colours and alphas (some 0, some 254, most 255), and both 32-bit
// IPL buffers allocated. Restores the engine's hooks and the mask on the way out.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "core/alloc.h"
#include "core/engine_state.h"
#include "corvane.h"
#include "processing/catalogue/filter_call.h"

namespace crv::test {

// Every argument of a catalogue call, defaults 0 (path null).
struct CallArgs {
  int32_t seed = 0;
  std::array<int32_t, 6> s = {};
  int32_t option = 0, variant = 0;
  std::array<int32_t, 6> f = {};
  int32_t r = 0, g = 0, b = 0;
  const char* path = nullptr;
};

inline int32_t RunFilter(const char* name, const CallArgs& a = {}) {
  return CRV_IPLImageProcess(0, name, a.seed, a.s[0], a.s[1], a.s[2], a.s[3], a.s[4], a.s[5],
                             a.option, a.variant, a.f[0], a.f[1], a.f[2], a.f[3], a.f[4], a.f[5],
                             a.r, a.g, a.b, a.path);
}

// A pattern of pixels from a seed: colours anywhere, alpha mostly opaque.
inline std::vector<uint8_t> SeededImage(int32_t w, int32_t h, uint32_t seed) {
  std::vector<uint8_t> px(size_t(w) * h * 4);
  for (size_t i = 0; i < px.size(); i += 4) {
    for (int c = 0; c < 3; ++c) px[i + c] = uint8_t((seed = seed * 1664525u + 1013904223u) >> 24);
    const uint32_t a = (seed = seed * 1664525u + 1013904223u) >> 24;
    px[i + 3] = a < 20 ? 0 : a < 40 ? 254 : a < 60 ? uint8_t(a * 3) : 255;
  }
  return px;
}

class CataloguePage : public ::testing::Test {
 protected:
  int32_t W = 24, H = 16;
  static constexpr int32_t kLayer = 2;

  void SetUp() override { MakePage(W, H); }
  void TearDown() override {
    core::SetAllocFailHook({});
    CRV_DeleteImage();
  }

  void MakePage(int32_t w, int32_t h, uint32_t seed = 5) {
    W = w, H = h;
    CRV_CreateImage(nullptr, W, H, 8, 0);
    Engine().mask.maskEnabled = 0;
    ASSERT_EQ(CRV_CreateLayer(kLayer, W, H), 1);
    CRV_SetLayer(kLayer);
    SetLayer(SeededImage(W, H, seed));
    CRV_IPLAllocSrcBuffer32();
    CRV_IPLAllocDstBuffer32();
  }

  void SetLayer(const std::vector<uint8_t>& rgba) {
    CRV_LoadRGBA32Layer(rgba.data(), W * 4, kLayer, 0, 0, W, H, 0);
  }
  std::vector<uint8_t> Layer() const {
    std::vector<uint8_t> out(size_t(W) * H * 4);
    CRV_GetRGBA32(out.data(), W * 4);
    return out;
  }
  std::array<int, 4> LayerAt(int32_t x, int32_t y) const {
    const std::vector<uint8_t> l = Layer();
    const uint8_t* p = &l[(size_t(y) * W + x) * 4];
    return {p[0], p[1], p[2], p[3]};
  }
  uint8_t* Src() const { return Engine().processing.source32.pixels; }
  uint8_t* Dst() const { return Engine().processing.destination32.pixels; }
  // Enables the mask at full weight except the given pixel.
  void MaskWith(int32_t x, int32_t y, uint16_t value) {
    Engine().mask.maskEnabled = 1;
    std::fill_n(Engine().mask.mask, W * H, uint16_t(0xFFFF));
    Engine().mask.mask[y * W + x] = value;
  }
};

}  // namespace crv::test
