// Solid rectangles and ellipses on packed 8-bit images. Coordinates are
// inclusive pixel bounds taken as 64-bit values and clipped to the image
// before any pixel is touched, so shapes reaching far off the page cost only
// their visible part.
#pragma once

#include <cstdint>

namespace crv::platform::imaging {

// Inclusive bounds; empty when right < left or bottom < top.
struct Box {
  int64_t left, top, right, bottom;
};

// The part of box inside a w x h image (possibly empty).
Box ClipBox(const Box& box, int32_t w, int32_t h);

// Writes the first bpp bytes of colour into every pixel of the box. False for
// a null image or a pixel size outside 1..4.
bool FillSolidRect(uint8_t* image, int32_t w, int32_t h, int32_t bpp, int64_t stride,
                   const Box& box, const uint8_t* colour);

// Filled ellipse centred on pixel (cx, cy) with radii 1..2^31, sampled at
// pixel centres: pixel (x, y) is inside when
// (x - cx)^2 * ry^2 + (y - cy)^2 * rx^2 <= rx^2 * ry^2 (exact integer test).
// Inside pixels take the first bpp bytes of colour. False as FillSolidRect,
// and for a radius outside 1..2^31.
bool FillEllipse(uint8_t* image, int32_t w, int32_t h, int32_t bpp, int64_t stride, int64_t cx,
                 int64_t cy, int64_t rx, int64_t ry, const uint8_t* colour);

// The half-width of the ellipse's span on the row dy away from its centre
// (-1 when the row misses it): the largest dx with
// dx^2 * ry^2 + dy^2 * rx^2 <= rx^2 * ry^2.
int64_t EllipseHalfSpan(int64_t rx, int64_t ry, int64_t dy);

}  // namespace crv::platform::imaging
