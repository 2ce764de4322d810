// The rows of a layer dab: one pass works out the row's coverage (tip x grit
// x opacity x texture x mask), a second runs the dab's mix kernel over it.
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "brush/dab_job.h"
#include "core/sse2_ints.h"

namespace crv::brush {
namespace {

// One row's coverage: a[i] = 0 skips dab column i; pos[i] = ty * W + tx.
// painted[0..count-1] lists the columns with a != 0 in order, so the mix
// loops carry no branch on the (grit-speckled) coverage.
struct RowCoverage {
  uint32_t a[kScaleMapSize];
  int32_t pos[kScaleMapSize];
  int32_t painted[kScaleMapSize];
  int32_t count = 0;
  bool listPainted = false;  // flat rows branch on a instead (hard tips predict well)
};

// The loops below select rather than branch: grit and mask values change from
// pixel to pixel, and a select lets the compiler vectorise.
#if defined(__SSE2__)
// For a mask of painted lanes among four: their positions in order (rest 0).
struct alignas(16) Lanes {
  int32_t at[4];
  int32_t count;
};
constexpr Lanes MakeLanes(int32_t m) {
  Lanes l{{0, 0, 0, 0}, 0};
  for (int32_t k = 0; k < 4; ++k)
    if (m & (1 << k)) l.at[l.count++] = k;
  return l;
}
constexpr Lanes kLanes[16] = {MakeLanes(0),  MakeLanes(1),  MakeLanes(2),  MakeLanes(3),
                              MakeLanes(4),  MakeLanes(5),  MakeLanes(6),  MakeLanes(7),
                              MakeLanes(8),  MakeLanes(9),  MakeLanes(10), MakeLanes(11),
                              MakeLanes(12), MakeLanes(13), MakeLanes(14), MakeLanes(15)};
#endif

void ListPainted(int32_t b, int32_t e, RowCoverage& s) {
  int32_t n = 0, i = b;
#if defined(__SSE2__)
  // Four columns a step: the positions of the painted ones are written at
  // once (the slots past the count are scratch; the list holds kScaleMapSize).
  for (; i + 4 <= e; i += 4) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.a + i));
    const __m128i none = _mm_cmpeq_epi32(a, _mm_setzero_si128());
    const Lanes& l = kLanes[~_mm_movemask_ps(_mm_castsi128_ps(none)) & 15];
    const __m128i at = _mm_load_si128(reinterpret_cast<const __m128i*>(l.at));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(s.painted + n),
                     _mm_add_epi32(at, _mm_set1_epi32(i)));
    n += l.count;
  }
#endif
  for (; i < e; ++i) {
    s.painted[n] = i;
    n += s.a[i] != 0;
  }
  s.count = n;
}

// Coverage of dab row r over columns colBegin..colEnd-1, one screen per loop:
// tip position, grit test and tip value, opacity, texture and mask (on the
// page only), solid mode. a = 0 marks a skipped pixel.
void CoverRow(const DabJob& j, int32_t r, RowCoverage& s) {
  const int32_t b = j.colBegin, e = j.colEnd, sy = j.map[r];
  const DabScreens& sc = j.screens;
  if (!j.rotation.on && sc.grit == nullptr && j.blend == nullptr) {
    // Nothing but the tip reads the tip position.
    const uint16_t* tip = sc.tip + sy * j.W;
    for (int32_t i = b; i < e; ++i) s.a[i] = tip[j.map[i]];
  } else {
    if (j.rotation.on) {
      for (int32_t i = b; i < e; ++i) {
        int32_t tx, ty;
        j.rotation.Apply(j.map[i], sy, tx, ty);
        s.pos[i] = ty * j.W + tx;
      }
    } else {
      const int32_t base = sy * j.W;
      if (j.identityMap)
        for (int32_t i = b; i < e; ++i) s.pos[i] = base + i;
      else
        for (int32_t i = b; i < e; ++i) s.pos[i] = base + j.map[i];
    }
    if (!j.rotation.on && j.identityMap) {
      // In order: the loops vectorise.
      const int32_t base = sy * j.W;
      const uint16_t* tip = sc.tip + base;
      if (sc.grit != nullptr) {
        const uint8_t* grit = sc.grit + base;
        const uint32_t limit = uint32_t(std::clamp(sc.densityLimit, -1, 255) + 1);
        for (int32_t i = b; i < e; ++i) s.a[i] = tip[i] & (0u - uint32_t(grit[i] < limit));
      } else {
        for (int32_t i = b; i < e; ++i) s.a[i] = tip[i];
      }
    } else if (sc.grit != nullptr) {
      const uint32_t limit = uint32_t(std::clamp(sc.densityLimit, -1, 255) + 1);
      for (int32_t i = b; i < e; ++i) {
        const uint32_t keep = 0u - uint32_t(sc.grit[s.pos[i]] < limit);  // all ones or 0
        s.a[i] = sc.tip[s.pos[i]] & keep;
      }
    } else {
      for (int32_t i = b; i < e; ++i) s.a[i] = sc.tip[s.pos[i]];
    }
  }
  if (sc.scaleAlpha)
    for (int32_t i = b; i < e; ++i) s.a[i] = (s.a[i] * sc.alphaScale) >> 7;
  if (j.RowOnPage(r)) {
    // Page pixel of dab column i: rowAt + i.
    const int64_t rowAt = int64_t(j.y0 + r) * j.pageWidth + j.x0;
    const int32_t ob = std::max(b, j.onColBegin), oe = std::min(e, j.onColEnd);
    if (j.texture != nullptr) {
      const uint8_t* t = j.texture + rowAt;
      for (int32_t i = ob; i < oe; ++i) s.a[i] = t[i] < 255 ? (t[i] * s.a[i]) >> 8 : s.a[i];
    }
    if (j.mask != nullptr) {
      const uint16_t* m = j.mask + rowAt;
      // Otherwise the mask caps the written alpha (read by the mix).
      if (j.maskScalesCoverage)
        for (int32_t i = ob; i < oe; ++i)
          s.a[i] = m[i] < 65535 ? (uint32_t(m[i]) * s.a[i]) >> 16 : s.a[i];
    }
  }
  if (sc.solid)
    for (int32_t i = b; i < e; ++i) s.a[i] = s.a[i] != 0 ? 65535 : 0;
  if (s.listPainted) ListPainted(b, e, s);
}

// The paint colour of one pixel (step 6), taking the next variation bytes.
struct PaintColour {
  const DabJob& j;
  const uint8_t* colorAt;
  const uint8_t* lumAt;

  __attribute__((always_inline)) Px Next(int32_t pos, uint32_t& a) {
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
  explicit FastNormal(MixKernel) {}
  __attribute__((always_inline)) void operator()(const MixContext& k, uint32_t a, const Px& c,
                                                 Px& d, Px& o) const {
    if (d.v[3] == 0) {
      // Onto nothing (as mix::Normal): the paint colour, alpha a cA >> 16, and
      // d's colour taken as 0 for the remix.
      o = {{c.v[0], c.v[1], c.v[2], (a * c.v[3]) >> 16}};
      d.v[0] = d.v[1] = d.v[2] = 0;
      return;
    }
    if (k.eraseOn) {
      mix::Normal(k, a, c, d, o);
      return;
    }
    if (k.blending) {
      // A = ((65536 - a) dA >> 8 + a cA >> 8) >> 8, colours alike (d's colour
      // where the paint is transparent).
      const uint32_t rest = 65536 - a;
      o.v[3] = (((rest * d.v[3]) >> 8) + ((a * c.v[3]) >> 8)) >> 8;
      for (int i = 0; i < 3; ++i) {
        const uint32_t mixed = (((rest * d.v[i]) >> 8) + ((a * c.v[i]) >> 8)) >> 8;
        o.v[i] = c.v[3] == 0 ? d.v[i] : mixed;
      }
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
inline uint64_t Pack(const Px& o) {
  return uint64_t(o.v[0]) | uint64_t(o.v[1]) << 16 | uint64_t(o.v[2]) << 32 |
         uint64_t(o.v[3]) << 48;
}
inline Px Unpack(uint64_t w) {
  return {{uint32_t(w & 0xFFFF), uint32_t((w >> 16) & 0xFFFF), uint32_t((w >> 32) & 0xFFFF),
           uint32_t(w >> 48)}};
}

enum class Write { kPlain, kCap, kGeneral };

// The mask values capping the written alpha of dab row r (on the page), by dab
// column, or null when the mask does not cap.
inline const uint16_t* CapRow(const DabJob& j, int32_t r) {
  if (j.maskScalesCoverage || j.mask == nullptr) return nullptr;
  return j.mask + int64_t(j.y0 + r) * j.pageWidth + j.x0;
}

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

template <Write kWrite>
inline void Store(const DabJob& j, uint16_t* p, const Px& o, uint64_t packed, uint32_t oldA,
                  uint16_t cap) {
  if (kWrite == Write::kPlain) {
    std::memcpy(p, &packed, 8);
  } else if (kWrite == Write::kCap) {
    const uint64_t alpha = std::min<uint32_t>(o.v[3], cap);
    packed = (packed & 0x0000FFFFFFFFFFFFull) | alpha << 48;
    std::memcpy(p, &packed, 8);
  } else {
    WriteBack(j, p, o, oldA, cap);
  }
}

// A flat dab (one paint colour, no pick-up, no variation) is a pure function
// of (a, d): the last result is kept across the rows of a band, and runs of
// equal coverage over equal pixels reuse it.
struct FlatMemo {
  uint32_t a = 0;  // a = 0 never reaches the memo
  uint64_t d = 0, o = 0;
};

template <class Kernel, Write kWrite>
__attribute__((always_inline)) inline void MixFlatPixel(const DabJob& j, uint32_t a, uint16_t* p,
                                                        uint16_t cap, Kernel kernel, FlatMemo& m) {
  uint64_t dw;
  std::memcpy(&dw, p, 8);
  if (a != m.a || dw != m.d) {
    Px d = Load(p), o;
    kernel(j.mix, a, {{j.colour[0], j.colour[1], j.colour[2], j.colour[3]}}, d, o);
    m.a = a, m.d = dw, m.o = Pack(o);
  }
  Store<kWrite>(j, p, Unpack(m.o), m.o, uint32_t(dw >> 48), cap);
}

#if defined(__SSE2__)
constexpr int32_t kBlock = 8;  // pixels: one cache line of the layer

enum class Block { kMixed, kSkipped, kStored };

#define CRV_ALWAYS_INLINE inline __attribute__((always_inline))

// The 32-bit lanes of pixels 2k and 2k + 1 (k = 0, 1 of four pixels) doubled
// to cover their 64-bit words.
template <int k>
CRV_ALWAYS_INLINE __m128i Widen(__m128i four) {
  return k == 0 ? _mm_unpacklo_epi32(four, four) : _mm_unpackhi_epi32(four, four);
}

// Two pixels of a block: take is all ones over the words that get o.
struct BlockPair {
  __m128i d, take;
};

template <int k>
CRV_ALWAYS_INLINE BlockPair ReadPair(const uint16_t* p, __m128i md, __m128i hit4, __m128i none4,
                                     __m128i& ok) {
  const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i take = _mm_and_si128(_mm_cmpeq_epi32(d, md), Widen<k>(hit4));
  ok = _mm_and_si128(ok, _mm_or_si128(take, Widen<k>(none4)));
  return {d, take};
}

// Unsigned 16-bit min through the signed one (top bits flipped): colour lanes
// meet 0x7FFF, the signed maximum, and keep o; alpha lanes meet the cap.
template <Write kWrite, int k>
CRV_ALWAYS_INLINE void WritePair(uint16_t* p, const BlockPair& q, __m128i o, __m128i capsHalf) {
  __m128i out = o;
  if (kWrite == Write::kCap) {
    const __m128i flip = _mm_set1_epi16(int16_t(0x8000));
    const __m128i keepColour = _mm_set_epi16(int16_t(0x8000), 0x7FFF, 0x7FFF, 0x7FFF,
                                             int16_t(0x8000), 0x7FFF, 0x7FFF, 0x7FFF);
    const __m128i cap = _mm_max_epi16(Widen<k>(capsHalf), keepColour);
    out = _mm_xor_si128(_mm_min_epi16(_mm_xor_si128(o, flip), cap), flip);
  }
  out = core::SelectBits(q.take, out, q.d);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), out);
}

// Eight pixels at once when none is painted, or when each one is either
// unpainted (a = 0: its destination word is stored back unchanged; the rows of
// a band belong to one thread) or hits the memo (a and the destination word
// equal the memo's): those take o, its alpha capped per pixel as min(oA, cap).
// Selecting per pixel keeps the disc's edges off the per-pixel path.
template <Write kWrite>
CRV_ALWAYS_INLINE Block StoreBlock(const uint32_t* a, uint16_t* p, const uint16_t* cap,
                                   const FlatMemo& m) {
  const __m128i a0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
  const __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 4));
  const __m128i zero = _mm_setzero_si128();
  const __m128i none0 = _mm_cmpeq_epi32(a0, zero), none1 = _mm_cmpeq_epi32(a1, zero);
  if (_mm_movemask_epi8(_mm_and_si128(none0, none1)) == 0xFFFF) return Block::kSkipped;
  // Painted pixels whose a matches the memo's.
  const __m128i ma = _mm_set1_epi32(int32_t(m.a)), md = _mm_set1_epi64x(int64_t(m.d));
  const __m128i hit0 = _mm_andnot_si128(none0, _mm_cmpeq_epi32(a0, ma));
  const __m128i hit1 = _mm_andnot_si128(none1, _mm_cmpeq_epi32(a1, ma));
  __m128i ok = _mm_set1_epi32(-1);
  const BlockPair q0 = ReadPair<0>(p, md, hit0, none0, ok);
  const BlockPair q1 = ReadPair<1>(p + 8, md, hit0, none0, ok);
  const BlockPair q2 = ReadPair<0>(p + 16, md, hit1, none1, ok);
  const BlockPair q3 = ReadPair<1>(p + 24, md, hit1, none1, ok);
  if (_mm_movemask_epi8(ok) != 0xFFFF) return Block::kMixed;
  const __m128i o = _mm_set1_epi64x(int64_t(m.o));
  __m128i lo = zero, hi = zero;
  if (kWrite == Write::kCap) {
    const __m128i flip = _mm_set1_epi16(int16_t(0x8000));
    const __m128i c = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(cap)), flip);
    lo = _mm_unpacklo_epi16(c, c), hi = _mm_unpackhi_epi16(c, c);
  }
  WritePair<kWrite, 0>(p, q0, o, lo);
  WritePair<kWrite, 1>(p + 8, q1, o, lo);
  WritePair<kWrite, 0>(p + 16, q2, o, hi);
  WritePair<kWrite, 1>(p + 24, q3, o, hi);
  return Block::kStored;
}
#endif

template <class Kernel, Write kWrite>
void MixFlatRow(const DabJob& j, int32_t r, const RowCoverage& s, Kernel kernel, FlatMemo& m) {
  uint16_t* row = j.dst + int64_t(j.y0 + r) * j.dstStride + int64_t(j.x0) * 4;
  const uint16_t* cap = CapRow(j, r);
  int32_t i = j.colBegin;
#if defined(__SSE2__)
  if (kWrite != Write::kGeneral && j.blocks) {
    for (; i + kBlock <= j.colEnd; i += kBlock) {
      uint16_t* p = row + int64_t(i) * 4;
      const uint16_t* c = cap != nullptr ? cap + i : nullptr;  // null: kPlain
      if (StoreBlock<kWrite>(s.a + i, p, c, m) != Block::kMixed) continue;
      for (int32_t k = 0; k < kBlock; ++k)
        if (s.a[i + k] != 0)
          MixFlatPixel<Kernel, kWrite>(j, s.a[i + k], p + 4 * k, c != nullptr ? c[k] : 65535,
                                       kernel, m);
    }
  }
#endif
  for (; i < j.colEnd; ++i)
    if (s.a[i] != 0)
      MixFlatPixel<Kernel, kWrite>(j, s.a[i], row + int64_t(i) * 4, cap != nullptr ? cap[i] : 65535,
                                   kernel, m);
}

// Any paint colour; pixels off the page are composited onto nothing for the
// remix and the variation tables, and never written.
template <class Kernel, Write kWrite, bool kPickUp>
void MixRow(const DabJob& j, int32_t r, const RowCoverage& s, Kernel kernel) {
  const bool rowOn = j.RowOnPage(r);
  uint16_t* row = rowOn ? j.dst + int64_t(j.y0 + r) * j.dstStride : nullptr;
  const uint16_t* cap = rowOn ? CapRow(j, r) : nullptr;
  PaintColour paint{j, nullptr, nullptr};
  if (j.variation.colorVary > 0) paint.colorAt = j.variation.colorTable + j.colorStart[r];
  if (j.variation.lumVary > 0) paint.lumAt = j.variation.lumTable + j.lumStart[r];
  for (int32_t n = 0; n < s.count; ++n) {
    const int32_t i = s.painted[n];
    uint32_t a = s.a[i];
    const Px c = kPickUp ? LoadBlend(j.blend + int64_t(s.pos[i]) * 4) : paint.Next(s.pos[i], a);
    const bool on = rowOn && i >= j.onColBegin && i < j.onColEnd;
    uint16_t* p = on ? row + (int64_t(j.x0) + i) * 4 : nullptr;
    Px d = on ? Load(p) : Px{{0, 0, 0, 0}};
    const uint32_t oldA = d.v[3];
    Px o;
    kernel(j.mix, a, c, d, o);
    if (j.remix) StoreBlend(j.blend + int64_t(s.pos[i]) * 4, RemixBlend(j.mix, c, d));
    if (on) Store<kWrite>(j, p, o, Pack(o), oldA, cap != nullptr ? cap[i] : 65535);
  }
}

#if defined(__SSE2__)
// One pixel as four 32-bit lanes R, G, B, A, each below 65536.
CRV_ALWAYS_INLINE __m128i Lanes4(uint64_t w) {
  return _mm_unpacklo_epi16(_mm_cvtsi64_si128(int64_t(w)), _mm_setzero_si128());
}
CRV_ALWAYS_INLINE uint64_t Word(__m128i x) {
  return uint64_t(_mm_cvtsi128_si64(core::PackUnsigned16(x, x)));
}
// x * y per lane for values below 65536: the low and high halves of the
// 16 x 16 product put together.
CRV_ALWAYS_INLINE __m128i Mul16(__m128i x, __m128i y) {
  return _mm_or_si128(_mm_mullo_epi16(x, y), _mm_slli_epi32(_mm_mulhi_epu16(x, y), 16));
}
CRV_ALWAYS_INLINE __m128i AlphaOf(__m128i x) {
  return _mm_shuffle_epi32(x, _MM_SHUFFLE(3, 3, 3, 3));
}

// The blending normal mix and the remix of one pixel (0 < a < 65536), lane
// for lane what FastNormal and RemixBlend do: onto nothing (dA = 0) the paint
// colour with alpha a cA >> 16 and d taken as 0; else
// X = ((65536 - a) dX >> 8 + a cX >> 8) >> 8 (dX where cA = 0). Returns o;
// remix receives the new blend pixel.
CRV_ALWAYS_INLINE __m128i BlendPixel(const MixContext& k, uint32_t a, __m128i c, __m128i d,
                                     __m128i& remix) {
  const __m128i zero = _mm_setzero_si128(), alpha = _mm_set_epi32(-1, 0, 0, 0);
  const __m128i a4 = _mm_set1_epi32(int32_t(a)), rest4 = _mm_set1_epi32(int32_t(65536 - a));
  const __m128i dZero = _mm_cmpeq_epi32(AlphaOf(d), zero);
  const __m128i cZero = _mm_cmpeq_epi32(AlphaOf(c), zero);
  const __m128i ac = Mul16(a4, c);
  const __m128i ontoNothing = core::SelectBits(alpha, _mm_srli_epi32(ac, 16), c);
  const __m128i mixed =
      _mm_srli_epi32(_mm_add_epi32(_mm_srli_epi32(Mul16(rest4, d), 8), _mm_srli_epi32(ac, 8)), 8);
  const __m128i o = core::SelectBits(dZero, ontoNothing,
                                     core::SelectBits(_mm_andnot_si128(alpha, cZero), d, mixed));
  d = _mm_andnot_si128(dZero, d);
  // Remix: cA = 0: (dRGB, dA keep >> 8); dA = 0: (cRGB, cA strength >> 8);
  // else X = min(65535, ((dX keep + strength cX) >> 8) + 1), A without the + 1.
  const __m128i keep4 = _mm_set1_epi32(k.blendKeep), strength4 = _mm_set1_epi32(k.blendStrength);
  const __m128i dk = Mul16(d, keep4), cs = Mul16(c, strength4);
  const __m128i noPaint = core::SelectBits(alpha, _mm_srli_epi32(dk, 8), d);
  const __m128i noDest = core::SelectBits(alpha, _mm_srli_epi32(cs, 8), c);
  const __m128i sum = _mm_srli_epi32(_mm_add_epi32(dk, cs), 8);
  const __m128i up = _mm_add_epi32(sum, _mm_set1_epi32(1)), max = _mm_set1_epi32(65535);
  const __m128i colours = core::SelectBits(_mm_cmpgt_epi32(up, max), max, up);
  remix = core::SelectBits(cZero, noPaint,
                           core::SelectBits(dZero, noDest, core::SelectBits(alpha, sum, colours)));
  return o;
}

// MixRow for rows that take their paint straight from the blend buffer with
// the normal mix (FastNormal's blending case), a pixel per register. With
// kImage (an image brush) the picked-up alpha scales the coverage first, as
// PaintColour does: a = max(1, (a cA) >> 16) and cA = 65535 where cA < 65535.
template <Write kWrite, bool kImage>
void MixPickUpRow(const DabJob& j, int32_t r, const RowCoverage& s) {
  const bool rowOn = j.RowOnPage(r);
  uint16_t* row = rowOn ? j.dst + int64_t(j.y0 + r) * j.dstStride : nullptr;
  const uint16_t* cap = rowOn ? CapRow(j, r) : nullptr;
  for (int32_t n = 0; n < s.count; ++n) {
    const int32_t i = s.painted[n];
    uint16_t* blend = j.blend + int64_t(s.pos[i]) * 4;
    uint64_t cw = __atomic_load_n(reinterpret_cast<const BlendWord*>(blend), __ATOMIC_RELAXED);
    uint32_t a = s.a[i];
    if (kImage && (cw >> 48) < 65535) {
      a = std::max<uint32_t>(1, (a * uint32_t(cw >> 48)) >> 16);
      cw |= uint64_t(0xFFFF) << 48;
    }
    const __m128i c = Lanes4(cw);
    const bool on = rowOn && i >= j.onColBegin && i < j.onColEnd;
    uint16_t* p = on ? row + (int64_t(j.x0) + i) * 4 : nullptr;
    uint64_t dw = 0;
    if (on) std::memcpy(&dw, p, 8);
    __m128i remix;
    const uint64_t o = Word(BlendPixel(j.mix, a, c, Lanes4(dw), remix));
    if (j.remix)
      __atomic_store_n(reinterpret_cast<BlendWord*>(blend), Word(remix), __ATOMIC_RELAXED);
    if (on) Store<kWrite>(j, p, Unpack(o), o, uint32_t(dw >> 48), cap != nullptr ? cap[i] : 65535);
  }
}
#endif

using RowFn = void (*)(const DabJob&, int32_t, const RowCoverage&, FlatMemo&);

// How a row finds its paint colour: per pixel (PaintColour), straight from
// the blend buffer (blending alone: no variation or primary colour; with or
// without an image brush), or one colour for the whole dab (flat).
enum class Paint { kPerPixel, kPickUp, kPickUpImage, kFlat };

template <class Kernel, Paint kPaint, Write kWrite>
void Row(const DabJob& j, int32_t r, const RowCoverage& s, FlatMemo& m) {
  Kernel kernel{j.kernel};
  if (kPaint == Paint::kFlat) MixFlatRow<Kernel, kWrite>(j, r, s, kernel, m);
#if defined(__SSE2__)
  else if (kPaint == Paint::kPickUp)
    MixPickUpRow<kWrite, false>(j, r, s);
  else if (kPaint == Paint::kPickUpImage)
    MixPickUpRow<kWrite, true>(j, r, s);
#endif
  else
    MixRow<Kernel, kWrite, kPaint == Paint::kPickUp>(j, r, s, kernel);
}

template <class Kernel, Paint kPaint>
constexpr RowFn kWrites[3] = {Row<Kernel, kPaint, Write::kPlain>, Row<Kernel, kPaint, Write::kCap>,
                              Row<Kernel, kPaint, Write::kGeneral>};
template <class Kernel>
constexpr const RowFn* kRows[4] = {
    kWrites<Kernel, Paint::kPerPixel>, kWrites<Kernel, Paint::kPickUp>,
    kWrites<Kernel, Paint::kPickUpImage>, kWrites<Kernel, Paint::kFlat>};

bool IsFlat(const DabJob& j) {
  return j.blend == nullptr && !j.variation.Any() && j.colBegin == j.onColBegin &&
         j.colEnd == j.onColEnd;
}

Paint PaintOf(const DabJob& j) {
  if (IsFlat(j)) return Paint::kFlat;
  const bool plain = !j.variation.Any() && !j.primaryOn;
  if (j.blend == nullptr || !plain || !j.fastNormal) return Paint::kPerPixel;
  return j.imageBrush ? Paint::kPickUpImage : Paint::kPickUp;
}

RowFn SelectRow(const DabJob& j) {
  const bool unlocked =
      !j.eraseOn && !j.lockColor && j.alphaWritable && !j.lockBlob && j.alphaLevel <= 0;
  const bool capped = !j.maskScalesCoverage && j.mask != nullptr;
  const Write write = !unlocked ? Write::kGeneral : capped ? Write::kCap : Write::kPlain;
  return (j.fastNormal ? kRows<FastNormal> : kRows<ViaPointer>)[int(PaintOf(j))][int(write)];
}

// Page rows lie a whole layer row apart, beyond what the hardware prefetcher
// follows; fetching the pixels some rows ahead hides most of the misses.
constexpr int32_t kPrefetchLines = 16;
constexpr int32_t kStartLines = 64;

// GCC 12 takes a function that only prefetches for one without effect (its
// mod/ref analysis) and drops the calls; an asm statement is never dropped.
inline void Prefetch(const void* p) {
#if defined(__x86_64__) || defined(__i386__)
  asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char*>(p)));
#else
  __builtin_prefetch(p);
#endif
}

void PrefetchRow(const DabJob& j, int32_t r) {
  if (!j.RowOnPage(r) || j.onColEnd <= j.onColBegin) return;
  const int64_t first = int64_t(j.x0) + j.onColBegin, last = int64_t(j.x0) + j.onColEnd - 1;
  const uint16_t* dst = j.dst + int64_t(j.y0 + r) * j.dstStride;
  for (int64_t x = first; x <= last + 7; x += 8) Prefetch(dst + std::min(x, last) * 4);
  if (j.mask == nullptr) return;
  const uint16_t* mask = j.mask + int64_t(j.y0 + r) * j.pageWidth;
  for (int64_t x = first; x <= last + 31; x += 32) Prefetch(mask + std::min(x, last));
}

}  // namespace

void PrefetchDabStart(const DabJob& j) {
  const int32_t lines = std::max(1, (j.onColEnd - j.onColBegin) / 8);
  const int32_t rows = std::min(kStartLines / lines, j.rowEnd - j.rowBegin);
  for (int32_t r = j.rowBegin; r < j.rowBegin + rows; ++r) PrefetchRow(j, r);
}

void PaintDabRows(const DabJob& j, int32_t r0, int32_t r1) {
  const RowFn mixRow = SelectRow(j);
  RowCoverage s;
  s.listPainted = !IsFlat(j);
  FlatMemo memo;
  // About kPrefetchLines cache lines in flight: a few rows ahead for narrow
  // dabs, the next row for wide ones.
  const int32_t lines = std::max(1, (j.onColEnd - j.onColBegin) / 8);
  const int32_t ahead = std::clamp(kPrefetchLines / lines, 1, 8);
  for (int32_t r = r0; r < std::min(r1, r0 + ahead); ++r) PrefetchRow(j, r);
  for (int32_t r = r0; r < r1; ++r) {
    if (r + ahead < r1) PrefetchRow(j, r + ahead);
    CoverRow(j, r, s);
    mixRow(j, r, s, memo);
  }
}

}  // namespace crv::brush
