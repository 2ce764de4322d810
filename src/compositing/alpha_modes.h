// The alpha-mode transforms (modes 32..54): before blending, the source's
// colour and alpha are reshaped from its arriving alpha a0. Each mode has a
// plain transform and a same-mode variant, used when a layer is merged into a
// layer of the same alpha mode. Called with a constant mode from the pixel
// pipeline, so each switch folds to one case.
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>

#include "compositing/fixed_point.h"
#include "compositing/merge_pixel.h"

namespace crv::compositing {

// A source pixel on its way through the transform. blendAs is the mode the
// blend uses (the mode itself, 1 or 28); emptyDst treats the destination as
// transparent, so the source replaces it.
struct Shaped {
  uint32_t r, g, b, a;
  int32_t blendAs;
  bool emptyDst;
};

namespace shape {

inline uint32_t Trunc16(double v) { return Channel16(int64_t(v)); }
inline uint32_t Trunc16f(float v) { return Channel16(int64_t(v)); }

// shift: a0 < 32767: k = 2 (32767 - a0), c := c - k or 0 when c < k;
// else k = 2 a0 - 65534, c := min(c + k, 65535)
inline void Shift(Shaped& s, uint32_t a0) {
  uint32_t* ch[3] = {&s.r, &s.g, &s.b};
  if (a0 < 32767) {
    uint32_t k = 2 * (32767 - a0);
    for (uint32_t* c : ch) *c = *c < k ? 0 : *c - k;
  } else {
    uint32_t k = 2 * a0 - 65534;
    for (uint32_t* c : ch) *c = std::min(*c + k, 65535u);
  }
}

// lum colour with factor f: dark side c := trunc(c - c f), light side
// c := trunc(c + (65535 - c) f); double, or single where asked.
inline void LumDark(Shaped& s, double f) {
  for (uint32_t* c : {&s.r, &s.g, &s.b}) *c = Trunc16(double(*c) - double(*c) * f);
}
inline void LumLight(Shaped& s, double f) {
  for (uint32_t* c : {&s.r, &s.g, &s.b}) *c = Trunc16(double(*c) + double(65535 - *c) * f);
}
inline void LumDarkf(Shaped& s, float f) {
  for (uint32_t* c : {&s.r, &s.g, &s.b}) *c = Trunc16f(float(*c) - float(*c) * f);
}
inline void LumLightf(Shaped& s, float f) {
  for (uint32_t* c : {&s.r, &s.g, &s.b}) *c = Trunc16f(float(*c) + float(65535 - *c) * f);
}

// Modes 45..47 and 49: dark below the split with (darkBase - a0) / darkDiv,
// light from it with (a0 - lightBase) / lightDiv. Mode 46's dark side is
// single precision in the region merge.
inline void Lum(Shaped& s, uint32_t a0, int32_t split, double darkBase, double darkDiv,
                double lightBase, double lightDiv, bool singleDark) {
  if (int32_t(a0) < split) {
    if (singleDark)
      LumDarkf(s, (float(darkBase) - float(a0)) / float(darkDiv));
    else
      LumDark(s, (darkBase - a0) / darkDiv);
  } else {
    LumLight(s, (a0 - lightBase) / lightDiv);
  }
}

// lum4: v = (a0 - 8191) slope + low, plus (a0 - knee) boost above the knee;
// t = v / 65535 in 0..1; t <= 0.5 darkens by 2 (0.5 - t), else lightens by 2 (t - 0.5).
inline void Lum4(Shaped& s, uint32_t a0, const AlphaModeParams& p) {
  float v = float(int32_t(a0) - 8191) * p.smoothLumSlope + float(p.smoothLumLow);
  if (int32_t(a0) > p.smoothLumKnee) v += float(int32_t(a0) - p.smoothLumKnee) * p.smoothLumBoost;
  float t = std::clamp(v / 65535.0f, 0.0f, 1.0f);
  if (t <= 0.5f)
    LumDarkf(s, 2.0f * (0.5f - t));
  else
    LumLightf(s, 2.0f * (t - 0.5f));
}

// ramp: a0 <= 8190: 0; 8191..9214: 65535 - min(64 (9215 - a0), 65535); from 9215: AO
inline uint32_t Ramp(uint32_t a0, uint32_t ao) {
  if (a0 <= 8190) return 0;
  if (a0 < 9215) return 65535 - std::min(64 * (9215 - a0), 65535u);
  return ao;
}

// same ramp: a0 < 8191: a := 0; from 9215 the source replaces; between, Multiply
inline void SameRamp(Shaped& s, uint32_t a0) {
  if (a0 < 8191)
    s.a = 0;
  else if (a0 >= 9215)
    s.emptyDst = true;
  else
    s.blendAs = 1;
}

inline void Colour(Shaped& s, uint32_t v) { s.r = s.g = s.b = v; }

}  // namespace shape

// The plain transform. region selects the region merge's single-precision
// dark side of mode 46.
[[gnu::always_inline]] inline void ShapeFirst(int32_t mode, Shaped& s, uint32_t a0,
                                              const AlphaModeParams& p, bool region) {
  using namespace shape;
  const uint32_t ao = p.layerOpacity;
  switch (mode) {
    case 33:  // white; a := 65535 - a0
      Colour(s, 65535);
      s.a = 65535 - a0;
      break;
    case 34:
    case 50:  // 1 <= a0 <= 65279: black at AO
      if (a0 >= 1 && a0 <= 65279) Colour(s, 0), s.a = ao;
      break;
    case 35:
    case 36:  // AO above 12286, else 65535 - a0
      if (a0 > 0) s.a = a0 > 12286 ? ao : 65535 - a0;
      break;
    case 37:  // 65535 - a0
      if (a0 > 0) s.a = 65535 - a0;
      break;
    case 38:  // grey a0 at AO
      if (a0 > 0) Colour(s, a0), s.a = ao;
      break;
    case 39:  // shifted colour at AO
      if (a0 > 0) Shift(s, a0), s.a = ao;
      break;
    case 40:  // lighten by f = (a0 - 32767) * 3.051851e-05 * strength, a := a0 * transparent
      if (a0 == 0) break;
      if (a0 > 32766 && Mean3(s.r, s.g, s.b) > 8000)
        LumLight(s, (double(a0) - 32767) * 3.051851e-05 * double(p.lumHighlightStrength));
      s.a = Trunc16(double(a0) * double(p.lumHighlightTransparent));
      break;
    case 41:  // shifted colour at AO, blended as Texturize2
      if (a0 > 0) Shift(s, a0), s.a = ao, s.blendAs = 28;
      break;
    case 42:  // blended as Texturize2; above 32766 lighter at AO, else a fading alpha
      if (a0 == 0) break;
      s.blendAs = 28;
      if (a0 > 32766) {
        for (uint32_t* c : {&s.r, &s.g, &s.b}) *c = std::min(*c + 2 * a0 - 65534, 65535u);
        s.a = ao;
      } else {
        s.a = uint32_t(std::max(int32_t(a0) - 2 * (32767 - int32_t(a0)), 0));
      }
      break;
    case 43:  // AO above 32766, else max(a0 - 4 (32767 - a0), 0)
      if (a0 > 0) s.a = a0 > 32766 ? ao : uint32_t(std::max(int32_t(5 * a0) - 4 * 32767, 0));
      break;
    case 44:
      if (a0 > 0) s.a = Ramp(a0, ao);
      break;
    case 45:
    case 46:
    case 47:
      if (mode == 45) Lum(s, a0, 32768, 32767, 32767, 32767, 32767, false);
      if (mode == 46) Lum(s, a0, 32768, 32767, 65535, 32767, 32767, region);
      if (mode == 47) Lum(s, a0, 36863, 36862, 30000, 36862, 28672, false);
      if (a0 > 0) s.a = a0 > 8190 ? ao : 0;
      break;
    case 48:
      if (a0 > 8190) Lum4(s, a0, p);
      if (a0 > 0) s.a = Ramp(a0, ao);
      break;
    case 49:
      Lum(s, a0, 32768, 32767, 32767, 32767, 32767, false);
      if (a0 > 0) s.a = Ramp(a0, ao);
      break;
    case 51:
      if (a0 > 32512) s.a = 0;
      break;
    case 52:  // the layer only masks the one below it
      s.a = 0;
      break;
    case 53:  // luminance becomes alpha, colour white
      s.a = Mean3(s.r, s.g, s.b);
      Colour(s, 65535);
      break;
    case 54:  // inverted luminance becomes alpha, colour black
      s.a = 65535 - Mean3(s.r, s.g, s.b);
      Colour(s, 0);
      break;
    default:  // 32 and the colour modes: no transform
      break;
  }
}

// The same-mode variant; most modes let the source replace the destination.
[[gnu::always_inline]] inline void ShapeSame(int32_t mode, Shaped& s, uint32_t a0,
                                             const AlphaModeParams& p) {
  using namespace shape;
  switch (mode) {
    case 40:
      if (a0 > 0) s.blendAs = 1;
      break;
    case 44:
    case 48:
    case 49:
      SameRamp(s, a0);
      break;
    case 45:
    case 46:
    case 47:
      if (a0 > 8190)
        s.emptyDst = true;
      else
        s.a = 0;
      break;
    case 51:
      if (a0 < 32513)
        s.a = 0;
      else
        s.emptyDst = true;
      break;
    case 52:
    case 53:
    case 54:
      ShapeFirst(mode, s, a0, p, true);
      break;
    default:  // 32..39, 41..43, 50
      if (mode >= 32 && a0 > 0) s.emptyDst = true;
      break;
  }
}

}  // namespace crv::compositing
