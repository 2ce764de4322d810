// Relief shading: a grey plane read as a height map, lit by a distant light.
// The emboss, bump and edge effects and the catalogue's emboss and bevel
// share these steps.
#pragma once

#include <cstdint>

#include "platform/effects/effects.h"

namespace crv::platform::effects {

// For each pixel of the w x h height map (packed rows), 255 * (N.L - L.z):
// the light it gets beyond what a flat surface gets, about -255..255. N is
// the surface normal with slopes of the 3 x 3 Sobel gradient / 8 times
// depth / 64; L points at azimuth (radians, counter-clockwise from the right
// on screen) and elevation (radians above the surface).
void ReliefLight(const uint8_t* height, int32_t w, int32_t h, double azimuth, double elevation,
                 double depth, int16_t* light);

// The 3 x 3 Sobel gradient magnitude / 4 of the height map (0..about 360).
void ReliefGradient(const uint8_t* height, int32_t w, int32_t h, uint16_t* magnitude);

// The catalogue's colour emboss: dst = src + the light of the grey plane,
// per colour byte of the packed RGB24 images, clamped. False for null
// buffers or an empty size.
bool EmbossRGB(const uint8_t* grey, int32_t w, int32_t h, double azimuth, double elevation,
               int32_t depth, const uint8_t* src24, uint8_t* dst24);

// A bevel along the image border, in place on packed RGB24. Within `width`
// pixels of an edge the top and left faces move towards highlightLevel by
// highlight opacity, the bottom and right faces towards shadowLevel by shadow
// opacity (both 0..255), fading inwards as (1 - t / width)^(profile / 100);
// profile 0 gives a flat step. False for null buffers or an empty size.
bool ShadeBevelEdge(uint8_t* rgb24, int32_t w, int32_t h, int32_t width, double highlight,
                    double shadow, double highlightLevel, double shadowLevel, double profile);

void RunEdge(const EffectValues& v, uint8_t* bgra, int32_t width, int32_t height);
void RunEmboss(const EffectValues& v, uint8_t* bgra, int32_t width, int32_t height);
void RunBump(const EffectValues& v, uint8_t* bgra, int32_t width, int32_t height);

}  // namespace crv::platform::effects
