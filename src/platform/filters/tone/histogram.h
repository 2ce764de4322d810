// Histogram tone operations on packed 8-bit images (bpp 3 or 4). Like the
// point operations they change the colour bytes only: alpha is neither
// counted as a colour nor equalised, stretched or thresholded, so an opaque
// layer stays opaque. With bpp 4 a pixel of alpha 0 is not counted (its
// colour is not seen) but is mapped like the rest.
#pragma once

#include <cstdint>

#include "platform/filters/tone/point_ops.h"

namespace crv::platform::filters {

using Histogram = int64_t[256];

// Counts of the grey (77 R + 150 G + 29 B) >> 8 over every pixel.
void BrightnessHistogram(const uint8_t* image, int64_t count, int32_t bpp, Histogram out);

// Equalisation table of a histogram into lo..hi: with C(v) the counts up to
// v and C0 the count of the lowest level present, T[v] = lo + round((hi - lo)
// (C(v) - C0) / (N - C0)); a histogram of one level (or none) gives T[v] = v.
// lo > hi gives a falling ramp; both are held to 0..255.
void EqualizeLut(const Histogram hist, int32_t lo, int32_t hi, Lut out);

// Stretch table: the levels a and b cutting off lowPercent of the counts at
// the bottom and highPercent at the top (each held to 0..100) map to 0 and
// 255 linearly; an empty range (b <= a, e.g. the two percentages adding up
// to 100 or more, or a flat image) gives T[v] = v.
void StretchLut(const Histogram hist, double lowPercent, double highPercent, Lut out);

// Brightness equalisation: the grey is equalised into lo..hi and each colour
// byte moves by the grey's change (c' = c + T[L] - L), keeping the hue.
void EqualizeBrightness(uint8_t* image, int64_t count, int32_t bpp, int32_t lo, int32_t hi);
// Each colour channel equalised into lo..hi on its own histogram.
void EqualizeChannels(uint8_t* image, int64_t count, int32_t bpp, int32_t lo, int32_t hi);
// The grey's stretch table applied to every colour byte.
void StretchBrightness(uint8_t* image, int64_t count, int32_t bpp, double lowPercent,
                       double highPercent);
// Each colour channel stretched on its own histogram.
void StretchChannels(uint8_t* image, int64_t count, int32_t bpp, double lowPercent,
                     double highPercent);
// The HSL lightness ((max + min) / 2) stretched with the same cut-offs, hue
// and saturation kept: each pixel's colours are scaled about their mid grey
// so that the new lightness is the stretched one. An empty range copies.
void StretchLightnessHSL(uint8_t* image, int64_t count, int32_t bpp, double lowPercent,
                         double highPercent);

}  // namespace crv::platform::filters
