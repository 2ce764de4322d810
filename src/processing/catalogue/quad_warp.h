// The four-corner warps: a box (the page, or with f1 the current layer's data
// extents) mapped onto a quad whose corners the sliders move. With a factor k
// per filter, dx(p) = trunc((50 - p) k ew) and dy(p) = trunc((50 - p) k eh)
// for the box's extent ew = R - L, eh = B - T; sliders at 50 move nothing.
#pragma once

#include "platform/filters/transform/polygon_warp.h"
#include "processing/catalogue/filter_call.h"

namespace crv::processing::catalogue {

struct Box {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

enum class QuadWarpKind : uint8_t {
  kPerspective,
  kWarp,
  kWarpEdge,
  kWarp3Point,
  kStretch,
  kStretchEdge,
  kVerticalPivot,
  kHorizontalPivot,
  kSkew,
};

// The box's own corners (top-left, bottom-left, top-right, bottom-right).
platform::filters::Quad BoxQuad(const Box& b);
// Where the filter moves them.
platform::filters::Quad DestinationQuad(QuadWarpKind kind, const FilterCall& call, const Box& b);

// The recipe: the box (nothing at all when f1 asks for the extents of an
// empty or fully transparent layer); refresh; premultiply; the destination
// filled with (r, g, b, 0); the warp; un-premultiply and write. A quad with no
// mapping (collapsed or crossed at the sliders' ends) writes only the fill.
void QuadWarp(const FilterCall& call, QuadWarpKind kind);

}  // namespace crv::processing::catalogue
