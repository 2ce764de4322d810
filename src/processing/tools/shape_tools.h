// Filled rectangles and ellipses, merged into the current layer or combined
// into the selection mask.
#pragma once

#include <cstdint>

#include "platform/imaging/drawing/shapes.h"

namespace crv::processing::tools {

// The layer shapes' span of a drag: x2 is always excluded (x1 < x2 gives
// x1 .. x2 - 1, otherwise x2 + 1 .. x1), both rows are included.
platform::imaging::Box DragSpan(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// The mask shapes' span: both corners included.
platform::imaging::Box CornerSpan(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

struct EllipseFrame {
  int64_t cx, cy, rx, ry;
};
// Radii of at least 2 (integer halves of the span), centre left + rx, top + ry.
EllipseFrame EllipseIn(const platform::imaging::Box& span);

void Rectangle(int32_t r, int32_t g, int32_t b, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
               int32_t opacityPercent);
void Ellipse(int32_t r, int32_t g, int32_t b, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
             int32_t opacityPercent);
void MaskRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t percent,
                   int32_t blackOnly, const char* op);
void MaskEllipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t percent, int32_t blackOnly,
                 const char* op);

}  // namespace crv::processing::tools
