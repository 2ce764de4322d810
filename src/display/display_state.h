// The display's record: the view state read by page rendering.
#pragma once

#include <cstdint>

namespace crv::display {

constexpr uint16_t kCheckerTone1 = 0x9FFF;
constexpr uint16_t kCheckerTone2 = 0xFFFF;

struct DisplayState {
  // Zoom: equal values render 1:1, a larger float reduces, otherwise the int enlarges.
  int32_t viewScaleInt = 0;
  float viewScaleFloat = 0.0f;
  // Most output columns and rows one render writes.
  int32_t viewWidth = 0;
  int32_t viewHeight = 0;
  int32_t viewOffsetX = 0;
  int32_t viewOffsetY = 0;
  int32_t aoi[4] = {};
  uint16_t checkerTone1 = kCheckerTone1;  // odd 32 x 32 cells
  uint16_t checkerTone2 = kCheckerTone2;  // even cells
};

}  // namespace crv::display
