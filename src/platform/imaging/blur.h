// The imaging library's plain blur, for the engine's alpha operations.
#pragma once

#include <cstdint>

namespace crv::platform {

// Blurs the channels selected by channelMask (bit i = byte i of a pixel) of
// src into dst: each becomes its 3 x 3 box mean (edges repeat the border
// pixel), moved from the original by level percent (0..100, clamped):
// out = in + (mean - in) * level / 100, with mean = (sum + 4) / 9.
// Unselected channels are copied. src and dst must not overlap.
// False for invalid sizes or pointers (dst untouched).
bool BlurImage(const uint8_t* src, int32_t width, int32_t height, int32_t bytesPerPixel,
               int32_t srcRowBytes, uint8_t* dst, int32_t dstRowBytes, int32_t level,
               uint32_t channelMask);

}  // namespace crv::platform
