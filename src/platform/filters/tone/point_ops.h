// Point operations of the tone filters on packed 8-bit images of bpp bytes a
// pixel (3: R, G, B; 4: R, G, B, A). Every operation changes the three colour
// bytes only: an alpha byte is never read as a colour nor changed. Curves are
// 256-entry tables, results rounded to nearest and held to 0..255.
#pragma once

#include <cstdint>

namespace crv::platform::filters {

using Lut = uint8_t[256];

// Writes luts[c][byte] into byte c of every pixel; a null table leaves that
// byte (so an alpha table is honoured only when the caller passes one).
void ApplyLuts(uint8_t* image, int64_t count, int32_t bpp, const uint8_t* const luts[4]);
// The same table on the colour bytes.
void ApplyColourLut(uint8_t* image, int64_t count, int32_t bpp, const Lut lut);

// v' = ((v / 255 - 1/2) tan((c + 1) pi / 4) + 1/2 + b) * 255: brightness b and
// contrast c each in -1..1 (0, 0 is the identity; c = -1 flattens to grey,
// the slope is held to 1000 near c = 1). Values outside -1..1 are held there.
void BrightnessContrastLut(double brightness, double contrast, Lut out);
// v' = 255 (v / 255)^(1 / gamma); gamma 1 is the identity, and gamma is held
// to 0.01..100 (the slider's 0 gives the darkest valid curve, not a division
// by zero).
void GammaLut(double gamma, Lut out);
// 255 - v.
void InvertLut(Lut out);
// Four levels a channel: v' = (v * 4 / 256) * 85, so 0, 85, 170, 255.
constexpr int32_t kPosterizeLevels = 4;
void PosterizeLut(Lut out);
// v < 128 unchanged, v >= 128 inverted (255 - v).
void SolarizeLut(Lut out);
// 255 for lo <= v <= hi, else 0 (lo > hi: every value 0).
void ThresholdLut(int32_t lo, int32_t hi, Lut out);

// Maps each pixel's grey L = (77 R + 150 G + 29 B) >> 8 onto a ramp from
// black through the colour (at L = 128) to white.
void Duotone(uint8_t* image, int64_t count, int32_t bpp, const uint8_t colour[3]);

// Saturation gain that favours dull colours: with s = (max - min) / 255 of
// the pixel, k = 1 + amount / 10 * (1 - s) and c' = L + k (c - L) about the
// grey L. amount -10..10 (held); 0 is the identity, -10 greys unsaturated
// pixels, 10 doubles their saturation.
void Vibrance(uint8_t* image, int64_t count, int32_t bpp, double amount);

// Green-magenta tint by amount in -180..180 (held): d = round(amount * 40 /
// 180) is added to red and blue and round(d * 106 / 150) taken from green, so
// the grey stays about the same; positive amounts turn magenta, negative
// green, 0 is the identity.
void Tint(uint8_t* image, int64_t count, int32_t bpp, int32_t amount);

// Colour balance: each channel c moves by 2 (ws S[c] + wm M[c] + wh H[c])
// with the pixel's lightness l = L / 255 giving the range weights ws = (1 - l)^2,
// wm = 2 l (1 - l), wh = l^2 (shifts -50..50 each, held). preserve (-50..50,
// held) keeps the pixel's grey by t = (preserve + 50) / 100: every channel
// then moves by t (L - L') where L' is the shifted pixel's grey. No shift
// changes nothing, whatever preserve is.
void ColourBalance(uint8_t* image, int64_t count, int32_t bpp, const int32_t shadows[3],
                   const int32_t midtones[3], const int32_t highlights[3], int32_t preserve);

}  // namespace crv::platform::filters
