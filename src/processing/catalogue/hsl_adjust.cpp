#include "processing/catalogue/hsl_adjust.h"

#include <algorithm>
#include <cmath>

#include "core/colour.h"

namespace crv::processing::catalogue {
namespace {

using core::HueToChannel;

// One turn brings any hue a shift of up to a turn gives back into range;
// larger host shifts wrap the same way.
double TurnHue(double h, int32_t shift) {
  h += shift;
  if (h > 360.0 || h < 0.0) h = std::fmod(h, 360.0);
  if (h < 0.0) h += 360.0;
  return h;
}

// The back conversions of core/colour.h, on 0..1 channels before the byte
// step, so the byte step can absorb the conversions' rounding error: a value
// that is exactly 187/255 in theory comes back as 186.9999... and plain
// truncation would turn every unchanged pixel one step darker.

void HSLToChannels(double h, double s, double l, double c[3]) {
  if (s == 0.0) {
    c[0] = c[1] = c[2] = l;
    return;
  }
  const double m2 = l < 0.5 ? l * (1.0 + s) : (l + s) - s * l;
  const double m1 = 2.0 * l - m2;
  c[0] = HueToChannel(m1, m2, h + 120.0);
  c[1] = HueToChannel(m1, m2, h);
  c[2] = HueToChannel(m1, m2, h - 120.0);
}

void HSVToChannels(double h, double s, double v, double c[3]) {
  if (s == 0.0) {
    c[0] = c[1] = c[2] = v;
    return;
  }
  const double hh = (h >= 360.0 ? 0.0 : h) / 60.0;
  const int sector = std::clamp(int(std::floor(hh)), 0, 5);
  const double f = hh - sector;
  const double p = v * (1.0 - s), q = v * (1.0 - s * f), t = v * (1.0 - s * (1.0 - f));
  const double table[6][3] = {{v, t, p}, {q, v, p}, {p, v, t}, {p, q, v}, {t, p, v}, {v, p, q}};
  for (int i = 0; i < 3; ++i) c[i] = table[sector][i];
}

// trunc(c * 255), with the last billionth of a step counted as a whole one.
uint8_t ToByte(double c) { return uint8_t(std::clamp(std::trunc(c * 255.0 + 1e-9), 0.0, 255.0)); }

}  // namespace

void AdjustHueModel(uint8_t* rgba32, int32_t width, int32_t height, int32_t hueShift,
                    int32_t satShift, int32_t lightShift, HueModel model) {
  if (rgba32 == nullptr || width <= 0 || height <= 0) return;
  const int64_t n = int64_t(width) * height;
  const double ds = satShift * 0.01, dl = lightShift * 0.01;
  for (int64_t i = 0; i < n; ++i) {
    uint8_t* p = rgba32 + i * 4;
    double h, s, l;
    if (model == HueModel::kHSL)
      core::RGBToHSL(p[0], p[1], p[2], h, s, l);
    else
      core::RGBToHSV(p[0], p[1], p[2], h, s, l);
    if (s == 0.0) {  // grey
      h = 0.0;
    } else {
      h = TurnHue(h, hueShift);
      s = std::clamp(s + ds, 0.0, 1.0);
    }
    l = std::clamp(l + dl, 0.0, 1.0);
    double c[3];
    if (model == HueModel::kHSL)
      HSLToChannels(h, s, l, c);
    else
      HSVToChannels(h, s, l, c);
    for (int k = 0; k < 3; ++k) p[k] = ToByte(c[k]);
  }
}

}  // namespace crv::processing::catalogue
