/*
 * Warps a box of the current layer onto a quad worked out from the sliders. QuadWarp picks the
 * box, DestinationQuad starts from the box's own corners and moves those the kind asks for, and
 * the polygon warp maps one onto the other from the source buffer into the destination. Checks on
 * the box come before any buffer is touched, and the layer is written only at the end, so each
 * early return leaves it unchanged.
 */
#include "processing/catalogue/quad_warp.h"

#include <algorithm>
#include <cstdint>

#include "core/engine_state.h"
#include "core/layers.h"
#include "core/transfer.h"
#include "processing/catalogue/pipelines.h"

namespace crv::processing::catalogue {
namespace {

using platform::filters::Quad;
// The values index the x and y arrays of Quad, so they must keep the corner order the warp
// expects: left column first, then right.
enum Corner { kTL = 0, kBL = 1, kTR = 2, kBR = 3 };

// Corner arithmetic runs in 64 bits and is held to the 32-bit range, so any
// host slider value stays defined (such a quad is then simply not warpable).
struct Mover {
  // With k = 0.01 and ew = 400, p = 25 gives dx = 100, p = 0 gives 200 and p = 100 gives -200.
  double k;
  int32_t ew, eh;
  int64_t dx(double p) const { return Trunc((50 - p) * k * ew); }
  int64_t dy(double p) const { return Trunc((50 - p) * k * eh); }
};

// k sets the reach of a slider at its end, 50 * k extents: two whole extents for 0.04, one for
// 0.02 and half of one for 0.01.
double KOf(QuadWarpKind kind) {
  switch (kind) {
    case QuadWarpKind::kWarpEdge:
    case QuadWarpKind::kWarp3Point:
      return 0.04;
    case QuadWarpKind::kSkew:
      return 0.02;
    default:
      return 0.01;
  }
}

int32_t Held(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }
void Set(Quad& q, Corner c, int64_t x, int64_t y) { q.x[c] = Held(x), q.y[c] = Held(y); }

// The option picks the edge: 0 left, 1 top, 2 right, 3 bottom; any other value leaves the box as
// it is. p1 moves the edge's two corners in opposite directions, p3 slides both along the edge and
// p2 moves both across it. On a left edge 100 long, p1 = 40 gives dy = 40, so the corners close in
// to 40 and 60.
void WarpEdge(Quad& q, const FilterCall& c, const Box& b, const Mover& m) {
  const double p1 = c.p1(), p2 = c.p2(), p3 = c.p3();
  const int64_t L = b.left, T = b.top, R = b.right, B = b.bottom;
  switch (c.option) {
    case 0:
      Set(q, kTL, L - m.dx(p2), T + m.dy(p1) - m.dy(p3));
      Set(q, kBL, L - m.dx(p2), B - m.dy(p1) - m.dy(p3));
      break;
    case 1:
      Set(q, kTL, L + m.dx(p1) - m.dx(p3), T + m.dy(p2));
      Set(q, kTR, R - m.dx(p1) - m.dx(p3), T + m.dy(p2));
      break;
    case 2:
      Set(q, kTR, R - m.dx(p2), T + m.dy(p1) - m.dy(p3));
      Set(q, kBR, R - m.dx(p2), B - m.dy(p1) - m.dy(p3));
      break;
    case 3:
      Set(q, kBL, L + m.dx(p1) - m.dx(p3), B - m.dy(p2));
      Set(q, kBR, R - m.dx(p1) - m.dx(p3), B - m.dy(p2));
      break;
    default:
      break;
  }
}

// Flagged corners in the order bottom-left (f2), top-left (f3), top-right
// (f4), bottom-right (f5) take D1, D2, D3 in turn: (x, y) -> (x - Dx, y - Dy).
void Warp3Point(Quad& q, const FilterCall& c, const Mover& m) {
  const int64_t d[3][2] = {
      {m.dx(c.p1()), m.dy(c.p2())}, {m.dx(c.p3()), m.dy(c.p4())}, {m.dx(c.p5()), m.dy(c.p6())}};
  const Corner order[4] = {kBL, kTL, kTR, kBR};
  // Counts the offsets used, not the corners seen: with only f[2] and f[4] set, top-left takes D1
  // and bottom-right D2. A fourth flagged corner stays put, as there are three offsets.
  int next = 0;
  for (int i = 0; i < 4 && next < 3; ++i) {
    if (c.f[1 + i] != 1) continue;
    Set(q, order[i], q.x[order[i]] - d[next][0], q.y[order[i]] - d[next][1]);
    ++next;
  }
}

}  // namespace

Quad BoxQuad(const Box& b) {
  Quad q;
  Set(q, kTL, b.left, b.top);
  Set(q, kBL, b.left, b.bottom);
  Set(q, kTR, b.right, b.top);
  Set(q, kBR, b.right, b.bottom);
  return q;
}

Quad DestinationQuad(QuadWarpKind kind, const FilterCall& c, const Box& b) {
  const Mover m{KOf(kind), b.right - b.left, b.bottom - b.top};
  const int64_t L = b.left, T = b.top, R = b.right, B = b.bottom;
  const double p1 = c.p1(), p2 = c.p2(), p3 = c.p3(), p4 = c.p4();
  Quad q = BoxQuad(b);
  switch (kind) {
    // p1 and p3 set the heights of the left and right sides, p2 and p4 the widths of the top and
    // bottom, each mirrored about the middle.
    case QuadWarpKind::kPerspective:
      Set(q, kTL, L + m.dx(p2), T + m.dy(p1));
      Set(q, kBL, L + m.dx(p4), B - m.dy(p1));
      Set(q, kTR, R - m.dx(p2), T + m.dy(p3));
      Set(q, kBR, R - m.dx(p4), B - m.dy(p3));
      break;
    // One slider per corner, moving it on both axes at once.
    case QuadWarpKind::kWarp:
      Set(q, kTL, L + m.dx(p2), T + m.dy(p2));
      Set(q, kBL, L + m.dx(p1), B - m.dy(p1));
      Set(q, kTR, R - m.dx(p3), T + m.dy(p3));
      Set(q, kBR, R - m.dx(p4), B - m.dy(p4));
      break;
    case QuadWarpKind::kWarpEdge:
      WarpEdge(q, c, b, m);
      break;
    case QuadWarpKind::kWarp3Point:
      Warp3Point(q, c, m);
      break;
    case QuadWarpKind::kStretch:
      Set(q, kTL, L + m.dx(p1), T + m.dy(p2));
      Set(q, kBL, L + m.dx(p1), B - m.dy(p2));
      Set(q, kTR, R - m.dx(p1), T + m.dy(p2));
      Set(q, kBR, R - m.dx(p1), B - m.dy(p2));
      break;
    case QuadWarpKind::kStretchEdge:
      Set(q, kTL, L + m.dx(p3), T + m.dy(p1));
      Set(q, kBL, L + m.dx(p3), B - m.dy(p2));
      Set(q, kTR, R - m.dx(p4), T + m.dy(p1));
      Set(q, kBR, R - m.dx(p4), B - m.dy(p2));
      break;
    // p2 and p4 are positions in percent of the width here, so they rest at 0 and 100, not at 50.
    // For L = 0 and ew = 400, p2 = 25 puts the left side at 100 and p4 = 75 the right side at 300.
    case QuadWarpKind::kVerticalPivot: {
      const int64_t left = L + Trunc(p2 * 0.01 * m.ew), right = R - Trunc((100 - p4) * 0.01 * m.ew);
      Set(q, kTL, left, T + m.dy(p1));
      Set(q, kBL, left, B - m.dy(p1));
      Set(q, kTR, right, T + m.dy(p3));
      Set(q, kBR, right, B - m.dy(p3));
      break;
    }
    case QuadWarpKind::kHorizontalPivot: {
      const int64_t top = T + Trunc(p2 * 0.01 * m.eh), bottom = B - Trunc((100 - p4) * 0.01 * m.eh);
      Set(q, kTL, L + m.dx(p1), top);
      Set(q, kBL, L + m.dx(p3), bottom);
      Set(q, kTR, R - m.dx(p1), top);
      Set(q, kBR, R - m.dx(p3), bottom);
      break;
    }
    // Both ends of a side shift the same way, so sides slide instead of shrinking: p1 left, p3
    // right, p2 top, p4 bottom.
    case QuadWarpKind::kSkew:
      Set(q, kTL, L - m.dx(p2), T + m.dy(p1));
      Set(q, kBL, L - m.dx(p4), B + m.dy(p1));
      Set(q, kTR, R - m.dx(p2), T + m.dy(p3));
      Set(q, kBR, R - m.dx(p4), B + m.dy(p3));
      break;
  }
  return q;
}

void QuadWarp(const FilterCall& c, QuadWarpKind kind) {
  // Corners are inclusive pixel positions, so a page 401 wide has an extent of 400.
  Box box{0, 0, c.width - 1, c.height - 1};
  if (c.f[0] == 1) {
    core::Extents e{};
    if (!core::FindDataExtentsLayer(Engine().core.currentLayerIndex, e)) return;
    if (e.right < e.left || e.bottom < e.top) return;  // a fully transparent layer
    box = {e.left, e.top, e.right, e.bottom};
  }
  // A box of one row or column has no area to map: leave the layer alone.
  if (!platform::filters::IsWarpableQuad(BoxQuad(box))) return;
  Refresh();
  uint8_t *src = Src32(), *dst = Dst32();
  if (src == nullptr || dst == nullptr) return;
  Premultiply(src);
  // The fill has alpha 0, and pixels the warp does not cover keep it.
  core::ClearRGBA32(dst, c.width * 4, uint8_t(c.r), uint8_t(c.g), uint8_t(c.b), 0);
  if (!platform::filters::PolygonWarpRGBA32(src, dst, c.width, c.height, BoxQuad(box),
                                            DestinationQuad(kind, c, box)))
    return;
  Unpremultiply(dst);
  WriteThroughSelection(dst);
}

}  // namespace crv::processing::catalogue
