// Pixel formats and the 8 <-> 16 bit exchange rule shared by every subsystem.
#pragma once

#include <cstdint>

namespace crv::core {

// An RGBA64 pixel: four straight-alpha 16-bit channels in the order R, G, B, A.
struct RGBA64 {
  uint16_t r, g, b, a;
};

constexpr int kChannels = 4;

// 8 -> 16 bits is a plain shift, so 255 becomes 65280 (not 65535).
constexpr uint16_t Expand8(uint8_t v) { return static_cast<uint16_t>(v << 8); }
// 16 -> 8 bits keeps the high byte.
constexpr uint8_t Reduce16(uint32_t v) { return static_cast<uint8_t>(v >> 8); }
// A channel imported from 8 bits counts as full from 65280 up.
constexpr uint32_t kFull8 = 65280;
constexpr uint16_t kFull8Alpha = 65280;
constexpr bool IsOpaque8(uint32_t alpha16) { return alpha16 >= kFull8; }

}  // namespace crv::core
