// One slot of the layer table; the paint layer has the same layout.
#pragma once

#include <cstdint>

namespace crv::core {

constexpr int32_t kLayerSlots = 272;
constexpr int32_t TRACE_LAYER = 0;
constexpr int32_t BASE_LAYER = 1;
constexpr int32_t kModeNameSize = 54;
constexpr int32_t kModeNameMaxLength = 49;  // names of 50 or more characters are not stored

struct LayerSlot {
  uint16_t* pixels = nullptr;  // RGBA64, width x height; null = empty slot
  int32_t width = 0;
  int32_t height = 0;
  int32_t rowStride = 0;  // width * 4, in 16-bit units
  uint8_t visible = 0;
  uint8_t alphaLocked = 0;
  uint16_t opacity = 0;   // 0..256
  uint16_t strength = 0;  // 0..255
  char modeName[kModeNameSize] = {};
  int32_t mergeMode = 0;
  // Paint layer only: touched rectangle, right and bottom exclusive.
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

}  // namespace crv::core
