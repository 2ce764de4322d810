// Small RGBA32 helpers shared by the tip and grit builders.
#pragma once

#include <cstdint>
#include <memory>

#include "core/alloc.h"

namespace crv::brush {

struct FreeDeleter {
  void operator()(void* p) const { core::FreeBlock(p); }
};
// An engine block (x_NewCharUndoReduce) released with FreeBlock.
using Block = std::unique_ptr<uint8_t, FreeDeleter>;

// Exchanges bytes 0 and 2 of every pixel (RGBA <-> BGRA).
void SwapRedBlue(uint8_t* pixels, int64_t count);
// Lays src (w x h) over dst (dw x dh) at (x, y), clipped, alpha over:
// X = (sX sA + dX (255 - sA)) / 255, A = sA + dA (255 - sA) / 255.
void OverlayRGBA32(uint8_t* dst, int32_t dw, int32_t dh, const uint8_t* src, int32_t w, int32_t h,
                   int32_t x, int32_t y);
// Grey level of each pixel weighted by its opacity, so transparent parts
// count as black: g = ((77 R + 150 G + 29 B) >> 8) * A / 255.
void GreyFromRGBA32(const uint8_t* rgba, int64_t count, uint8_t* grey);

}  // namespace crv::brush
