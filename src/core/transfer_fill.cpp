// Fills of layers and host buffers with one colour.
#include <algorithm>
#include <memory>

#include "core/alloc.h"
#include "core/layers.h"
#include "core/pixel.h"
#include "core/transfer.h"
#include "core/transfer_rows.h"

namespace crv::core {
namespace {

using transfer::ForRows;
using transfer::RowAt;

void FillRow64(uint16_t* d, int32_t n, const uint16_t (&px)[4]) {
  for (int32_t i = 0; i < n; ++i, d += 4) d[0] = px[0], d[1] = px[1], d[2] = px[2], d[3] = px[3];
}

void FillRow32(uint8_t* d, int64_t n, const uint8_t (&px)[4]) {
  for (int64_t i = 0; i < n; ++i, d += 4) d[0] = px[0], d[1] = px[1], d[2] = px[2], d[3] = px[3];
}

// Every pixel of a slot := (r, g, b, a) << 8.
void FillSlot(LayerSlot* slot, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  if (slot == nullptr || slot->pixels == nullptr) return;
  const uint16_t px[4] = {Expand8(r), Expand8(g), Expand8(b), Expand8(a)};
  // Runs on the row pool: writes slot rows [y0, y1) only.
  ForRows(slot->height, slot->width, [&](int32_t y0, int32_t y1) {
    for (int32_t y = y0; y < y1; ++y)
      FillRow64(slot->pixels + int64_t(y) * slot->rowStride, slot->width, px);
  });
}

}  // namespace

void Clear(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  FillSlot(Engine().core.currentLayer, r, g, b, a);
}

void ClearLayer(int32_t layer, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  FillSlot(Slot(layer), r, g, b, a);
}

// With the mask enabled, by mask value h: 65535 sets the colour, 0 keeps the
// pixel, between the colour is blended in with coverage h and alpha := 65535.
void ClearMasked(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  const transfer::Selection sel = transfer::CurrentSelection();
  if (sel.mask == nullptr) return Clear(r, g, b, a);
  LayerSlot* slot = Engine().core.currentLayer;
  if (slot == nullptr || slot->pixels == nullptr) return;
  const int32_t w = std::min(slot->width, sel.pageWidth);
  const int32_t h = std::min(slot->height, sel.pageHeight);
  const uint8_t colour[3] = {r, g, b};
  // Runs on the row pool: writes slot rows [y0, y1) only.
  ForRows(h, w, [&](int32_t y0, int32_t y1) {
    for (int32_t y = y0; y < y1; ++y) {
      uint16_t* d = slot->pixels + int64_t(y) * slot->rowStride;
      const uint16_t* m = sel.mask + int64_t(y) * sel.pageWidth;
      for (int32_t i = 0; i < w; ++i, d += 4) {
        const uint32_t c = m[i];
        if (c == 0) continue;
        if (c == kFullCoverage) {
          d[0] = Expand8(r), d[1] = Expand8(g), d[2] = Expand8(b), d[3] = Expand8(a);
          continue;
        }
        for (int k = 0; k < 3; ++k) d[k] = CoverageBlend(d[k], colour[k], c);
        d[3] = 65535;
      }
    }
  });
}

void ClearMaskedAlpha(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  CoreState& core = Engine().core;
  LayerSlot* slot = core.currentLayer;
  if (slot == nullptr || slot->pixels == nullptr) return;
  if (!Engine().mask.maskEnabled && !slot->alphaLocked) return Clear(r, g, b, a);
  // The colour goes in as an image, so the load's selection and lock rules apply.
  std::unique_ptr<uint8_t, void (*)(void*)> temp(
      x_NewCharUndoReduce(int64_t(slot->width) * slot->height * 4), FreeBlock);
  if (temp == nullptr) return;
  ClearRGBA32Buf(temp.get(), slot->width, slot->height, r, g, b, a);
  LoadRGBA32Layer(temp.get(), slot->width * 4, core.currentLayerIndex, 0, 0, slot->width,
                  slot->height, true);
}

void ClearRGBA64(uint16_t* dst, int32_t dstStrideBytes, uint16_t r, uint16_t g, uint16_t b,
                 uint16_t a) {
  if (dst == nullptr) return;
  const CoreState& core = Engine().core;
  const uint16_t px[4] = {r, g, b, a};
  auto* out = reinterpret_cast<uint8_t*>(dst);
  // Runs on the row pool: writes dst rows [y0, y1) only.
  ForRows(core.pageHeight, core.pageWidth, [&](int32_t y0, int32_t y1) {
    for (int32_t y = y0; y < y1; ++y)
      FillRow64(reinterpret_cast<uint16_t*>(RowAt(out, dstStrideBytes, y)), core.pageWidth, px);
  });
}

void ClearRGBA32(uint8_t* dst, int32_t dstStride, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  if (dst == nullptr) return;
  const CoreState& core = Engine().core;
  const uint8_t px[4] = {r, g, b, a};
  // Runs on the row pool: writes dst rows [y0, y1) only.
  ForRows(core.pageHeight, core.pageWidth, [&](int32_t y0, int32_t y1) {
    for (int32_t y = y0; y < y1; ++y) FillRow32(RowAt(dst, dstStride, y), core.pageWidth, px);
  });
}

void ClearRGBA32Buf(uint8_t* dst, int32_t width, int32_t height, uint8_t r, uint8_t g, uint8_t b,
                    uint8_t a) {
  if (dst == nullptr || width <= 0 || height <= 0) return;
  const uint8_t px[4] = {r, g, b, a};
  FillRow32(dst, int64_t(width) * height, px);
}

}  // namespace crv::core
