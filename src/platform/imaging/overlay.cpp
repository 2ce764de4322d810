/*
 * Blends one image onto another by clipping the placed rectangle to the destination once, then
 * running the per-pixel blend over the overlap in parallel bands that each write their own rows.
 */
#include "platform/imaging/overlay.h"

#include <algorithm>
#include <cstring>

#include "core/row_pool.h"

namespace crv::platform::imaging {
namespace {

// Straight-alpha "over" with sa, da on 0..255 and d' = da (255 - sa):
//   A = (255 sa + d') / 255,  C = (255 sa sc + d' dc) / (255 sa + d'), rounded.
inline void Over(uint8_t* d, const uint8_t* s, uint32_t sa) {
  const uint32_t da = d[3];
  if (sa == 255 || da == 0) {
    std::memcpy(d, s, 3);
    d[3] = uint8_t(sa);
    return;
  }
  // Here da > 0 and sa < 255, so dw and total are at least 1 and the divisions are defined. With
  // sa = 128, da = 255: dw = 32385, total = 65025, alpha 255.
  const uint32_t dw = da * (255 - sa);
  const uint32_t total = 255 * sa + dw;
  for (int c = 0; c < 3; ++c) d[c] = uint8_t((255 * sa * s[c] + dw * d[c] + total / 2) / total);
  d[3] = uint8_t((total + 127) / 255);
}

}  // namespace

bool OverlayImage(uint8_t* dst, int32_t dw, int32_t dh, int32_t bpp, int64_t dstStride,
                  const uint8_t* src, int32_t sw, int32_t sh, int64_t srcStride, int32_t x0,
                  int32_t y0, double opacity) {
  if (dst == nullptr || src == nullptr || bpp != 4) return false;
  // Written negated so that a NaN opacity also leaves dst untouched.
  if (!(opacity > 0.0)) return true;
  opacity = std::min(opacity, 1.0);
  // Widened to 64 bits so that x0 + sw cannot overflow.
  const int64_t xa = std::max<int64_t>(0, x0), xb = std::min<int64_t>(dw, int64_t(x0) + sw);
  const int64_t ya = std::max<int64_t>(0, y0), yb = std::min<int64_t>(dh, int64_t(y0) + sh);
  if (xa >= xb || ya >= yb) return true;
  const bool full = opacity >= 1.0;
  // Writes destination rows ya + r0 .. ya + r1 - 1.
  core::ParallelRows(int32_t(yb - ya), 64, [&](int32_t r0, int32_t r1) {
    for (int64_t y = ya + r0; y < ya + r1; ++y) {
      uint8_t* d = dst + y * dstStride;
      const uint8_t* s = src + (y - y0) * srcStride;
      for (int64_t x = xa; x < xb; ++x) {
        const uint8_t* sp = s + (x - x0) * 4;
        const uint32_t sa = full ? sp[3] : uint32_t(sp[3] * opacity + 0.5);
        // Over a visible pixel, zero alpha changes nothing; over a transparent one the colour is
        // still copied.
        if (sa == 0 && d[x * 4 + 3] != 0) continue;
        Over(d + x * 4, sp, sa);
      }
    }
  });
  return true;
}

}  // namespace crv::platform::imaging
