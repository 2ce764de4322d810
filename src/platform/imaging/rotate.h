// Free rotation of an RGBA32 image into the box that holds all of it.
#pragma once

#include <cstdint>

namespace crv::platform::imaging {

// The box of a w x h image turned by `radians`: ceil(w |cos| + h |sin|) by
// ceil(w |sin| + h |cos|), at least 1 x 1. Quarter turns swap the sides exactly.
void RotatedSize(int32_t w, int32_t h, double radians, int32_t& nw, int32_t& nh);

// Turns src (w x h, packed) about its centre by `radians` into dst (nw x nh,
// packed, centred on the same point). A positive angle turns clockwise as the
// image is seen on screen (rows top to bottom): the top-left corner moves
// towards the top-right. `smooth`: bilinear, colour weighted by alpha so
// transparent pixels lend none; otherwise the nearest pixel. What comes from
// outside the image is transparent black. False for null or empty images.
bool RotateImage(const uint8_t* src, int32_t w, int32_t h, uint8_t* dst, int32_t nw, int32_t nh,
                 double radians, bool smooth);

}  // namespace crv::platform::imaging
