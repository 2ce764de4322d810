// The last per-pixel steps of a render: tracing, the transparency
// checkerboard, the mask overlay and the 24-bit B, G, R store.
#pragma once

#include <cstdint>

#include "display/composite_row.h"

namespace crv::display {

struct FinishSetup {
  const uint16_t* trace = nullptr;  // the tracing image when tracing is on, else null
  int32_t traceStride = 0;          // 16-bit units per row
  const uint16_t* mask = nullptr;   // the mask plane when the overlay is shown, else null
  int32_t maskStride = 0;           // values per row
  uint16_t tone1 = 0, tone2 = 0;    // checker tones of odd and even cells
  uint32_t tintOdd[3] = {}, tintEven[3] = {};  // 0..255 per channel (R, G, B)
  bool tintFull = false;
  bool onePixel = false;  // no runs of four (the reference the runs must match)
};

// Tracing: each colour channel := (trace + colour) >> 1 at page pixel (col, row).
void ApplyTracing(const FinishSetup& f, int32_t row, const int32_t* cols, int32_t n, Pixel16* px);

// Writes output columns firstCol .. firstCol + outCols - 1 of one row from
// out[0]: column firstCol + c shows composited pixel c / repeat, page column
// cols[c / repeat]; pageRow is the page row shown (checker cells), maskRow
// the mask row of this output row.
void FinishRow(const FinishSetup& f, const Pixel16* px, const int32_t* cols, int32_t outCols,
               int32_t repeat, int32_t firstCol, int32_t pageRow, int32_t maskRow, uint8_t* out);

}  // namespace crv::display
