#include "history/undo.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "core/alloc.h"
#include "core/engine_state.h"
#include "core/layers.h"
#include "core/rect_copy.h"
#include "core/row_pool.h"
#include "platform/system/memory_status.h"

namespace crv::history {
namespace {

HistoryState& H() { return Engine().history; }
core::CoreState& C() { return Engine().core; }

int32_t Width(const UndoEntry& e) { return e.right - e.left + 1; }
int32_t Height(const UndoEntry& e) { return e.bottom - e.top + 1; }
int64_t PixelCount(const UndoEntry& e) { return int64_t(Width(e)) * Height(e); }
bool HoldsBlock(const UndoEntry& e) { return e.pixels != nullptr || e.mask != nullptr; }

// Kilobytes of a block, each kind truncated separately.
int32_t PixelKb(int64_t count) { return static_cast<int32_t>(count * 8 / 1024); }
int32_t MaskKb(int64_t count) { return static_cast<int32_t>(count * 2 / 1024); }
int32_t RecordKb(int64_t count) { return static_cast<int32_t>(count * 10 / 1024); }

void SubtractKb(int32_t kb) { H().undoMemoryUsed = std::max(0, H().undoMemoryUsed - kb); }

void ResetEntry(UndoEntry& e, uint8_t maskFlag) {
  e.maskFlag = maskFlag;
  e.left = e.top = e.right = e.bottom = 0;
}

// The kilobytes a record's blocks were accounted with when they were obtained.
int32_t HeldKb(const UndoEntry& e) {
  const int64_t count = PixelCount(e);
  return (e.pixels != nullptr ? PixelKb(count) : 0) + (e.mask != nullptr ? MaskKb(count) : 0);
}

// Frees both blocks and their kilobytes, then resets the record (maskFlag
// given). Returns the kilobytes given back.
int32_t FreeEntry(UndoEntry& e, uint8_t maskFlag) {
  const int32_t kb = HeldKb(e);
  SubtractKb(kb);
  core::FreeBlock(e.pixels);
  core::FreeBlock(e.mask);
  e.pixels = nullptr;
  e.mask = nullptr;
  ResetEntry(e, maskFlag);
  return kb;
}

int32_t FreeEntry(UndoEntry& e) { return FreeEntry(e, Engine().mask.maskEnabled); }

bool PageSized(const core::LayerSlot* slot) {
  return slot != nullptr && slot->pixels != nullptr && slot->width == C().pageWidth &&
         slot->height == C().pageHeight;
}

// The three copies that exchange a record with the current layer (or mask):
// image := block, block := back, back := image. Done row by row, so the third
// copy reads a row still in cache; bands of rows run on the pool.
void SwapBlock(UndoEntry& e, uint16_t* block, uint16_t* image, uint16_t* back, int32_t bpp) {
  if (block == nullptr || image == nullptr || back == nullptr) return;
  const int64_t pageRow = int64_t(C().pageWidth) * bpp;
  const int32_t w = Width(e), h = Height(e);
  const size_t rowBytes = size_t(w) * size_t(bpp);
  auto* blockBytes = reinterpret_cast<uint8_t*>(block);
  auto* imageBytes = reinterpret_cast<uint8_t*>(image) + e.top * pageRow + int64_t(e.left) * bpp;
  auto* backBytes = reinterpret_cast<uint8_t*>(back) + e.top * pageRow + int64_t(e.left) * bpp;
  const auto swapRows = [&](int32_t y0, int32_t y1) {
    for (int64_t y = y0; y < y1; ++y) {
      uint8_t* b = blockBytes + y * int64_t(rowBytes);
      uint8_t* img = imageBytes + y * pageRow;
      uint8_t* bk = backBytes + y * pageRow;
      std::memcpy(img, b, rowBytes);
      std::memcpy(b, bk, rowBytes);
      std::memcpy(bk, img, rowBytes);
    }
  };
  // Runs on the pool: each band writes rows [y0, y1) of the block, the image
  // and the back buffer only.
  const int32_t minRows = static_cast<int32_t>(std::max<size_t>(1, (size_t(1) << 18) / rowBytes));
  core::ParallelRows(h, minRows, swapRows);
}

bool RecordFitsPage(const UndoEntry& e) {
  return e.left >= 0 && e.top >= 0 && e.left <= e.right && e.top <= e.bottom &&
         e.right < C().pageWidth && e.bottom < C().pageHeight;
}

// Makes record r's layer current. False when the record cannot be applied:
// its rectangle is off the page, or it holds pixels and its layer cannot be
// made current at page size (then nothing may be written).
bool SelectRecordLayer(int32_t r) {
  const UndoEntry& e = H().undoEntries[r];
  if (!RecordFitsPage(e)) return false;
  const int32_t layer = H().undoLayers[r];
  if (layer != C().currentLayerIndex) core::SetLayer(layer);
  if (e.pixels == nullptr) return true;
  return C().currentLayerIndex == layer && PageSized(C().currentLayer);
}

void ExchangeRecord(UndoEntry& e, bool withMask) {
  if (e.pixels != nullptr)
    SwapBlock(e, e.pixels, C().currentLayer->pixels, H().backBuffer.pixels, 8);
  if (withMask) SwapBlock(e, e.mask, Engine().mask.mask, H().backBuffer.mask, 2);
}

}  // namespace

void ResetDirtyRect() { H().strokeDirtyRect = {C().pageWidth - 1, C().pageHeight - 1, 0, 0}; }

void WidenDirtyRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  DirtyRect& d = H().strokeDirtyRect;
  d.left = std::min(d.left, left);
  d.top = std::min(d.top, top);
  d.right = std::max(d.right, right);
  d.bottom = std::max(d.bottom, bottom);
}

void InvalidateDirtyUndoCanvas() {
  H().strokeDirtyRect = {0, 0, C().pageWidth - 1, C().pageHeight - 1};
}

void UndoBudget(bool excludeHistory) {
  HistoryState& h = H();
  if (!h.undoBudgetAuto) return;
  platform::MemoryStatus status = platform::QueryMemoryStatus();
  int64_t pageKb = int64_t(C().pageWidth) * C().pageHeight / 1024;
  double kb = double(std::min(status.availPhysKb, status.availPageFileKb)) * 0.85;
  if (!excludeHistory) kb += h.undoMemoryUsed;
  kb -= 20.0 * double(pageKb);
  double floor = 15.0 * double(pageKb);
  kb = std::max(kb, floor);
  h.undoBudget = static_cast<int32_t>(std::min(kb, double(INT32_MAX)));
}

int32_t RemoveAbandonedUndo() {
  HistoryState& h = H();
  const int32_t redo = h.redoCount;
  if (redo <= 0) return 0;
  const int32_t levels = std::min(h.undoLevels, kUndoEntries);
  int32_t freed = 0;
  for (int32_t i = 0; i < redo && i < kUndoEntries; ++i) {
    freed += HoldsBlock(h.undoEntries[i]) ? 1 : 0;
    FreeEntry(h.undoEntries[i]);
  }
  for (int32_t i = redo; i < levels; ++i) {
    std::swap(h.undoEntries[i - redo], h.undoEntries[i]);
    h.undoLayers[i - redo] = h.undoLayers[i];
  }
  // The vacated top entries hold the freed (empty) records after the swaps.
  for (int32_t i = std::max(0, levels - redo); i < levels; ++i) {
    ResetEntry(h.undoEntries[i], Engine().mask.maskEnabled);
    h.undoLayers[i] = 0;
  }
  h.redoCount = 0;
  return freed;
}

void SaveUndoBackBuffer(int32_t layer) {
  HistoryState& h = H();
  if (h.undoPaused) return;
  if (layer < 0 || layer >= core::kLayerSlots) return;
  const core::LayerSlot& slot = C().layers[layer];
  const int64_t count = int64_t(C().pageWidth) * C().pageHeight;
  if (h.backBuffer.pixels != nullptr && PageSized(&slot))
    core::CopyBytesParallel(h.backBuffer.pixels, slot.pixels, count * 8);
  if (h.backBuffer.mask != nullptr && Engine().mask.mask != nullptr)
    core::CopyBytesParallel(h.backBuffer.mask, Engine().mask.mask, count * 2);
}

void SaveUndoBuffer(bool savePixels, bool saveMask) {
  HistoryState& h = H();
  if (h.undoPaused) return;
  // Pixels are recorded only from an existing back buffer of a current layer
  // at page size: a record that no undo could apply would block the history.
  savePixels = savePixels && h.backBuffer.pixels != nullptr && PageSized(C().currentLayer);
  saveMask = saveMask && h.backBuffer.mask != nullptr;
  const int32_t pageW = C().pageWidth, pageH = C().pageHeight;
  DirtyRect r = h.strokeDirtyRect;
  r.left = std::max(r.left, 0);
  r.top = std::max(r.top, 0);
  r.right = std::min(r.right, pageW - 1);
  r.bottom = std::min(r.bottom, pageH - 1);
  RemoveAbandonedUndo();
  if (r.left >= r.right || r.top >= r.bottom) r = {0, 0, pageW - 1, pageH - 1};
  const int32_t w = r.right - r.left + 1, hgt = r.bottom - r.top + 1;
  if (w <= 0 || hgt <= 0) {
    ResetDirtyRect();
    return;
  }
  const int64_t count = int64_t(w) * hgt;
  UndoBudget(false);

  uint16_t* pixels = nullptr;
  uint16_t* mask = nullptr;
  const int32_t levels = std::min(h.undoLevels, kUndoEntries);
  if (savePixels || saveMask) {
    for (int32_t n = levels - 1; n >= 0; --n) {
      FreeEntry(h.undoEntries[n]);
      if (n > 0 && int64_t(h.undoMemoryUsed) + RecordKb(count) >= h.undoBudget) continue;
      if (savePixels && pixels == nullptr) {
        pixels = static_cast<uint16_t*>(core::AllocOrNull(size_t(count) * 8));
        if (pixels != nullptr) h.undoMemoryUsed += PixelKb(count);
      }
      if (saveMask && mask == nullptr) {
        mask = static_cast<uint16_t*>(core::AllocOrNull(size_t(count) * 2));
        if (mask != nullptr) h.undoMemoryUsed += MaskKb(count);
      }
      if ((!savePixels || pixels) && (!saveMask || mask)) break;
    }
  }

  const int64_t pageRow8 = int64_t(pageW) * 8, pageRow2 = int64_t(pageW) * 2;
  if (levels > 0 && (savePixels || saveMask) && (!savePixels || pixels) && (!saveMask || mask)) {
    FreeEntry(h.undoEntries[levels - 1]);
    for (int32_t i = levels - 1; i > 0; --i) {
      std::swap(h.undoEntries[i], h.undoEntries[i - 1]);
      h.undoLayers[i] = h.undoLayers[i - 1];
    }
    UndoEntry& e = h.undoEntries[0];
    e.pixels = pixels;
    e.mask = mask;
    e.maskFlag = Engine().mask.maskEnabled;
    e.left = r.left;
    e.top = r.top;
    e.right = r.right;
    e.bottom = r.bottom;
    h.undoLayers[0] = C().currentLayerIndex;
    if (pixels)
      core::CopyRect(pixels, int64_t(w) * 8, 0, 0, h.backBuffer.pixels, pageRow8, r.left, r.top, w,
                     hgt, 8);
    if (mask)
      core::CopyRect(mask, int64_t(w) * 2, 0, 0, h.backBuffer.mask, pageRow2, r.left, r.top, w, hgt,
                     2);
  } else {
    // Not every block could be had: no record, and what was obtained goes back.
    if (pixels) SubtractKb(PixelKb(count));
    if (mask) SubtractKb(MaskKb(count));
    core::FreeBlock(pixels);
    core::FreeBlock(mask);
  }

  if (savePixels)
    core::CopyRect(h.backBuffer.pixels, pageRow8, r.left, r.top, C().currentLayer->pixels, pageRow8,
                   r.left, r.top, w, hgt, 8);
  if (saveMask && Engine().mask.mask)
    core::CopyRect(h.backBuffer.mask, pageRow2, r.left, r.top, Engine().mask.mask, pageRow2, r.left,
                   r.top, w, hgt, 2);
  ResetDirtyRect();
}

void Undo() {
  HistoryState& h = H();
  if (h.undoPaused || h.redoCount >= std::min(h.undoLevels, kUndoEntries)) return;
  const int32_t r = h.redoCount;
  if (!HoldsBlock(h.undoEntries[r])) return;
  if (!SelectRecordLayer(r)) return;
  ExchangeRecord(h.undoEntries[r], true);
  h.redoCount += 1;
}

void Redo() {
  HistoryState& h = H();
  if (h.undoPaused || h.redoCount <= 0) return;
  // A record that cannot be applied stays a redo record rather than being
  // counted as redone without its pixels.
  const int32_t r = h.redoCount - 1;
  if (!SelectRecordLayer(r)) return;
  h.redoCount = r;
  ExchangeRecord(h.undoEntries[r], true);
}

// Applies the pixels of record redoCount without counting the step; the
// layer is switched only when there are pixels to apply.
int32_t StartFade() {
  HistoryState& h = H();
  if (h.redoCount == 0) return 0;
  const int32_t r = h.redoCount;
  if (r >= kUndoEntries || h.undoEntries[r].pixels == nullptr) return 1;
  if (!SelectRecordLayer(r)) return 1;
  ExchangeRecord(h.undoEntries[r], false);
  return 1;
}

bool CanUndo() {
  const HistoryState& h = H();
  return h.redoCount < std::min(h.undoLevels, kUndoEntries) &&
         HoldsBlock(h.undoEntries[h.redoCount]);
}

bool CanRedo() { return H().redoCount > 0; }

int32_t GetUndoCount() {
  return static_cast<int32_t>(
      std::count_if(std::begin(H().undoEntries), std::end(H().undoEntries), HoldsBlock));
}

void FreeAllRecords() {
  for (UndoEntry& e : H().undoEntries) FreeEntry(e);
}

void ClearUndo() {
  HistoryState& h = H();
  ResetDirtyRect();
  h.undoPaused = 0;
  h.redoCount = 0;
  FreeAllRecords();
  h.undoMemoryUsed = static_cast<int32_t>(int64_t(C().pageWidth) * C().pageHeight * 10 / 1024);
  SaveUndoBackBuffer(C().currentLayerIndex);
  UndoBudget(false);
}

int32_t SetUndoLevels(int32_t n) {
  ClearUndo();
  H().undoLevels = std::clamp(n, 0, kUndoEntries);
  return H().undoLevels;
}

void SetUndoMB(int32_t megabytes) {
  HistoryState& h = H();
  if (megabytes != 0) {
    h.undoBudgetAuto = 0;
    h.undoBudget =
        static_cast<int32_t>(std::clamp<int64_t>(int64_t(megabytes) * 1024, 0, INT32_MAX));
  } else {
    h.undoBudgetAuto = 1;
    UndoBudget(false);
  }
}

// The dropped redo records count as freed records, so an allocator retries
// after them. A record gives back the kilobytes it was accounted with.
ReduceResult ReduceUndo(int32_t kb) {
  ReduceResult result;
  result.recordsFreed = RemoveAbandonedUndo();
  HistoryState& h = H();
  for (int32_t n = std::min(h.undoLevels, kUndoEntries) - 1; n >= 0; --n) {
    UndoEntry& e = h.undoEntries[n];
    if (e.pixels == nullptr) continue;  // records holding only a mask are kept
    if (result.kilobytesFreed >= kb) break;
    result.kilobytesFreed += FreeEntry(e, 0);
    result.recordsFreed += 1;
  }
  return result;
}

void FreeBackBuffer() {
  UndoEntry& b = H().backBuffer;
  core::FreeBlock(b.pixels);
  core::FreeBlock(b.mask);
  b.pixels = nullptr;
  b.mask = nullptr;
  ResetEntry(b, Engine().mask.maskEnabled);
}

void AllocateBackBuffer() {
  int64_t count = int64_t(C().pageWidth) * C().pageHeight;
  UndoEntry& b = H().backBuffer;
  // Transparent until the first refresh, so a record never holds stale memory.
  b.pixels = static_cast<uint16_t*>(core::AllocPageBuffer(count * 8));
  core::FillBytesParallel(b.pixels, 0, count * 8);
  b.mask = static_cast<uint16_t*>(core::AllocPageBuffer(count * 2));
  core::FillBytesParallel(b.mask, 0xFF, count * 2);
}

}  // namespace crv::history
