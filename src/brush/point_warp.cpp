// A local push warp. With the push d = P2 - P1 and radius R, each pixel p of
// the result is read from the source at
//   p - d w(|p - P2| / R),   w(t) = (1 - t^2)^2 for t < 1, else 0,
// so the content at P1 arrives at P2 and the push fades smoothly to nothing at
// R. w falls at most about 1.54 per unit of t, so with R = 2 |d| the map never
// folds over. Reads are bilinear on premultiplied pixels (transparent
// neighbours lend no colour) with positions clamped to the page; a read that
// lands exactly on a pixel copies it unchanged. Pixels at R or beyond are
// neither computed nor written, so only the disc of the push changes.
#include "brush/point_warp.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/engine_state.h"
#include "core/row_pool.h"
#include "core/transfer.h"
#include "history/undo.h"

namespace crv::brush {
namespace {

struct Push {
  const uint8_t* src;
  uint8_t* dst;
  int32_t width, height;
  double x2, y2, dx, dy, r2;  // target, push, radius squared
};

// The columns [begin, end) of row y that lie inside the radius.
bool RowSpan(const Push& p, int32_t y, int32_t& begin, int32_t& end) {
  const double dy = y - p.y2, rest = p.r2 - dy * dy;
  if (rest <= 0) return false;
  const double half = std::sqrt(rest);
  int64_t b = std::max<int64_t>(0, int64_t(std::floor(p.x2 - half)));
  int64_t e = std::min<int64_t>(p.width, int64_t(std::ceil(p.x2 + half)) + 1);
  auto inside = [&](int64_t x) { return (x - p.x2) * (x - p.x2) + dy * dy < p.r2; };
  while (b < e && !inside(b)) ++b;
  while (e > b && !inside(e - 1)) --e;
  begin = int32_t(b), end = int32_t(e);
  return b < e;
}

// Bilinear read at 8-bit fractions (fx, fy) between the pixel at s and its
// right and lower neighbours (offsets in bytes, 0 at the page edge).
void Bilinear(const uint8_t* s, int64_t right, int64_t down, uint32_t fx, uint32_t fy,
              uint8_t* out) {
  const uint8_t* px[4] = {s, s + right, s + down, s + down + right};
  const uint32_t w[4] = {(256 - fx) * (256 - fy), fx * (256 - fy), (256 - fx) * fy, fx * fy};
  uint64_t colour[3] = {0, 0, 0}, alpha = 0;  // sums of w a c and w a
  for (int n = 0; n < 4; ++n) {
    const uint64_t wa = uint64_t(w[n]) * px[n][3];
    for (int k = 0; k < 3; ++k) colour[k] += wa * px[n][k];
    alpha += wa;
  }
  if (alpha == 0) {
    std::memset(out, 0, 4);
    return;
  }
  // colour / alpha rounded (at most 255: each colour term is at most 255 w a).
  const double unit = 1.0 / double(alpha);
  for (int k = 0; k < 3; ++k) out[k] = uint8_t(double(colour[k]) * unit + 0.5);
  out[3] = uint8_t((alpha + 32768) >> 16);
}

// Row y of the result over [begin, end). Runs on the row pool: writes only
// row y of the destination.
void WarpRow(const Push& p, int32_t y, int32_t begin, int32_t end) {
  const double dy = y - p.y2;
  const int64_t stride = int64_t(p.width) * 4;
  for (int32_t x = begin; x < end; ++x) {
    const double dx = x - p.x2, t2 = (dx * dx + dy * dy) / p.r2;
    const double w = (1 - t2) * (1 - t2);
    const double sx = std::clamp(x - p.dx * w, 0.0, double(p.width - 1));
    const double sy = std::clamp(y - p.dy * w, 0.0, double(p.height - 1));
    // Positions are clamped to the page, so adding a half rounds them.
    const int64_t fxx = int64_t(sx * 256 + 0.5), fyy = int64_t(sy * 256 + 0.5);
    const int64_t ix = fxx >> 8, iy = fyy >> 8;
    const uint32_t fx = uint32_t(fxx & 255), fy = uint32_t(fyy & 255);
    const uint8_t* s = p.src + iy * stride + ix * 4;
    uint8_t* d = p.dst + int64_t(y) * stride + int64_t(x) * 4;
    if (fx == 0 && fy == 0)
      std::memcpy(d, s, 4);
    else
      Bilinear(s, ix + 1 < p.width ? 4 : 0, iy + 1 < p.height ? stride : 0, fx, fy, d);
  }
}

}  // namespace

void WarpPointToPoint(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool respectSelection) {
  const EngineState& e = Engine();
  const processing::ProcessingBuffer &src = e.processing.source32,
                                     &dst = e.processing.destination32;
  const int32_t width = e.core.pageWidth, height = e.core.pageHeight;
  const int64_t bytes = int64_t(width) * height * 4;
  if (src.pixels == nullptr || dst.pixels == nullptr) return;
  Push p{src.pixels, dst.pixels,      width,           height, double(x2),
         double(y2), double(x2) - x1, double(y2) - y1, 0.0};
  const double radius = std::max(kWarpMinRadius, kWarpRadiusPerPush * std::hypot(p.dx, p.dy));
  p.r2 = radius * radius;
  // No push moves nothing: the layer keeps its 16-bit values.
  const bool moves = p.dx != 0 || p.dy != 0;
  if (moves && bytes > 0 && src.size >= bytes && dst.size >= bytes) {
    const int64_t top = std::max<int64_t>(0, int64_t(std::floor(p.y2 - radius)));
    const int64_t bottom = std::min<int64_t>(height, int64_t(std::ceil(p.y2 + radius)) + 1);
    const int32_t rows = int32_t(std::max<int64_t>(0, bottom - top));
    // Each band warps its rows into the destination and loads them into the
    // layer: it writes only those rows of both (the load runs serially here).
    core::ParallelRows(rows, 8, [&](int32_t r0, int32_t r1) {
      for (int32_t y = int32_t(top) + r0; y < int32_t(top) + r1; ++y) {
        int32_t b, en;
        if (!RowSpan(p, y, b, en)) continue;
        WarpRow(p, y, b, en);
        core::LoadRGBA32Layer(dst.pixels + (int64_t(y) * width + b) * 4, width * 4,
                              e.core.currentLayerIndex, b, y, en - b, 1, respectSelection);
      }
    });
  }
  history::InvalidateDirtyUndoCanvas();
}

}  // namespace crv::brush
