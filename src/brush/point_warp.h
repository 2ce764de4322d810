// The point warp: pushes the current layer's content at one point towards
// another, working from the processing buffers the host filled from the layer.
#pragma once

#include <cstdint>

namespace crv::brush {

// The push radius: R = max(kWarpMinRadius, kWarpRadiusPerPush * |P2 - P1|).
constexpr double kWarpMinRadius = 8.0;
constexpr double kWarpRadiusPerPush = 2.0;

// Pushes the content of IPLSrcBuffer32 at (x1, y1) to (x2, y2). The pixels
// within R of (x2, y2) are warped into IPLDstBuffer32 and loaded into the
// current layer (through the selection when respectSelection); nothing else
// of either is touched, and the source stays as it was. Without both buffers
// nothing happens; otherwise the undo canvas is marked dirty.
void WarpPointToPoint(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool respectSelection);

}  // namespace crv::brush
