// The rows of a layer dab: one pass works out the row's coverage (tip x grit
// x opacity x texture x mask), a second runs the dab's mix kernel over it.
#include <cstring>

#include "brush/dab_job.h"

namespace crv::brush {
namespace {

// One row's coverage: a[i] = 0 skips dab column i; pos[i] = ty * W + tx.
struct RowCoverage {
  uint32_t a[kScaleMapSize];
  int32_t pos[kScaleMapSize];
  uint16_t cap[kScaleMapSize];  // the mask value, when it caps the written alpha
};

// Coverage of dab row r over columns colBegin..colEnd-1.
void CoverRow(const DabJob& j, int32_t r, RowCoverage& s) {
  const int32_t row = j.y0 + r, sy = j.map[r];
  const bool rowOn = j.RowOnPage(r);
  // Page pixel of dab column i: rowAt + i (read only for columns on the page).
  const int64_t rowAt = int64_t(row) * j.pageWidth + j.x0;
  const DabScreens& sc = j.screens;
  for (int32_t i = j.colBegin; i < j.colEnd; ++i) {
    int32_t tx, ty;
    j.rotation.Apply(j.map[i], sy, tx, ty);
    const int32_t pos = ty * j.W + tx;
    s.pos[i] = pos;
    if (sc.grit != nullptr && sc.grit[pos] > sc.densityLimit) {
      s.a[i] = 0;
      continue;
    }
    uint32_t a = sc.tip[pos];
    if (sc.scaleAlpha) a = (a * sc.alphaScale) >> 7;
    if (rowOn && i >= j.onColBegin && i < j.onColEnd) {
      if (j.texture != nullptr) {
        const uint32_t t = j.texture[rowAt + i];
        if (t < 255) a = (t * a) >> 8;
      }
      if (j.mask != nullptr) {
        const uint16_t m = j.mask[rowAt + i];
        if (!j.maskScalesCoverage)
          s.cap[i] = m;
        else if (m < 65535)
          a = (m * a) >> 16;
      }
    }
    if (a != 0 && sc.solid) a = 65535;
    s.a[i] = a;
  }
}

// The paint colour of one pixel (step 6), taking the next variation bytes.
struct PaintColour {
  const DabJob& j;
  const uint8_t* colorAt;
  const uint8_t* lumAt;

  Px Next(int32_t pos, uint32_t& a) {
    const DabVariation& v = j.variation;
    const int32_t offset = v.colorVary > 0 ? ColourOffset(v.colorVary, *colorAt++) : 0;
    const bool lum = v.lumVary > 0;
    const Lightness light = lum ? Lightness::From(v.lumVary, *lumAt++) : Lightness{};
    Px c;
    if (j.blend != nullptr) {
      c = LoadBlend(j.blend + int64_t(pos) * 4);
      if (j.imageBrush && c.v[3] < 65535) {
        a = (a * c.v[3]) >> 16;
        if (a == 0) a = 1;
        c.v[3] = 65535;
      }
      for (int k = 0; k < 3; ++k) {
        if (v.colorVary > 0) c.v[k] = Clamp16(int64_t(c.v[k]) + offset);
        if (lum) c.v[k] = light.Apply(c.v[k]);
      }
      if (j.primaryOn)
        for (int k = 0; k < 4; ++k) c.v[k] = (c.v[k] * j.primaryKeep + j.primary[k]) >> 8;
      return c;
    }
    for (int k = 0; k < 4; ++k) c.v[k] = Clamp16(int64_t(j.colour[k]) + offset);
    // The lightness works from the dab colour before the offset.
    if (lum)
      for (int k = 0; k < 3; ++k) c.v[k] = light.Apply(j.colour[k]);
    return c;
  }
};

// Mode 32 without its divisions: X = (q + pc * 65536) / A through a double
// reciprocal, corrected to the exact unsigned quotient (the estimate is off
// by less than one). Bit for bit mix::Normal.
inline uint32_t DivideExact(uint32_t n, uint32_t d, double reciprocal) {
  uint32_t q = uint32_t(double(n) * reciprocal);
  if (uint64_t(q) * d > n)
    --q;
  else if ((uint64_t(q) + 1) * d <= n)
    ++q;
  return q;
}

struct FastNormal {
  void operator()(const MixContext& k, uint32_t a, const Px& c, Px& d, Px& o) const {
    if (d.v[3] == 0 || k.blending || k.eraseOn) {
      mix::Normal(k, a, c, d, o);
      return;
    }
    const uint32_t e = (a * c.v[3]) >> 16;
    const uint32_t oA = (((65535 - d.v[3]) * e) >> 16) + d.v[3];
    const double reciprocal = 1.0 / double(oA);
    o.v[3] = oA;
    for (int i = 0; i < 3; ++i) {
      const uint32_t pd = (d.v[i] * d.v[3]) >> 16, pc = (e * c.v[i]) >> 16;
      const uint32_t q = ((65535 - e) * pd) & 0xFFFF0000u;
      o.v[i] = DivideExact(q + pc * 65536, oA, reciprocal);
    }
  }
};

struct ViaPointer {
  MixKernel kernel;
  void operator()(const MixContext& k, uint32_t a, const Px& c, Px& d, Px& o) const {
    kernel(k, a, c, d, o);
  }
};

inline Px Load(const uint16_t* p) { return {{p[0], p[1], p[2], p[3]}}; }

// Step 10. Colour unless locked; alpha where the locks allow, as alphaLevel
// or oA, capped by the mask value when the mask does not scale coverage. The
// eraser writes alpha only: oA, or with the blob lock max(oA, 9216) where
// the old alpha is above 8191.
inline void WriteBack(const DabJob& j, uint16_t* p, const Px& o, uint32_t oldA, uint16_t cap) {
  if (j.eraseOn) {
    if (!j.lockBlob)
      p[3] = uint16_t(o.v[3]);
    else if (oldA > 8191)
      p[3] = uint16_t(std::max<uint32_t>(o.v[3], 9216));
    return;
  }
  if (!j.lockColor) p[0] = uint16_t(o.v[0]), p[1] = uint16_t(o.v[1]), p[2] = uint16_t(o.v[2]);
  if (!j.alphaWritable || (j.lockBlob && (oldA <= 8191 || o.v[3] <= 8191))) return;
  uint32_t alpha = j.alphaLevel > 0 ? Clamp16(j.alphaLevel) : o.v[3];
  if (!j.maskScalesCoverage && j.mask != nullptr) alpha = std::min<uint32_t>(alpha, cap);
  p[3] = uint16_t(alpha);
}

// kFlat: the paint colour is the same for every pixel (no pick-up, no
// variation); kPlain: no lock, level, cap or eraser, so o is stored whole.
template <class Kernel, bool kFlat, bool kPlain>
void MixRow(const DabJob& j, int32_t r, const RowCoverage& s, Kernel kernel) {
  const bool rowOn = j.RowOnPage(r);
  uint16_t* row = rowOn ? j.dst + int64_t(j.y0 + r) * j.dstStride : nullptr;
  PaintColour paint{j, nullptr, nullptr};
  if (j.variation.colorVary > 0) paint.colorAt = j.variation.colorTable + j.colorStart[r];
  if (j.variation.lumVary > 0) paint.lumAt = j.variation.lumTable + j.lumStart[r];
  const Px flat{{j.colour[0], j.colour[1], j.colour[2], j.colour[3]}};
  for (int32_t i = j.colBegin; i < j.colEnd; ++i) {
    uint32_t a = s.a[i];
    if (a == 0) continue;
    const Px c = kFlat ? flat : paint.Next(s.pos[i], a);
    const bool on = rowOn && i >= j.onColBegin && i < j.onColEnd;
    uint16_t* p = on ? row + (int64_t(j.x0) + i) * 4 : nullptr;
    Px d = on ? Load(p) : Px{{0, 0, 0, 0}};
    const uint32_t oldA = d.v[3];
    Px o;
    kernel(j.mix, a, c, d, o);
    if (j.remix) StoreBlend(j.blend + int64_t(s.pos[i]) * 4, RemixBlend(j.mix, c, d));
    if (!on) continue;
    if (kPlain) {
      p[0] = uint16_t(o.v[0]), p[1] = uint16_t(o.v[1]), p[2] = uint16_t(o.v[2]);
      p[3] = uint16_t(o.v[3]);
    } else {
      WriteBack(j, p, o, oldA, s.cap[i]);
    }
  }
}

using RowFn = void (*)(const DabJob&, int32_t, const RowCoverage&);

template <bool kFlat, bool kPlain>
void FastRow(const DabJob& j, int32_t r, const RowCoverage& s) {
  MixRow<FastNormal, kFlat, kPlain>(j, r, s, FastNormal{});
}
template <bool kFlat, bool kPlain>
void GeneralRow(const DabJob& j, int32_t r, const RowCoverage& s) {
  MixRow<ViaPointer, kFlat, kPlain>(j, r, s, ViaPointer{j.kernel});
}

RowFn SelectRow(const DabJob& j) {
  const bool flat = j.blend == nullptr && !j.variation.Any();
  const bool plain = !j.eraseOn && !j.lockColor && j.alphaWritable && !j.lockBlob &&
                     j.alphaLevel <= 0 && (j.maskScalesCoverage || j.mask == nullptr);
  static constexpr RowFn kFast[2][2] = {{FastRow<false, false>, FastRow<false, true>},
                                        {FastRow<true, false>, FastRow<true, true>}};
  static constexpr RowFn kGeneral[2][2] = {{GeneralRow<false, false>, GeneralRow<false, true>},
                                           {GeneralRow<true, false>, GeneralRow<true, true>}};
  return (j.fastNormal ? kFast : kGeneral)[flat][plain];
}

}  // namespace

void PaintDabRows(const DabJob& j, int32_t r0, int32_t r1) {
  const RowFn mixRow = SelectRow(j);
  RowCoverage s;
  for (int32_t r = r0; r < r1; ++r) {
    CoverRow(j, r, s);
    mixRow(j, r, s);
  }
}

}  // namespace crv::brush
