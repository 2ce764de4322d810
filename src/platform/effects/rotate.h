// Turning an image about its centre, keeping its size (effect 51 and the
// brushes' turned images).
#pragma once

#include <cstdint>

namespace crv::platform::effects {

enum class RotateSampling : uint8_t {
  kBytesAlike,     // every byte bilinear on its own, rounded: planes in any byte move alike
  kPremultiplied,  // colour weighted by byte 3, so transparent pixels lend no colour
};

// Turns bgra (width x height, 4 bytes a pixel) in place by degrees clockwise
// on screen and scalePercent (> 0) about its centre; what comes from outside
// is zero. 0 degrees at 100 % leaves it. Throws std::bad_alloc for its copy.
void RotateImage(uint8_t* bgra, int32_t width, int32_t height, int32_t degrees,
                 int32_t scalePercent, RotateSampling sampling);

}  // namespace crv::platform::effects
