#include "compositing/merge.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "compositing/fixed_point.h"
#include "compositing/pixel_pipeline.h"
#include "core/engine_state.h"
#include "core/errors.h"
#include "core/merge_modes.h"
#include "core/row_pool.h"

namespace crv::compositing {
namespace {

bool gFastPaths = true;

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
inline void MergeOne(const MergeJob& j, const uint16_t* s, const uint16_t* m, uint16_t* d) {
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

// Runs on the row pool: writes destination rows dy + r0 .. dy + r1 - 1 only.
template <int32_t kMode, bool kMasked, bool kLocked, bool kSame>
void MergeRows(const MergeJob& j, int32_t r0, int32_t r1) {
  for (int32_t r = r0; r < r1; ++r) {
    const int64_t srcRow = (j.y + r) * j.srcStride + int64_t(j.x) * 4;
    const uint16_t* s = j.src + srcRow;
    const uint16_t* m = kMasked ? j.mask + srcRow : nullptr;
    uint16_t* d = j.dst + (j.dy + r) * j.dstStride + int64_t(j.dx) * 4;
    for (int32_t i = 0; i < j.width; ++i)
      MergeOne<kMode, kMasked, kLocked, kSame>(j, s + 4 * i, kMasked ? m + 4 * i : nullptr,
                                               d + 4 * i);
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

constexpr std::array<std::array<RowsFn, 8>, core::kMaxMergeMode + 1> MakeRowTable() {
  std::array<std::array<RowsFn, 8>, core::kMaxMergeMode + 1> t{};
  t[31] = RowsOf<31>();
#define CRV_ROWS_ENTRY(n, name, constant, tag) t[n] = RowsOf<n>();
  CRV_MERGE_MODES(CRV_ROWS_ENTRY)
#undef CRV_ROWS_ENTRY
  return t;
}
constexpr std::array<std::array<RowsFn, 8>, core::kMaxMergeMode + 1> kRowTable = MakeRowTable();

// Byte span [begin, end) a rectangle of an image touches.
struct Span {
  uintptr_t begin, end;
};
Span SpanOf(const uint16_t* base, int64_t stride, int32_t x, int32_t y, int32_t w, int32_t h) {
  const uint16_t* first = base + y * stride + int64_t(x) * 4;
  const uint16_t* last = base + (y + h - 1) * stride + int64_t(x + w) * 4;
  return {reinterpret_cast<uintptr_t>(first), reinterpret_cast<uintptr_t>(last)};
}
bool Disjoint(Span a, Span b) { return a.end <= b.begin || b.end <= a.begin; }

// Rows may run in parallel unless a read image overlaps the destination under
// another pixel mapping (then the sequential order matters).
bool RowsIndependent(const MergeJob& j, int32_t height) {
  const Span d = SpanOf(j.dst, j.dstStride, j.dx, j.dy, j.width, height);
  const bool identical = j.srcStride == j.dstStride && j.x == j.dx && j.y == j.dy;
  auto ok = [&](const uint16_t* img) {
    if (img == nullptr) return true;
    if (img == j.dst && identical) return true;
    return Disjoint(SpanOf(img, j.srcStride, j.x, j.y, j.width, height), d);
  };
  return ok(j.src) && ok(j.mask);
}

}  // namespace

void SetMergeFastPaths(bool enabled) { gFastPaths = enabled; }

void MergeRGBA64(const uint16_t* src, int32_t x, int32_t y, int32_t width, int32_t height,
                 int32_t srcStride, const uint16_t* maskPixels, uint16_t* dst, int32_t dx,
                 int32_t dy, int32_t dstStride, int32_t mode, int32_t maskMode, int32_t opacity,
                 int32_t strength, bool alphaLocked, bool sameAlphaMode) {
  if (src == nullptr || dst == nullptr || width <= 0 || height <= 0) return;
  core::RunCatching("MergeRGBA64 Excpt", [&] {
    const bool masked = maskPixels != nullptr && maskMode == kLayerMaskMode;
    MergeJob j{src,       masked ? maskPixels : nullptr,
               dst,       srcStride,
               dstStride, x,
               y,         dx,
               dy,        width,
               OpacityArg(opacity), StrengthArg(strength),
               CurrentAlphaModeParams()};
    const int32_t m = mode >= 0 && mode <= core::kMaxMergeMode ? mode : 31;
    const RowsFn rows = kRowTable[m][(masked ? 4 : 0) + (alphaLocked ? 2 : 0) + (sameAlphaMode ? 1 : 0)];
    if (!RowsIndependent(j, height)) return rows(j, 0, height);
    const int32_t minRows = std::max(1, 16384 / width);
    core::ParallelRows(height, minRows, [&](int32_t r0, int32_t r1) { rows(j, r0, r1); });
  });
}

}  // namespace crv::compositing
