// The merge engine: MergeRGBA64 composites a rectangle of one RGBA64 image
// onto another; the layer merges pick its arguments from the layer table.
#pragma once

#include <cstdint>

namespace crv::compositing {

constexpr int32_t kLayerMaskMode = 52;

// Composites the width x height rectangle at (x, y) of src (row length
// srcStride in 16-bit units) onto dst at (dx, dy). maskPixels, addressed like
// src, masks the source where maskMode is 52. Nothing is clipped: the
// rectangle must lie inside both images. Records "MergeRGBA64 Excpt" itself.
void MergeRGBA64(const uint16_t* src, int32_t x, int32_t y, int32_t width, int32_t height,
                 int32_t srcStride, const uint16_t* maskPixels, uint16_t* dst, int32_t dx,
                 int32_t dy, int32_t dstStride, int32_t mode, int32_t maskMode, int32_t opacity,
                 int32_t strength, bool alphaLocked, bool sameAlphaMode);

// Expands a page-sized RGBA32 image into a temporary RGBA64 page and merges it
// over the whole page into dst at strength 255 without the same-mode rule.
// False when the temporary could not be had (nothing merged).
bool MergeRGBA32Into(const uint8_t* src, uint16_t* dst, int32_t mode, int32_t maskMode,
                     int32_t opacity, bool alphaLocked);

// The slot masking slot i: the first visible slot with pixels among
// i+1 .. topLayerIndex when its mode is 52, else 0.
int32_t FindLayerMask(int32_t i);

void MergeLayer(int32_t from, int32_t to);
void MergeLayerIntoRect(int32_t layer, uint16_t* out, int32_t x, int32_t y, int32_t width,
                        int32_t height);
void MergeLayerInto(int32_t layer, uint16_t* out);
void MergeRect(uint16_t* out, int32_t x, int32_t y, int32_t width, int32_t height);
void Merge(uint16_t* out);
void MergePaintLayer(int32_t layer);
void MergeRGBA32Layer(const uint8_t* src, int32_t layer, int32_t mode, int32_t opacity);
// The merged page at one pixel in colour form 0xAARRGGBB; 0xFFFFFF off the
// page, 0 when the temporary pixel could not be had.
int32_t GetColorAtMerged(int32_t x, int32_t y);

// Test hook: with false, the opaque-Normal row shortcut is not taken.
void SetMergeFastPaths(bool enabled);

}  // namespace crv::compositing
