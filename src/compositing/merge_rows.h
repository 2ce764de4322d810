// The row loops of the region merge, one instantiation per mode and per-call
// flags. The instantiations are spread over a few files (merge_rows_*.cpp),
// each filling its modes' entries of the row table, so they compile in parallel.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "compositing/fixed_point.h"
#include "compositing/merge_pixel.h"
#include "compositing/pair_pipeline.h"
#include "compositing/pixel_pipeline.h"
#include "core/merge_modes.h"

namespace crv::compositing {

// Whether the fast paths (opaque Normal runs, pixel groups) are on; tests turn them off.
bool MergeFastPaths();

struct MergeJob {
  const uint16_t* src;
  const uint16_t* mask;
  uint16_t* dst;
  int64_t srcStride, dstStride;
  int32_t x, y, dx, dy, width;
  uint32_t opacity, strength;
  AlphaModeParams params;
};
using RowsFn = void (*)(const MergeJob& j, int32_t r0, int32_t r1);

// One pixel of the region merge: skip, layer mask, strength, then the pipeline.
template <int32_t kMode, bool kMasked, bool kLocked, bool kSame>
[[gnu::always_inline]] inline void MergeOne(const MergeJob& j, const uint16_t* s, const uint16_t* m,
                                            uint16_t* d) {
  uint32_t a0 = s[3];
  if (kMode < core::kFirstAlphaMode && a0 == 0) return;
  if constexpr (kMasked) {
    if (m[3] != 0) a0 = ApplyMaskGrey(a0, m[0], m[1], m[2]);
  }
  a0 = ApplyStrength(a0, j.strength);
  uint32_t px[4] = {d[0], d[1], d[2], d[3]};
  BlendPixel<kMode, true, kLocked, kSame>(px, s[0], s[1], s[2], a0, j.opacity, j.params);
  d[0] = uint16_t(px[0]), d[1] = uint16_t(px[1]), d[2] = uint16_t(px[2]);
  if constexpr (!kLocked) d[3] = uint16_t(px[3]);
}

// A source row is read apart from the destination row: the same pixels, or
// no byte in common.
inline bool ReadsApart(const uint16_t* src, const uint16_t* dst, int32_t width) {
  if (src == dst) return true;
  const auto a = reinterpret_cast<uintptr_t>(src), b = reinterpret_cast<uintptr_t>(dst);
  const uintptr_t bytes = uintptr_t(width) * 8;
  return a + bytes <= b || b + bytes <= a;
}

// The source alpha as the blend sees it (after layer mask, strength and
// opacity) when the pixel takes the full blend, else 0: a transparent
// source or destination, and Normal's opaque copy, take the scalar path.
template <int32_t kMode, bool kMasked>
[[gnu::always_inline]] inline uint32_t BlendAlpha(const MergeJob& j, const uint16_t* s,
                                                  const uint16_t* m, const uint16_t* d) {
  uint32_t a = s[3];
  if constexpr (kMasked) {
    if (m[3] != 0) a = ApplyMaskGrey(a, m[0], m[1], m[2]);
  }
  a = ApplyOpacity(ApplyStrength(a, j.strength), j.opacity);
  if (d[3] == 0) return 0;
  if (kMode == core::MERGE_NORMAL && a >= kOpaqueFrom) return 0;
  return a;
}

// Blends pixels o and o + 1 of the row together when both take the full
// blend; false leaves both to the caller.
template <int32_t kMode, bool kMasked, bool kLocked>
[[gnu::always_inline]] inline bool MergePair(const MergeJob& j, const uint16_t* s,
                                             const uint16_t* m, uint16_t* d) {
  using K = typename KernelOf<kMode>::type;
  const uint32_t a0 = BlendAlpha<kMode, kMasked>(j, s, m, d);
  const uint32_t a1 = BlendAlpha<kMode, kMasked>(j, s + 4, kMasked ? m + 4 : nullptr, d + 4);
  if (a0 == 0 || a1 == 0) return false;
  BlendAndStorePair<K, kLocked>(d, s, a0, a1);
  return true;
}

// The same for four pixels of an HSL mode.
template <int32_t kMode, bool kMasked, bool kLocked>
[[gnu::always_inline]] inline bool MergeQuad(const MergeJob& j, const uint16_t* s,
                                             const uint16_t* m, uint16_t* d) {
  using K = typename KernelOf<kMode>::type;
  uint32_t a[4];
  bool all = true;
  for (int32_t k = 0; k < 4; ++k) {
    a[k] = BlendAlpha<kMode, kMasked>(j, s + 4 * k, kMasked ? m + 4 * k : nullptr, d + 4 * k);
    all &= a[k] != 0;
  }
  if (!all) return false;
  BlendAndStoreHslQuad<K, kLocked>(d, s, a);
  return true;
}

// Whether a row may go in pairs (or fours). A pair reads its second source
// pixel before it writes the first destination pixel, so the rows it reads must not
// overlap the row it writes under another pixel mapping.
template <int32_t kMode>
constexpr bool kPairMode =
    kMode < core::kFirstAlphaMode&& kPairable<typename KernelOf<kMode>::type>;
template <int32_t kMode>
constexpr bool kQuadMode = kMode < core::kFirstAlphaMode&& kQuadHsl<typename KernelOf<kMode>::type>;
template <bool kMasked>
bool PairsFit(const MergeJob& j, const uint16_t* s, const uint16_t* m, const uint16_t* d) {
  return MergeFastPaths() && ReadsApart(s, d, j.width) && (!kMasked || ReadsApart(m, d, j.width));
}

// Runs on the row pool: writes destination rows dy + r0 .. dy + r1 - 1 only.
template <int32_t kMode, bool kMasked, bool kLocked, bool kSame>
void MergeRows(const MergeJob& j, int32_t r0, int32_t r1) {
  for (int32_t r = r0; r < r1; ++r) {
    const int64_t srcRow = (j.y + r) * j.srcStride + int64_t(j.x) * 4;
    const uint16_t* s = j.src + srcRow;
    const uint16_t* m = kMasked ? j.mask + srcRow : nullptr;
    uint16_t* d = j.dst + (j.dy + r) * j.dstStride + int64_t(j.dx) * 4;
    int32_t i = 0;
    if constexpr (kPairMode<kMode>) {
      const bool fit = PairsFit<kMasked>(j, s, m, d);
      for (; fit && i + 1 < j.width; i += 2) {
        const int64_t o = int64_t(i) * 4;
        const uint16_t* mo = kMasked ? m + o : nullptr;
        if (MergePair<kMode, kMasked, kLocked>(j, s + o, mo, d + o)) continue;
        MergeOne<kMode, kMasked, kLocked, kSame>(j, s + o, mo, d + o);
        MergeOne<kMode, kMasked, kLocked, kSame>(j, s + o + 4, kMasked ? mo + 4 : nullptr,
                                                 d + o + 4);
      }
    }
    if constexpr (kQuadMode<kMode>) {
      const bool fit = PairsFit<kMasked>(j, s, m, d);
      for (; fit && i + 3 < j.width; i += 4) {
        const int64_t o = int64_t(i) * 4;
        if (MergeQuad<kMode, kMasked, kLocked>(j, s + o, kMasked ? m + o : nullptr, d + o))
          continue;
        for (int32_t k = 0; k < 4; ++k)
          MergeOne<kMode, kMasked, kLocked, kSame>(
              j, s + o + 4 * k, kMasked ? m + o + 4 * k : nullptr, d + o + 4 * k);
      }
    }
    for (; i < j.width; ++i)
      MergeOne<kMode, kMasked, kLocked, kSame>(j, s + 4 * i, kMasked ? m + 4 * i : nullptr,
                                               d + 4 * i);
  }
}

// Normal at full opacity and strength without a mask: runs of opaque source
// pixels (a0 > 65279, which the pixel algorithm copies) are copied whole;
// the others blend in pairs where they can, else one by one. Writes
// destination rows dy + r0 .. dy + r1 - 1 only (it runs on the row pool).
template <bool kLocked>
void MergeRowsOpaqueNormal(const MergeJob& j, int32_t r0, int32_t r1) {
  for (int32_t r = r0; r < r1; ++r) {
    const uint16_t* s = j.src + (j.y + r) * j.srcStride + int64_t(j.x) * 4;
    uint16_t* d = j.dst + (j.dy + r) * j.dstStride + int64_t(j.dx) * 4;
    const bool pairs = PairsFit<false>(j, s, nullptr, d);
    for (int32_t i = 0; i < j.width;) {
      int32_t run = i;
      while (run < j.width && s[run * 4 + 3] >= kOpaqueFrom) ++run;
      if (run > i) {
        if constexpr (kLocked) {
          for (int32_t k = i; k < run; ++k) std::memmove(d + k * 4, s + k * 4, 6);
        } else {
          std::memmove(d + int64_t(i) * 4, s + int64_t(i) * 4, size_t(run - i) * 8);
        }
        i = run;
        continue;
      }
      const int64_t o = int64_t(i) * 4;
      if (pairs && i + 1 < j.width &&
          MergePair<core::MERGE_NORMAL, false, kLocked>(j, s + o, nullptr, d + o)) {
        i += 2;
        continue;
      }
      MergeOne<core::MERGE_NORMAL, false, kLocked, false>(j, s + o, nullptr, d + o);
      ++i;
    }
  }
}

// Index: mask * 4 + lock * 2 + same. Colour modes have no same-mode variant.
template <int32_t kMode>
constexpr std::array<RowsFn, 8> RowsOf() {
  constexpr bool kAlpha = kMode >= core::kFirstAlphaMode;
  return {&MergeRows<kMode, false, false, false>, &MergeRows<kMode, false, false, kAlpha>,
          &MergeRows<kMode, false, true, false>,  &MergeRows<kMode, false, true, kAlpha>,
          &MergeRows<kMode, true, false, false>,  &MergeRows<kMode, true, false, kAlpha>,
          &MergeRows<kMode, true, true, false>,   &MergeRows<kMode, true, true, kAlpha>};
}

// The row functions of every mode number: [mode][mask * 4 + lock * 2 + same].
using RowTable = std::array<std::array<RowsFn, 8>, core::kMaxMergeMode + 1>;

// Fills the entries of the listed modes numbered kFirst..kLast.
template <int32_t kFirst, int32_t kLast, int32_t kMode>
void PutRows(RowTable& t) {
  if constexpr (kMode >= kFirst && kMode <= kLast) t[kMode] = RowsOf<kMode>();
}
template <int32_t kFirst, int32_t kLast>
void FillRows(RowTable& t) {
#define CRV_ROWS_ENTRY(n, name, constant, tag) PutRows<kFirst, kLast, n>(t);
  CRV_MERGE_MODES(CRV_ROWS_ENTRY)
#undef CRV_ROWS_ENTRY
}

// One per merge_rows_*.cpp.
void FillSeparableRows(RowTable& t);
void FillLightRows(RowTable& t);
void FillHslRows(RowTable& t);
void FillAlphaModeRows(RowTable& t);

}  // namespace crv::compositing
