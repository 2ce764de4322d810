/*
 * Builds and tears down what belongs to a page: geometry, grit patterns, tip buffer, mask, back
 * buffer, undo bookkeeping and random tables. CreateImage and NewSize both store the geometry
 * first, then free the old buffers and allocate new ones, because the allocation sizes are
 * computed from the stored geometry. CreateImage also empties the layer slots and resets the
 * current layer, a pass NewSize does not make. DeleteImage frees the page buffers and then deletes
 * each slot. Everything works on the shared Engine() state.
 */
#include "core/page.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <stdexcept>

#include "brush/blend_buffers.h"
#include "brush/texture.h"
#include "core/alloc.h"
#include "core/engine_state.h"
#include "core/errors.h"
#include "core/layers.h"
#include "core/rect_copy.h"
#include "core/rng.h"
#include "history/undo.h"

namespace crv::core {
namespace {

CoreState& C() { return Engine().core; }

// A side out of range is replaced by 100 rather than moved to the nearest limit: -1 and 10001 both
// give 100, while 0 and 10000 pass unchanged.
int32_t ClampSide(int32_t v) { return (v < 0 || v > 10000) ? 100 : v; }

void StoreGeometry(void* hostWindow, int32_t width, int32_t height, int32_t maxBrushSize) {
  CoreState& c = C();
  c.hostWindow = hostWindow;
  c.pageWidth = ClampSide(width);
  c.pageHeight = ClampSide(height);
  c.pageRowStride = c.pageWidth * 4;
  // A negative brush size would make every brush buffer meaningless. A size
  // too large for its row stride fails later, when its buffers are requested.
  c.maxBrushSize = std::max(maxBrushSize, 0);
  c.brushRowStride = static_cast<int32_t>(int64_t(c.maxBrushSize) * 4);
  display::DisplayState& view = Engine().display;
  view.viewScaleInt = 1;
  view.viewScaleFloat = 1.0f;
  view.viewOffsetX = 0;
  view.viewOffsetY = 0;
}

int64_t Squared(int64_t v) { return v * v; }

// Each pointer is set to null after its block is freed, because this runs again before the next
// allocation and must not free the same block twice.
void FreeBrushBuffers() {
  brush::BrushState& b = Engine().brush;
  FreeBlock(b.tipBuffer);
  b.tipBuffer = nullptr;
  FreeBlock(b.tipCacheImage);
  b.tipCacheImage = nullptr;
  b.tipCacheWidth = b.tipCacheHeight = 0;
  for (uint8_t*& pattern : b.gritPatterns) {
    FreeBlock(pattern);
    pattern = nullptr;
  }
}

void FreeProcessingBuffers() {
  processing::ProcessingState& p = Engine().processing;
  // The loop walks over addresses, so the reset below clears the buffers in the shared state and
  // not copies of them.
  for (processing::ProcessingBuffer* buffer :
       {&p.source32, &p.destination32, &p.source24, &p.destination24}) {
    FreeBlock(buffer->pixels);
    *buffer = {};
  }
}

void FreeMask() {
  FreeBlock(Engine().mask.mask);
  Engine().mask.mask = nullptr;
}

// CreateImage steps 4 to 10, shared with NewSize.
void AllocatePageBuffers() {
  CoreState& c = C();
  brush::BrushState& b = Engine().brush;
  // Byte counts beyond 32 bits are refused like a failed allocation, and a
  // failed page buffer ends the call: the buffers obtained before it stay.
  const int64_t patternBytes = Squared(int64_t(c.maxBrushSize) + 25);
  // Each grit pattern is a square with 25 added to the brush size. The largest size that passes is
  // 46315, since 46340 squared is 2147395600 and 46341 squared exceeds INT32_MAX.
  if (patternBytes > INT32_MAX) throw std::bad_alloc();
  for (uint8_t*& pattern : b.gritPatterns) {
    pattern = x_NewCharUndoReduce(patternBytes);
    if (pattern == nullptr) throw std::bad_alloc();
  }
  b.tipBuffer = static_cast<uint16_t*>(AllocPageBuffer(Squared(c.maxBrushSize) * 2));
  RunCatching("SetBlendBufferCount Excpt", [] { brush::SetBlendBufferCount(1); });

  mask::MaskState& m = Engine().mask;
  const int64_t pixels = int64_t(c.pageWidth) * c.pageHeight;
  m.mask = static_cast<uint16_t*>(AllocPageBuffer(pixels * 2));
  // Filling with 0xFF bytes makes each 16-bit mask value 65535, so a new page starts with its mask
  // at full everywhere.
  FillBytesParallel(m.mask, 0xFF, pixels * 2);
  m.maskRowStride = c.pageWidth * 2;
  m.maskEnabled = 1;
  Engine().compositing.tracingMode = 0;

  history::AllocateBackBuffer();
  RunCatching("ClearUndo Excpt", [] { history::ClearUndo(); });
  // Counts 10 bytes per pixel in units of 1024, so a 1000 by 1000 page gives 9765. It is set after
  // ClearUndo, so this value stands whatever that call did.
  Engine().history.undoMemoryUsed = static_cast<int32_t>(pixels * 10 / 1024);
  MakeRandArrayByte(c.table255, 255, kRandTableLength);
  MakeRandArrayByte(c.table254, 254, kRandTableLength);
}

// NewSize steps 2 to 5 and the matching part of DeleteImage.
void FreePageBuffers() {
  FreeMask();
  brush::DeleteTexture();
  history::FreeBackBuffer();
  history::FreeAllRecords();
  RunCatching("ClearUndo Excpt", [] { history::ClearUndo(); });
  Engine().history.undoMemoryUsed = 0;
  RunCatching("SetBlendBufferCount Excpt", [] { brush::SetBlendBufferCount(0); });
  DeletePaintLayer();
  FreeBrushBuffers();
  FreeProcessingBuffers();
}

}  // namespace

void CreateImage(void* hostWindow, int32_t width, int32_t height, int32_t maxBrushSize) {
  StoreGeometry(hostWindow, width, height, maxBrushSize);
  for (LayerSlot& s : C().layers) {
    FreeBlock(s.pixels);
    s.pixels = nullptr;
  }
  // The loop above has freed the pixels of the slot this may point to, so the current layer is
  // dropped as well.
  C().currentLayer = nullptr;
  C().currentLayerIndex = 0;
  C().traceSource = &C().layers[TRACE_LAYER];
  // A second CreateImage without DeleteImage would otherwise leak the first
  // page's buffers; with no page this frees nothing.
  FreePageBuffers();
  AllocatePageBuffers();
  FreeProcessingBuffers();
}

void NewSize(void* hostWindow, int32_t width, int32_t height, int32_t maxBrushSize) {
  StoreGeometry(hostWindow, width, height, maxBrushSize);
  FreePageBuffers();
  AllocatePageBuffers();
}

void DeleteImage() {
  FreePageBuffers();
  for (int32_t i = 0; i < kLayerSlots; ++i) DeleteLayer(i);
}

// Returns early when the table has data and its length, modulus and seed all match. Otherwise the
// old block is freed and its pointer cleared before anything can fail, so a refused modulus or
// length leaves data null and the next call tries again. The three values are recorded only after
// the table is filled.
void MakeRandArrayByte(RandArrayByte& table, int32_t modulus, int32_t length) {
  const int32_t seed = C().randomSeed;
  if (table.data != nullptr && table.length == length && table.modulus == modulus &&
      table.seed == seed)
    return;
  RunCatching("DeleteRandArrayBtye Excpt", [&] {
    FreeBlock(table.data);
    table.data = nullptr;
  });
  RunCatching("MakeRandArrayByte Excpt", [&] {
    SeedRand(static_cast<uint32_t>(seed));
    if (modulus == 0 || length < 0) throw std::invalid_argument("modulus");
    table.data = static_cast<uint8_t*>(AllocPageBuffer(length));
    for (int32_t i = 0; i < length; ++i) table.data[i] = static_cast<uint8_t>(Rand() % modulus);
    table.length = length;
    table.modulus = modulus;
    table.seed = seed;
  });
}

// Leaves the existing random tables as they are; the changed seed makes the next MakeRandArrayByte
// call for each of them rebuild it.
void SetRandomSeed(int32_t seed) {
  C().randomSeed = seed;
  SeedRand(static_cast<uint32_t>(seed));
}

void SetStartDir(const char* path) {
  if (path == nullptr) return;
  // The path must fit together with its terminator. A longer one is ignored whole and the previous
  // directory stays, rather than being cut short.
  if (strnlen(path, kStartDirSize) >= size_t(kStartDirSize)) return;
  std::strcpy(C().startDir, path);
}

float Floor(float x) {
  if (x >= 0) return std::trunc(x);
  return std::trunc(x - 1.0f);
}

}  // namespace crv::core
