// The displacement maps of the distortion filters: noise-driven marble, a
// seeded per-pixel scatter and a grey bump map, as inverse maps for the remap
// frame. Every random value comes from a hash of (seed, position), so a map
// repeats exactly for a seed whatever the rows' order or thread.
#pragma once

#include <cstdint>

#include "platform/imaging/remap.h"

namespace crv::platform::filters {

using imaging::InverseRowMap;

// Gradient noise at (x, y) in cell units, about -1..1, 0 on the lattice.
float GradientNoise(uint32_t seed, double x, double y);

// Marble turbulence: T = sum over 4 octaves k of |noise(p * 2^k / cell)| / 2^k
// with cell = 64 / scale pixels; u = x + xStrength * (T_a - 0.5),
// v = y + yStrength * (T_b - 0.5), a and b two noise fields of the seed.
// A scale at or below 0 gives the identity.
InverseRowMap MarbleMap(int32_t width, uint32_t seed, double scale, double xStrength,
                        double yStrength);

// Perlin displacement: u = x + xAmount * noise_a(p / cell),
// v = y + yAmount * noise_b(p / cell), cell in pixels (below 1: identity).
// Field a is GradientNoise of the seed; field b shares its lattice with
// gradients from other bits of the same hash.
InverseRowMap PerlinDisplacementMap(int32_t width, uint32_t seed, double cell, double xAmount,
                                    double yAmount);

// Frosted glass: every pixel samples a whole-pixel neighbour up to `amount`
// pixels away on each axis, uniformly drawn.
InverseRowMap RandomMap(int32_t width, uint32_t seed, int32_t amount);

// Bump-map displacement: the grey plane's slope pushes each pixel,
// u = x + strength * (g(x + 1, y) - g(x - 1, y)) / 510, v likewise with the
// rows (the plane's edges repeat). A flat plane is the identity. The plane
// (planeWidth x planeHeight, rows planeWidth) must outlive the map; it is
// read at the page position, clamped to its size.
InverseRowMap BumpMap(int32_t width, const uint8_t* grey, int32_t planeWidth, int32_t planeHeight,
                      double strength);

// For tests: the widest row group the marble and Perlin maps made from now
// on may use, 4 being the SSE2 path, 8 AVX2 and 16 AVX-512 (0 lifts the cap).
// Returns the lanes the next map will use; every path gives the same bits.
int32_t CapNoiseLanes(int32_t lanes);

}  // namespace crv::platform::filters
