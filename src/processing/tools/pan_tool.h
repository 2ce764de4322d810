// The pan tool: the source processing buffer shifted by (dx, dy) and merged
// Normal over the current layer (the layer itself is not moved first).
#pragma once

#include <cstdint>

namespace crv::processing::tools {

// wrapMode 0: pixels shifted in are transparent; 1 tiles, 2 mirrors, any
// other value fills them with (r, g, b, a). applyMask (low byte) weighs the
// shifted copy by the selection before the merge. Needs both 32-bit
// processing buffers; no undo invalidation.
void Pan(int32_t dx, int32_t dy, int32_t wrapMode, int32_t r, int32_t g, int32_t b, int32_t a,
         int32_t applyMask);

}  // namespace crv::processing::tools
