// The four-corner warp names (quad_warp.h has the corners each one moves).
#include "processing/catalogue/quad_warp.h"
#include "processing/catalogue/recipes.h"

namespace crv::processing::catalogue {

// Each of these nine recipes passes its call on whole and differs from the others only in the kind
// it names, so a swapped kind would still compile and just run a different warp. No slider is read
// or range-checked at this level.
void Perspective(const FilterCall& c) { QuadWarp(c, QuadWarpKind::kPerspective); }
void Warp(const FilterCall& c) { QuadWarp(c, QuadWarpKind::kWarp); }
void WarpEdge(const FilterCall& c) { QuadWarp(c, QuadWarpKind::kWarpEdge); }
void Warp3Point(const FilterCall& c) { QuadWarp(c, QuadWarpKind::kWarp3Point); }
void Stretch(const FilterCall& c) { QuadWarp(c, QuadWarpKind::kStretch); }
void StretchEdge(const FilterCall& c) { QuadWarp(c, QuadWarpKind::kStretchEdge); }
void VerticalPivot(const FilterCall& c) { QuadWarp(c, QuadWarpKind::kVerticalPivot); }
void HorizontalPivot(const FilterCall& c) { QuadWarp(c, QuadWarpKind::kHorizontalPivot); }
void Skew(const FilterCall& c) { QuadWarp(c, QuadWarpKind::kSkew); }

}  // namespace crv::processing::catalogue
