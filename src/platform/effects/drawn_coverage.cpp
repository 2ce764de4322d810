/*
 * Turns a list of shapes into one byte of coverage per pixel, then blends a styled copy of the
 * image through that plane. DrawShapes cuts the list to a work budget, sorts what is left into one
 * list per band of rows, and has the pool raster and then composite each band. Reach feeds the
 * choice of bands, rows and columns, so it must not fall short of what CoverageAt can light. Bands
 * write separate rows of the plane and the image, so they need no locking.
 */
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/row_pool.h"
#include "platform/effects/drawn.h"
#include "platform/effects/kernels.h"

namespace crv::platform::effects {
namespace {

constexpr int32_t kBandRows = 32;
constexpr int32_t kOverdraw = 64;

// The ramp: 1 well inside (edge distance e > 0), 0 well outside.
float Ramp(float e, float soft) { return std::clamp(e / soft + 0.5f, 0.0f, 1.0f); }

// How far from the shape's centre line or outline coverage can reach: the
// ramp ends half its width beyond the edge.
float Reach(const Shape& s) {
  // A ring straddles its radius, so half its thickness lies outside; a rect's outline grows
  // inwards and adds nothing. A ring of radius 10, thickness 4 and soft 1 reaches 10 + 2 + 0.5 +
  // 0.5 = 13.
  const float r = std::max(s.radius, s.radiusY) + (s.kind == Shape::kDisc ? s.thickness * 0.5f : 0);
  return r + s.soft * 0.5f + 0.5f;
}

// Only segments use y1; in the other kinds its default of 0 would stretch the box to the top row.
float Top(const Shape& s) {
  return std::min(s.y0, s.kind == Shape::kSegment ? s.y1 : s.y0) - Reach(s);
}
float Bottom(const Shape& s) {
  return std::max(s.y0, s.kind == Shape::kSegment ? s.y1 : s.y0) + Reach(s);
}

// The columns row y of the shape can touch, as [x0, x1).
void RowSpan(const Shape& s, float y, float& xa, float& xb) {
  const float reach = Reach(s);
  if (s.kind == Shape::kDisc || s.kind == Shape::kBlob) {
    const float dy = y - s.y0, half = std::sqrt(std::max(0.0f, reach * reach - dy * dy));
    xa = s.x0 - half, xb = s.x0 + half;
    return;
  }
  if (s.kind != Shape::kSegment) {
    xa = s.x0 - reach, xb = s.x0 + reach;
    return;
  }
  // Keeps just the stretch of the segment whose height is within reach of the row. From y0 = 0 to
  // y1 = 100 with reach 2, row 50 gives t from 0.48 to 0.52; a falling y gives them reversed,
  // hence the min and max below.
  const float dy = s.y1 - s.y0;
  float ta = 0.0f, tb = 1.0f;
  if (std::fabs(dy) > 1e-6f) {
    ta = std::clamp((y - reach - s.y0) / dy, 0.0f, 1.0f);
    tb = std::clamp((y + reach - s.y0) / dy, 0.0f, 1.0f);
  }
  const float xA = s.x0 + (s.x1 - s.x0) * ta, xB = s.x0 + (s.x1 - s.x0) * tb;
  xa = std::min(xA, xB) - reach, xb = std::max(xA, xB) + reach;
}

float CoverageAt(const Shape& s, float px, float py) {
  switch (s.kind) {
    case Shape::kSegment: {
      const float dx = s.x1 - s.x0, dy = s.y1 - s.y0;
      const float len2 = dx * dx + dy * dy;
      // Nearest point on the segment: the clamp rounds off the ends, and a segment of zero length
      // becomes a dot.
      float t = len2 > 0 ? ((px - s.x0) * dx + (py - s.y0) * dy) / len2 : 0.0f;
      t = std::clamp(t, 0.0f, 1.0f);
      const float ex = px - (s.x0 + dx * t), ey = py - (s.y0 + dy * t);
      return Ramp(s.radius - std::sqrt(ex * ex + ey * ey), s.soft);
    }
    case Shape::kDisc: {
      const float d = std::hypot(px - s.x0, py - s.y0);
      if (s.thickness <= 0) return Ramp(s.radius - d, s.soft);
      return Ramp(s.thickness * 0.5f - std::fabs(d - s.radius), s.soft);
    }
    case Shape::kRect: {
      const float sd = std::max(std::fabs(px - s.x0) - s.radius, std::fabs(py - s.y0) - s.radiusY);
      if (s.thickness <= 0) return Ramp(-sd, s.soft);
      return Ramp(s.thickness * 0.5f - std::fabs(sd + s.thickness * 0.5f), s.soft);
    }
    case Shape::kBlob: {
      if (s.radius <= 0) return 0.0f;
      const float dx = px - s.x0, dy = py - s.y0;
      const float q = (dx * dx + dy * dy) / (s.radius * s.radius);
      return q < 1.0f ? (1.0f - q) * (1.0f - q) : 0.0f;
    }
  }
  return 0.0f;
}

void RasterRows(const Shape& s, uint8_t* cover, int32_t width, int32_t y0, int32_t y1) {
  const int32_t ya = std::max(y0, int32_t(std::floor(Top(s))));
  const int32_t yb = std::min(y1, int32_t(std::ceil(Bottom(s))) + 1);
  // A ring's hole: the columns whose coverage is 0 on this row.
  const float hole = s.kind == Shape::kDisc && s.thickness > 0
                         ? s.radius - s.thickness * 0.5f - s.soft * 0.5f - 0.5f
                         : -1.0f;
  for (int32_t y = ya; y < yb; ++y) {
    const float py = float(y) + 0.5f;
    float xa, xb;
    RowSpan(s, py, xa, xb);
    const int32_t xs = std::max(0, int32_t(std::floor(xa)));
    const int32_t xe = std::min(width, int32_t(std::ceil(xb)) + 1);
    float ha = 1.0f, hb = 0.0f;
    if (hole > 0 && std::fabs(py - s.y0) < hole) {
      const float half = std::sqrt(hole * hole - (py - s.y0) * (py - s.y0));
      ha = s.x0 - half, hb = s.x0 + half;
    }
    uint8_t* row = cover + int64_t(y) * width;
    for (int32_t x = xs; x < xe; ++x) {
      // Jumps over the hole: with hb = 20.5, x becomes 19 and the loop's step resumes at 20. The
      // max keeps x from moving backwards.
      if (float(x) > ha && float(x) + 1.0f < hb) {
        x = std::max(x, int32_t(hb) - 1);
        continue;
      }
      const float c = CoverageAt(s, float(x) + 0.5f, py) * s.amount;
      if (c <= 0.0f) continue;
      const int32_t v = int32_t(c * 255.0f + 0.5f);
      row[x] = s.kind == Shape::kBlob ? uint8_t(std::min(255, row[x] + v))
                                      : uint8_t(std::max(int32_t(row[x]), v));
    }
  }
}

}  // namespace

float SoftFromSlot(int32_t slot) { return std::max(1.0f, float(slot) / 10.0f); }

// Draws one number even at 0 percent, so changing the variation leaves the later draws of the
// stream alone. Size 10 at 50 percent falls between 5 and 10.
float Vary(ShapeRandom& rnd, float size, int32_t variationPercent) {
  return size * (1.0f - float(std::clamp(variationPercent, 0, 100)) * 0.01f * rnd.Uniform());
}

void DrawShapes(const std::vector<Shape>& shapes, int32_t style, const uint8_t ink[3],
                uint8_t* bgra, int32_t width, int32_t height) {
  std::vector<uint8_t> cover(size_t(width) * height, 0);
  const uint8_t full[3] = {255, 255, 255};
  // Each band lists the shapes that reach it (in drawing order), so a band
  // visits only its own shapes.
  const int32_t bands = (height + kBandRows - 1) / kBandRows;
  // The range is inclusive, and 1..0 stands for empty: clamping alone would put a shape off the
  // image into the first or last band. Both passes below must use it, or counts and fills would
  // disagree.
  const auto bandRange = [&](const Shape& s, int32_t& b0, int32_t& b1) {
    const float top = std::clamp(Top(s), 0.0f, float(height - 1));
    const float bottom = std::clamp(Bottom(s) + 1.0f, 0.0f, float(height - 1));
    b0 = int32_t(top) / kBandRows, b1 = int32_t(bottom) / kBandRows;
    if (s.amount <= 0 || Bottom(s) < 0 || Top(s) > float(height)) b0 = 1, b1 = 0;
  };
  // The work is bounded: shapes are drawn until their boxes (cut to the
  // image) would cover it kOverdraw times over; the rest are left out.
  const double budget = double(kOverdraw) * width * height + double(1 << 20);
  double work = 0;
  size_t drawn = 0;
  for (; drawn < shapes.size(); ++drawn) {
    const Shape& s = shapes[drawn];
    if (s.amount <= 0) continue;
    const float reach = Reach(s), xr = s.kind == Shape::kSegment ? std::fabs(s.x1 - s.x0) : 0;
    const double boxW = std::min(double(width), double(xr) + 2.0 * reach + 1.0);
    const double boxH = std::min(double(height), double(Bottom(s) - Top(s)) + 1.0);
    work += boxW * boxH;
    // The shape that crosses the budget is left out too, since drawn stays at its index.
    if (work > budget) break;
  }
  // Counts go one slot up so that the running sum turns them into offsets: 2, 0 and 3 shapes give
  // 0, 2, 2, 5.
  std::vector<uint32_t> start(size_t(bands) + 1, 0);
  for (size_t i = 0; i < drawn; ++i) {
    int32_t b0, b1;
    bandRange(shapes[i], b0, b1);
    for (int32_t b = b0; b <= b1; ++b) ++start[size_t(b) + 1];
  }
  for (int32_t b = 0; b < bands; ++b) start[size_t(b) + 1] += start[size_t(b)];
  // fill is a moving write position per band; start stays intact for the bands to read.
  std::vector<uint32_t> fill(start.begin(), start.end() - 1), members(start.back());
  for (uint32_t i = 0; i < drawn; ++i) {
    int32_t b0, b1;
    bandRange(shapes[i], b0, b1);
    for (int32_t b = b0; b <= b1; ++b) members[fill[size_t(b)]++] = i;
  }
  core::ParallelRows(bands, 1, [&](int32_t band0, int32_t band1) {
    const int32_t y0 = band0 * kBandRows, y1 = std::min(height, band1 * kBandRows);
    for (int32_t b = band0; b < band1; ++b)
      for (uint32_t k = start[size_t(b)]; k < start[size_t(b) + 1]; ++k)
        RasterRows(shapes[members[k]], cover.data(), width, b * kBandRows,
                   std::min(height, (b + 1) * kBandRows));
    for (int32_t y = y0; y < y1; ++y) {
      const uint8_t* c = cover.data() + int64_t(y) * width;
      uint8_t* row = bgra + int64_t(y) * width * 4;
      for (int32_t x = 0; x < width; ++x) {
        if (c[x] == 0) continue;
        uint8_t* px = row + x * 4;
        uint8_t styled[4];
        std::memcpy(styled, px, 4);
        ApplyStyle(style, ink, full, styled);
        // Integer blend: 100 towards 200 at coverage 128 adds 100 * 128 / 255 = 50; coverage 255
        // lands exactly on the styled value.
        for (int32_t k = 0; k < 4; ++k) px[k] = uint8_t(px[k] + (styled[k] - px[k]) * c[x] / 255);
      }
    }
  });
}

}  // namespace crv::platform::effects
