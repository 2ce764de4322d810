// Shifting a packed RGBA32 image by whole pixels into another of the same size.
#pragma once

#include <cstdint>

namespace crv::platform::imaging {

// How pixels shifted in from beyond the edges are found. Values other than
// tile and mirror fill with the given colour.
enum class OffsetEdge : int32_t { kTile = 1, kMirror = 2 };

// dst(x, y) := src(x - dx, y - dy). Where that lies off the image: tile wraps
// the index around (modulo the size), mirror reflects it at the edges
// (... 2 1 0 | 0 1 2 ... w-1 | w-1 w-2 ...), any other edge value writes
// fill (R, G, B, A). src and dst must not overlap. False for null images.
bool OffsetImage(const uint8_t* src, uint8_t* dst, int32_t w, int32_t h, int64_t dx, int64_t dy,
                 int32_t edge, const uint8_t* fill);

}  // namespace crv::platform::imaging
