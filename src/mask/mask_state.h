// The selection mask's record: one page-sized G16 plane and its flags.
#pragma once

#include <cstdint>

namespace crv::mask {

constexpr uint16_t kSelected = 0xFFFF;

struct MaskState {
  uint16_t* mask = nullptr;  // 65535 = selected (writable), 0 = protected
  int32_t maskRowStride = 0;  // pageWidth * 2 bytes
  uint8_t maskEnabled = 0;
};

}  // namespace crv::mask
