// The brush engine's record: grit patterns, tip, texture and blend buffers.
#pragma once

#include <cstdint>

namespace crv::brush {

constexpr int32_t kGritPatterns = 20;
constexpr int32_t kBlendBuffers = 20;
constexpr int32_t kTipNameSize = 1024;

struct BlendBuffer {
  uint16_t* pixels = nullptr;  // RGBA64, maxBrushSize x maxBrushSize
  int32_t rowStride = 0;       // brushRowStride
};

struct BrushState {
  uint8_t* gritPatterns[kGritPatterns] = {};  // (maxBrushSize + 25)^2 bytes each
  uint16_t* tipBuffer = nullptr;              // G16, maxBrushSize^2

  // Cached source image of the last file tip.
  uint8_t* tipCacheImage = nullptr;  // RGBA32
  int32_t tipCacheWidth = 0;
  int32_t tipCacheHeight = 0;
  char tipCacheName[kTipNameSize] = {};
  int32_t tipCacheEffectValue = 0;

  uint8_t* texture = nullptr;  // 8-bit, page-sized

  BlendBuffer blendBuffers[kBlendBuffers];
  int32_t blendBufferCount = 0;
  int32_t currentBlendBuffer = 0;
};

}  // namespace crv::brush
