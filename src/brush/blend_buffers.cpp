#include "brush/blend_buffers.h"

#include <algorithm>
#include <new>

#include "brush/mix_settings.h"
#include "brush/tool_settings.h"
#include "core/alloc.h"
#include "core/engine_state.h"
#include "core/layers.h"
#include "core/row_pool.h"

namespace crv::brush {
namespace {

constexpr uint32_t kColourCap = 65280;  // picked-up colour channels stay on the 8-bit scale
constexpr int32_t kParallelRows = 35;   // mixes of more rows than this run on the pool
constexpr int32_t kMinBandRows = 8;

BrushState& B() { return Engine().brush; }
const core::CoreState& C() { return Engine().core; }

int64_t BufferUnits() { return int64_t(C().maxBrushSize) * C().maxBrushSize * 4; }

// The on-page part of the tip square around (x, y): page (col, row) meets
// buffer (colSkip + col - x0, rowSkip + row - y0).
struct Square {
  int32_t x0, y0, xEnd, yEnd, colSkip, rowSkip;
  bool Empty() const { return xEnd < x0 || yEnd < y0; }
  int32_t Rows() const { return yEnd - y0 + 1; }
};

Square SourceSquare(int32_t x, int32_t y) {
  const int32_t size = ClampedTipSize(), h = size / 2;
  int64_t x0 = int64_t(x) - h, y0 = int64_t(y) - h;
  int64_t xEnd = x0 + size - 1, yEnd = y0 + size - 1;
  int64_t colSkip = 0, rowSkip = 0;
  if (x0 < 0) colSkip = -x0, x0 = 0;
  if (y0 < 0) rowSkip = -y0, y0 = 0;
  xEnd = std::min<int64_t>(xEnd, C().pageWidth - 1);
  yEnd = std::min<int64_t>(yEnd, C().pageHeight - 1);
  if (xEnd < x0 || yEnd < y0) return {0, 0, -1, -1, 0, 0};
  return {int32_t(x0),   int32_t(y0),      int32_t(xEnd),
          int32_t(yEnd), int32_t(colSkip), int32_t(rowSkip)};
}

// The buffer's pixel for page (col, row) of the square, in 16-bit units.
int64_t BufferIndex(const Square& q, int32_t col, int32_t row) {
  return (int64_t(q.rowSkip) + row - q.y0) * C().brushRowStride +
         (int64_t(q.colSkip) + col - q.x0) * 4;
}

// The source alpha seen through the selection: sA * m' / 65535 with
// m' = 65535 at a fully selected pixel and (m * 65535) >> 16 elsewhere.
uint32_t MaskedAlpha(uint32_t sA, int32_t col, int32_t row) {
  const mask::MaskState& m = Engine().mask;
  if (!m.maskEnabled || m.mask == nullptr) return sA;
  const uint32_t v = m.mask[int64_t(row) * C().pageWidth + col];
  const uint32_t scale = v == 65535 ? 65535 : (v * 65535) >> 16;
  return uint32_t(uint64_t(sA) * scale / 65535);
}

uint32_t Share(int32_t c) { return uint32_t(std::clamp(c, 0, 256)); }

// Operations that pick up paint wait for a blending brush and a buffer.
uint16_t* PickUpBuffer() { return B().tool.blendStrength != 0 ? CurrentBlendPixels() : nullptr; }

}  // namespace

void FreeBlendBuffers() {
  for (BlendBuffer& buffer : B().blendBuffers) {
    core::FreeBlock(buffer.pixels);
    buffer = {};
  }
}

void SetBlendBufferCount(int32_t n) {
  BrushState& b = B();
  n = std::clamp(n, 0, kBlendBuffers);
  // Buffers of another brush size (a page made again without a resize) are
  // replaced too, so no dab reads past a smaller buffer.
  const bool resized = b.blendBufferCount > 0 && b.blendBuffers[0].rowStride != C().brushRowStride;
  if (n != b.blendBufferCount || resized) {
    FreeBlendBuffers();
    b.blendBufferCount = 0;
    const int64_t units = BufferUnits();
    for (int32_t i = 0; i < n; ++i) {
      uint16_t* pixels = core::x_NewShortUndoReduce(units);
      if (pixels == nullptr) throw std::bad_alloc();
      std::fill_n(pixels, units, uint16_t(0));
      b.blendBuffers[i] = {pixels, C().brushRowStride};
      b.blendBufferCount = i + 1;
    }
  }
  b.currentBlendBuffer = 0;
}

void SelectBlendBuffer(int32_t index) {
  BrushState& b = B();
  b.currentBlendBuffer = std::max(0, std::min(index, b.blendBufferCount - 1));
}

uint16_t* CurrentBlendPixels() {
  const BrushState& b = B();
  if (b.currentBlendBuffer < 0 || b.currentBlendBuffer >= b.blendBufferCount) return nullptr;
  const BlendBuffer& buffer = b.blendBuffers[b.currentBlendBuffer];
  if (buffer.pixels == nullptr || buffer.rowStride != C().brushRowStride) return nullptr;
  return buffer.pixels;
}

const uint16_t* SurfacePixels() {
  const core::LayerSlot* s = core::CurrentPageLayer();
  return s != nullptr ? s->pixels : nullptr;
}

const uint16_t* MixSurfacePixels() {
  const core::LayerSlot* p = core::PaintPageLayer();
  return p != nullptr ? p->pixels : SurfacePixels();
}

const uint16_t* LayerPixels(int32_t index) {
  const core::LayerSlot* s = core::PageSlot(index);
  return s != nullptr ? s->pixels : nullptr;
}

const uint16_t* HistoryPixels() { return Engine().history.backBuffer.pixels; }

const uint16_t* TracePixels() { return LayerPixels(core::TRACE_LAYER); }

// Where the source is transparent the buffer takes the dab colour with alpha
// (256 - c) * 256 (transparentFlag) or c * 256, saturated at 65535; elsewhere
// X = min(65280, ((sX (256 - c) + dabX c) >> 8) + 1), A = (sA (256 - c) + dabA c) >> 8.
void DoCopyBlendBuffer(int32_t x, int32_t y, const uint16_t* source, int32_t colourShare,
                       int32_t transparentFlag) {
  uint16_t* buffer = PickUpBuffer();
  const Square q = SourceSquare(x, y);
  if (buffer == nullptr || source == nullptr || q.Empty()) return;
  const uint32_t c = Share(colourShare), k = 256 - c;
  const Colour64& dab = B().tool.dabColor;
  const uint32_t dabX[4] = {dab.r, dab.g, dab.b, dab.a};
  const uint32_t clearAlpha = std::min<uint32_t>(65535, ((transparentFlag & 0xFF) ? k : c) * 256);
  for (int32_t row = q.y0; row <= q.yEnd; ++row) {
    const uint16_t* s = source + int64_t(row) * C().pageRowStride;
    for (int32_t col = q.x0; col <= q.xEnd; ++col) {
      uint16_t* b = buffer + BufferIndex(q, col, row);
      const uint16_t* p = s + int64_t(col) * 4;
      const uint32_t sA = MaskedAlpha(p[3], col, row);
      if (sA == 0) {
        b[0] = uint16_t(dabX[0]), b[1] = uint16_t(dabX[1]), b[2] = uint16_t(dabX[2]);
        b[3] = uint16_t(clearAlpha);
        continue;
      }
      for (int i = 0; i < 3; ++i)
        b[i] = uint16_t(std::min(kColourCap, ((p[i] * k + dabX[i] * c) >> 8) + 1));
      b[3] = uint16_t((sA * k + dabX[3] * c) >> 8);
    }
  }
}

// The buffer read as single 16-bit values (mask-maker mode): with g the mask
// value of the dab colour, v = min(65280, ((m (256 - c) + g c) >> 8) + 1).
void DoCopyBlendBufferMask(int32_t x, int32_t y, int32_t colourShare) {
  uint16_t* buffer = PickUpBuffer();
  const uint16_t* plane = Engine().mask.mask;
  const Square q = SourceSquare(x, y);
  if (buffer == nullptr || plane == nullptr || q.Empty()) return;
  const uint32_t c = Share(colourShare);
  const Colour64& dab = B().tool.dabColor;
  const uint32_t lum = (dab.r + dab.g + dab.b) / 3;
  const uint32_t g = lum <= 255 ? 65535 : lum >= 65280 ? 0 : 65280 - lum;
  for (int32_t row = q.y0; row <= q.yEnd; ++row) {
    for (int32_t col = q.x0; col <= q.xEnd; ++col) {
      const uint32_t m = plane[int64_t(row) * C().pageWidth + col];
      const int64_t at = (int64_t(q.rowSkip) + row - q.y0) * C().brushRowStride +
                         (int64_t(q.colSkip) + col - q.x0);
      buffer[at] = uint16_t(std::min(kColourCap, ((m * (256 - c) + g * c) >> 8) + 1));
    }
  }
}

namespace {

// The mode value of the buffer mix: the buffer pixel b paints onto the source
// s. Returns m with its alpha.
Px BufferModeValue(const MixContext& k, MixValueFn value, const Px& b, const Px& s) {
  if (k.mixType == 33) {
    Px m{{(b.v[0] * s.v[0]) >> 16, (b.v[1] * s.v[1]) >> 16, (b.v[2] * s.v[2]) >> 16, b.v[3]}};
    return m;
  }
  if (value == nullptr) return b;  // 32 and every number without a row
  Px d = s;                        // mode 340 greys d; the source itself stays
  Px o{{0, 0, 0, b.v[3]}};
  if (value(k, b, d, o) == MixStep::kKeep) return s;
  return o;
}

// Mixes the buffer towards the source with k = min(256 c, 65535):
// X = ((((m (65536 - k)) >> 8) + ((sX k) >> 8)) >> 8) + 1, alpha alike without
// the + 1, colours capped at 65280. Writes buffer rows of page rows y0..y1-1.
void MixRows(const Square& q, int32_t y0, int32_t y1, uint16_t* buffer, const uint16_t* source,
             uint32_t k, const MixContext& mix, MixValueFn value) {
  for (int32_t row = y0; row < y1; ++row) {
    const uint16_t* srow = source + int64_t(row) * C().pageRowStride;
    for (int32_t col = q.x0; col <= q.xEnd; ++col) {
      uint16_t* bp = buffer + BufferIndex(q, col, row);
      const uint16_t* sp = srow + int64_t(col) * 4;
      Px s{{sp[0], sp[1], sp[2], MaskedAlpha(sp[3], col, row)}};
      Px b{{bp[0], bp[1], bp[2], bp[3]}};
      if (s.v[3] == 0) {
        bp[3] = uint16_t((b.v[3] * (65536 - k)) >> 16);
        continue;
      }
      Px r = b;
      if (k != 0 && b.v[3] == 0) {
        r = s;
      } else if (k != 0) {
        const Px m = BufferModeValue(mix, value, b, s);
        const uint32_t rest = 65536 - k;
        for (int i = 0; i < 3; ++i)
          r.v[i] = ((((m.v[i] * rest) >> 8) + ((s.v[i] * k) >> 8)) >> 8) + 1;
        r.v[3] = (((m.v[3] * rest) >> 8) + ((s.v[3] * k) >> 8)) >> 8;
      }
      for (int i = 0; i < 3; ++i) bp[i] = uint16_t(std::min(kColourCap, r.v[i]));
      bp[3] = uint16_t(std::min<uint32_t>(65535, r.v[3]));
    }
  }
}

}  // namespace

void DoMixBlendBuffer(int32_t x, int32_t y, const uint16_t* source, int32_t weight) {
  uint16_t* buffer = PickUpBuffer();
  const Square q = SourceSquare(x, y);
  if (buffer == nullptr || source == nullptr || q.Empty()) return;
  const uint32_t k = std::min<uint32_t>(Share(weight) * 256, 65535);
  const MixContext mix = CurrentMixContext();
  const MixValueFn value = mix.mixType > 33 ? FindMixModeValue(mix.mixType) : nullptr;
  // Page rows meet distinct buffer rows, so bands never share a pixel.
  auto band = [&](int32_t r0, int32_t r1) {
    MixRows(q, q.y0 + r0, q.y0 + r1, buffer, source, k, mix, value);
  };
  if (q.yEnd - q.y0 > kParallelRows)
    core::ParallelRows(q.Rows(), kMinBandRows, band);
  else
    band(0, q.Rows());
}

// Tint with k = min(256 strength, 65535): transparent pixels take the colour,
// the others X = ((((X (65536 - k)) >> 8) + ((256 Q k) >> 8)) >> 8) + 1, capped at 65280.
void DoColorBlendBuffer(int32_t x, int32_t y, int32_t red, int32_t green, int32_t blue,
                        int32_t strength) {
  uint16_t* buffer = PickUpBuffer();
  const Square q = SourceSquare(x, y);
  if (buffer == nullptr || q.Empty()) return;
  const uint32_t k = uint32_t(std::clamp(int64_t(strength) * 256, int64_t(0), int64_t(65535)));
  const uint32_t tint[3] = {uint32_t(red & 0xFF) * 256, uint32_t(green & 0xFF) * 256,
                            uint32_t(blue & 0xFF) * 256};
  for (int32_t row = q.y0; row <= q.yEnd; ++row) {
    for (int32_t col = q.x0; col <= q.xEnd; ++col) {
      uint16_t* b = buffer + BufferIndex(q, col, row);
      for (int i = 0; i < 3; ++i) {
        const uint32_t v =
            b[3] == 0 ? tint[i] : ((((b[i] * (65536 - k)) >> 8) + ((tint[i] * k) >> 8)) >> 8) + 1;
        b[i] = uint16_t(std::min(kColourCap, v));
      }
    }
  }
}

void ClearBlendBuffer() {
  if (uint16_t* buffer = CurrentBlendPixels()) std::fill_n(buffer, BufferUnits(), uint16_t(0));
}

void FillBlendBuffer(int32_t high, int32_t low) {
  const uint16_t v = uint16_t(((high & 0xFF) << 8) | (low & 0xFF));
  if (uint16_t* buffer = CurrentBlendPixels()) std::fill_n(buffer, BufferUnits(), v);
}

// t = trunc(level * 655.35); 289 grey, 290 invert colours, 291 colours below
// t to 0, 292 colours above t to 65280, 519 alpha = lum; over the tip square.
void FilterBlendBuffer(int32_t kind, int32_t level) {
  uint16_t* buffer = CurrentBlendPixels();
  if (buffer == nullptr) return;
  const int64_t t = int64_t(double(level) * 655.35);
  const int32_t size = ClampedTipSize();
  for (int32_t y = 0; y < size; ++y) {
    for (int32_t x = 0; x < size; ++x) {
      uint16_t* p = buffer + int64_t(y) * C().brushRowStride + int64_t(x) * 4;
      const uint16_t lum = uint16_t((uint32_t(p[0]) + p[1] + p[2]) / 3);
      switch (kind) {
        case 289:
          p[0] = p[1] = p[2] = lum;
          break;
        case 290:
          for (int i = 0; i < 3; ++i) p[i] = uint16_t(65535 - p[i]);
          break;
        case 291:
          for (int i = 0; i < 3; ++i)
            if (p[i] < t) p[i] = 0;
          break;
        case 292:
          for (int i = 0; i < 3; ++i)
            if (p[i] > t) p[i] = uint16_t(kColourCap);
          break;
        case 519:
          p[3] = lum;
          break;
        default:
          return;
      }
    }
  }
}

}  // namespace crv::brush
