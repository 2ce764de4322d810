/*
 * Shifts the source processing buffer into the destination one, either over a cleared page or with
 * wrapping or a fill colour, and merges the result into the current layer only if the shift
 * succeeded.
 */
#include "processing/tools/pan_tool.h"

#include <cstring>

#include "core/engine_state.h"
#include "platform/imaging/drawing/offset.h"
#include "platform/imaging/overlay.h"
#include "processing/buffers.h"
#include "processing/tools/tool_common.h"

namespace crv::processing::tools {

void Pan(int32_t dx, int32_t dy, int32_t wrapMode, int32_t r, int32_t g, int32_t b, int32_t a,
         int32_t applyMask) {
  ProcessingState& p = Engine().processing;
  const uint8_t* src = PageBuffer(p.source32, 4);
  uint8_t* dst = PageBuffer(p.destination32, 4);
  if (src == nullptr || dst == nullptr) return;
  const int32_t w = Engine().core.pageWidth, h = Engine().core.pageHeight;
  bool shifted;
  if (wrapMode == 0) {
    // Cleared first because the overlay does not cover the strip the shift uncovers, and old
    // destination pixels would show there.
    std::memset(dst, 0, size_t(p.destination32.size));
    shifted = platform::imaging::OverlayImage(dst, w, h, 4, int64_t(w) * 4, src, w, h,
                                              int64_t(w) * 4, dx, dy, 1.0);
  } else {
    // Each channel keeps its low byte, so 256 becomes 0.
    const uint8_t fill[4] = {uint8_t(r), uint8_t(g), uint8_t(b), uint8_t(a)};
    shifted = platform::imaging::OffsetImage(src, dst, w, h, dx, dy, wrapMode, fill);
  }
  // Only the low byte counts: 256 means no weighing.
  if (shifted) MergeIntoCurrent(dst, 255, (applyMask & 0xFF) != 0);
}

}  // namespace crv::processing::tools
