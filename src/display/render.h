// Page rendering: the composite of every visible layer, the stroke in
// progress, tracing, checkerboard and mask overlay, written as 24-bit B, G, R
// rows at 1:1, reduced by a fractional step or enlarged by a whole factor.
#pragma once

#include <cstdint>

namespace crv::display {

// Writes the rendered area into dst (rows dstStride bytes apart); nothing
// outside the computed columns and rows is touched.
void Render(uint8_t* dst, int32_t dstStride, int32_t x, int32_t y, int32_t w, int32_t h);

// Test hook: render on the calling thread only.
void SetSerialRenderForTesting(bool serial);
// Test hook: every pixel through the one-pixel path, the reference the pair
// and run paths must match bit for bit.
void SetOnePixelRenderForTesting(bool onePixel);

}  // namespace crv::display
