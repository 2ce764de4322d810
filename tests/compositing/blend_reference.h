// A deliberately naive scalar transcription of the per-pixel blend algorithm
// (stages 1 to 7), written straight from the formulas with one switch per
// stage and no tables, templates or shortcuts. The engine's kernels are
// compared with it bit for bit. Arithmetic follows the engine's conventions:
// doubles throughout, S = c * sa / 65280, singles only where the rules name them.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "compositing/merge_pixel.h"
#include "core/colour.h"

namespace ref {

// Computes what one destination pixel becomes when one source pixel is merged onto it, with
// channels running 0 to 65535. Merge takes d as both input and result. It lets the mode rewrite
// the source colour and alpha in integers, through helpers that change a colour array in place,
// then scales by opacity. Empty destinations, vanished sources and plain copies leave early; the
// rest is worked out as fractions and turned back into integers. The order matters: the formulas
// divide by both alphas, and the early exits keep those above zero.
struct Px {
  uint32_t r, g, b, a;
  bool operator==(const Px&) const = default;
};

// The negated test sends NaN to 0 along with zero and negatives, so the cast only sees values it
// can hold. The fraction is cut, not rounded.
inline uint32_t Clip16(double v) {
  if (!(v > 0)) return 0;
  if (v > 65535) return 65535;
  return uint32_t(v);
}
inline uint32_t Clip16i(int64_t v) { return uint32_t(std::clamp<int64_t>(v, 0, 65535)); }

inline void Dark(uint32_t c[3], double f) {
  for (int i = 0; i < 3; ++i) c[i] = Clip16(std::trunc(c[i] - c[i] * f));
}
inline void Light(uint32_t c[3], double f) {
  for (int i = 0; i < 3; ++i) c[i] = Clip16(std::trunc(c[i] + (65535.0 - c[i]) * f));
}
// The same step as Dark in single precision. Its products round differently, and after truncation
// that can show as one unit, so the two cannot stand in for each other.
inline void DarkF(uint32_t c[3], float f) {
  for (int i = 0; i < 3; ++i) c[i] = Clip16(std::trunc(float(c[i]) - float(c[i]) * f));
}
inline void LightF(uint32_t c[3], float f) {
  for (int i = 0; i < 3; ++i) c[i] = Clip16(std::trunc(float(c[i]) + float(65535 - c[i]) * f));
}
// 32767 is the neutral alpha, where k is 0. Below it twice the distance is taken off, so a0 =
// 32000 subtracts 1534 and a channel of 1000 stops at 0. Above it twice the distance is added, so
// 40000 adds 14466, up to 65535.
inline void Shift(uint32_t c[3], uint32_t a0) {
  if (a0 < 32767) {
    int64_t k = 2 * (32767 - int64_t(a0));
    for (int i = 0; i < 3; ++i) c[i] = c[i] < k ? 0 : uint32_t(c[i] - k);
  } else {
    int64_t k = 2 * int64_t(a0) - 65534;
    for (int i = 0; i < 3; ++i) c[i] = uint32_t(std::min<int64_t>(c[i] + k, 65535));
  }
}
inline uint32_t Ramp(uint32_t a0, uint32_t ao) {
  if (a0 <= 8190) return 0;
  // Climbs 64 per step: 8192 gives 63 and 9214 gives 65471. At 8191 the product is 65536, and min
  // keeps the unsigned subtraction from wrapping, so that alpha gives 0 too.
  if (a0 < 9215) return 65535 - std::min<uint32_t>(64 * (9215 - a0), 65535);
  return ao;
}

// rawA: the source alpha as it arrives (stage 1); a0: after mask and strength.
inline void Merge(Px& d, uint32_t r, uint32_t g, uint32_t b, uint32_t rawA, uint32_t a0, int mode,
                  uint32_t opacity, bool locked, bool same, bool region,
                  const crv::compositing::AlphaModeParams& p) {
  // Unknown numbers become 31, which is below 32, so a raw alpha of 0 stops them at stage 1. Modes
  // from 32 up pass that stage because some of them make alpha out of nothing: 33 turns a0 = 0
  // into 65535.
  if (mode < 0 || mode > 54) mode = 31;
  // Stage 1.
  if (mode < 32 && rawA == 0) return;

  // Stage 2.
  uint32_t c[3] = {r, g, b};
  uint32_t a = a0;
  // m2 picks the formula of stage 6, while mode keeps the number asked for; stage 4 needs both.
  int m2 = mode;
  // Set where the source is to replace what is there: stage 4 then treats the destination as if
  // its alpha were 0.
  bool empty = false;
  const uint32_t AO = p.layerOpacity;
  if (mode >= 32 && same) {
    switch (mode) {
      case 40: if (a0 > 0) m2 = 1; break;
      case 44: case 48: case 49:
        if (a0 < 8191) a = 0;
        else if (a0 >= 9215) empty = true;
        else m2 = 1;
        break;
      case 45: case 46: case 47:
        if (a0 > 8190) empty = true; else a = 0;
        break;
      case 51:
        if (a0 < 32513) a = 0; else empty = true;
        break;
      case 52: a = 0; break;
      case 53: a = (r + g + b) / 3; c[0] = c[1] = c[2] = 65535; break;
      case 54: a = 65535 - (r + g + b) / 3; c[0] = c[1] = c[2] = 0; break;
      default: if (a0 > 0) empty = true; break;  // 32..39, 41..43, 50
    }
  } else if (mode >= 32) {
    switch (mode) {
      case 32: break;
      case 33: c[0] = c[1] = c[2] = 65535; a = 65535 - a0; break;
      case 34: case 50:
        if (a0 >= 1 && a0 <= 65279) { c[0] = c[1] = c[2] = 0; a = AO; }
        break;
      case 35: case 36: if (a0 > 0) a = a0 > 12286 ? AO : 65535 - a0; break;
      case 37: if (a0 > 0) a = 65535 - a0; break;
      case 38: if (a0 > 0) { c[0] = c[1] = c[2] = a0; a = AO; } break;
      case 39: if (a0 > 0) { Shift(c, a0); a = AO; } break;
      case 40:
        if (a0 > 0) {
          if (a0 > 32766 && (r + g + b) / 3 > 8000)
            Light(c, (a0 - 32767.0) * 3.051851e-05 * p.lumHighlightStrength);
          a = Clip16(std::trunc(a0 * double(p.lumHighlightTransparent)));
        }
        break;
      case 41: if (a0 > 0) { Shift(c, a0); a = AO; m2 = 28; } break;
      case 42:
        if (a0 > 0) {
          m2 = 28;
          if (a0 > 32766) {
            for (int i = 0; i < 3; ++i) c[i] = Clip16i(int64_t(c[i]) + 2 * int64_t(a0) - 65534);
            a = AO;
          } else {
            a = Clip16i(int64_t(a0) - 2 * (32767 - int64_t(a0)));
          }
        }
        break;
      case 43:
        if (a0 > 0) a = a0 > 32766 ? AO : Clip16i(int64_t(a0) - 4 * (32767 - int64_t(a0)));
        break;
      case 44: if (a0 > 0) a = Ramp(a0, AO); break;
      case 45: case 46: case 47: case 49: {
        int split = mode == 47 ? 36863 : 32768;
        if (int(a0) < split) {
          if (mode == 45 || mode == 49) Dark(c, (32767.0 - a0) / 32767.0);
          // Mode 46 divides by 65535 and so takes off at most half. The region path does it in
          // singles and the single-pixel path in doubles, and both have to be matched.
          if (mode == 46 && region) DarkF(c, (32767.0f - float(a0)) / 65535.0f);
          if (mode == 46 && !region) Dark(c, (32767.0 - a0) / 65535.0);
          if (mode == 47) Dark(c, (36862.0 - a0) / 30000.0);
        } else {
          if (mode == 47) Light(c, (a0 - 36862.0) / 28672.0);
          else Light(c, (a0 - 32767.0) / 32767.0);
        }
        if (mode == 49) {
          if (a0 > 0) a = Ramp(a0, AO);
        } else if (a0 > 0) {
          a = a0 > 8190 ? AO : 0;
        }
        break;
      }
      case 48:
        if (a0 > 8190) {
          // The curve maps alpha to a tone t with .5 as neutral. With slope 1, low 0 and the knee
          // not passed, a0 = 40000 gives v = 31809 and t = .4854, a darkening of about .029.
          float v = float(int(a0) - 8191) * p.smoothLumSlope + float(p.smoothLumLow);
          if (int(a0) > p.smoothLumKnee) v += float(int(a0) - p.smoothLumKnee) * p.smoothLumBoost;
          float t = std::min(std::max(v / 65535.0f, 0.0f), 1.0f);
          if (t <= 0.5f) DarkF(c, 2.0f * (0.5f - t));
          else LightF(c, 2.0f * (t - 0.5f));
        }
        if (a0 > 0) a = Ramp(a0, AO);
        break;
      case 51: if (a0 > 32512) a = 0; break;
      case 52: a = 0; break;
      case 53: a = (r + g + b) / 3; c[0] = c[1] = c[2] = 65535; break;
      case 54: a = 65535 - (r + g + b) / 3; c[0] = c[1] = c[2] = 0; break;
    }
  }

  // Stage 3.
  if (opacity < 255) a = ((opacity + 1) * a) >> 8;

  auto write = [&](uint32_t R, uint32_t G, uint32_t B, uint32_t A) {
    d.r = R, d.g = G, d.b = B;
    if (!locked) d.a = A;
  };

  // Stage 4.
  uint32_t dA = empty ? 0 : d.a;
  if (dA == 0) {
    // The two paths look at different numbers. Mode 41 with a0 above 0 has m2 = 28 by now, so on
    // an empty pixel the single-pixel path clears while the region path writes the shifted colour.
    int t = region ? mode : m2;
    if (t == 20 || t == 21 || t == 27 || t == 28 || t == 29 || a == 0)
      write(0, 0, 0, 0);
    else
      write(c[0], c[1], c[2], a);
    return;
  }
  // Stage 5.
  if (a == 0) return;
  // Copying in integers keeps the exact values. Through the formulas a channel of 65535 would come
  // back as 65280.
  if (m2 == 0 && a > 65279) return write(c[0], c[1], c[2], a);
  if (m2 == 29) return;  // the destination stays exactly as it is

  // Stage 6.
  double sa = a / 65535.0, da = dA / 65535.0;
  uint32_t dc[3] = {d.r, d.g, d.b};
  double S[3], D[3], R[3];
  // 65280 counts as 1, so at full alpha a channel of 65535 is 1.0039 and stays above 1 until stage
  // 7 clamps it.
  for (int i = 0; i < 3; ++i) S[i] = c[i] * sa / 65280.0, D[i] = dc[i] * da / 65280.0;
  double ra = (1 - da) * sa + da;
  const double third = double(0.33333334f);
  float sh = 0, ss = 0, sl = 0, dh = 0, ds = 0, dl = 0;
  if (m2 >= 22 && m2 <= 26) {
    crv::core::RGBToHSLf(c[0] / 65280.0f, c[1] / 65280.0f, c[2] / 65280.0f, sh, ss, sl);
    crv::core::RGBToHSLf(float(D[0]), float(D[1]), float(D[2]), dh, ds, dl);
  }
  float N[3] = {0, 0, 0};
  switch (m2) {
    case 22: crv::core::HSLToRGBf(sh, ss, float((3 * D[0] + 4 * D[1] + D[2]) / 8), N[0], N[1], N[2]); break;
    case 23: crv::core::HSLToRGBf(sh, ds, dl, N[0], N[1], N[2]); break;
    case 24: crv::core::HSLToRGBf(dh, ss, dl, N[0], N[1], N[2]); break;
    case 25: crv::core::HSLToRGBf(dh, ds, sl, N[0], N[1], N[2]); break;
    case 26: crv::core::HSLToRGBf(sh, ss, dl, N[0], N[1], N[2]); break;
  }
  const double ls = (double(c[0]) + c[1] + c[2]) * 5.106209150326797e-06;
  const double E[3] = {D[0] / da, D[1] / da, D[2] / da};
  for (int i = 0; i < 3; ++i) {
    const double s = S[i], x = D[i];
    double v;
    switch (m2) {
      case 1: v = s * x + s * (1 - da) + x * (1 - sa); break;
      case 2: v = s + x - s * x; break;
      case 3: v = x * sa <= s * da ? x + s * (1 - da) : s + x * (1 - sa); break;
      case 4: v = s * da <= x * sa ? x + s * (1 - da) : s + x * (1 - sa); break;
      case 5: v = x * sa <= s * da ? s + x - 2 * x * sa : s + x - 2 * s * da; break;
      case 6: case 7: v = s * da + x * sa - 2 * s * x + s * (1 - da) + x * (1 - sa); break;
      case 8: v = double(uint32_t(s * sa * 65535) & uint32_t(x * 65535)) / 65535; break;
      case 9: v = double(uint32_t(s * sa * 65535) | uint32_t(x * 65535)) / 65535; break;
      case 10: v = double(uint32_t(s * sa * 65535) ^ uint32_t(x * 65535)) / 65535; break;
      case 11:
        v = (2 * x >= da ? sa * da - 2 * (da - x) * (sa - s) : 2 * s * x) + s * (1 - da) + x * (1 - sa);
        break;
      case 12:
        v = (2 * s >= sa ? sa * da - 2 * (da - x) * (sa - s) : 2 * s * x) + s * (1 - da) + x * (1 - sa);
        break;
      case 13: {
        double m = x / da;
        if (2 * s < sa) v = x * (sa + (2 * s - sa) * (1 - m));
        else if (8 * x <= da) v = x * (sa + (2 * s - sa) * (1 - m) * (3 - 8 * m));
        else v = x * sa + (2 * s - sa) * (std::sqrt(m) * da - x);
        v = v + s * (1 - da) + x * (1 - sa);
        break;
      }
      case 14:
        // The test also covers s = sa, where 1 - s / sa would be 0.
        v = (s * da + x * sa >= sa * da ? sa * da : x * sa / (1 - s / sa)) + s * (1 - da) + x * (1 - sa);
        break;
      case 15: {
        double k = s * da + x * sa - sa * da;
        // s = 0 with k > 0 does occur: a destination channel of 65535 makes x larger than da. The
        // infinity is clamped to 1 in stage 7.
        v = (k > 0 ? (s > 0 ? sa * k / s : HUGE_VAL) : 0) + s * (1 - da) + x * (1 - sa);
        break;
      }
      case 18: v = s + x; break;
      case 19: v = s + x - sa * da; break;
      case 20: v = x * (1 - sa) + s + (((D[0] + D[1] + D[2]) * third) - 0.5) * sa; break;
      case 21: v = x * (1 - sa) + s + 1.75 * (((D[0] + D[1] + D[2]) * third) - 0.5) * sa; break;
      case 22: case 23: case 24: case 25: case 26: v = x * (1 - sa) + double(N[i]) * sa; break;
      case 27: {
        double l1 = (E[0] + E[1] + E[2]) * third + (ls - 0.5) * sa;
        v = E[i] + 1.75 * sa * (l1 - 0.5);
        break;
      }
      case 28: v = E[i] + 1.75 * sa * (ls - 0.5); break;
      default: v = s + x * (1 - sa); break;  // 0, 16, 17, 30, 31..54
    }
    R[i] = v;
  }
  // Modes 18 and 19 add the alphas and can pass 1 before the clamp; 20 to 29 recolour what is
  // there, so its alpha is kept.
  if (m2 == 18 || m2 == 19) ra = sa + da;
  if (m2 >= 20 && m2 <= 29) ra = da;

  // Stage 7.
  ra = std::min(std::max(ra, 0.0), 1.0);
  uint32_t out[3];
  for (int i = 0; i < 3; ++i) {
    double v = R[i] / ra;
    v = v > 0 ? (v < 1 ? v : 1) : 0;
    // Colour returns on the 65280 scale and alpha on 65535, so a blended channel tops out at
    // 65280.
    out[i] = uint32_t(v * 65280);
  }
  write(out[0], out[1], out[2], uint32_t(ra * 65535));
}

}  // namespace ref
