/*
 * Paints a gradient into the tool destination buffer and merges the result into the current layer
 * at opacity 255. The stop table is built with inverted alpha, the fill works from that table, and
 * a single inversion of the whole buffer afterwards turns it into real coverage. When the buffer
 * is missing or the fill reports failure, the layer is left alone.
 */
#include "processing/tools/gradient_tool.h"

#include <algorithm>
#include <cmath>

#include "core/alpha_ops.h"
#include "core/engine_state.h"
#include "processing/buffers.h"
#include "processing/tools/tool_common.h"

namespace crv::processing::tools {
namespace {

namespace img = platform::imaging;

img::GradientStop Stop(double position, const uint8_t* c, uint8_t a) {
  return {position, c[0], c[1], c[2], a};
}

}  // namespace

int32_t GradientStops(const uint8_t (*colours)[3], int32_t count, img::GradientStop* stops) {
  count = std::clamp(count, 0, img::kMaxGradientStops);
  // Both counts read colours[0], so one triple must exist even for count 0. After the tool's
  // inversion, count 0 runs from transparent to opaque and count 1 from opaque to transparent.
  if (count < 2) {
    const uint8_t start = count == 0 ? 255 : 0;
    stops[0] = Stop(0, colours[0], start);
    stops[1] = Stop(100, colours[0], uint8_t(255 - start));
    return 2;
  }
  // Integer division: three colours sit at 0, 50 and 100, four at 0, 33, 66 and 99.
  const int32_t step = 100 / (count - 1);
  for (int32_t k = 0; k < count; ++k) stops[k] = Stop(k * step, colours[k], 0);
  return count;
}

void Gradient(const uint8_t (*colours)[3], int32_t count, int32_t x1, int32_t y1, int32_t x2,
              int32_t y2, const char* type) {
  ProcessingState& p = Engine().processing;
  // Declared before the allocation, so the early returns below release the buffer too.
  ToolClosing closing(p.toolDestination32);
  ToolAllocDstBuffer32();
  uint8_t* dst = PageBuffer(p.toolDestination32, 4);
  if (dst == nullptr) return;
  img::GradientStop stops[img::kMaxGradientStops];
  const int32_t n = GradientStops(colours, count, stops);
  const int32_t w = Engine().core.pageWidth, h = Engine().core.pageHeight;
  bool drawn;
  if (SameText(type, "Linear")) {
    drawn = img::GradientFillLinear(dst, w, h, x1, y1, x2, y2, stops, n);
  } else {
    // In doubles: integer squares would overflow beyond 46340 pixels.
    const double dx = double(int64_t(x2) - x1), dy = double(int64_t(y2) - y1);
    drawn = img::GradientFillRadial(dst, w, h, std::sqrt(dx * dx + dy * dy), x1, y1, stops, n);
  }
  if (!drawn) return;
  core::InvertAlphaRGBA32(dst);
  MergeIntoCurrent(dst, 255);
}

}  // namespace crv::processing::tools
