// Laying one RGBA32 image onto another at an offset, alpha-blended and clipped.
#pragma once

#include <cstdint>

namespace crv::platform::imaging {

// Places src (sw x sh) with its top-left corner at (x0, y0) of dst (dw x dh)
// and composites it over dst ("over", straight alpha) with the given opacity
// (0..1). Where dst is transparent or src opaque the source pixel is copied
// as it is, so overlaying onto a zeroed image is a plain copy. Parts outside
// dst are cut. Returns false for null pointers or a pixel size other than 4.
bool OverlayImage(uint8_t* dst, int32_t dw, int32_t dh, int32_t bpp, int64_t dstStride,
                  const uint8_t* src, int32_t sw, int32_t sh, int64_t srcStride, int32_t x0,
                  int32_t y0, double opacity);

}  // namespace crv::platform::imaging
