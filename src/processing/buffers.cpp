/*
 * Keeps the page-sized blocks that image operations read from and write to, held in the engine's
 * processing state. The allocating calls fit a block to the current page through EnsureBuffer, and
 * the source ones then refill it from the current layer. Fills and copies reach the pixels through
 * PageBuffer, which gives null when the block's byte count no longer fits the page. So after a
 * change of page size a buffer must be allocated again before setting or updating it has any
 * effect.
 */
#include "processing/buffers.h"

#include <cstring>

#include "core/alloc.h"
#include "core/engine_state.h"
#include "core/transfer.h"
#include "mask/mask.h"

namespace crv::processing {
namespace {

ProcessingState& P() { return Engine().processing; }

// Refills a page-sized RGBA32 buffer from the current layer.
void FillFromCurrent32(ProcessingBuffer& buf) {
  if (uint8_t* p = PageBuffer(buf, 4)) core::GetRGBA32(p, Engine().core.pageWidth * 4);
}

// The image must hold a full page of 4 bytes per pixel, since the whole buffer is copied.
void CopyIn(ProcessingBuffer& buf, const uint8_t* image) {
  uint8_t* p = PageBuffer(buf, 4);
  if (p != nullptr && image != nullptr) std::memcpy(p, image, size_t(buf.size));
}

}  // namespace

int64_t PageBytes(int32_t bpp) {
  // Widened before multiplying, so large pages do not overflow 32 bits.
  return int64_t(Engine().core.pageWidth) * Engine().core.pageHeight * bpp;
}

void EnsureBuffer(ProcessingBuffer& buf, int64_t bytes) {
  if (buf.pixels != nullptr && buf.size == bytes) return;
  // The old block goes first, so the two are not held at once; its contents are lost even if the
  // new allocation fails.
  FreeBuffer(buf);
  buf.pixels = core::x_NewCharUndoReduce(bytes);
  buf.size = buf.pixels != nullptr ? bytes : 0;
}

void FreeBuffer(ProcessingBuffer& buf) {
  core::FreeBlock(buf.pixels);
  buf = {};
}

uint8_t* PageBuffer(const ProcessingBuffer& buf, int32_t bpp) {
  return buf.size == PageBytes(bpp) ? buf.pixels : nullptr;
}

void AllocSrcBuffer32() {
  EnsureBuffer(P().source32, PageBytes(4));
  FillFromCurrent32(P().source32);
}

void UpdateSrcBuffer32() { FillFromCurrent32(P().source32); }

void SetSrcBuffer32(const uint8_t* image) { CopyIn(P().source32, image); }

void ApplyMaskToAlphaSrc() {
  uint8_t* p = PageBuffer(P().source32, 4);
  if (p != nullptr && Engine().mask.maskEnabled != 0) mask::ApplyMaskToAlpha_RGBA32(p);
}

void AllocDstBuffer32() { EnsureBuffer(P().destination32, PageBytes(4)); }

void SetDstBuffer32(const uint8_t* image) { CopyIn(P().destination32, image); }

void AllocSrcBuffer24() {
  EnsureBuffer(P().source24, PageBytes(3));
  if (uint8_t* p = PageBuffer(P().source24, 3)) core::GetRGB24(p, Engine().core.pageWidth * 3);
}

void AllocDstBuffer24() { EnsureBuffer(P().destination24, PageBytes(3)); }

void ToolAllocSrcBuffer32() {
  EnsureBuffer(P().toolSource32, PageBytes(4));
  FillFromCurrent32(P().toolSource32);
}

void ToolAllocDstBuffer32() { EnsureBuffer(P().toolDestination32, PageBytes(4)); }

// A new work buffer starts transparent black, so loading or merging a buffer
// that was never filled writes nothing stale into the layer.
void AllocWrkBuffer(int32_t index) {
  if (index < 0 || index >= kWorkBuffers) return;
  ProcessingBuffer& buf = P().work[index];
  // Must be worked out before EnsureBuffer, after which the size fits either way. A block that
  // already fits keeps its contents.
  const bool fresh = buf.pixels == nullptr || buf.size != PageBytes(4);
  EnsureBuffer(buf, PageBytes(4));
  if (fresh && buf.pixels != nullptr) std::memset(buf.pixels, 0, size_t(buf.size));
}

void FreeWrkBuffer(int32_t index) {
  if (index >= 0 && index < kWorkBuffers) FreeBuffer(P().work[index]);
}

void FreeAllWrkBuffers() {
  for (int32_t i = 0; i < kWorkBuffers; ++i) FreeBuffer(P().work[i]);
}

}  // namespace crv::processing
