/*
 * Applies geometry changes to the layers of the current page. Resizing, canvas growth, seam
 * carving, cropping and turns check or derive the result size, then hand a per-layer transform to
 * one shared loop, which replaces a layer once its transform has succeeded. Flips keep the size,
 * so they use their own loop and write back into the existing layer. The page size in the core
 * state is read here but not written, so the host must set it after a step that changes the
 * dimensions.
 */
#include "processing/page_geometry.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "core/alloc.h"
#include "core/engine_state.h"
#include "core/layers.h"
#include "core/transfer.h"
#include "history/undo.h"
#include "platform/imaging/geometry.h"
#include "platform/imaging/overlay.h"
#include "platform/imaging/resample.h"
#include "platform/imaging/seam.h"
#include "platform/magick/magick.h"

namespace crv::processing {
namespace {

namespace im = platform::imaging;

struct NamedFilter {
  const char* name;
  ResizeFilter filter;
};

// The two wand rows also carry a method code, but Resize does not read it: any wand value other
// than kNone sends the layer through WandResize.
constexpr NamedFilter kResizeFilters[] = {
    {"Adaptive", {im::kResampleLanczos3, WandFilter::kAdaptive}},
    {"Mitchell", {im::kResampleLanczos3, WandFilter::kMitchell}},
    {"Box", {im::kResampleBox, WandFilter::kNone}},
    {"Triangle", {im::kResampleTriangle, WandFilter::kNone}},
    {"Hamming", {im::kResampleHamming, WandFilter::kNone}},
    {"Gaussian", {im::kResampleGaussian, WandFilter::kNone}},
    {"Bell", {im::kResampleBell, WandFilter::kNone}},
    {"B-Spline", {im::kResampleBSpline, WandFilter::kNone}},
    {"Cubic 1", {im::kResampleCubic1, WandFilter::kNone}},
    {"Cubic 2", {im::kResampleCubic2, WandFilter::kNone}},
    {"Lanczos3", {im::kResampleLanczos3, WandFilter::kNone}},
    {"Sinc", {im::kResampleSinc, WandFilter::kNone}},
    {"Hermite", {im::kResampleHermite, WandFilter::kNone}},
    {"Hanning", {im::kResampleHanning, WandFilter::kNone}},
    {"Catrom", {im::kResampleCatrom, WandFilter::kNone}},
    {"Area Average", {im::kResampleAreaAverage, WandFilter::kNone}},
    {"Bicubic", {im::kResampleBicubic, WandFilter::kNone}},
    {"Nearest Neighbor", {im::kResampleNearest, WandFilter::kNone}},
    // The same mode as "Nearest Neighbor": the two names give identical layers.
    {"Bilinear", {im::kResampleNearest, WandFilter::kNone}},
};

// Owns one uninitialised block for the length of a scope, so early returns still free it. Copying
// is disabled because two owners would free the same block. Callers must test p for null before
// use.
struct Scratch {
  uint8_t* p = nullptr;
  explicit Scratch(int64_t bytes) : p(core::x_NewCharUndoReduce(bytes)) {}
  ~Scratch() { core::FreeBlock(p); }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
};

// The upper bound also keeps byte counts small: 10000 x 10000 RGBA32 pixels take 400,000,000
// bytes, and a row takes 40,000.
bool SideOk(int32_t v) { return v >= 1 && v <= kMaxSide; }

// One layer's transform: page-sized RGBA32 in, result-sized RGBA32 out.
using LayerOp = std::function<bool(int32_t layer, const uint8_t* old, uint8_t* result)>;

// The common frame: scratch images of the page and the result size; per
// layer with page-sized pixels read, transform, re-create, write plainly,
// with the alpha lock lifted meanwhile so the layer takes the result's alpha.
// Slots of another size (left from an earlier geometry step) are skipped.
void ForEachLayer(int32_t resultWidth, int32_t resultHeight, const LayerOp& op) {
  const core::CoreState& c = Engine().core;
  const int32_t w = c.pageWidth, h = c.pageHeight;
  if (w < 1 || h < 1) return;
  // Both blocks are allocated once and reused for the layers in turn, so at the start of a
  // transform the result still holds the previous layer's output. An op must therefore write all
  // of it or return false.
  Scratch old(int64_t(w) * h * 4), result(int64_t(resultWidth) * resultHeight * 4);
  if (old.p == nullptr || result.p == nullptr) return;
  for (int32_t i = core::BASE_LAYER; i <= c.topLayerIndex; ++i) {
    core::LayerSlot* slot = core::PageSlot(i);
    if (slot == nullptr) continue;
    const uint8_t locked = slot->alphaLocked;
    slot->alphaLocked = 0;
    core::GetRGBA32Layer(old.p, w * 4, i);
    // The old layer is deleted only after the op has reported success; on false it keeps its
    // pixels and its old size.
    if (op(i, old.p, result.p)) {
      core::DeleteLayer(i);
      if (core::CreateLayer(i, resultWidth, resultHeight))
        core::LoadRGBA32Layer(result.p, resultWidth * 4, i, 0, 0, resultWidth, resultHeight, false);
    }
    // The slot is looked up again because the layer may have been deleted and re-created since the
    // pointer was taken. The lock goes back on after the load, which would otherwise have run
    // against a locked alpha.
    core::Slot(i)->alphaLocked = locked;
  }
}

// Must not be called with kNone, since whatever is not kAdaptive is resized with Mitchell.
bool WandResize(WandFilter wand, const uint8_t* old, int32_t w, int32_t h, uint8_t* result,
                int32_t nw, int32_t nh) {
  // Only a complete round trip replaces the layer: a failed export would
  // leave the result scratch undefined.
  if (wand == WandFilter::kAdaptive)
    return platform::magick::AdaptiveResizeRGBA32(old, w, h, result, nw, nh).ok();
  return platform::magick::ResizeRGBA32(old, w, h, result, nw, nh, "Mitchell", 1.0).ok();
}

// Offsets of the old image on the new canvas; halves round toward zero.
int32_t AnchorOffset(char code, char low, char mid, int32_t grow) {
  // A negative grow means the canvas shrinks. Going from 100 to 75 gives grow = -25: the low code
  // yields 0 and cuts the far side, the middle code yields -12, and the high code yields -25 and
  // cuts the near side.
  if (code == low) return 0;
  if (code == mid) return grow / 2;
  return grow;
}

bool Turn(int32_t direction) {
  const core::CoreState& c = Engine().core;
  const int32_t w = c.pageWidth, h = c.pageHeight;
  // A quarter turn swaps the sides, so a 300 x 200 page yields 200 x 300 layers and the result's
  // row stride is h * 4.
  ForEachLayer(h, w, [&](int32_t, const uint8_t* old, uint8_t* result) {
    return im::QuickRotateImage(old, w, h, int64_t(w) * 4, result, int64_t(h) * 4, direction, 4);
  });
  history::InvalidateDirtyUndoCanvas();
  return true;
}

// Flips read each layer, mirror it in place and write it back without
// re-creating it: an alpha-locked layer keeps its alpha where it was.
bool Flip(bool horizontal) {
  const core::CoreState& c = Engine().core;
  const int32_t w = c.pageWidth, h = c.pageHeight;
  if (w >= 1 && h >= 1) {
    Scratch buf(int64_t(w) * h * 4);
    if (buf.p == nullptr) return true;
    for (int32_t i = core::BASE_LAYER; i <= c.topLayerIndex; ++i) {
      if (core::PageSlot(i) == nullptr) continue;
      core::GetRGBA32Layer(buf.p, w * 4, i);
      const bool ok = horizontal ? im::HorizontalFlipImage(buf.p, w, h, 4, int64_t(w) * 4)
                                 : im::VerticalFlipImage(buf.p, int64_t(w) * 4, h);
      // The buffer is written back only after a successful mirror, so a failed one leaves the
      // layer as it was.
      if (ok) core::LoadRGBA32Layer(buf.p, w * 4, i, 0, 0, w, h, false);
    }
  }
  history::InvalidateDirtyUndoCanvas();
  return true;
}

}  // namespace

// The match is exact, including case and spaces: "box" is not "Box" and gets the Lanczos3 default,
// as a null name does.
ResizeFilter ResizeFilterFromName(const char* name) {
  if (name != nullptr)
    for (const NamedFilter& f : kResizeFilters)
      if (std::strcmp(f.name, name) == 0) return f.filter;
  return {im::kResampleLanczos3, WandFilter::kNone};
}

bool Resize(int32_t newWidth, int32_t newHeight, const char* filterName) {
  if (!SideOk(newWidth) || !SideOk(newHeight)) return false;
  const ResizeFilter f = ResizeFilterFromName(filterName);
  const int32_t w = Engine().core.pageWidth, h = Engine().core.pageHeight;
  ForEachLayer(newWidth, newHeight, [&](int32_t, const uint8_t* old, uint8_t* result) {
    if (f.wand != WandFilter::kNone)
      return WandResize(f.wand, old, w, h, result, newWidth, newHeight);
    return im::ResizeRGBA32(old, w, h, int64_t(w) * 4, result, newWidth, newHeight,
                            int64_t(newWidth) * 4, f.method);
  });
  // True means the sides were accepted. A layer whose resampling failed keeps its old size and
  // does not change this value.
  return true;
}

bool ResizePage(int32_t newWidth, int32_t newHeight, const char* anchor, int32_t r, int32_t g,
                int32_t b) {
  if (!SideOk(newWidth) || !SideOk(newHeight)) return false;
  const int32_t w = Engine().core.pageWidth, h = Engine().core.pageHeight;
  static constexpr const char* kAnchors[] = {"TL", "TC", "TR", "ML", "MC", "MR", "BL", "BC", "BR"};
  const char* a = "MC";
  if (anchor != nullptr)
    for (const char* known : kAnchors)
      if (std::strcmp(known, anchor) == 0) a = known;
  // The second letter of the anchor picks the column and the first the row. With "TR", x0 is the
  // full width change and y0 is 0, so the old image stays against the top right corner.
  const int32_t x0 = AnchorOffset(a[1], 'L', 'C', newWidth - w);
  const int32_t y0 = AnchorOffset(a[0], 'T', 'M', newHeight - h);
  ForEachLayer(newWidth, newHeight, [&](int32_t layer, const uint8_t* old, uint8_t* result) {
    // The whole canvas is filled before the overlay, as margins would otherwise show the previous
    // layer's pixels. The base layer gets the opaque given colour, layers below 254 become
    // transparent, and those from 254 up get 0xFF in all four channels. The casts keep the low 8
    // bits of a colour value, so 256 becomes 0.
    if (layer == core::BASE_LAYER)
      core::ClearRGBA32Buf(result, newWidth, newHeight, uint8_t(r), uint8_t(g), uint8_t(b), 255);
    else if (layer < 254)
      std::memset(result, 0, size_t(newWidth) * newHeight * 4);
    else
      std::memset(result, 0xFF, size_t(newWidth) * newHeight * 4);
    return im::OverlayImage(result, newWidth, newHeight, 4, int64_t(newWidth) * 4, old, w, h,
                            int64_t(w) * 4, x0, y0, 1.0);
  });
  return true;
}

bool SeamCarve(int32_t newWidth, int32_t newHeight) {
  const int32_t w = Engine().core.pageWidth, h = Engine().core.pageHeight;
  if (!SideOk(newWidth) || newHeight != h) return false;
  const mask::MaskState& m = Engine().mask;
  // With the mask disabled, a null pointer and a stride of 0 are passed. When enabled, the same
  // mask serves all layers, and its stride of w assumes one value per page pixel.
  const uint16_t* protect = m.maskEnabled != 0 ? m.mask : nullptr;
  ForEachLayer(newWidth, h, [&](int32_t, const uint8_t* old, uint8_t* result) {
    // The last argument is the signed width change: narrowing from 800 to 700 passes -100.
    return im::SeamCarveImage(old, w, h, int64_t(w) * 4, protect, protect ? w : 0, result,
                              int64_t(newWidth) * 4, newWidth - w);
  });
  return true;
}

bool Crop(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  const int32_t w = Engine().core.pageWidth, h = Engine().core.pageHeight;
  // On a 100 x 80 page, Crop(-10, 20, 50, 200) clips to 0, 20, 50, 80 and gives 50 x 60 layers.
  // Clipping comes before the empty test, so a rectangle wholly off the page is refused too.
  const im::CropRect rect{std::max(left, 0), std::max(top, 0), std::min(right, w),
                          std::min(bottom, h)};
  if (rect.right <= rect.left || rect.bottom <= rect.top) return false;
  const int32_t rw = rect.right - rect.left, rh = rect.bottom - rect.top;
  ForEachLayer(rw, rh, [&](int32_t, const uint8_t* old, uint8_t* result) {
    return im::CropImage(old, w, h, int64_t(w) * 4, result, int64_t(rw) * 4, rect, 4);
  });
  history::InvalidateDirtyUndoCanvas();
  return true;
}

bool RotateLeft() { return Turn(2); }
bool RotateRight() { return Turn(0); }
bool FlipHorizontal() { return Flip(true); }
bool FlipVertical() { return Flip(false); }

}  // namespace crv::processing
