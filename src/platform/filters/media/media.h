// The deterministic media and line operations of the filters, on packed 8-bit
// images (rows width * bpp). Each returns false for invalid sizes or pointers
// and then leaves its output alone.
#pragma once

#include <cstdint>

namespace crv::platform::filters {

// Rebuilds the odd rows from the even ones, every byte of the pixel alike:
// mode 1 repeats the row above, any other mode (5) averages the rows above
// and below ((a + b + 1) / 2; the last row, when odd, repeats the row above).
bool Deinterlace(uint8_t* image, int32_t width, int32_t height, int32_t bpp, int32_t mode);

// Square blocks of block x block pixels from the top-left corner, each
// replaced by the rounded mean of each byte over the block (edge blocks are
// smaller). Every byte alike, so callers pass premultiplied pixels. A block
// of 1 or less changes nothing.
bool Mosaic(uint8_t* image, int32_t width, int32_t height, int32_t bpp, int32_t block);

// A 45-degree dot screen of period kHalftoneCell (an ordered screen: a grey v
// lights about v / 256 of each cell): each colour byte becomes 255 where it is
// above the screen's threshold at that position, else 0; with
// grey set, the pixel's grey is screened and written to all three. bpp 3 or 4
// (alpha kept).
constexpr int32_t kHalftoneCell = 8;
bool Halftone(uint8_t* image, int32_t width, int32_t height, int32_t bpp, bool grey);

// Oil paint on RGB24: in the window of radius r about each pixel, pixels are
// binned by grey into `levels` bins (grey * levels / 256); the result is the
// mean colour of the most frequent bin (ties: the lower bin). mode bit 1
// bins each channel on its own (each takes the mean of its own most
// frequent bin); bit 2 makes the window a disc instead of a square. radius is
// held to 1..32 and levels to 1..256 (0 levels means one bin: a plain mean).
bool OilPaint(const uint8_t* src, int32_t width, int32_t height, uint8_t* dst, int32_t radius,
              int32_t levels, int32_t mode);

// Ridge lines from a grey plane: concentric rings about the page centre of
// period `period` pixels (held to 2..1000), their phase pushed by the grey
// (strength 0..100: the grey moves a ring by up to strength / 25 periods).
// The output is 128 + 127 cos(phase), or with hard set 255 on a ridge and 0
// between them. The cosine is a polynomial within 1e-10 of the exact one
// for phases under 10^8 radians (rings up to 10^7 periods from the centre;
// within 1e-6 beyond), so a level differs from the exact formula's only where
// 128 + 127 cos lies within 2e-8 of a half, and a hard pixel only where
// |cos| < 1e-10.
bool Fingerprint(const uint8_t* grey, int32_t width, int32_t height, uint8_t* out, int32_t strength,
                 int32_t period, bool hard);

// Watercolour tint on RGB24: a 3 x 3 mean softens the image (mode bit 1 keeps
// it sharp), then colours are washed towards white by amount (0..1, held):
// c' = m + (255 - m) amount / 2, and unless mode bit 2 is set the
// saturation about the grey is scaled by 1 - amount / 2. Amount 0 with bit 1
// is the identity.
bool WatercolorTint(const uint8_t* src, int32_t width, int32_t height, uint8_t* dst, double amount,
                    int32_t mode);

}  // namespace crv::platform::filters
