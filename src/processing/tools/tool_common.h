// What the drawing tools share: the host's tolerance and level scales, the
// page-sized scratch planes, reading a seed pixel and the two ways a tool's
// result reaches the layer (a marked write-back through the selection, or a
// Normal merge weighted by the selection).
#pragma once

#include <cstdint>
#include <memory>

#include "core/alloc.h"
#include "processing/processing_state.h"

namespace crv::processing::tools {

// Colour tolerance on the squared-RGB-distance scale (195075 = 3 * 255^2):
// trunc(tolerance * 0.00002 * 195075), so 50000 spans every colour.
int64_t ColourTolerance(int32_t tolerance);
// Range tolerance of the range modes, in percent: tolerance div 500.
int32_t RangeTolerance(int32_t tolerance);
// Selection strength of the mask makers, and the shapes' merge opacity on
// 0..255: trunc(percent * 2.559).
int32_t Level(int32_t percent);

bool OnPage(int32_t x, int32_t y);
int64_t PagePixels();

struct BlockFree {
  void operator()(uint8_t* p) const { core::FreeBlock(p); }
};
using Scratch = std::unique_ptr<uint8_t[], BlockFree>;
// A page-sized scratch of bpp bytes per pixel from the undo-reducing
// allocator, zero-filled; null when memory cannot be had.
Scratch PageScratch(int32_t bpp);

// The page pixel (x, y) of a packed RGBA32 page buffer.
inline const uint8_t* PagePixel(const uint8_t* rgba32, int32_t pageWidth, int32_t x, int32_t y) {
  return rgba32 + (int64_t(y) * pageWidth + x) * 4;
}

// Writes the marked pixels of a page-sized RGBA32 buffer into the current
// layer through the selection; unmarked pixels keep their 16-bit values.
void WriteMarked(const uint8_t* rgba32, const uint8_t* marked);

// Weighs the buffer's alpha by the selection (mask and texture) when weigh is
// set, then merges it Normal into the current layer at opacity (0..255),
// honouring the layer's alpha lock. Nothing without a current layer of the
// page's size.
void MergeIntoCurrent(uint8_t* rgba32, int32_t opacity, bool weigh = true);

// The region of similar alpha connected to page pixel (x, y) of the current
// layer, found on an RGB24 image of its alpha (R = G = B = alpha) with the
// colour tolerance: plane := 1 there. False when the image cannot be had.
bool MarkConnectedAlpha(int32_t x, int32_t y, int32_t tolerance, uint8_t* plane);

// Null-safe exact (case-sensitive) comparison of a mode text.
bool SameText(const char* a, const char* b);

// Runs at the end of a tool however it ends (an exception included): frees
// the tool buffer the tool used and invalidates the dirty undo canvas.
struct ToolClosing {
  explicit ToolClosing(ProcessingBuffer& used) : buffer(used) {}
  ProcessingBuffer& buffer;
  ToolClosing(const ToolClosing&) = delete;
  ToolClosing& operator=(const ToolClosing&) = delete;
  ~ToolClosing();
};

}  // namespace crv::processing::tools
