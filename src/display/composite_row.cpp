#include "display/composite_row.h"

#include <algorithm>
#include <array>

#include "compositing/blend_kernels.h"
#include "compositing/fixed_point.h"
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

void TakeExact(Accumulator& acc, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  acc.isExact = true;
  acc.exact[0] = uint16_t(r), acc.exact[1] = uint16_t(g), acc.exact[2] = uint16_t(b);
  acc.exact[3] = uint16_t(a);
}

// The layer pixel (R, G, B, A) onto the accumulator with the blend of kMode:
// an empty accumulator takes the pixel (or stays empty for the modes that
// need a destination); an opaque Normal pixel replaces it; anything else
// blends in floating point: na = da + sa (1 - da), colour = R / na.
template <int32_t kMode>
[[gnu::always_inline]] inline void Accumulate(Accumulator& acc, uint32_t r, uint32_t g, uint32_t b,
                                              uint32_t a) {
  using K = typename compositing::KernelOf<kMode>::type;
  const bool empty = acc.isExact ? acc.exact[3] == 0 : acc.alpha == 0.0;
  if (empty) {
    if (compositing::ClearsEmptyDestination(kMode))
      TakeExact(acc, 0, 0, 0, 0);
    else
      TakeExact(acc, r, g, b, a);
    return;
  }
  if (kMode == core::MERGE_NORMAL && a >= kOpaqueFrom) return TakeExact(acc, r, g, b, kFullAlpha);
  if (acc.isExact) {
    for (int c = 0; c < 3; ++c) acc.colour[c] = compositing::kUnits.colour[acc.exact[c]];
    acc.alpha = compositing::kUnits.alpha[acc.exact[3]];
    acc.isExact = false;
  }
  compositing::BlendInput in;
  in.sa = compositing::kUnits.alpha[a & 0xFFFF];
  in.da = acc.alpha;
  compositing::Premultiply3(in.S, r, g, b, in.sa);
  for (int c = 0; c < 3; ++c) in.D[c] = acc.colour[c] * in.da;
  in.src[0] = r, in.src[1] = g, in.src[2] = b;
  double R[3], ra;
  compositing::kernels::Blend<K>(in, R, ra);
  const double na = compositing::Unit(in.da + in.sa * (1.0 - in.da));
  acc.alpha = na;
  // Over an opaque composite na is exactly 1 and the quotient is R itself.
  if (na == 1.0) {
    for (int c = 0; c < 3; ++c) acc.colour[c] = compositing::Unit(R[c]);
  } else {
    for (int c = 0; c < 3; ++c) acc.colour[c] = compositing::Unit(R[c] / na);
  }
}

// One entry over a run of pixels. kMode is the entry's blend after the
// alpha-mode mapping; kPlain: no stroke, no layer mask, no alpha transform and
// not the opaque background, the common case, with nothing to test per pixel.
template <int32_t kMode, bool kPlain>
void EntryRow(const EntryView& e, const CompositeSetup& setup, const int32_t* cols, int32_t n,
              Accumulator* acc) {
  const bool colourMode = e.mode <= 31;
  const bool shapes = e.mode > core::kFirstAlphaMode && e.mode <= core::kMaxMergeMode;
  const PaintFold& paint = setup.paint;
  for (int32_t i = 0; i < n; ++i) {
    const uint16_t* p = e.row + int64_t(cols[i]) * 4;
    uint32_t r = p[0], g = p[1], b = p[2], a = p[3];
    if constexpr (kPlain) {
      if (a == 0) continue;
    } else {
      if (e.forceOpaque)
        a = kFullAlpha;
      else if (a == 0 && colourMode && e.paintRow == nullptr)
        continue;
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
    Accumulate<kMode>(acc[i], r, g, b, a);
  }
}

using EntryRowFn = void (*)(const EntryView&, const CompositeSetup&, const int32_t*, int32_t,
                            Accumulator*);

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

// Columns composited through the whole list at a time, so the accumulators
// stay in the first-level cache across the layers.
constexpr int32_t kTileColumns = 256;

}  // namespace

Pixel16 Resolve(const Accumulator& acc) {
  if (acc.isExact) return {acc.exact[0], acc.exact[1], acc.exact[2], acc.exact[3]};
  return {uint32_t(acc.colour[0] * double(kFullColour)),
          uint32_t(acc.colour[1] * double(kFullColour)),
          uint32_t(acc.colour[2] * double(kFullColour)), uint32_t(acc.alpha * double(kFullAlpha))};
}

void CompositeRow(const CompositeSetup& setup, int32_t pageRow, const int32_t* cols, int32_t n,
                  Accumulator* acc) {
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
    const EntryRows& fns = kEntryRows[size_t(BlendModeOf(entry.mergeMode))];
    rows[k] = plain ? fns.plain : fns.general;
  }
  for (int32_t t0 = 0; t0 < n; t0 += kTileColumns) {
    const int32_t tn = std::min(kTileColumns, n - t0);
    for (int32_t k = 0; k < list.count; ++k) rows[k](views[k], setup, cols + t0, tn, acc + t0);
  }
}

}  // namespace crv::display
