// Colour-space conversions shared by the blend modes, the colour filters, the
// mask makers and the script API. Double precision throughout (the float HSL
// pair in single precision); every conversion to an 8-bit value truncates
// toward zero and is clamped to 0..255.
#pragma once

#include <cstdint>

#include "core/colour_hsl.h"

namespace crv::core {

// H in degrees 0..360 (-1 for grey), S and V in 0..1.
void RGBToHSV(int32_t r, int32_t g, int32_t b, double& h, double& s, double& v);
void HSVToRGB(double h, double s, double v, uint8_t& r, uint8_t& g, uint8_t& b);

// H in degrees 0..360, S and L in 0..1.
void RGBToHSL(int32_t r, int32_t g, int32_t b, double& h, double& s, double& l);
void HSLToRGB(double h, double s, double l, uint8_t& r, uint8_t& g, uint8_t& b);
// One HSL channel from the ramp ends m1, m2 at hue degrees h (wrapped once).
double HueToChannel(double m1, double m2, double h);
// The same pair on 0..1 float channels (RGBToHSLf, HSLToRGBf, HueToChannelf)
// is inline in core/colour_hsl.h.

// sRGB with the D65 white; XYZ scaled so that white has Y = 100.
void RGBToXYZ(int32_t r, int32_t g, int32_t b, double& x, double& y, double& z);
void XYZToRGB(double x, double y, double z, uint8_t& r, uint8_t& g, uint8_t& b);
// CIE 1976 L*a*b* against the D65 white (95.047, 100, 108.883).
void XYZToLab(double x, double y, double z, double& l, double& a, double& bb);
void LabToXYZ(double l, double a, double bb, double& x, double& y, double& z);
void RGBToLab(int32_t r, int32_t g, int32_t b, double& l, double& a, double& bb);
void LabToRGB(double l, double a, double bb, uint8_t& r, uint8_t& g, uint8_t& b);

// Subtractive models, components in 0..1.
void CMYToRGB(double c, double m, double y, uint8_t& r, uint8_t& g, uint8_t& b);
void CMYToCMYK(double c, double m, double y, double& oc, double& om, double& oy, double& k);
void RGBToCMYK(int32_t r, int32_t g, int32_t b, double& c, double& m, double& y, double& k);
void CMYKToRGB(double c, double m, double y, double k, uint8_t& r, uint8_t& g, uint8_t& b);

// The key colour for fills: the first RGB triple, in the order B outer, G, then
// R, that occurs nowhere in the packed RGBA32 buffer of pixelCount pixels,
// packed as R + 256 G + 65536 B. 256 when every triple is used (which the
// caller cannot tell from a free (0, 1, 0)); 0 for a null buffer.
int32_t FindUnusedColour(const uint8_t* rgba32, int64_t pixelCount);
// The same over a page-sized buffer (pageWidth x pageHeight).
int32_t FindUnusedColour(const uint8_t* rgba32);

}  // namespace crv::core
