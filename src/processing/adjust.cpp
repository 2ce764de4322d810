#include "processing/adjust.h"

#include <algorithm>
#include <array>

#include "core/engine_state.h"
#include "core/row_pool.h"

namespace crv::processing {
namespace {

int64_t Pixels(int32_t width, int32_t height) {
  return (width > 0 && height > 0) ? int64_t(width) * height : 0;
}

// Runs rows of a width x height buffer over the pool when it is large.
template <class Row>
void Rows(int32_t width, int32_t height, bool parallel, Row row) {
  if (!parallel) {
    for (int32_t y = 0; y < height; ++y) row(y);
    return;
  }
  // Each band writes its own rows only.
  core::ParallelRows(height, std::max(1, 4096 / std::max(width, 1)), [&](int32_t y0, int32_t y1) {
    for (int32_t y = y0; y < y1; ++y) row(y);
  });
}

// Both 8-bit rules as 256 x 256 tables by (alpha, colour): a look-up in
// place of a division by the pixel's alpha (the same bytes as the formulas).
using AlphaTable = std::array<uint8_t, 256 * 256>;

const AlphaTable& PremultiplyTable() {
  static const AlphaTable table = [] {
    AlphaTable t{};
    for (uint32_t a = 0; a < 256; ++a)
      for (uint32_t c = 0; c < 256; ++c) t[a * 256 + c] = uint8_t((c + 1u) * a / 255u);
    return t;
  }();
  return table;
}

const AlphaTable& UnpremultiplyTable() {
  static const AlphaTable table = [] {
    AlphaTable t{};
    for (uint32_t a = 1; a < 256; ++a)
      for (uint32_t c = 0; c < 256; ++c) t[a * 256 + c] = uint8_t(std::min(255u, c * 255u / a));
    return t;
  }();
  return table;
}

// The colours of every pixel with 1 <= a <= 254 through the table's row for
// a; a 254 becomes 255 when lift254 is set. Each pixel stands alone, so large
// buffers take their rows over the pool (the same bytes as a serial pass).
void ThroughAlphaTable(uint8_t* buf, int32_t width, int32_t height, const AlphaTable& alphaTable,
                       bool lift254) {
  if (buf == nullptr || Pixels(width, height) == 0) return;
  const uint8_t* const table = alphaTable.data();
  Rows(width, height, Pixels(width, height) > 1000, [&](int32_t y) {
    uint8_t* p = buf + int64_t(y) * width * 4;
    for (int32_t x = 0; x < width; ++x, p += 4) {
      const uint32_t a = p[3];
      if (a == 0 || a == 255) continue;
      const uint8_t* row = table + a * 256;
      for (int c = 0; c < 3; ++c) p[c] = row[p[c]];
      if (lift254 && a == 254) p[3] = 255;
    }
  });
}

}  // namespace

// c = trunc((c + 1) * a / 255) for 1 <= a <= 254.
void AdjustRGBA32PreFilter(uint8_t* buf, int32_t width, int32_t height) {
  ThroughAlphaTable(buf, width, height, PremultiplyTable(), false);
}

// a = 254 becomes 255 with c = c * 255 / 254; 1 <= a <= 253 gives
// c = min(255, trunc(c * 255 / a)).
void AdjustRGBA32PostFilter(uint8_t* buf, int32_t width, int32_t height) {
  ThroughAlphaTable(buf, width, height, UnpremultiplyTable(), true);
}

// c = trunc(c * a / 65535) where a != 0.
void AdjustRGBA64PreFilter(uint16_t* buf, int32_t width, int32_t height) {
  if (buf == nullptr || Pixels(width, height) == 0) return;
  Rows(width, height, Pixels(width, height) > 1000, [&](int32_t y) {
    uint16_t* p = buf + int64_t(y) * width * 4;
    for (int32_t x = 0; x < width; ++x, p += 4) {
      const uint32_t a = p[3];
      if (a == 0) continue;
      // 65535 * 65535 still fits in 32 unsigned bits, and a = 65535 leaves c unchanged, so opaque
      // pixels need no test.
      for (int c = 0; c < 3; ++c) p[c] = uint16_t(p[c] * a / 65535u);
    }
  });
}

// c = min(65535, trunc(c * 65535 / a)) where a != 0.
void AdjustRGBA64PostFilter(uint16_t* buf, int32_t width, int32_t height) {
  if (buf == nullptr) return;
  const int64_t n = Pixels(width, height);
  for (int64_t i = 0; i < n; ++i) {
    uint16_t* p = buf + i * 4;
    const uint32_t a = p[3];
    if (a == 0) continue;
    for (int c = 0; c < 3; ++c)
      p[c] = uint16_t(std::min<uint64_t>(65535u, uint64_t(p[c]) * 65535u / a));
  }
}

void AdjustRGBA32ForAlphaComp(int32_t flag, uint8_t* buf) {
  if (flag == 0 || buf == nullptr) return;
  const int64_t n = Pixels(Engine().core.pageWidth, Engine().core.pageHeight);
  for (int64_t i = 0; i < n; ++i) {
    uint8_t* p = buf + i * 4;
    const uint32_t a = p[3];
    if (a == 0) continue;
    for (int c = 0; c < 3; ++c) p[c] = uint8_t(std::min(255u, p[c] * 255u / a));
  }
}

uint32_t SelectionWeight(int64_t i) {
  uint32_t w = 65535;
  if (const uint8_t* texture = Engine().brush.texture) {
    const uint32_t t = texture[i];
    // The two ranges meet without a step: t = 64 gives 32767, t = 127 gives 65022, and t = 128
    // would give 65535 by the same formula.
    w = t >= 128 ? 65535u : (t * 131070u) >> 8;
  }
  const mask::MaskState& m = Engine().mask;
  // A full mask value is left out because dividing by 65536 would turn 65535 into 65534.
  if (m.maskEnabled != 0 && m.mask != nullptr && m.mask[i] != 0xFFFF) w = (w * m.mask[i]) / 65536u;
  return w;
}

void AdjustRGBA32RectByMaskAndTexture(uint8_t* buf, int32_t left, int32_t top, int32_t width,
                                      int32_t height) {
  const mask::MaskState& m = Engine().mask;
  const bool masked = m.maskEnabled != 0 && m.mask != nullptr;
  if (buf == nullptr || (!masked && Engine().brush.texture == nullptr)) return;
  const int32_t pw = Engine().core.pageWidth, ph = Engine().core.pageHeight;
  const int32_t x0 = std::max(0, -left), y0 = std::max(0, -top);
  const int64_t x1 = std::min<int64_t>(width, int64_t(pw) - left);
  const int64_t y1 = std::min<int64_t>(height, int64_t(ph) - top);
  if (y1 <= y0 || x1 <= x0) return;
  // Each pixel stands alone: rows run on the pool (writes rows y0 + [a, b) only).
  core::ParallelRows(int32_t(y1 - y0), 16, [&](int32_t a, int32_t b) {
    for (int64_t y = y0 + a; y < y0 + b; ++y)
      for (int64_t x = x0; x < x1; ++x) {
        uint8_t* p = buf + (y * width + x) * 4;
        const uint32_t w = SelectionWeight((top + y) * pw + left + x);
        p[3] = uint8_t(uint64_t(w) * p[3] / 65535u);
      }
  });
}

void AdjustRGBA32ByMaskAndTexture(uint8_t* buf, int32_t width, int32_t height) {
  AdjustRGBA32RectByMaskAndTexture(buf, 0, 0, width, height);
}

}  // namespace crv::processing
