// Conversions between the mask plane and grey images: host RGB24 images, the
// current layer and host RGBA32 copies of the page.
#include <algorithm>
#include <cstring>

#include "core/layers.h"
#include "core/pixel.h"
#include "mask/mask.h"
#include "mask/mask_polarity.h"
#include "mask/mask_rows.h"

namespace crv::mask {
namespace {

// A host buffer whose rows are shorter than rowBytes would be read or written
// past its end, so it is refused.
bool StrideHolds(int32_t stride, int64_t rowBytes) { return int64_t(stride) >= rowBytes; }

const uint8_t* RowOf(const uint8_t* buf, int32_t stride, int32_t y) {
  return buf + int64_t(y) * stride;
}
uint8_t* RowOf(uint8_t* buf, int32_t stride, int32_t y) { return buf + int64_t(y) * stride; }

// Plane and current layer of the same page size, or null pixels.
struct LayerPage {
  Page page;
  uint16_t* pixels;
  uint16_t* Pixels(int32_t y) const { return pixels + int64_t(y) * page.width * core::kChannels; }
};

LayerPage CurrentLayerPage() {
  const Page page = CurrentPage();
  core::LayerSlot* layer = core::CurrentPageLayer();
  uint16_t* pixels = (page.plane != nullptr && layer != nullptr) ? layer->pixels : nullptr;
  return {page, pixels};
}

// Writes m := grey(pixel) for every pixel of the current layer. Rows on the
// pool: each band writes only its own mask rows.
template <class GreyOf>
void MaskFromLayer(GreyOf grey) {
  const LayerPage lp = CurrentLayerPage();
  if (lp.pixels == nullptr) return;
  ForEachRow(lp.page.height, [&](int32_t y) {
    const uint16_t* p = lp.Pixels(y);
    uint16_t* m = lp.page.Row(y);
    for (int32_t x = 0; x < lp.page.width; ++x, p += 4) m[x] = grey(p);
  });
  MarkWholePageDirty();
}

// Rewrites every pixel of the current layer from its mask value. Rows on the
// pool: each band writes only its own layer rows.
template <class PixelFn>
void LayerFromMask(PixelFn pixel) {
  const LayerPage lp = CurrentLayerPage();
  if (lp.pixels == nullptr) return;
  ForEachRow(lp.page.height, [&](int32_t y) {
    uint16_t* p = lp.Pixels(y);
    const uint16_t* m = lp.page.Row(y);
    for (int32_t x = 0; x < lp.page.width; ++x, p += 4) pixel(p, m[x]);
  });
  MarkWholePageDirty();
}

enum class CombineOp { Add, Subtract, Replace };

CombineOp CombineOpFromName(const char* op) {
  if (op != nullptr && std::strcmp(op, "Subtract") == 0) return CombineOp::Subtract;
  if (op != nullptr && std::strcmp(op, "Replace") == 0) return CombineOp::Replace;
  return CombineOp::Add;  // "Add" and every unknown name
}

// v is a 16-bit grey above 254 (at most 131071, see CombineMask).
template <CombineOp kOp>
inline uint16_t Combine(int32_t m, int32_t v) {
  if constexpr (kOp == CombineOp::Add) return uint16_t(std::max(m - v, 0));  // grows white
  if constexpr (kOp == CombineOp::Subtract) return uint16_t(std::min(m + v, 65535));
  return GreyToMask(v);  // 65280 - v, not below 0
}

// Rows on the pool: each band writes only its own mask rows.
template <CombineOp kOp, bool kBlackOnly>
void CombineRows(const Page& page, const uint8_t* src, int32_t stride, int32_t blackValue) {
  ForEachRow(page.height, [&](int32_t y) {
    const uint8_t* s = RowOf(src, stride, y);
    uint16_t* m = page.Row(y);
    for (int32_t x = 0; x < page.width; ++x, s += 3) {
      int32_t v = (s[0] + s[1] + s[2]) / 3;
      if constexpr (kBlackOnly) {
        v = v == 0 ? blackValue : 0;
      } else {
        v <<= 8;
      }
      if (v > 254) m[x] = Combine<kOp>(m[x], v);
    }
  });
}

template <CombineOp kOp>
void CombineWith(const Page& page, const uint8_t* src, int32_t stride, bool blackOnly,
                 int32_t blackValue) {
  if (blackOnly) {
    CombineRows<kOp, true>(page, src, stride, blackValue);
  } else {
    CombineRows<kOp, false>(page, src, stride, blackValue);
  }
}

}  // namespace

void LoadMask(const uint8_t* rgb24, int32_t stride, int32_t width, int32_t height) {
  const Page page = CurrentPage();
  const int32_t w = std::min(width, page.width), h = std::min(height, page.height);
  if (page.plane == nullptr || rgb24 == nullptr || w <= 0 || h <= 0) return;
  if (!StrideHolds(stride, int64_t(w) * 3)) return;
  // Rows on the pool: each band writes only its own mask rows.
  ForEachRow(h, [&](int32_t y) {
    const uint8_t* s = RowOf(rgb24, stride, y);
    uint16_t* m = page.Row(y);
    for (int32_t x = 0; x < w; ++x, s += 3) m[x] = GreyToMask(((s[0] + s[1] + s[2]) / 3) << 8);
  });
  MarkWholePageDirty();
}

void SaveMask(uint8_t* rgb24, int32_t stride) {
  const Page page = CurrentPage();
  if (page.plane == nullptr || rgb24 == nullptr) return;
  if (!StrideHolds(stride, int64_t(page.width) * 3)) return;
  // Rows on the pool: each band writes only its own rows of the host image.
  ForEachRow(page.height, [&](int32_t y) {
    uint8_t* d = RowOf(rgb24, stride, y);
    const uint16_t* m = page.Row(y);
    for (int32_t x = 0; x < page.width; ++x, d += 3) d[0] = d[1] = d[2] = MaskToGrey8(m[x]);
  });
}

void CombineMask(const uint8_t* rgb24, int32_t stride, int32_t blackOnly, int32_t level,
                 const char* op) {
  const Page page = CurrentPage();
  if (page.plane == nullptr || rgb24 == nullptr) return;
  if (!StrideHolds(stride, int64_t(page.width) * 3)) return;
  // level << 8 clamped to 0..131071: every rule gives the same result for any
  // larger value (Add reaches 0, Subtract 65535, Replace 0), and negatives skip.
  const int32_t blackValue = int32_t(std::clamp<int64_t>(int64_t(level) * 256, 0, 131071));
  const bool black = (blackOnly & 0xFF) == 1;
  switch (CombineOpFromName(op)) {
    case CombineOp::Add:
      CombineWith<CombineOp::Add>(page, rgb24, stride, black, blackValue);
      break;
    case CombineOp::Subtract:
      CombineWith<CombineOp::Subtract>(page, rgb24, stride, black, blackValue);
      break;
    case CombineOp::Replace:
      CombineWith<CombineOp::Replace>(page, rgb24, stride, black, blackValue);
      break;
  }
  MarkWholePageDirty();
}

void CreateMaskFromImage() {
  MaskFromLayer([](const uint16_t* p) { return GreyToMask((p[0] + p[1] + p[2]) / 3); });
}

void CreateMaskFromImageLuma() {
  MaskFromLayer([](const uint16_t* p) { return GreyToMask((3 * p[0] + 4 * p[1] + p[2]) >> 3); });
}

void CreateMaskFromAlpha() {
  MaskFromLayer([](const uint16_t* p) { return p[3]; });
}

void CreateImageFromMask() {
  LayerFromMask([](uint16_t* p, uint16_t m) {
    // Protected values (m <= 254) would be whiter than 8-bit white: they stay at 65280.
    const uint16_t g = m > 254 ? MaskToGrey(m) : uint16_t(core::kFull8);
    p[0] = p[1] = p[2] = g;
    p[3] = 65535;
  });
}

void CreateAlphaFromMask(int32_t kind) {
  switch (kind) {
    case 0:
      LayerFromMask([](uint16_t* p, uint16_t m) { p[3] = m; });
      break;
    case 1:
      LayerFromMask([](uint16_t* p, uint16_t m) { p[3] = uint16_t(std::min(p[3] + m, 65535)); });
      break;
    case 2:
      LayerFromMask([](uint16_t* p, uint16_t m) { p[3] = uint16_t(std::max(p[3] - m, 0)); });
      break;
    default:
      break;  // other kinds leave the layer unchanged
  }
}

void CreateMaskFromDiff_RGBA32(const uint8_t* bufA, const uint8_t* bufB, int32_t value) {
  const Page page = CurrentPage();
  if (page.plane == nullptr || bufA == nullptr || bufB == nullptr) return;
  const uint16_t mark = uint16_t(value);
  const int32_t rowBytes = page.width * 4;
  // Rows on the pool: each band writes only its own mask rows.
  ForEachRow(page.height, [&](int32_t y) {
    const uint8_t* a = RowOf(bufA, rowBytes, y);
    const uint8_t* b = RowOf(bufB, rowBytes, y);
    uint16_t* m = page.Row(y);
    for (int32_t x = 0; x < page.width; ++x) {
      uint32_t pa, pb;
      std::memcpy(&pa, a + x * 4, 4);
      std::memcpy(&pb, b + x * 4, 4);
      if (pa != pb) m[x] = mark;
    }
  });
  MarkWholePageDirty();
}

void ApplyMaskToAlphaRect_RGBA32(uint8_t* buf, int32_t stride, int32_t x0, int32_t y0, int32_t x1,
                                 int32_t y1) {
  const Page page = CurrentPage();
  if (page.plane == nullptr || buf == nullptr || x1 < x0 || y1 < y0) return;
  if (!StrideHolds(stride, (int64_t(x1) - x0 + 1) * 4)) return;
  // Only the part of the rectangle on the page has mask values.
  const int32_t left = std::max(x0, 0), right = std::min(x1, page.width - 1);
  const int32_t top = std::max(y0, 0), bottom = std::min(y1, page.height - 1);
  if (left > right || top > bottom) return;
  uint8_t* origin = buf + (int64_t(top) - y0) * stride + (int64_t(left) - x0) * 4;
  const int32_t width = right - left + 1;
  // Rows on the pool: each band writes only its own rows of the host buffer.
  ForEachRow(bottom - top + 1, [&](int32_t r) {
    uint8_t* a = RowOf(origin, stride, r) + 3;
    const uint16_t* m = page.Row(top + r) + left;
    for (int32_t x = 0; x < width; ++x, a += 4)
      *a = uint8_t(core::MaskCoverage(*a, core::Reduce16(m[x])));
  });
}

void ApplyMaskToAlpha_RGBA32(uint8_t* buf) {
  const Page page = CurrentPage();
  ApplyMaskToAlphaRect_RGBA32(buf, page.width * 4, 0, 0, page.width - 1, page.height - 1);
}

}  // namespace crv::mask
