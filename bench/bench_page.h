// Shared by the benchmarks: seeded pixel bytes, and a page of them to run
// catalogue names on.
#pragma once

#include <cstdint>
#include <vector>

#include "core/engine_state.h"
#include "corvane.h"

namespace crv::bench {

// n bytes from a fixed linear congruential sequence (the same for a seed).
inline std::vector<uint8_t> SeededBytes(size_t n, uint32_t seed = 11) {
  std::vector<uint8_t> px(n);
  for (auto& b : px) b = uint8_t((seed = seed * 214013u + 2531011u) >> 16);
  return px;
}

// A side x side page with layer 2 current holding seeded RGBA32 bytes, no
// selection, and both 32-bit processing buffers allocated.
inline void MakeSeededPage(int32_t side) {
  CRV_CreateImage(nullptr, side, side, 8, 0);
  CRV_CreateLayer(2, side, side);
  CRV_SetLayer(2);
  const std::vector<uint8_t> px = SeededBytes(size_t(side) * side * 4);
  CRV_LoadRGBA32Layer(px.data(), side * 4, 2, 0, 0, side, side, 0);
  Engine().mask.maskEnabled = 0;
  CRV_IPLAllocSrcBuffer32();
  CRV_IPLAllocDstBuffer32();
}

}  // namespace crv::bench
