/*
 * Rewrites alpha, and in some calls colour, in place: 16-bit units in layers, bytes in RGBA
 * buffers. The pixel count comes from the slot, from the page size or from the caller's width and
 * height, and the buffer must really hold that many pixels. The whole-image edits mostly hand a
 * small lambda to ForEachPixel, which splits the work for the row pool and ignores null buffers
 * and empty sizes. The alpha blur instead goes through a separate 8-bit plane.
 */
#include "core/alpha_ops.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "core/alloc.h"
#include "core/engine_state.h"
#include "core/layers.h"
#include "core/row_pool.h"
#include "platform/imaging/blur.h"

namespace crv::core {
namespace {

const CoreState& C() { return Engine().core; }
int64_t PagePixels() { return int64_t(C().pageWidth) * C().pageHeight; }

// Applies op to each of n pixels of pixelSize units at p.
// Runs on the row pool: each band writes only its own block of pixels.
template <class T, class Op>
void ForEachPixel(T* p, int64_t n, int32_t pixelSize, Op op) {
  if (p == nullptr || n <= 0) return;
  // Blocks hold 32768 pixels and the count rounds up: 100000 pixels make 4 blocks, and the min
  // below stops the last at 100000 instead of 131072.
  constexpr int64_t kBlock = 1 << 15;
  const int64_t blocks = (n + kBlock - 1) / kBlock;
  ParallelRows(int32_t(blocks), 4, [&](int32_t b0, int32_t b1) {
    const int64_t end = std::min(n, int64_t(b1) * kBlock);
    // Bands can run at the same time, so op must touch only the pixel it is given and must not
    // change shared state.
    for (int64_t i = int64_t(b0) * kBlock; i < end; ++i) op(p + i * pixelSize);
  });
}

// A slot's pixels over its own width and height.
template <class Op>
void ForEachSlotPixel(int32_t layer, Op op) {
  LayerSlot* s = Slot(layer);
  if (s == nullptr || s->pixels == nullptr) return;
  ForEachPixel(s->pixels, int64_t(s->width) * s->height, 4, op);
}

// A zero or negative side gives 0, which ForEachPixel skips; without the test two negative sides
// would multiply to a positive count.
int64_t BufferPixels(int32_t width, int32_t height) {
  return width > 0 && height > 0 ? int64_t(width) * height : 0;
}

struct BlockDeleter {
  void operator()(uint8_t* p) const { FreeBlock(p); }
};
using Block = std::unique_ptr<uint8_t, BlockDeleter>;

}  // namespace

void InvertAlpha(int32_t layer) {
  ForEachSlotPixel(layer, [](uint16_t* p) { p[3] = uint16_t(65535 - p[3]); });
}

void InvertAlphaRGBA32(uint8_t* buf) {
  ForEachPixel(buf, PagePixels(), 4, [](uint8_t* p) { p[3] = uint8_t(255 - p[3]); });
}

void SetLayerAlpha(int32_t layer, int32_t alpha16) {
  const uint16_t a = uint16_t(alpha16 & 0xFFFF);
  ForEachSlotPixel(layer, [a](uint16_t* p) { p[3] = a; });
}

// Bakes the slot's opacity into its pixels, then resets it to 256, the factor that leaves alpha
// unchanged. At opacity 128, alpha 65535 becomes 32767. Slots with a merge mode above 31 keep both
// values.
void NormalizeLayerAlpha(int32_t layer) {
  LayerSlot* s = Slot(layer);
  if (s == nullptr || s->pixels == nullptr || s->mergeMode > 31) return;
  const uint32_t opacity = s->opacity;
  ForEachSlotPixel(layer, [opacity](uint16_t* p) { p[3] = uint16_t((opacity * p[3]) >> 8); });
  s->opacity = 256;
}

void SetColorAlpha(uint8_t r, uint8_t g, uint8_t b) {
  LayerSlot* s = CurrentPageLayer();
  if (s == nullptr) return;
  // 0xAB becomes 0xABAB.
  const uint16_t R = uint16_t(r * 257), G = uint16_t(g * 257), B = uint16_t(b * 257);
  ForEachPixel(s->pixels, PagePixels(), 4, [=](uint16_t* p) {
    // Alpha below 256 has a zero high byte; such pixels take the colour and drop to exactly 0.
    if (p[3] < 256) p[0] = R, p[1] = G, p[2] = B, p[3] = 0;
  });
}

void SetColorAlphaRGBABuf(uint8_t* buf, int32_t width, int32_t height, uint8_t r, uint8_t g,
                          uint8_t b) {
  ForEachPixel(buf, BufferPixels(width, height), 4, [=](uint8_t* p) {
    if (p[3] == 0) p[0] = r, p[1] = g, p[2] = b;
  });
}

void SetColorRGBABuf(uint8_t* buf, int32_t width, int32_t height, uint8_t r, uint8_t g, uint8_t b) {
  ForEachPixel(buf, BufferPixels(width, height), 4,
               [=](uint8_t* p) { p[0] = r, p[1] = g, p[2] = b; });
}

void SetAlphaFromRGBAImageColor(uint8_t* buf, uint8_t r, uint8_t g, uint8_t b) {
  ForEachPixel(buf, PagePixels(), 4, [=](uint8_t* p) {
    if (p[0] == r && p[1] == g && p[2] == b) p[3] = 0;
  });
}

void ReplaceFromRGBAImageAlphaRange(uint8_t* buf, int32_t alpha, int32_t tolerancePercent,
                                    uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  // The percentage becomes 8-bit steps, truncated: 10 gives 25, so alpha 128 matches 103 to 153. A
  // tolerance of 0 matches only the exact alpha.
  const int64_t tol = int64_t(tolerancePercent * 2.56);
  ForEachPixel(buf, PagePixels(), 4, [=](uint8_t* p) {
    if (std::llabs(int64_t(p[3]) - alpha) <= tol) p[0] = r, p[1] = g, p[2] = b, p[3] = a;
  });
}

void SetBufferAlpha(uint8_t* buf, int32_t width, int32_t height, uint8_t a) {
  ForEachPixel(buf, BufferPixels(width, height), 4, [a](uint8_t* p) { p[3] = a; });
}

// Both planes are allocated before any pixel is written, so a failed allocation or blur leaves the
// layer as it was. The allocations may give up undo history.
void BlurPaintLayerAlpha() {
  LayerSlot& paint = Engine().core.paintLayer;
  if (paint.pixels == nullptr || paint.width <= 0 || paint.height <= 0) return;
  const int64_t n = int64_t(paint.width) * paint.height;
  Block plane(x_NewCharUndoReduce(n));
  if (!plane) return;
  Block blurred(x_NewCharUndoReduce(n));
  if (!blurred) return;
  uint8_t* in = plane.get();
  const uint8_t* out = blurred.get();
  uint16_t* px = paint.pixels;
  for (int64_t i = 0; i < n; ++i) in[i] = uint8_t(px[i * 4 + 3] >> 8);
  // The 240 test reads the unblurred plane, so solid areas stay solid beside soft edges. A blurred
  // 255 is stored as 65280, not 65535.
  if (!platform::BlurImage(in, paint.width, paint.height, 1, paint.width, blurred.get(),
                           paint.width, 100, 1))
    return;
  // Nearly opaque pixels become fully opaque; the rest take the blurred value.
  for (int64_t i = 0; i < n; ++i) px[i * 4 + 3] = in[i] >= 240 ? 65535 : uint16_t(out[i] << 8);
}

// l = (R + G + B) / 3. Mode 1 pulls each colour towards middle grey by
// f = |l - 32767| / 65534 (from above: c - c f; from below: c + (65535 - c) f);
// other modes make the colour middle grey. Alpha above 8191 becomes
// trunc(l * 0.843 + 10239).
void CreateBlobFromImage(int32_t layer, int32_t mode) {
  ForEachSlotPixel(layer, [mode](uint16_t* p) {
    // Taken before the loop overwrites the channels, because the alpha step still needs the
    // original brightness. In mode 1 white ends at 32766 and black at 32767; white's alpha becomes
    // 65485, so the result fits 16 bits.
    const uint32_t l = (uint32_t(p[0]) + p[1] + p[2]) / 3;
    for (int c = 0; c < 3; ++c) {
      const double v = p[c];
      if (mode != 1)
        p[c] = 32767;
      else if (l >= 32767)
        p[c] = uint16_t(v - v * ((double(l) - 32767) / 65534));
      else
        p[c] = uint16_t(v + (65535 - v) * ((32767 - double(l)) / 65534));
    }
    if (p[3] > 8191) p[3] = uint16_t(double(l) * 0.843 + 10239);
  });
}

void SetPixelRGB24(uint8_t* buf, int32_t stride, int32_t x, int32_t y, int32_t r16, int32_t g16,
                   int32_t b16) {
  // Bounds are the page's, so buf must cover the whole page at this stride, which counts bytes.
  // Only the high byte of each 16-bit colour is kept.
  if (buf == nullptr || x < 0 || y < 0 || x >= C().pageWidth || y >= C().pageHeight) return;
  uint8_t* p = buf + int64_t(y) * stride + int64_t(x) * 3;
  p[0] = uint8_t(r16 >> 8), p[1] = uint8_t(g16 >> 8), p[2] = uint8_t(b16 >> 8);
}

}  // namespace crv::core
