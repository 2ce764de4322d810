#include "processing/catalogue/hsl_adjust.h"

#include <algorithm>
#include <cmath>

#include "core/colour.h"

namespace crv::processing::catalogue {
namespace {

// One turn brings any hue a shift of up to a turn gives back into range;
// larger host shifts wrap the same way.
double TurnHue(double h, int32_t shift) {
  h += shift;
  if (h > 360.0 || h < 0.0) h = std::fmod(h, 360.0);
  if (h < 0.0) h += 360.0;
  return h;
}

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
    if (model == HueModel::kHSL)
      core::HSLToRGB(h, s, l, p[0], p[1], p[2]);
    else
      core::HSVToRGB(h, s, l, p[0], p[1], p[2]);
  }
}

}  // namespace crv::processing::catalogue
