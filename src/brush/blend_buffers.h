// The table of blend buffers: brush-sized RGBA64 images a blending brush paints
// with, in tip coordinates (buffer pixel (tx, ty) is what tip pixel (tx, ty)
// paints with), and every operation that fills or changes the current one
// outside a dab. Colour shares, weights and strengths are on a 0..256 scale.
#pragma once

#include <cstdint>

namespace crv::brush {

// Sets how many buffers are allocated (at most 20); selects record 0.
void SetBlendBufferCount(int32_t n);
void FreeBlendBuffers();
// index below 0 selects 0, index >= count selects count - 1; with no buffers
// record 0 is selected, which holds no pixels, so nothing blends.
void SelectBlendBuffer(int32_t index);
// The current buffer when it holds a brush-sized image of this page, else null.
uint16_t* CurrentBlendPixels();

// Page-sized RGBA64 sources, null when missing.
const uint16_t* SurfacePixels();     // the current layer
const uint16_t* MixSurfacePixels();  // the paint layer when there is one, else the current layer
const uint16_t* LayerPixels(int32_t index);
const uint16_t* HistoryPixels();  // the undo back buffer
const uint16_t* TracePixels();    // layer 0

// Each of these does nothing while blendStrength is 0 or without a buffer or
// source; only the on-page part of the square around (x, y) is touched.
void DoCopyBlendBuffer(int32_t x, int32_t y, const uint16_t* source, int32_t colourShare,
                       int32_t transparentFlag);
void DoCopyBlendBufferMask(int32_t x, int32_t y, int32_t colourShare);
void DoMixBlendBuffer(int32_t x, int32_t y, const uint16_t* source, int32_t weight);
void DoColorBlendBuffer(int32_t x, int32_t y, int32_t red, int32_t green, int32_t blue,
                        int32_t strength);

void ClearBlendBuffer();
void FillBlendBuffer(int32_t high, int32_t low);
void FilterBlendBuffer(int32_t kind, int32_t level);

}  // namespace crv::brush
