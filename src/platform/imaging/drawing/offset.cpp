#include "platform/imaging/drawing/offset.h"

#include <cstring>

#include "core/row_pool.h"

namespace crv::platform::imaging {
namespace {

int64_t Wrap(int64_t i, int64_t n) {
  const int64_t m = i % n;
  return m < 0 ? m + n : m;
}

int64_t Mirror(int64_t i, int64_t n) {
  const int64_t m = Wrap(i, 2 * n);
  return m < n ? m : 2 * n - 1 - m;
}

// The source index for target index i, or -1 when it lies off the image and
// the edge fills.
int64_t SourceIndex(int64_t i, int64_t n, int32_t edge) {
  if (i >= 0 && i < n) return i;
  if (edge == int32_t(OffsetEdge::kTile)) return Wrap(i, n);
  if (edge == int32_t(OffsetEdge::kMirror)) return Mirror(i, n);
  return -1;
}

}  // namespace

bool OffsetImage(const uint8_t* src, uint8_t* dst, int32_t w, int32_t h, int64_t dx, int64_t dy,
                 int32_t edge, const uint8_t* fill) {
  if (src == nullptr || dst == nullptr || fill == nullptr || w <= 0 || h <= 0) return false;
  // Runs on the row pool: writes dst rows [y0, y1) only.
  core::ParallelRows(h, 8, [&](int32_t y0, int32_t y1) {
    for (int32_t y = y0; y < y1; ++y) {
      const int64_t sy = SourceIndex(int64_t(y) - dy, h, edge);
      uint8_t* d = dst + int64_t(y) * w * 4;
      const uint8_t* row = sy >= 0 ? src + sy * w * 4 : nullptr;
      for (int32_t x = 0; x < w; ++x, d += 4) {
        const int64_t sx = row != nullptr ? SourceIndex(int64_t(x) - dx, w, edge) : -1;
        std::memcpy(d, sx >= 0 ? row + sx * 4 : fill, 4);
      }
    }
  });
  return true;
}

}  // namespace crv::platform::imaging
