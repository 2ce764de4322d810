// Content-aware width change by seam carving, with a protection map.
#pragma once

#include <cstdint>

namespace crv::platform::imaging {

// Removes (delta < 0) or inserts (delta > 0) -delta / delta vertical seams of
// a w x h RGBA32 image into dst (w + delta wide, rows dstStride bytes). A seam
// is an 8-connected path of one pixel per row of least summed energy, the
// energy being the luminance gradient |L(x+1) - L(x-1)| + |L(y+1) - L(y-1)|.
// protect (G16, stride in elements, may be null) marks writable pixels with
// 65535 and protected ones with 0: a fully protected pixel costs more than
// any unprotected seam, partial values in proportion. Inserted seams repeat
// the chosen pixels as the mean of each and its right neighbour. False when
// w + delta < 1, or pointers are null.
bool SeamCarveImage(const uint8_t* src, int32_t w, int32_t h, int64_t srcStride,
                    const uint16_t* protect, int64_t protectStride, uint8_t* dst, int64_t dstStride,
                    int32_t delta);

}  // namespace crv::platform::imaging
