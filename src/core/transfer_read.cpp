// Reads of layers as 8-bit or 16-bit data, and whole-layer 16-bit copies.
#include <algorithm>
#include <cstring>

#include "core/layers.h"
#include "core/pixel.h"
#include "core/transfer.h"
#include "core/transfer_rows.h"

namespace crv::core {
namespace {

using transfer::AlphaRowRGB;
using transfer::ForRows;
using transfer::ReduceRowRGB;
using transfer::ReduceRowRGBA;
using transfer::RowAt;

// Page-sized read of a slot through one row converter.
template <class Row>
void ReadPage(const LayerSlot* slot, uint8_t* dst, int32_t dstStride, Row row) {
  if (slot == nullptr || dst == nullptr) return;
  // Runs on the row pool: writes dst rows [y0, y1) only.
  ForRows(slot->height, slot->width, [&](int32_t y0, int32_t y1) {
    for (int32_t y = y0; y < y1; ++y)
      row(RowAt(dst, dstStride, y), slot->pixels + int64_t(y) * slot->rowStride, slot->width);
  });
}

}  // namespace

void GetRGBA32Layer(uint8_t* dst, int32_t dstStride, int32_t layer) {
  ReadPage(PageSlot(layer), dst, dstStride, ReduceRowRGBA);
}

void GetRGBA32(uint8_t* dst, int32_t dstStride) {
  ReadPage(CurrentPageLayer(), dst, dstStride, ReduceRowRGBA);
}

void GetRGB24Layer(uint8_t* dst, int32_t dstStride, int32_t layer) {
  ReadPage(PageSlot(layer), dst, dstStride, ReduceRowRGB);
}

void GetRGB24(uint8_t* dst, int32_t dstStride) {
  ReadPage(CurrentPageLayer(), dst, dstStride, ReduceRowRGB);
}

void GetRGB24FromAlpha(uint8_t* dst, int32_t dstStride) {
  ReadPage(CurrentPageLayer(), dst, dstStride, AlphaRowRGB);
}

void GetRGBA64LayerRect(uint16_t* dst, int32_t dstStrideBytes, int32_t layer, int32_t x, int32_t y,
                        int32_t width, int32_t height) {
  const LayerSlot* slot = Slot(layer);
  if (slot == nullptr || slot->pixels == nullptr || dst == nullptr) return;
  // Only the part of the rectangle inside the slot is read.
  const int32_t x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int32_t x1 = int32_t(std::min<int64_t>(int64_t(x) + width, slot->width));
  const int32_t y1 = int32_t(std::min<int64_t>(int64_t(y) + height, slot->height));
  if (x1 <= x0 || y1 <= y0) return;
  auto* out = reinterpret_cast<uint8_t*>(dst);
  // Runs on the row pool: writes dst rows (y0 - y) + [a, b) only.
  ForRows(y1 - y0, x1 - x0, [&](int32_t a, int32_t b) {
    for (int32_t row = y0 + a; row < y0 + b; ++row)
      std::memcpy(RowAt(out, dstStrideBytes, row - y) + int64_t(x0 - x) * 8,
                  slot->pixels + int64_t(row) * slot->rowStride + int64_t(x0) * 4,
                  size_t(x1 - x0) * 8);
  });
}

void GetRGBA64Layer(uint16_t* dst, int32_t dstStrideBytes, int32_t layer) {
  const LayerSlot* slot = PageSlot(layer);
  if (slot == nullptr) return;
  GetRGBA64LayerRect(dst, dstStrideBytes, layer, 0, 0, slot->width, slot->height);
}

void SetRGBA64Layer(const uint16_t* src, int32_t srcStrideBytes, int32_t layer) {
  LayerSlot* slot = PageSlot(layer);
  if (slot == nullptr || src == nullptr) return;
  auto* in = reinterpret_cast<const uint8_t*>(src);
  // Runs on the row pool: writes slot rows [y0, y1) only.
  ForRows(slot->height, slot->width, [&](int32_t y0, int32_t y1) {
    for (int32_t y = y0; y < y1; ++y)
      std::memcpy(slot->pixels + int64_t(y) * slot->rowStride, RowAt(in, srcStrideBytes, y),
                  size_t(slot->width) * 8);
  });
}

}  // namespace crv::core
