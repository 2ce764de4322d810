// Linear and radial gradient fills of packed RGBA32 images through up to four
// stops. A pixel's position t (0..100) is its projection on the axis, or its
// distance from the centre over the radius, measured from pixel centres at
// integer coordinates and padded beyond the ends (t clamped to 0..100).
// Between two stops every channel (alpha too) is interpolated linearly and
// rounded to the nearest integer, halves up: floor(c0 + (c1 - c0) f + 0.5).
// Before the first stop and after the last the end stop's colour holds.
#pragma once

#include <cstdint>

namespace crv::platform::imaging {

struct GradientStop {
  double position;  // 0..100, in increasing order
  uint8_t r, g, b, a;
};

constexpr int32_t kMaxGradientStops = 4;

// The colour at position t for n (1..4) stops, into out[4] as R, G, B, A.
void GradientColourAt(const GradientStop* stops, int32_t n, double t, uint8_t* out);

// Axis from (x1, y1) (t = 0) to (x2, y2) (t = 100). A zero-length axis fills
// with the first stop. False for a null image or n outside 1..4.
bool GradientFillLinear(uint8_t* rgba32, int32_t w, int32_t h, double x1, double y1, double x2,
                        double y2, const GradientStop* stops, int32_t n);
// Centre (cx, cy) (t = 0) to the radius (t = 100); a radius of 0 fills with
// the first stop.
bool GradientFillRadial(uint8_t* rgba32, int32_t w, int32_t h, double radius, double cx, double cy,
                        const GradientStop* stops, int32_t n);

}  // namespace crv::platform::imaging
