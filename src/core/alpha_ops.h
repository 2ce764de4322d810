// Whole-image operations on alpha and colour: layers (over the slot's own
// size), page-sized RGBA32 buffers and packed RGBA32 buffers of a given size.
// Every operation does nothing for a null buffer or an empty slot.
#pragma once

#include <cstdint>

namespace crv::core {

void InvertAlpha(int32_t layer);
void InvertAlphaRGBA32(uint8_t* buf);
void SetLayerAlpha(int32_t layer, int32_t alpha16);
// Bakes the opacity of a colour-mode slot into its alpha: a := (opacity * a) >> 8.
void NormalizeLayerAlpha(int32_t layer);
// Current layer: pixels with alpha below 256 get the colour value * 257 and alpha 0.
void SetColorAlpha(uint8_t r, uint8_t g, uint8_t b);
void SetColorAlphaRGBABuf(uint8_t* buf, int32_t width, int32_t height, uint8_t r, uint8_t g,
                          uint8_t b);
void SetColorRGBABuf(uint8_t* buf, int32_t width, int32_t height, uint8_t r, uint8_t g, uint8_t b);
void SetAlphaFromRGBAImageColor(uint8_t* buf, uint8_t r, uint8_t g, uint8_t b);
void ReplaceFromRGBAImageAlphaRange(uint8_t* buf, int32_t alpha, int32_t tolerancePercent,
                                    uint8_t r, uint8_t g, uint8_t b, uint8_t a);
void SetBufferAlpha(uint8_t* buf, int32_t width, int32_t height, uint8_t a);
// Softens the paint layer's alpha through the imaging library's blur.
void BlurPaintLayerAlpha();
void CreateBlobFromImage(int32_t layer, int32_t mode);
void SetPixelRGB24(uint8_t* buf, int32_t stride, int32_t x, int32_t y, int32_t r16, int32_t g16,
                   int32_t b16);

}  // namespace crv::core
