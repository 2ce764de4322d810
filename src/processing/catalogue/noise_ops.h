// The catalogue's seeded noise: added noise of four distributions, coloured
// noise and two grey noise fields. Every draw comes from FilterRandom with
// the call's seed and one stream per row (or per lattice row), so a seed
// repeats bit for bit whatever the thread count. Images are packed 8-bit
// (rows width * bpp); functions return false for invalid sizes or pointers.
#pragma once

#include <cstdint>

namespace crv::processing::catalogue {

enum class NoiseKind : uint8_t {
  kGaussian,             // standard normal
  kUniform,              // uniform on -1..1
  kRayleigh,             // sqrt(-2 ln(1 - u)), less its mean sqrt(pi / 2)
  kNegativeExponential,  // -ln(1 - u), less its mean 1
};

// Adds mean + sigma * X to the colour bytes selected by channelMask (bits 0..2;
// the alpha byte is never touched), X of the given kind with mean 0, sigma =
// strength / 100 (strength 0..20000, so sigma up to 200), results rounded and
// held to 0..255. With mono set one draw serves the pixel's three channels.
// X is drawn by its inverse distribution at 16-bit uniform steps.
bool AddNoise(uint8_t* image, int32_t width, int32_t height, int32_t bpp, NoiseKind kind,
              int32_t strength, double mean, bool mono, uint32_t channelMask, int32_t seed);

// Replaces every RGB24 pixel by the colour rgb (r + g * 256 + b * 65536) plus
// uniform noise of half-width amount * 2.55 (amount 0..100, held; drawn at
// 16-bit steps and rounded): kind 1
// draws one value per pixel (the colour's brightness varies), any other kind
// one per channel.
bool ColouredNoise(uint8_t* rgb24, int32_t width, int32_t height, int32_t rgb, int32_t amount,
                   int32_t kind, int32_t seed);

// Grey value-noise field: `octaves` (held to 1..8) octaves, the first of cell
// side scale / 10 of the page's longer side (scale held to 0..10; cells are at
// least 2 pixels, so scale 0 gives the finest valid field), each next octave
// half the cell and `persistence` (held to 0..1) times the weight. Octaves
// whose cell would fall under 2 pixels are left out.
bool HugoNoiseField(uint8_t* grey, int32_t width, int32_t height, int32_t octaves, double scale,
                    double persistence, int32_t seed);

// Grey gradient (Perlin) noise: octaves from cells of a quarter of the longer
// side (at least 2 pixels) down to 2 pixels, at most 8, each `persistence`
// (held to 0..1) times the weight of the one before.
bool PerlinNoiseField(uint8_t* grey, int32_t width, int32_t height, double persistence,
                      int32_t seed);

}  // namespace crv::processing::catalogue
