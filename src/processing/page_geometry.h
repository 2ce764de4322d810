// Geometry of the whole page: every layer 1..topLayerIndex is read as RGBA32,
// transformed and re-created at the result size. The page's own size is left
// for the host to change (CRV_NewSize). Each returns false, leaving every layer
// unchanged, when its arguments are refused: result sides outside 1..10000, a
// crop rectangle with nothing inside the page, a seam-carve height other than
// the page's.
#pragma once

#include <cstdint>

namespace crv::processing {

constexpr int32_t kMaxSide = 10000;

// The resampler for a resize filter name: a method code of the imaging
// resampler, or one of the two wand filters. Unknown names give Lanczos3.
enum class WandFilter : uint8_t { kNone, kAdaptive, kMitchell };
struct ResizeFilter {
  int32_t method;
  WandFilter wand;
};
ResizeFilter ResizeFilterFromName(const char* name);

bool Resize(int32_t newWidth, int32_t newHeight, const char* filterName);
// Anchors "TL", "TC", "TR", "ML", "MC", "MR", "BL", "BC", "BR"; any other
// (or none) centres like "MC".
bool ResizePage(int32_t newWidth, int32_t newHeight, const char* anchor, int32_t r, int32_t g,
                int32_t b);
bool SeamCarve(int32_t newWidth, int32_t newHeight);
// The rectangle (right, bottom exclusive) is clipped to the page first.
bool Crop(int32_t left, int32_t top, int32_t right, int32_t bottom);
bool RotateLeft();
bool RotateRight();
bool FlipHorizontal();
bool FlipVertical();

}  // namespace crv::processing
