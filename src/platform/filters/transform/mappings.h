// The coordinate transforms of the distortion filters, each an inverse map
// for the remap frame: output pixel (x, y) samples the source at the position
// the map gives. Positions are in pixel units with pixel centres on whole
// numbers; the centre of a w x h page is ((w - 1) / 2, (h - 1) / 2) moved by
// the mapping's offset. For the radial maps d is the distance of the output
// pixel from the centre, R the radius and t = d / R; pixels with t >= 1 stay
// where they are. Each comment gives the forward map (where a source pixel
// lands) so the pair can be checked against each other. A radius, wavelength
// or period below 1 makes the map the identity.
#pragma once

#include <cstdint>

#include "platform/imaging/remap.h"

namespace crv::platform::filters {

using imaging::InverseRowMap;

struct Centre {
  int32_t width = 0, height = 0;
  double offsetX = 0, offsetY = 0;  // from the page centre
};

// Spherise into the ellipse of radii rx, ry: with q = (dx / rx, dy / ry) and
// t = |q| < 1 the source lies at q * s / t, where s = (2 / pi) asin(t) for
// option 0 (the middle bulges out) and s = sin(t pi / 2) otherwise (it sinks
// in). Forward: t = sin(s pi / 2), resp. (2 / pi) asin(s).
// Positions within 1/32 pixel of that formula (s / t read from a table,
// rows interpolated where they run straight within 1/64 pixel).
InverseRowMap EllipticalMap(const Centre& c, double rx, double ry, int32_t option);

// Lens of radius R magnifying its middle twice: s = t (1 + t) / 2.
// Forward: t = (sqrt(1 + 8 s) - 1) / 2.
// Positions within 1/256 pixel of the formula on pages up to 8192 pixels a
// side, worked out as Spin's.
InverseRowMap LensMap(const Centre& c, double radius);

// Pinch (amount above 50) or bulge (below 50) of radius R: s = t^e with
// e = 2^(-(amount - 50) / 50), amount 0..100; 50 is the identity.
// Forward: t = s^(1 / e).
// Positions within 1/32 pixel of the formula (s read from a table over
// sqrt(t), every pixel worked out in float as Spin's).
InverseRowMap PinchMap(const Centre& c, double radius, double amount);

// Concentric ripple: the source distance is d + A sin(2 pi d / wavelength) * f
// with f = 1 - t inside R (option 0) or f = 1 over the whole page (any other
// option). Forward: the distance solving that equation (monotone while
// 2 pi A / wavelength < 1).
InverseRowMap RippleMap(const Centre& c, double radius, double wavelength, double amplitude,
                        int32_t option);

// Spin by up to `degrees` (positive counter-clockwise on screen) fading to 0
// at R: a source pixel at distance d turns by degrees * (1 - t)^2 about the
// centre. Inverse: the output pixel turned back by the same angle.
// Positions within 1/256 pixel of the formula on pages up to 8192 pixels a
// side (the turn read from a table over t, every pixel worked out in float).
InverseRowMap SpinMap(const Centre& c, double radius, double degrees);

// Spin whose angle swings with the distance: degrees * (1 - t) * cos(2 pi n t)
// for n waves.
InverseRowMap SpinWaveMap(const Centre& c, double radius, double degrees, double waves);

// Sine waves of amplitude A pixels and wavelength L: option 0 moves rows
// (v = y + A sin(2 pi x / L)), 1 columns (u = x + A sin(2 pi y / L)), any
// other both. Forward for option 0: (u, v) -> (u, v - A sin(2 pi u / L)).
InverseRowMap WaveMap(int32_t width, int32_t height, double amplitude, double wavelength,
                      int32_t option);

// The same with a triangle wave of period P (tri(0) = 0, peaks +-A at P / 4
// and 3P / 4).
InverseRowMap ZigZagMap(int32_t width, int32_t height, double amplitude, int32_t period,
                        int32_t option);

// Wow: a lens (as LensMap) turned by a quarter turn fading as (1 - t)^2,
// counter-clockwise for option 0 and clockwise otherwise. Forward: the lens's
// forward distance, then the turn.
// Positions within 1/256 pixel of the formula, as for Spin.
InverseRowMap WowMap(const Centre& c, double radius, int32_t option);

// Triangle wave of period `period` and unit amplitude, tri(0) = 0.
double TriangleWave(double x, double period);

}  // namespace crv::platform::filters
