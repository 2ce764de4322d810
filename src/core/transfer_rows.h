// Shared plumbing of the transfer files: row splitting and the selection inputs.
#pragma once

#include <algorithm>
#include <cstdint>

#include "core/engine_state.h"
#include "core/pixel.h"
#include "core/row_pool.h"

namespace crv::core::transfer {

// Runs body(y0, y1) over rows of `width` pixels: on the row pool when the area
// exceeds 1000 pixels, else on the calling thread.
template <class F>
void ForRows(int32_t rows, int32_t width, F&& body) {
  if (rows <= 0 || width <= 0) return;
  if (int64_t(rows) * width <= 1000) {
    body(0, rows);
    return;
  }
  const int32_t minRows = std::max<int32_t>(1, 8192 / width);
  ParallelRows(rows, minRows, [&](int32_t y0, int32_t y1) { body(y0, y1); });
}

// What a load that respects the selection reads: the page texture and, when
// enabled, the mask; both page-sized, rows of pageWidth values.
struct Selection {
  const uint8_t* texture = nullptr;
  const uint16_t* mask = nullptr;
  int32_t pageWidth = 0;
  int32_t pageHeight = 0;

  bool Active() const { return texture != nullptr || mask != nullptr; }
};

inline Selection CurrentSelection() {
  const EngineState& e = Engine();
  Selection s;
  s.texture = e.brush.texture;
  s.mask = e.mask.maskEnabled ? e.mask.mask : nullptr;
  s.pageWidth = e.core.pageWidth;
  s.pageHeight = e.core.pageHeight;
  return s;
}

// An 8-bit buffer row at y of a buffer with `stride` bytes between rows.
inline const uint8_t* RowAt(const uint8_t* base, int64_t stride, int64_t y) {
  return base + y * stride;
}
inline uint8_t* RowAt(uint8_t* base, int64_t stride, int64_t y) { return base + y * stride; }

// ---- Row converters (n pixels) ----------------------------------------------

// RGBA64 -> RGBA32, the high byte of every channel.
inline void ReduceRowRGBA(uint8_t* d, const uint16_t* s, int64_t n) {
  for (int64_t i = 0; i < n * 4; ++i) d[i] = Reduce16(s[i]);
}

// RGBA64 -> RGB24.
inline void ReduceRowRGB(uint8_t* d, const uint16_t* s, int32_t n) {
  for (int32_t i = 0; i < n; ++i, d += 3, s += 4) {
    d[0] = Reduce16(s[0]), d[1] = Reduce16(s[1]), d[2] = Reduce16(s[2]);
  }
}

// RGBA64 alpha -> RGB24 grey.
inline void AlphaRowRGB(uint8_t* d, const uint16_t* s, int32_t n) {
  for (int32_t i = 0; i < n; ++i, d += 3, s += 4) d[0] = d[1] = d[2] = Reduce16(s[3]);
}

// RGBA32 -> RGBA64, byte << 8 on every channel.
inline void ExpandRowRGBA(uint16_t* d, const uint8_t* s, int64_t n) {
  for (int64_t i = 0; i < n * 4; ++i) d[i] = Expand8(s[i]);
}

}  // namespace crv::core::transfer
