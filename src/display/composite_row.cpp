#include "display/composite_row.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "compositing/blend_kernels.h"
#include "compositing/fixed_point.h"
#include "compositing/pair_pipeline.h"
#include "compositing/pixel_pipeline.h"
#include "compositing/unit_tables.h"
#include "core/merge_modes.h"

namespace crv::display {
namespace {

using compositing::kFullAlpha;
using compositing::kFullColour;
using compositing::kOpaqueFrom;

// One list entry as the row loop sees it.
struct EntryView {
  const uint16_t* row;       // this page row of the layer
  const uint16_t* maskRow;   // the layer mask above it on this row, or null
  const uint16_t* paintRow;  // the paint layer on this row when folded here, or null
  int32_t mode;
  uint32_t opacity;
  bool forceOpaque;  // the background renders opaque
};

// The alpha modes blend as Normal, except 41 and 42, which go on as Texturize2.
constexpr int32_t BlendModeOf(int32_t mode) {
  if (mode == core::MERGE_ALPHA_SHADER_TEXTURE2 || mode == core::MERGE_ALPHA_HIGHLIGHT_TEXTURE2)
    return core::MERGE_TEXTURIZE2;
  if (mode >= core::kFirstAlphaMode && mode <= core::kMaxMergeMode) return core::MERGE_NORMAL;
  return mode >= 0 && mode < core::kFirstAlphaMode ? mode : 31;
}

// Columns composited through the whole list at a time, so the accumulators
// stay in the first-level cache across the layers.
constexpr int32_t kTileColumns = 256;

bool onePixelForTesting = false;

// Asks for the layer pixel kPrefetchAhead columns on: the pixels of a
// reduced view are scattered over more lines than the hardware prefetch
// keeps ahead of. Consecutive columns (1:1) need no help.
constexpr int32_t kPrefetchAhead = 32;
[[gnu::always_inline]] inline bool Consecutive(const int32_t* cols, int32_t n) {
  return n == 0 || cols[n - 1] - cols[0] == n - 1;
}
[[gnu::always_inline]] inline void PrefetchAhead(const uint16_t* row, const int32_t* cols,
                                                 int32_t i, int32_t n) {
  __builtin_prefetch(row + int64_t(cols[std::min(i + kPrefetchAhead, n - 1)]) * 4);
}

// The composites of one tile so far, one plane per component so that two
// neighbours share an SSE2 register. Exact mode holds the last layer pixel
// taken over unchanged; floating mode holds colour as fractions of 65280 and
// alpha as a fraction of 65535, never rounded between layers.
struct Tile {
  alignas(16) double colour[3][kTileColumns];
  alignas(16) double alpha[kTileColumns];
  uint16_t exact[kTileColumns][4];
  bool isExact[kTileColumns];

  void Clear(int32_t n) {
    std::fill_n(&exact[0][0], size_t(n) * 4, uint16_t(0));
    std::fill_n(isExact, n, true);
  }
  bool Empty(int32_t i) const { return isExact[i] ? exact[i][3] == 0 : alpha[i] == 0.0; }
  void TakeExact(int32_t i, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    isExact[i] = true;
    exact[i][0] = uint16_t(r), exact[i][1] = uint16_t(g), exact[i][2] = uint16_t(b);
    exact[i][3] = uint16_t(a);
  }
  // Exact to floating, the step before the first blend.
  void ToFloating(int32_t i) {
    if (!isExact[i]) return;
    for (int c = 0; c < 3; ++c) colour[c][i] = compositing::kUnits.colour[exact[i][c]];
    alpha[i] = compositing::kUnits.alpha[exact[i][3]];
    isExact[i] = false;
  }
};

// The layer pixel (R, G, B, A) onto accumulator i with the blend of kMode:
// an empty accumulator takes the pixel (or stays empty for the modes that
// need a destination); an opaque Normal pixel replaces it; anything else
// blends in floating point: na = da + sa (1 - da), colour = R / na. This is
// the one-pixel path, the reference of the pair below.
template <int32_t kMode>
[[gnu::always_inline]] inline void Accumulate(Tile& t, int32_t i, uint32_t r, uint32_t g,
                                              uint32_t b, uint32_t a) {
  using K = typename compositing::KernelOf<kMode>::type;
  if (t.Empty(i)) {
    if (compositing::ClearsEmptyDestination(kMode))
      t.TakeExact(i, 0, 0, 0, 0);
    else
      t.TakeExact(i, r, g, b, a);
    return;
  }
  if (kMode == core::MERGE_NORMAL && a >= kOpaqueFrom) return t.TakeExact(i, r, g, b, kFullAlpha);
  t.ToFloating(i);
  compositing::BlendInput in;
  in.sa = compositing::kUnits.alpha[a & 0xFFFF];
  in.da = t.alpha[i];
  compositing::Premultiply3(in.S, r, g, b, in.sa);
  for (int c = 0; c < 3; ++c) in.D[c] = t.colour[c][i] * in.da;
  in.src[0] = r, in.src[1] = g, in.src[2] = b;
  double R[3], ra;
  compositing::kernels::Blend<K>(in, R, ra);
  const double na = compositing::Unit(in.da + in.sa * (1.0 - in.da));
  t.alpha[i] = na;
  // Over an opaque composite na is exactly 1 and the quotient is R itself.
  if (na == 1.0) {
    for (int c = 0; c < 3; ++c) t.colour[c][i] = compositing::Unit(R[c]);
  } else {
    for (int c = 0; c < 3; ++c) t.colour[c][i] = compositing::Unit(R[c] / na);
  }
}

#if defined(__SSE2__)
// Blends the pair path runs: per-channel formulas written for V2 lanes.
template <int32_t kMode>
constexpr bool kPairMode =
    compositing::kernels::kPaired<typename compositing::KernelOf<kMode>::type>;

// Layer pixels p0 and p1 as channel planes (pixel 0 in the low lanes).
[[gnu::always_inline]] inline compositing::pair::Planes SplitTwo(const uint16_t* p0,
                                                                 const uint16_t* p1) {
  const __m128i v = p1 == p0 + 4
                        ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(p0))
                        : _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p0)),
                                             _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p1)));
  const __m128i lo = _mm_unpacklo_epi16(v, _mm_setzero_si128());
  const __m128i hi = _mm_unpackhi_epi16(v, _mm_setzero_si128());
  return {_mm_unpacklo_epi32(lo, hi), _mm_unpackhi_epi32(lo, hi)};
}

// The composites i and i + 1 as floating planes: colour fractions and alpha.
struct Composites {
  compositing::kernels::V2 colour[3] = {0.0, 0.0, 0.0};
  compositing::kernels::V2 alpha = 0.0;
};

// Composites i and i + 1 in floating mode when both are non-empty and in
// the same mode (false otherwise, with nothing changed). Two exact ones
// convert in registers: c / 65280 without a division (the same bits as the
// table), alpha from the table.
[[gnu::always_inline]] inline bool LoadComposites(Tile& t, int32_t i, Composites& d) {
  namespace pr = compositing::pair;
  uint16_t modes;
  std::memcpy(&modes, &t.isExact[i], sizeof modes);
  if (modes == 0) {
    d.alpha = _mm_load_pd(&t.alpha[i]);
    if (_mm_movemask_pd(_mm_cmpeq_pd(d.alpha.v, _mm_setzero_pd())) != 0) return false;
    for (int c = 0; c < 3; ++c) d.colour[c] = _mm_load_pd(&t.colour[c][i]);
    return true;
  }
  if (modes != 0x0101 || t.exact[i][3] == 0 || t.exact[i + 1][3] == 0) return false;
  const pr::Planes p = pr::Split(&t.exact[i][0]);
  d.colour[0] = compositing::OpaqueColourUnit(pr::Low(p.c01));
  d.colour[1] = compositing::OpaqueColourUnit(pr::High(p.c01));
  d.colour[2] = compositing::OpaqueColourUnit(pr::Low(p.c23));
  d.alpha = pr::Alphas(t.exact[i][3], t.exact[i + 1][3]);
  t.isExact[i] = t.isExact[i + 1] = false;
  return true;
}

// Accumulate on the floating composites i and i + 1 at once, each lane the
// one-pixel path's IEEE operations in the same order. kOpaque: both
// composites have alpha 1, so na is exactly 1 (1 + sa * 0), D = colour * 1
// is the colour, and the "over" formulas drop their zero rest term as the
// region merge's pair does.
template <int32_t kMode, bool kOpaque>
[[gnu::always_inline]] inline void AccumulatePair(Tile& t, int32_t i,
                                                  const compositing::pair::Planes& src, uint32_t a0,
                                                  uint32_t a1, const Composites& dst) {
  namespace kn = compositing::kernels;
  namespace pr = compositing::pair;
  using K = typename compositing::KernelOf<kMode>::type;
  using pr::V2;
  const V2 sa = pr::Alphas(a0, a1);
  const V2 da = kOpaque ? V2(1.0) : dst.alpha;
  const pr::Premultiplied S = pr::Premultiply(src, sa);
  V2 R[3] = {0.0, 0.0, 0.0};
  CRV_EACH_CHANNEL
  for (int c = 0; c < 3; ++c) {
    const V2 D = kOpaque ? dst.colour[c] : dst.colour[c] * da;
    if constexpr (kOpaque && kn::kOverRest<K>)
      R[c] = kn::PlusRestOverOpaque(K::Core(S.c[c], D, sa, da), D, sa);
    else
      R[c] = K::Channel(S.c[c], D, sa, da);
  }
  V2 na = 1.0;
  if constexpr (!kOpaque) {
    na = pr::Unit(da + sa * (1.0 - da));
    if (_mm_movemask_pd(_mm_cmpneq_pd(na.v, _mm_set1_pd(1.0))) != 0)
      R[0] = R[0] / na, R[1] = R[1] / na, R[2] = R[2] / na;
  }
  _mm_store_pd(&t.alpha[i], na.v);
  CRV_EACH_CHANNEL
  for (int c = 0; c < 3; ++c) _mm_store_pd(&t.colour[c][i], pr::Unit(R[c]).v);
}
#else
template <int32_t kMode>
constexpr bool kPairMode = false;
#endif

// One entry over a run of pixels. kMode is the entry's blend after the
// alpha-mode mapping; kPlain: no stroke, no layer mask, no alpha transform and
// not the opaque background, the common case, with nothing to test per pixel.
template <int32_t kMode, bool kPlain>
void EntryRow(const EntryView& e, const CompositeSetup& setup, const int32_t* cols, int32_t n,
              Tile& t) {
  const bool colourMode = e.mode <= 31;
  const bool shapes = e.mode > core::kFirstAlphaMode && e.mode <= core::kMaxMergeMode;
  const PaintFold& paint = setup.paint;
  auto onePixel = [&](int32_t i) [[gnu::always_inline]] {
    const uint16_t* p = e.row + int64_t(cols[i]) * 4;
    uint32_t r = p[0], g = p[1], b = p[2], a = p[3];
    if constexpr (kPlain) {
      if (a == 0) return;
    } else {
      if (e.forceOpaque)
        a = kFullAlpha;
      else if (a == 0 && colourMode && e.paintRow == nullptr)
        return;
      if (e.paintRow != nullptr) {
        const uint16_t* q = e.paintRow + int64_t(cols[i]) * 4;
        compositing::MergePixel(r, g, b, a, q[0], q[1], q[2],
                                compositing::ApplyStrength(q[3], paint.strength), paint.mergeMode,
                                paint.opacity, paint.alphaLocked, setup.alphaParams);
      }
      if (e.maskRow != nullptr) {
        const uint16_t* m = e.maskRow + int64_t(cols[i]) * 4;
        if (m[3] > 0) a = compositing::ApplyMaskGrey(a, m[0], m[1], m[2]);
      }
      // The background stays opaque through the stroke fold and the mask: a
      // folded alpha of 65280..65534 would let the checker through.
      if (e.forceOpaque) a = kFullAlpha;
      if (shapes) compositing::ShapeAlphaMode(e.mode, r, g, b, a, setup.alphaParams);
    }
    a = compositing::ApplyOpacity(a, e.opacity);
    Accumulate<kMode>(t, i, r, g, b, a);
  };
  int32_t i = 0;
#if defined(__SSE2__)
  if constexpr (kPlain && kPairMode<kMode>) {
    // Two neighbours that both blend (neither pixel transparent, neither
    // composite empty, no opaque Normal shortcut) go through the pair;
    // any other pair takes the one-pixel path.
    const bool scattered = !Consecutive(cols, n);
    for (; !onePixelForTesting && i + 2 <= n; i += 2) {
      if (scattered) PrefetchAhead(e.row, cols, i, n);
      const uint16_t* p0 = e.row + int64_t(cols[i]) * 4;
      const uint16_t* p1 = e.row + int64_t(cols[i + 1]) * 4;
      const uint32_t a0 = compositing::ApplyOpacity(p0[3], e.opacity);
      const uint32_t a1 = compositing::ApplyOpacity(p1[3], e.opacity);
      const bool shortcut = kMode == core::MERGE_NORMAL && (a0 >= kOpaqueFrom || a1 >= kOpaqueFrom);
      Composites dst;
      if (p0[3] == 0 || p1[3] == 0 || shortcut || !LoadComposites(t, i, dst)) {
        onePixel(i), onePixel(i + 1);
        continue;
      }
      const compositing::pair::Planes src = SplitTwo(p0, p1);
      if (_mm_movemask_pd(_mm_cmpeq_pd(dst.alpha.v, _mm_set1_pd(1.0))) == 3)
        AccumulatePair<kMode, true>(t, i, src, a0, a1, dst);
      else
        AccumulatePair<kMode, false>(t, i, src, a0, a1, dst);
    }
  }
#endif
  for (; i < n; ++i) onePixel(i);
}

// Floating values are truncated, colour * 65280 and alpha * 65535.
Pixel16 ResolveOne(const Tile& t, int32_t i) {
  if (t.isExact[i]) return {t.exact[i][0], t.exact[i][1], t.exact[i][2], t.exact[i][3]};
  return {uint32_t(t.colour[0][i] * double(kFullColour)),
          uint32_t(t.colour[1][i] * double(kFullColour)),
          uint32_t(t.colour[2][i] * double(kFullColour)),
          uint32_t(t.alpha[i] * double(kFullAlpha))};
}

void ResolveTile(const Tile& t, int32_t n, Pixel16* px) {
  int32_t i = 0;
#if defined(__SSE2__)
  // Two floating neighbours at once.
  auto trunc = [](const double* v, double scale) {
    return _mm_cvttpd_epi32(_mm_mul_pd(_mm_load_pd(v), _mm_set1_pd(scale)));
  };
  for (; !onePixelForTesting && i + 2 <= n; i += 2) {
    uint16_t modes;
    std::memcpy(&modes, &t.isExact[i], sizeof modes);
    if (modes != 0) {
      px[i] = ResolveOne(t, i), px[i + 1] = ResolveOne(t, i + 1);
      continue;
    }
    const __m128i r = trunc(&t.colour[0][i], kFullColour), g = trunc(&t.colour[1][i], kFullColour);
    const __m128i b = trunc(&t.colour[2][i], kFullColour), a = trunc(&t.alpha[i], kFullAlpha);
    const __m128i rg = _mm_unpacklo_epi32(r, g), ba = _mm_unpacklo_epi32(b, a);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&px[i]), _mm_unpacklo_epi64(rg, ba));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&px[i + 1]), _mm_unpackhi_epi64(rg, ba));
  }
#endif
  for (; i < n; ++i) px[i] = ResolveOne(t, i);
}

using EntryRowFn = void (*)(const EntryView&, const CompositeSetup&, const int32_t*, int32_t,
                            Tile&);

struct EntryRows {
  EntryRowFn general = nullptr;
  EntryRowFn plain = nullptr;
};

constexpr std::array<EntryRows, 32> MakeEntryRows() {
  std::array<EntryRows, 32> t{};
  t[31] = {&EntryRow<31, false>, &EntryRow<31, true>};
#define CRV_ENTRY_ROW(n, name, constant, tag) \
  if constexpr (n < 32) t[n] = {&EntryRow<n, false>, &EntryRow<n, true>};
  CRV_MERGE_MODES(CRV_ENTRY_ROW)
#undef CRV_ENTRY_ROW
  return t;
}
constexpr std::array<EntryRows, 32> kEntryRows = MakeEntryRows();

// The first entry meets only empty accumulators, so every pixel it shows is
// taken as it is (the empty case of Accumulate), the background's alpha
// forced to full before the opacity. For entries without stroke, layer mask,
// alpha transform or a blend that clears an empty destination.
void BottomRow(const EntryView& e, const CompositeSetup&, const int32_t* cols, int32_t n, Tile& t) {
  const bool scattered = !Consecutive(cols, n);
  for (int32_t i = 0; i < n; ++i) {
    if (scattered && (i & 1) == 0) PrefetchAhead(e.row, cols, i, n);
    const uint16_t* p = e.row + int64_t(cols[i]) * 4;
    const uint32_t a = e.forceOpaque ? kFullAlpha : p[3];
    if (a != 0) t.TakeExact(i, p[0], p[1], p[2], compositing::ApplyOpacity(a, e.opacity));
  }
}

}  // namespace

void SetOnePixelCompositeForTesting(bool onePixel) { onePixelForTesting = onePixel; }

void CompositeRow(const CompositeSetup& setup, int32_t pageRow, const int32_t* cols, int32_t n,
                  Pixel16* px) {
  const CompositeList& list = *setup.list;
  const int64_t rowOffset = int64_t(pageRow) * setup.rowStride;
  EntryView views[core::kLayerSlots];
  EntryRowFn rows[core::kLayerSlots];
  for (int32_t k = 0; k < list.count; ++k) {
    const ListEntry& entry = list.entries[k];
    EntryView& e = views[k];
    e.row = entry.pixels + rowOffset;
    const bool maskedByNext = k + 1 < list.count && list.entries[k + 1].mergeMode == kLayerMaskMode;
    e.maskRow = maskedByNext ? list.entries[k + 1].pixels + rowOffset : nullptr;
    e.paintRow = k == list.paintIndex ? setup.paint.pixels + rowOffset : nullptr;
    e.mode = entry.mergeMode;
    e.opacity = entry.opacity;
    e.forceOpaque = k == 0 && list.bottomOpaque;
    const bool plain = e.maskRow == nullptr && e.paintRow == nullptr && !e.forceOpaque &&
                       e.mode < core::kFirstAlphaMode;
    const int32_t blend = BlendModeOf(entry.mergeMode);
    const EntryRows& fns = kEntryRows[size_t(blend)];
    rows[k] = plain ? fns.plain : fns.general;
    const bool bottom = k == 0 && e.maskRow == nullptr && e.paintRow == nullptr &&
                        e.mode < core::kFirstAlphaMode &&
                        !compositing::ClearsEmptyDestination(blend);
    if (bottom && !onePixelForTesting) rows[k] = &BottomRow;
  }
  Tile tile;
  for (int32_t t0 = 0; t0 < n; t0 += kTileColumns) {
    const int32_t tn = std::min(kTileColumns, n - t0);
    tile.Clear(tn);
    for (int32_t k = 0; k < list.count; ++k) rows[k](views[k], setup, cols + t0, tn, tile);
    ResolveTile(tile, tn, px + t0);
  }
}

}  // namespace crv::display
