// The scaled, rotated paste (CRV_FromClipboardIntoEX2), the stretched paste and
// the cache of the last scaled and rotated image.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "compositing/merge.h"
#include "core/engine_state.h"
#include "core/errors.h"
#include "core/transfer.h"
#include "interchange/clipboard.h"
#include "interchange/new_rgba.h"
#include "platform/imaging/geometry.h"
#include "platform/imaging/resample.h"
#include "platform/imaging/rotate.h"
#include "processing/adjust.h"

namespace crv::interchange {

namespace img = crv::platform::imaging;

namespace {

InterchangeState& S() { return Engine().interchange; }

constexpr int32_t kModeNormal = 0;
constexpr int32_t kModeAlphaNormal = 32;

// Replaces NewRGBA by a w x h image made by `fill` from the old one; keeps the
// old image when the new one cannot be allocated or made.
template <class Fill>
void ReplaceNewRGBA(int32_t w, int32_t h, Fill fill) {
  auto& s = S();
  uint8_t* next = core::x_NewCharUndoReduce(int64_t(w) * h * 4);
  if (next == nullptr) return;
  std::memset(next, 0, size_t(w) * size_t(h) * 4);
  if (!fill(next)) {
    core::FreeBlock(next);
    return;
  }
  core::FreeBlock(s.NewRGBA);
  s.NewRGBA = next;
  s.newRGBAWidth = w;
  s.newRGBAHeight = h;
}

}  // namespace

bool ResampleNewRGBA(int32_t w, int32_t h, int32_t method) {
  const auto& s = S();
  const int32_t ow = s.newRGBAWidth, oh = s.newRGBAHeight;
  if (!img::SizeAllowed(w, h)) return false;
  if (w == ow && h == oh) return true;
  const uint8_t* src = s.NewRGBA;
  ReplaceNewRGBA(w, h, [&](uint8_t* dst) {
    if (method == kNearestPixel)
      return img::SimpleResampleRGBA32(src, ow, oh, int64_t(ow) * 4, dst, w, h, int64_t(w) * 4);
    return img::ResizeRGBA32(src, ow, oh, int64_t(ow) * 4, dst, w, h, int64_t(w) * 4, method);
  });
  return true;
}

bool RotateNewRGBA(int32_t angle, bool smooth) {
  const auto& s = S();
  if (angle == 0 || angle == 36000) return true;
  const double radians = angle * 0.01 * 0.0174532925;
  int32_t nw = 0, nh = 0;
  img::RotatedSize(s.newRGBAWidth, s.newRGBAHeight, radians, nw, nh);
  if (!img::SizeAllowed(nw, nh)) return false;
  const uint8_t* src = s.NewRGBA;
  const int32_t w = s.newRGBAWidth, h = s.newRGBAHeight;
  ReplaceNewRGBA(nw, nh, [&](uint8_t* dst) {
    return img::RotateImage(src, w, h, dst, nw, nh, radians, smooth);
  });
  return true;
}

void LongerSideTo(int32_t size, int32_t& w, int32_t& h) {
  const auto& s = S();
  const double m = double(size) / double(std::max(s.newRGBAWidth, s.newRGBAHeight));
  w = s.newRGBAWidth, h = s.newRGBAHeight;
  if (m == 1.0) return;
  w = std::max(1, int32_t(m * s.newRGBAWidth));
  h = std::max(1, int32_t(m * s.newRGBAHeight));
}

namespace {

// Smooth: Lanczos3 (bicubic when any side is below 5), else the nearest pixel.
// The resampler weights colour by alpha itself, so no separate premultiply
// steps are needed around it.
bool StretchNewRGBA(int32_t w, int32_t h, bool smooth) {
  const auto& s = S();
  const bool tiny = s.newRGBAWidth < 5 || s.newRGBAHeight < 5 || w < 5 || h < 5;
  return ResampleNewRGBA(w, h,
                         !smooth ? kNearestPixel
                         : tiny  ? img::kResampleBicubic
                                 : img::kResampleLanczos3);
}

}  // namespace

bool ScaleAndRotate(int32_t size, int32_t angle, bool smooth) {
  int32_t w = 0, h = 0;
  LongerSideTo(size, w, h);
  return StretchNewRGBA(w, h, smooth) && RotateNewRGBA(angle, smooth);
}

namespace {

// Steps 5-8: NewRGBA placed at (x, y), clipped to the page, weighted by the
// selection when asked and merged into the paint layer or the current layer.
void PasteNewRGBA(int32_t x, int32_t y, bool centred, int32_t opacity, int32_t toPaintLayer,
                  int32_t maskAndTexture) {
  auto& s = S();
  auto& core = Engine().core;
  if (s.NewRGBA == nullptr) return;
  const int32_t w = s.newRGBAWidth, h = s.newRGBAHeight;
  if (centred) {
    x -= w / 2;
    y -= h / 2;
  }
  const int32_t left = std::max(x, 0), top = std::max(y, 0);
  const int64_t visibleW = int64_t(x) + w > core.pageWidth ? int64_t(core.pageWidth) - left
                                                           : int64_t(w) + std::min(x, 0);
  const int64_t visibleH = int64_t(y) + h > core.pageHeight ? int64_t(core.pageHeight) - top
                                                            : int64_t(h) + std::min(y, 0);
  if (visibleW <= 0 || visibleH <= 0) return;
  const int32_t vw = int32_t(visibleW), vh = int32_t(visibleH);
  if (vw != w || vh != h) {
    const img::CropRect rect{left - x, top - y, left - x + vw, top - y + vh};
    const uint8_t* src = s.NewRGBA;
    ReplaceNewRGBA(vw, vh, [&](uint8_t* dst) {
      return img::CropImage(src, w, h, int64_t(w) * 4, dst, int64_t(vw) * 4, rect, 4);
    });
    if (s.newRGBAWidth != vw || s.newRGBAHeight != vh) return;  // no memory for the clip
  }
  if ((maskAndTexture & 0xFF) != 0)
    processing::AdjustRGBA32RectByMaskAndTexture(s.NewRGBA, left, top, vw, vh);

  core::LayerSlot* target = nullptr;
  int32_t mode = kModeNormal;
  bool alphaLocked = false;
  if ((toPaintLayer & 0xFF) != 0 && core.paintLayer.pixels != nullptr) {
    target = &core.paintLayer;
    target->left = 0, target->top = 0;
    target->right = core.pageWidth, target->bottom = core.pageHeight;
    mode = kModeAlphaNormal;
  } else if (core.currentLayer != nullptr && core.currentLayer->pixels != nullptr) {
    target = core.currentLayer;
    alphaLocked = target->alphaLocked != 0;
  }
  // The merge does not clip: the rectangle must lie inside the target.
  if (target == nullptr || left + vw > target->width || top + vh > target->height) return;
  uint16_t* wide = core::x_NewShortUndoReduce(int64_t(vw) * vh * 4);
  if (wide == nullptr) return;
  core::ExpandRGBA32ToRGBA64(s.NewRGBA, wide, vw, vh);
  compositing::MergeRGBA64(wide, 0, 0, vw, vh, vw * 4, nullptr, target->pixels, left, top,
                           target->rowStride, mode, 0, std::clamp(opacity, 0, 256), 255,
                           alphaLocked, false);
  core::FreeBlock(wide);
}

// Frees NewRGBA when a paste ends, however it ends.
struct NewRGBARelease {
  ~NewRGBARelease() { DeleteNewRGBA(); }
};

}  // namespace

// The two cache steps record their own texts; the paste goes on without them.
void x_PutClipEX2Cache(int32_t size, int32_t angle, int32_t smooth) {
  try {
    ClearClipEX2Cache();
    auto& s = S();
    if (s.NewRGBA == nullptr) return;
    const int64_t bytes = int64_t(s.newRGBAWidth) * s.newRGBAHeight * 4;
    uint8_t* copy = core::x_NewCharUndoReduce(bytes);
    if (copy == nullptr) return;
    std::memcpy(copy, s.NewRGBA, size_t(bytes));
    s.clipEX2Cache = {copy, s.newRGBAWidth, s.newRGBAHeight, size, angle, smooth};
  } catch (...) {
    core::SetLastError("x_PutClipEX2Cache Excpt");
  }
}

void x_GetClipEX2Cache() {
  try {
    const ClipEX2Cache& c = S().clipEX2Cache;
    if (c.pixels == nullptr || !CreateNewRGBA(c.width, c.height)) return;
    std::memcpy(S().NewRGBA, c.pixels, size_t(c.width) * size_t(c.height) * 4);
  } catch (...) {
    core::SetLastError("x_GetClipEX2Cache Excpt");
  }
}

void ClearClipEX2Cache() {
  ClipEX2Cache& c = S().clipEX2Cache;
  core::FreeBlock(c.pixels);
  c = ClipEX2Cache{};
}

void FromClipboardIntoEX2(int32_t x, int32_t y, int32_t size, int32_t angle, int32_t centred,
                          int32_t smooth, int32_t opacity, int32_t toPaintLayer,
                          int32_t maskAndTexture) {
  // A scale target beyond any image is refused before memory is sought (the
  // allocator would give up the undo history first).
  if (size > kMaxHostSide) return;
  NewRGBARelease release;
  const ClipEX2Cache& cache = S().clipEX2Cache;
  const bool hit = cache.pixels != nullptr && cache.size == size && cache.angle == angle &&
                   cache.smooth == smooth;
  if (hit) {
    x_GetClipEX2Cache();
  } else {
    if (!ReadClipboard() || !ScaleAndRotate(size, angle, smooth != 0)) return;
    x_PutClipEX2Cache(size, angle, smooth);
  }
  PasteNewRGBA(x, y, centred == 1, opacity, toPaintLayer, maskAndTexture);
}

void FromClipboardWarpSize(int32_t x, int32_t y, int32_t width, int32_t height, int32_t smooth,
                           int32_t opacity, int32_t toPaintLayer, int32_t maskAndTexture) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  if (!img::SizeAllowed(width, height)) return;
  NewRGBARelease release;
  if (!ReadClipboard() || !StretchNewRGBA(width, height, smooth != 0)) return;
  PasteNewRGBA(x, y, false, opacity, toPaintLayer, maskAndTexture);
}

}  // namespace crv::interchange
