// Shared plumbing of the mask operations: the plane of the current page and a
// row loop over it.
#pragma once

#include <cstdint>

#include "core/engine_state.h"
#include "core/row_pool.h"

namespace crv::mask {

// The page's geometry with its mask plane; plane is null when there is none.
struct Page {
  uint16_t* plane;
  int32_t width;
  int32_t height;
  uint16_t* Row(int32_t y) const { return plane + int64_t(y) * width; }
};

inline Page CurrentPage() {
  EngineState& e = Engine();
  return {e.mask.mask, e.core.pageWidth, e.core.pageHeight};
}

// Rows 0..rows-1 of a pass run on the row pool; every per-pixel rule here reads
// only its own pixel, so the split cannot change a result.
constexpr int32_t kMinRowsPerBand = 8;

template <class RowFn>
void ForEachRow(int32_t rows, RowFn&& row) {
  core::ParallelRows(rows, kMinRowsPerBand, [&](int32_t y0, int32_t y1) {
    for (int32_t y = y0; y < y1; ++y) row(y);
  });
}

// The page as a whole was changed, so an undo step must cover all of it.
void MarkWholePageDirty();

}  // namespace crv::mask
