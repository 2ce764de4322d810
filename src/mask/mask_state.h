// The selection mask's record: one page-sized G16 plane, its flags and the
// display options the page display reads.
#pragma once

#include <cstdint>

namespace crv::mask {

constexpr uint16_t SEL_FULL = 0xFFFF;  // selected: edits pass unchanged
constexpr uint16_t SEL_NONE = 0;       // protected: edits are blocked
constexpr uint16_t kSelected = SEL_FULL;

struct MaskState {
  uint16_t* mask = nullptr;   // 65535 = selected (writable), 0 = protected
  int32_t maskRowStride = 0;  // pageWidth * 2 bytes
  uint8_t maskEnabled = 0;    // 1 after every new page
  uint8_t maskDisplayed = 0;  // the display tints protected pixels
  uint8_t maskMakerOn = 0;    // dabs paint the mask instead of the layer

  // Overlay tints of the display, each channel kept as argument << 8.
  int32_t maskTintOdd[3] = {};
  int32_t maskTintEven[3] = {};
  int32_t maskTintFull = 0;  // nonzero: protected pixels show the full tint
};

}  // namespace crv::mask
