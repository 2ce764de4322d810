// Compositing one row of page pixels through the composite list, tile by
// tile through per-pixel accumulators, and reading the result back as
// 16-bit values.
#pragma once

#include <cstdint>

#include "compositing/merge_pixel.h"
#include "display/render_plan.h"

namespace crv::display {

// R, G, B, A after the last layer: floating values are truncated,
// colour * 65280 and alpha * 65535.
struct Pixel16 {
  uint32_t r, g, b, a;
};

// The stroke in progress, folded into one list entry.
struct PaintFold {
  const uint16_t* pixels = nullptr;
  int32_t mergeMode = 0;
  int32_t opacity = 0;
  uint32_t strength = 0;
  bool alphaLocked = false;  // the entry's lock or the tool's
};

// Everything a row composite reads, fixed for one render call.
struct CompositeSetup {
  const CompositeList* list = nullptr;
  PaintFold paint;
  compositing::AlphaModeParams alphaParams;
  int32_t rowStride = 0;  // page row length in 16-bit units
};

// Composites page row pageRow at the page columns cols[0..n-1] and writes
// each result to px[0..n-1]. Reads layers only.
void CompositeRow(const CompositeSetup& setup, int32_t pageRow, const int32_t* cols, int32_t n,
                  Pixel16* px);

// Test hook: every pixel through the one-pixel path, the reference the pair
// paths must match bit for bit.
void SetOnePixelCompositeForTesting(bool onePixel);

}  // namespace crv::display
