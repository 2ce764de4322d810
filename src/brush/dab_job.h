// What one dab hands to its rows: everything per dab is worked out once on the
// calling thread (colour variation, grit position, premultiplied primary
// colour, clipping, the per-row table offsets) so the rows only read it.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "brush/mix_modes.h"

namespace crv::brush {

// The tip position a dab pixel reads: with rotation mode 1,
// (nu, nv) = (trunc(u cos - v sin) + h, trunc(u sin + v cos) + h) for
// u = sx - h, v = sy - h, kept only when it lies inside the tip.
struct TipRotation {
  bool on = false;
  float sin = 0.0f, cos = 1.0f;
  int32_t h = 0, size = 0;
  void Apply(int32_t sx, int32_t sy, int32_t& tx, int32_t& ty) const {
    tx = sx, ty = sy;
    if (!on) return;
    const float u = float(sx - h), v = float(sy - h);
    const int32_t nu = int32_t(std::trunc(u * cos - v * sin)) + h;
    const int32_t nv = int32_t(std::trunc(u * sin + v * cos)) + h;
    if (nu >= 0 && nu < size && nv >= 0 && nv < size) tx = nu, ty = nv;
  }
};

// The screens that turn a tip value into coverage.
struct DabScreens {
  const uint16_t* tip = nullptr;  // row stride W
  const uint8_t* grit = nullptr;  // pattern + offset, row stride W; null = no grit
  int32_t densityLimit = 0;
  bool scaleAlpha = false;  // alphaPercent < 100: a = (a * alphaScale) >> 7
  uint32_t alphaScale = 128;
  bool solid = false;
};

// Per-pixel random variation read from the two small tables; start offsets
// are drawn per row, each painted pixel takes the next byte.
struct DabVariation {
  int32_t colorVary = 0;  // > 0: offset = ((vary & ~1) - 2 (b % vary)) * 128
  const uint8_t* colorTable = nullptr;
  int32_t lumVary = 0;  // > 0: lightness f = (128 - (vary >> 1) + b % vary) / 256
  const uint8_t* lumTable = nullptr;
  bool Any() const { return colorVary > 0 || lumVary > 0; }
};

inline int32_t ColourOffset(int32_t vary, uint8_t b) {
  return ((vary & ~1) - 2 * (b % vary)) * 128;
}

inline uint32_t Clamp16(int64_t v) { return uint32_t(std::clamp<int64_t>(v, 0, 65535)); }

// f > 0.5: X + (65535 - X) t with t = (f - 0.5) * 2 (towards white);
// else X - X t with t = (0.5 - f) * 2 (towards black); 32-bit floats, truncated.
struct Lightness {
  bool up;
  float t;
  static Lightness From(int32_t vary, uint8_t b) {
    const float f = float(128 - (vary >> 1) + b % vary) / 256.0f;
    if (f > 0.5f) return {true, (f - 0.5f) * 2.0f};
    return {false, (0.5f - f) * 2.0f};
  }
  uint32_t Apply(uint32_t x) const {
    const float v = up ? float(x) + float(65535 - x) * t : float(x) - float(x) * t;
    return Clamp16(int64_t(std::trunc(v)));
  }
};

// The blend buffer is read and remixed by rows that can run at once; under
// rotation two rows may meet one buffer pixel, so each pixel moves as one
// relaxed 64-bit word (either row's value may win, nothing tears).
using BlendWord = uint64_t __attribute__((may_alias));

inline Px LoadBlend(const uint16_t* p) {
  const uint64_t w = __atomic_load_n(reinterpret_cast<const BlendWord*>(p), __ATOMIC_RELAXED);
  return {{uint32_t(w & 0xFFFF), uint32_t((w >> 16) & 0xFFFF), uint32_t((w >> 32) & 0xFFFF),
           uint32_t(w >> 48)}};
}

inline void StoreBlend(uint16_t* p, const Px& c) {
  const uint64_t w = uint64_t(c.v[0] & 0xFFFF) | uint64_t(c.v[1] & 0xFFFF) << 16 |
                     uint64_t(c.v[2] & 0xFFFF) << 32 | uint64_t(c.v[3] & 0xFFFF) << 48;
  __atomic_store_n(reinterpret_cast<BlendWord*>(p), w, __ATOMIC_RELAXED);
}

struct DabJob {
  // The square: dab rows 0..size-1 are page rows y0.., columns x0...
  int32_t x0 = 0, y0 = 0, size = 0;
  int32_t W = 0;  // maxBrushSize: stride of tip, grit and (x 4) blend buffer
  int32_t pageWidth = 0, pageHeight = 0;
  const int32_t* map = nullptr;  // dab row/column -> tip row/column, each below tipSize
  bool identityMap = false;      // map[i] = i: rows read the tip and grit in order
  TipRotation rotation;
  DabScreens screens;

  // Page rows and columns the dab visits (dab indices, end exclusive).
  int32_t rowBegin = 0, rowEnd = 0, colBegin = 0, colEnd = 0;
  // Page columns on the page (dab indices): pixels outside are off the page.
  int32_t onColBegin = 0, onColEnd = 0;

  const uint8_t* texture = nullptr;  // page-sized, or null
  const uint16_t* mask = nullptr;    // page-sized when enabled, else null
  bool maskScalesCoverage = false;   // else the mask caps the written alpha

  // Paint colour.
  uint32_t colour[4] = {};   // R', G', B', A'
  uint32_t primary[4] = {};  // primaryColorStrength * (R', G', B', A')
  uint32_t primaryKeep = 256;
  bool primaryOn = false;
  uint16_t* blend = nullptr;  // current blend buffer when blending, else null
  bool remix = false;
  bool imageBrush = false;
  DabVariation variation;
  const int32_t* colorStart = nullptr;  // per dab row
  const int32_t* lumStart = nullptr;

  // Mixing and write-back.
  MixContext mix;
  MixKernel kernel = nullptr;
  bool fastNormal = false;
  bool blocks = false;  // flat rows take runs of memo hits eight pixels at a time
  uint16_t* dst = nullptr;
  int32_t dstStride = 0;
  bool eraseOn = false;
  bool lockColor = false;
  bool alphaWritable = false;
  bool lockBlob = false;
  int32_t alphaLevel = 0;

  bool RowOnPage(int32_t r) const { return y0 + r >= 0 && y0 + r < pageHeight; }
};

// Paints dab rows r0..r1-1 of the job: writes only page rows y0+r0..y0+r1-1 of
// the destination, and blend buffer pixels through LoadBlend/StoreBlend.
void PaintDabRows(const DabJob& job, int32_t r0, int32_t r1);
// Asks for the destination and mask lines of the dab's first page rows (all
// rows of a small dab). Needs dst, dstStride, the page size, mask and the
// on-page rows and columns.
void PrefetchDabStart(const DabJob& job);

// Grit position change: a new pattern other than the current read position,
// then a row offset (rand() % 25) * W and a column offset rand() % 25.
void ChangeGritPosition();
// The grit read position when grit is on and the patterns exist, else null.
const uint8_t* GritReadPosition();

// What the layer dab and the mask dab read from the current tool alike.
// The scale map gets size entries, each kept below tipSize (entries left from a
// larger tip would read past it).
// True when the map is i -> i (the tip is the dab's size).
bool ClampedScaleMap(int32_t size, int32_t tipSize, int32_t* map);
TipRotation ToolRotation(int32_t tipSize);
DabScreens ToolScreens();

}  // namespace crv::brush
