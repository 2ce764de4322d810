// The gradient tool: up to four colours along a line ("Linear") or around a
// centre (any other type), merged into the current layer.
#pragma once

#include <cstdint>

#include "platform/imaging/drawing/gradient.h"

namespace crv::processing::tools {

// The stop table of count (clamped to 0..4) colours given as R, G, B triples;
// returns the number of stops (2 for counts 0 and 1). Counts 0 and 1 fade the
// first colour (alpha 255 to 0, or 0 to 255); counts 2..4 sit at k * (100 div
// (count - 1)) with alpha 0, which the tool inverts to opaque.
int32_t GradientStops(const uint8_t (*colours)[3], int32_t count,
                      platform::imaging::GradientStop* stops);

void Gradient(const uint8_t (*colours)[3], int32_t count, int32_t x1, int32_t y1, int32_t x2,
              int32_t y2, const char* type);

}  // namespace crv::processing::tools
