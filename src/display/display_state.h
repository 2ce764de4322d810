// The display's record: the view state read by page rendering.
#pragma once

#include <cstdint>

namespace crv::display {

struct DisplayState {
  int32_t viewScale = 1;
  float viewScaleFactor = 1.0f;
  int32_t viewOffsetX = 0;
  int32_t viewOffsetY = 0;
};

}  // namespace crv::display
