/*
 * Draws solid rectangles and ellipses into images of 1 to 4 bytes per pixel. Both fills clip their
 * bounds with ClipBox, then give the remaining rows to the pool, where each row becomes one
 * FillSpan. For an ellipse, EllipseHalfSpan first finds how far the row reaches on either side of
 * the centre.
 */
#include "platform/imaging/drawing/shapes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/row_pool.h"

namespace crv::platform::imaging {
namespace {

using Wide = __int128;  // rx^2 * ry^2 reaches 2^124 for radii near 2^31

bool Valid(const uint8_t* image, int32_t w, int32_t h, int32_t bpp) {
  return image != nullptr && w > 0 && h > 0 && bpp >= 1 && bpp <= 4;
}

// Both ends are inclusive, and nothing is written when x0 > x1. The caller must have clipped them
// to the row.
void FillSpan(uint8_t* row, int64_t x0, int64_t x1, int32_t bpp, const uint8_t* colour) {
  for (uint8_t* d = row + x0 * bpp; x0 <= x1; ++x0, d += bpp) std::memcpy(d, colour, size_t(bpp));
}

// The ellipse equation multiplied out, so the test is exact in integers and points on the outline
// count as inside.
bool InEllipse(int64_t rx, int64_t ry, int64_t dx, int64_t dy) {
  return Wide(dx) * dx * ry * ry + Wide(dy) * dy * rx * rx <= Wide(rx) * rx * ry * ry;
}

}  // namespace

Box ClipBox(const Box& box, int32_t w, int32_t h) {
  return {std::max<int64_t>(box.left, 0), std::max<int64_t>(box.top, 0),
          std::min<int64_t>(box.right, int64_t(w) - 1),
          std::min<int64_t>(box.bottom, int64_t(h) - 1)};
}

bool FillSolidRect(uint8_t* image, int32_t w, int32_t h, int32_t bpp, int64_t stride,
                   const Box& box, const uint8_t* colour) {
  if (!Valid(image, w, h, bpp) || colour == nullptr) return false;
  const Box c = ClipBox(box, w, h);
  // A box wholly off the image clips to an inverted one; that counts as success with nothing
  // drawn.
  if (c.right < c.left || c.bottom < c.top) return true;
  // Runs on the row pool: writes image rows c.top + [y0, y1) only.
  core::ParallelRows(int32_t(c.bottom - c.top + 1), 16, [&](int32_t y0, int32_t y1) {
    for (int64_t y = c.top + y0; y < c.top + y1; ++y)
      FillSpan(image + y * stride, c.left, c.right, bpp, colour);
  });
  return true;
}

int64_t EllipseHalfSpan(int64_t rx, int64_t ry, int64_t dy) {
  if (dy < -ry || dy > ry) return -1;
  // A floating estimate, then the exact test settles the last step either way.
  const double f = 1.0 - (double(dy) / double(ry)) * (double(dy) / double(ry));
  // With rx = 5, ry = 3 and dy = 2 the estimate is 3.73, cut to 3. Trying 4 gives 16 * 9 + 4 * 25
  // = 244, over 225, so 3 stands.
  int64_t dx = int64_t(double(rx) * std::sqrt(std::max(f, 0.0)));
  dx = std::clamp<int64_t>(dx, 0, rx);
  while (dx > 0 && !InEllipse(rx, ry, dx, dy)) --dx;
  while (dx < rx && InEllipse(rx, ry, dx + 1, dy)) ++dx;
  return InEllipse(rx, ry, dx, dy) ? dx : -1;
}

bool FillEllipse(uint8_t* image, int32_t w, int32_t h, int32_t bpp, int64_t stride, int64_t cx,
                 int64_t cy, int64_t rx, int64_t ry, const uint8_t* colour) {
  constexpr int64_t kMaxRadius = int64_t(1) << 31;
  if (!Valid(image, w, h, bpp) || colour == nullptr || rx < 1 || ry < 1) return false;
  // Larger radii could overflow the 128-bit products in InEllipse.
  if (rx > kMaxRadius || ry > kMaxRadius) return false;
  const Box c = ClipBox({cx - rx, cy - ry, cx + rx, cy + ry}, w, h);
  if (c.right < c.left || c.bottom < c.top) return true;
  // Runs on the row pool: writes image rows c.top + [y0, y1) only.
  core::ParallelRows(int32_t(c.bottom - c.top + 1), 16, [&](int32_t y0, int32_t y1) {
    for (int64_t y = c.top + y0; y < c.top + y1; ++y) {
      const int64_t half = EllipseHalfSpan(rx, ry, y - cy);
      if (half < 0) continue;
      // The clip box only bounds the ellipse as a whole, so each row's own span is cut to the
      // image here, and it may turn out empty.
      const int64_t x0 = std::max<int64_t>(cx - half, 0);
      const int64_t x1 = std::min<int64_t>(cx + half, int64_t(w) - 1);
      if (x0 <= x1) FillSpan(image + y * stride, x0, x1, bpp, colour);
    }
  });
  return true;
}

}  // namespace crv::platform::imaging
