// Channel plumbing and small point operations on packed 8-bit images, the
// shared blocks of the filter recipes: byte-order swaps, plane split and
// combine, grey conversion, saturation scaling and the 3 x 3 sharpen.
#pragma once

#include <cstdint>

namespace crv::platform::imaging {

// Swaps bytes 0 and 2 of every 4-byte pixel (RGBA <-> BGRA) in place.
void ReorderRGBABGRA(uint8_t* pixels, int64_t count);

// Copies byte `channel` of every bpp-byte pixel into an 8-bit plane.
void SplitChannel(const uint8_t* image, int64_t count, int32_t bpp, int32_t channel,
                  uint8_t* plane);
// Writes planes[c] into byte c of every pixel; a null plane leaves that byte.
void CombineChannels(uint8_t* image, int64_t count, int32_t bpp, const uint8_t* const planes[4]);

// grey = (77 R + 150 G + 29 B) >> 8 of every bpp-byte (3 or 4) pixel.
void GreyPlane(const uint8_t* image, int64_t count, int32_t bpp, uint8_t* plane);

// Scales each pixel's saturation about its grey: c := clamp(L + k (c - L)),
// L the grey above, for the three colour bytes; k = 1 keeps the image, 0 greys
// it, negative values turn colours towards their complement. Alpha is kept.
void ModifySaturation(uint8_t* image, int64_t count, int32_t bpp, double k);

// 3 x 3 sharpen of the channels selected by channelMask (bit i = byte i):
// out = clamp(c + (c - m) * level / 100), m the 3 x 3 box mean (edges repeat
// the border pixel), truncated toward zero; unselected bytes are copied.
// level is held to 0..1000. src and dst must not overlap. False for invalid
// sizes or pointers.
bool SharpenImage(const uint8_t* src, int32_t width, int32_t height, int32_t bpp,
                  int32_t srcRowBytes, uint8_t* dst, int32_t dstRowBytes, int32_t level,
                  uint32_t channelMask);

// How a whole-pixel shift fills the pixels it uncovers.
enum class ShiftEdge : uint8_t {
  kFill,   // the fill bytes
  kWrap,   // the image repeats
  kClamp,  // the nearest edge pixel
};

// dst(x, y) = src(x - dx, y - dy) for a packed bpp-byte image (rows width * bpp);
// src and dst must not overlap. False for invalid sizes or pointers.
bool ShiftImage(const uint8_t* src, int32_t width, int32_t height, int32_t bpp, uint8_t* dst,
                int32_t dx, int32_t dy, ShiftEdge edge, const uint8_t fill[4]);

}  // namespace crv::platform::imaging
