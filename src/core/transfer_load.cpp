// Loads of 8-bit images into layers, plain or weighted by the load coverage.
#include <algorithm>

#include "core/layers.h"
#include "core/pixel.h"
#include "core/transfer.h"
#include "core/transfer_rows.h"

namespace crv::core {
namespace {

using transfer::ForRows;
using transfer::RowAt;
using transfer::Selection;

// Plain load of one row: alpha-locked layers take the colour only; otherwise
// a source pixel with alpha 0 clears the target to (0, 0, 0, 0).
template <bool kLocked>
void LoadRowPlain(uint16_t* d, const uint8_t* s, int32_t n) {
  for (int32_t i = 0; i < n; ++i, d += 4, s += 4) {
    if constexpr (kLocked) {
      d[0] = Expand8(s[0]), d[1] = Expand8(s[1]), d[2] = Expand8(s[2]);
    } else {
      const uint16_t keep = s[3] != 0 ? 0xFFFF : 0;
      d[0] = Expand8(s[0]) & keep, d[1] = Expand8(s[1]) & keep;
      d[2] = Expand8(s[2]) & keep, d[3] = Expand8(s[3]) & keep;
    }
  }
}

// One pixel under coverage c (0 < c < 65535 for the blending cases).
template <bool kLocked>
void LoadPixelCovered(uint16_t* d, const uint8_t* s, uint32_t c) {
  if (c == 0) return;
  if (c >= kFullCoverage) {
    d[0] = Expand8(s[0]), d[1] = Expand8(s[1]), d[2] = Expand8(s[2]);
    if (!kLocked) d[3] = Expand8(s[3]);
  } else if (d[3] == 0) {
    // Nothing to blend with: take the colour, alpha A = (sA * c) >> 8.
    d[0] = Expand8(s[0]), d[1] = Expand8(s[1]), d[2] = Expand8(s[2]);
    if (!kLocked) d[3] = uint16_t((s[3] * c) >> 8);
  } else if (s[3] == 0) {
    // A transparent source erases by the coverage: A = (A * (65535 - c)) >> 16.
    if (!kLocked) d[3] = uint16_t((d[3] * (kFullCoverage - c)) >> 16);
  } else {
    for (int k = 0; k < 3; ++k) d[k] = CoverageBlend(d[k], s[k], c);
    if (!kLocked) d[3] = CoverageBlend(d[3], s[3], c);
  }
}

template <bool kTexture, bool kMask, bool kLocked>
void LoadRowCovered(uint16_t* d, const uint8_t* s, int32_t n, const uint8_t* tex,
                    const uint16_t* mask) {
  for (int32_t i = 0; i < n; ++i, d += 4, s += 4) {
    uint32_t c = kFullCoverage;
    if constexpr (kTexture) c = TextureCoverage(tex[i]);
    if constexpr (kMask) c = MaskCoverage(c, Reduce16(mask[i]));
    LoadPixelCovered<kLocked>(d, s, c);
  }
}

using CoveredRow = void (*)(uint16_t*, const uint8_t*, int32_t, const uint8_t*, const uint16_t*);

// One instantiation per call: texture present, mask enabled, alpha locked.
CoveredRow PickCoveredRow(bool texture, bool mask, bool locked) {
  static constexpr CoveredRow kTable[8] = {
      LoadRowCovered<false, false, false>, LoadRowCovered<false, false, true>,
      LoadRowCovered<false, true, false>,  LoadRowCovered<false, true, true>,
      LoadRowCovered<true, false, false>,  LoadRowCovered<true, false, true>,
      LoadRowCovered<true, true, false>,   LoadRowCovered<true, true, true>,
  };
  return kTable[(texture ? 4 : 0) | (mask ? 2 : 0) | (locked ? 1 : 0)];
}

// The clipped target rectangle [x0, x1) x [y0, y1) of a load.
struct Clip {
  int32_t x0, y0, x1, y1;
  bool Empty() const { return x1 <= x0 || y1 <= y0; }
};

Clip ClipTo(int32_t x, int32_t y, int32_t width, int32_t height, int32_t w, int32_t h) {
  Clip c;
  c.x0 = std::max(x, 0);
  c.y0 = std::max(y, 0);
  c.x1 = int32_t(std::min<int64_t>(int64_t(x) + width, w));
  c.y1 = int32_t(std::min<int64_t>(int64_t(y) + height, h));
  return c;
}

// Calls pixel(d, s, at) for every pixel of the slot with its packed 24-bit
// source pixel and its page index at = row * width + x.
// Runs on the row pool: writes slot rows [y0, y1) only.
template <class Pixel>
void ForEachRGB24Pixel(LayerSlot& slot, const uint8_t* src, int32_t srcStride, Pixel pixel) {
  const int32_t w = slot.width;
  ForRows(slot.height, w, [&](int32_t y0, int32_t y1) {
    for (int32_t row = y0; row < y1; ++row) {
      uint16_t* d = slot.pixels + int64_t(row) * slot.rowStride;
      const uint8_t* s = RowAt(src, srcStride, row);
      const int64_t at = int64_t(row) * w;
      for (int32_t i = 0; i < w; ++i, d += 4, s += 3) pixel(d, s, at + i);
    }
  });
}

}  // namespace

void LoadRGBA32Layer(const uint8_t* src, int32_t srcStride, int32_t layer, int32_t x, int32_t y,
                     int32_t width, int32_t height, bool respectSelection) {
  LayerSlot* slot = Slot(layer);
  if (slot == nullptr || slot->pixels == nullptr || src == nullptr) return;
  const Selection sel = transfer::CurrentSelection();
  const bool covered = respectSelection && sel.Active();
  // The coverage inputs are page-sized: a covered load stays inside the page.
  Clip c = ClipTo(x, y, width, height, covered ? std::min(slot->width, sel.pageWidth) : slot->width,
                  covered ? std::min(slot->height, sel.pageHeight) : slot->height);
  if (c.Empty()) return;
  const bool locked = slot->alphaLocked != 0;
  CoveredRow coveredRow = PickCoveredRow(sel.texture != nullptr, sel.mask != nullptr, locked);
  const int32_t n = c.x1 - c.x0;
  // Runs on the row pool: writes slot rows c.y0 + [y0, y1) only.
  ForRows(c.y1 - c.y0, n, [&](int32_t y0, int32_t y1) {
    for (int32_t row = c.y0 + y0; row < c.y0 + y1; ++row) {
      uint16_t* d = slot->pixels + int64_t(row) * slot->rowStride + int64_t(c.x0) * 4;
      const uint8_t* s = RowAt(src, srcStride, row - y) + int64_t(c.x0 - x) * 4;
      if (covered) {
        const int64_t at = int64_t(row) * sel.pageWidth + c.x0;
        coveredRow(d, s, n, sel.texture ? sel.texture + at : nullptr,
                   sel.mask ? sel.mask + at : nullptr);
      } else if (locked) {
        LoadRowPlain<true>(d, s, n);
      } else {
        LoadRowPlain<false>(d, s, n);
      }
    }
  });
}

void LoadRGBA32LayerWhere(const uint8_t* src, int32_t srcStride, const uint8_t* where,
                          int32_t whereStride, int32_t layer, int32_t x, int32_t y, int32_t width,
                          int32_t height, bool respectSelection) {
  LayerSlot* slot = Slot(layer);
  if (slot == nullptr || slot->pixels == nullptr || src == nullptr || where == nullptr) return;
  const Selection sel = transfer::CurrentSelection();
  const bool covered = respectSelection && sel.Active();
  Clip c = ClipTo(x, y, width, height, covered ? std::min(slot->width, sel.pageWidth) : slot->width,
                  covered ? std::min(slot->height, sel.pageHeight) : slot->height);
  if (c.Empty()) return;
  const bool locked = slot->alphaLocked != 0;
  // Runs on the row pool: writes slot rows c.y0 + [y0, y1) only.
  ForRows(c.y1 - c.y0, c.x1 - c.x0, [&](int32_t y0, int32_t y1) {
    for (int32_t row = c.y0 + y0; row < c.y0 + y1; ++row) {
      uint16_t* d = slot->pixels + int64_t(row) * slot->rowStride + int64_t(c.x0) * 4;
      const uint8_t* s = RowAt(src, srcStride, row - y) + int64_t(c.x0 - x) * 4;
      const uint8_t* on = RowAt(where, whereStride, row - y) + (c.x0 - x);
      const int64_t at = int64_t(row) * sel.pageWidth + c.x0;
      for (int32_t i = 0; i < c.x1 - c.x0; ++i, d += 4, s += 4) {
        if (on[i] == 0) continue;
        if (covered) {
          const uint32_t cov = LoadCoverage(sel.texture ? sel.texture + at + i : nullptr,
                                            sel.mask ? sel.mask + at + i : nullptr);
          locked ? LoadPixelCovered<true>(d, s, cov) : LoadPixelCovered<false>(d, s, cov);
        } else {
          locked ? LoadRowPlain<true>(d, s, 1) : LoadRowPlain<false>(d, s, 1);
        }
      }
    }
  });
}

void LoadRGBA32(const uint8_t* src, int32_t srcStride, bool respectSelection) {
  const CoreState& core = Engine().core;
  const LayerSlot* slot = core.currentLayer;
  if (slot == nullptr) return;
  LoadRGBA32Layer(src, srcStride, core.currentLayerIndex, 0, 0, slot->width, slot->height,
                  respectSelection);
}

void LoadRGBA32Marked(const uint8_t* src, int32_t srcStride, const uint8_t* marked) {
  const LayerSlot* slot = CurrentPageLayer();
  if (slot == nullptr) return;
  LoadRGBA32LayerWhere(src, srcStride, marked, slot->width, Engine().core.currentLayerIndex, 0, 0,
                       slot->width, slot->height, true);
}

void LoadRGBA32Into(const uint8_t* src, int32_t srcStride, int32_t layer, int32_t x, int32_t y,
                    int32_t width, int32_t height) {
  LoadRGBA32Layer(src, srcStride, layer, x, y, width, height, true);
}

void LoadBGR24(const uint8_t* src, int32_t srcStride, int32_t width, int32_t height) {
  LayerSlot* slot = Engine().core.currentLayer;
  if (slot == nullptr || slot->pixels == nullptr || src == nullptr) return;
  const CoreState& core = Engine().core;
  const int32_t w = std::min({width, core.pageWidth, slot->width});
  const int32_t h = std::min({height, core.pageHeight, slot->height});
  // Runs on the row pool: writes slot rows [y0, y1) only.
  ForRows(h, w, [&](int32_t y0, int32_t y1) {
    for (int32_t row = y0; row < y1; ++row) {
      uint16_t* d = slot->pixels + int64_t(row) * slot->rowStride;
      const uint8_t* s = RowAt(src, srcStride, row);
      for (int32_t i = 0; i < w; ++i, d += 4, s += 3) {
        d[0] = Expand8(s[2]), d[1] = Expand8(s[1]), d[2] = Expand8(s[0]), d[3] = 65535;
      }
    }
  });
}

void LoadRGB24(const uint8_t* src, int32_t srcStride, bool respectSelection) {
  LayerSlot* slot = CurrentPageLayer();
  if (slot == nullptr || src == nullptr) return;
  const Selection sel = transfer::CurrentSelection();
  const bool covered = respectSelection && sel.Active();
  ForEachRGB24Pixel(*slot, src, srcStride, [&](uint16_t* d, const uint8_t* s, int64_t at) {
    uint32_t c = covered ? LoadCoverage(sel.texture ? sel.texture + at : nullptr,
                                        sel.mask ? sel.mask + at : nullptr)
                         : kFullCoverage;
    if (c == 0) return;
    for (int k = 0; k < 3; ++k) d[k] = CoverageBlend(d[k], s[k], c);
  });
}

void LoadRGB24ToAlpha(const uint8_t* src, int32_t srcStride, bool respectSelection) {
  LayerSlot* slot = CurrentPageLayer();
  if (slot == nullptr || src == nullptr) return;
  const Selection sel = transfer::CurrentSelection();
  const bool covered = respectSelection && sel.Active();
  ForEachRGB24Pixel(*slot, src, srcStride, [&](uint16_t* d, const uint8_t* s, int64_t at) {
    if (!covered) {
      d[3] = Expand8(uint8_t((s[0] + s[1] + s[2]) / 3));
      return;
    }
    uint32_t c = kFullCoverage;
    if (sel.texture) c = AlphaLoadTextureCoverage(sel.texture[at]);
    if (sel.mask) c = AlphaLoadMaskCoverage(c, sel.mask[at]);
    // A protected pixel keeps its alpha (the blend would still drift it by one).
    if (c != 0) d[3] = AlphaLoadBlend(d[3], s[0], c);
  });
}

}  // namespace crv::core
