// The dab mix modes: how one dab pixel of paint colour c and coverage a meets
// the destination pixel d, and how the blend buffer is remixed. Channels are
// 16-bit values held in 32-bit integers, index 0..3 = R, G, B, A; divisions
// truncate. The dab rasterizer picks one kernel per dab (SelectMixKernel) and
// the blend-buffer mix reads the mode values alone (FindMixModeValue).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "brush/brush_state.h"
#include "compositing/compositing_state.h"

namespace crv::brush {

struct Px {
  uint32_t v[4];  // R, G, B, A
};

// The per-dab inputs of the mix, from ToolSettings and the mix settings of
// the compositing record.
struct MixContext {
  int32_t mixType = 32;
  int32_t mixAmount = 0;
  int32_t mixRest = 256;
  int32_t mixBias16 = 0;
  uint32_t bank[kColorBanks][3] = {};
  uint32_t dabColor[3] = {};
  bool eraseOn = false;
  bool blending = false;  // blendStrength != 0 and not suspended
  int32_t blendStrength = 0;
  int32_t blendKeep = 256;
};

MixContext MakeMixContext(const ToolSettings& t, const compositing::CompositingState& mix);

// How a mode value finishes: through the amount step, directly, or keeping d.
enum class MixStep { kAmount, kDirect, kKeep };

// Writes the mode value m into o.v[0..2] (and, for mode 340, o.v[3] and d).
using MixValueFn = MixStep (*)(const MixContext& k, const Px& c, Px& d, Px& o);
// The whole pixel: d is in/out and leaves as the remix must see it (tinted,
// or with colour 0 where it was transparent in modes 32 and 33).
using MixKernel = void (*)(const MixContext& k, uint32_t a, const Px& c, Px& d, Px& o);

// The kernel for a mixType: 32 normal, 33 and below multiply, the listed
// modes above 33; a number above 33 without a row paints as 32.
MixKernel SelectMixKernel(int32_t mixType);
// The mode value of a listed mode above 33, or null.
MixValueFn FindMixModeValue(int32_t mixType);
// The name of a listed mode ("Normal" and "Multiply" for 32 and 33), or null.
const char* MixModeName(int32_t mixType);

// Remix of the blend pixel: the brush keeps blendStrength/256 of its colour c
// and takes the rest from d.
//   cA = 0: (dRGB, dA * keep >> 8); dA = 0: (cRGB, cA * strength >> 8);
//   else X = min(65535, ((dX * keep + strength * cX) >> 8) + 1),
//        A = (cA * strength + dA * keep) >> 8.
inline Px RemixBlend(const MixContext& k, const Px& c, const Px& d) {
  const uint32_t keep = uint32_t(k.blendKeep), strength = uint32_t(k.blendStrength);
  if (c.v[3] == 0) return {{d.v[0], d.v[1], d.v[2], (d.v[3] * keep) >> 8}};
  if (d.v[3] == 0) return {{c.v[0], c.v[1], c.v[2], (c.v[3] * strength) >> 8}};
  Px r;
  for (int i = 0; i < 3; ++i)
    r.v[i] = std::min<uint32_t>(65535, ((d.v[i] * keep + strength * c.v[i]) >> 8) + 1);
  r.v[3] = (c.v[3] * strength + d.v[3] * keep) >> 8;
  return r;
}

namespace mix {

inline uint32_t PaintLum(const Px& c) { return (c.v[0] + c.v[1] + c.v[2]) / 3; }

// Per-channel mode values m(d, c).
// 34: 65535 - ((65535 - d)(65535 - c) >> 16)
inline uint32_t Screen(uint32_t d, uint32_t c) {
  return 65535 - (((65535 - d) * (65535 - c)) >> 16);
}
inline uint32_t Darken(uint32_t d, uint32_t c) { return std::min(d, c); }
inline uint32_t Lighten(uint32_t d, uint32_t c) { return std::max(d, c); }
inline uint32_t Difference(uint32_t d, uint32_t c) {
  return uint32_t(std::abs(int32_t(d) - int32_t(c)));
}
// 38: 65535 - |65535 - d - c|
inline uint32_t Negation(uint32_t d, uint32_t c) {
  return 65535 - uint32_t(std::abs(65535 - int32_t(d) - int32_t(c)));
}
// 39: d - (dc >> 15) + c (never negative for 16-bit inputs)
inline uint32_t Exclusion(uint32_t d, uint32_t c) { return d - ((d * c) >> 15) + c; }
// 40 and 41: multiply below 32767, screen from it, chosen by d or by c.
inline uint32_t MultiplyOrScreen(bool multiply, uint32_t d, uint32_t c) {
  return multiply ? (d * c) >> 15 : 65535 - (((65535 - d) * (65535 - c)) >> 15);
}
inline uint32_t Overlay(uint32_t d, uint32_t c) { return MultiplyOrScreen(d < 32767, d, c); }
inline uint32_t HardLight(uint32_t d, uint32_t c) { return MultiplyOrScreen(c < 32767, d, c); }
// 42, in 32-bit floats: s < 0.5: b(2s + b(1 - 2s)); else (2s - 1)sqrt(b) + 2b(1 - s).
uint32_t SoftLight(uint32_t d, uint32_t c);
// 43: c = 65535: 65535; else min(65535, 65536d / (65535 - c))
inline uint32_t Dodge(uint32_t d, uint32_t c) {
  return c >= 65535 ? 65535 : std::min<uint32_t>(65535, (d * 65536) / (65535 - c));
}
// 44: c = 0: 0; else max(0, 65535 - 65536(65535 - d) / c)
inline uint32_t Burn(uint32_t d, uint32_t c) {
  return c == 0 ? 0 : uint32_t(std::max<int64_t>(0, 65535 - int64_t(((65535 - d) * 65536) / c)));
}
// 45: c = 65535: 65535; else min(65535, d^2 / (65535 - c)); 46 the same with c and d swapped.
inline uint32_t Reflect(uint32_t d, uint32_t c) {
  return c >= 65535 ? 65535 : std::min<uint32_t>(65535, (d * d) / (65535 - c));
}
inline uint32_t Glow(uint32_t d, uint32_t c) { return Reflect(c, d); }
inline uint32_t Add(uint32_t d, uint32_t c) { return std::min<uint32_t>(65535, d + c); }
inline uint32_t Subtract(uint32_t d, uint32_t c) { return d + c > 65535 ? d + c - 65535 : 0; }
// 261 and 262: the paint channel cut to four or three levels.
inline uint32_t FourLevels(uint32_t, uint32_t c) {
  return c < 10922 ? 0 : c < 32767 ? 21845 : c < 54613 ? 43690 : 65535;
}
inline uint32_t ThreeLevels(uint32_t, uint32_t c) {
  return c < 21845 ? 0 : c < 43690 ? 32767 : 65535;
}

// Brightness modes: map lum of the paint onto the bank colours (channel i).
inline uint32_t TwoBanks(const MixContext& k, uint32_t lum, int i, uint32_t, uint32_t) {
  return k.bank[lum < 32767 ? 0 : 1][i];
}
inline uint32_t ThreeBanks(const MixContext& k, uint32_t lum, int i, uint32_t, uint32_t) {
  return k.bank[lum < 21845 ? 0 : lum < 43690 ? 1 : 2][i];
}
inline uint32_t FourBanks(const MixContext& k, uint32_t lum, int i, uint32_t, uint32_t) {
  return k.bank[lum < 16383 ? 0 : lum < 32767 ? 1 : lum < 49151 ? 2 : 3][i];
}
// 252: a ramp bank 0 -> 1 -> 2 with t = 2 lum >> 8 (below 32767) or (2 lum - 65534) >> 8.
inline uint32_t BankRamp(const MixContext& k, uint32_t lum, int i, uint32_t, uint32_t) {
  if (lum < 32767) {
    const uint32_t t = (2 * lum) >> 8;
    return (k.bank[0][i] * (256 - t) + k.bank[1][i] * t) >> 8;
  }
  const uint32_t t = (2 * lum - 65534) >> 8;
  return (k.bank[1][i] * (256 - t) + k.bank[2][i] * t) >> 8;
}
inline uint32_t DarkToBank(const MixContext& k, uint32_t lum, int i, uint32_t, uint32_t d) {
  return lum < 32767 ? k.bank[0][i] : d;
}
inline uint32_t LightToBank(const MixContext& k, uint32_t lum, int i, uint32_t, uint32_t d) {
  return lum <= 32767 ? d : k.bank[0][i];
}
inline uint32_t BankEnds(const MixContext& k, uint32_t lum, int i, uint32_t c, uint32_t) {
  return lum < 20479 ? k.bank[0][i] : lum <= 49151 ? c : k.bank[1][i];
}
// 425: black -> dab colour -> white by lum; t = 2 lum >> 8 below 32767, else
// (2 lum - 65536) >> 8, which is -2 >> 8 at lum 32767 and is taken as 0 there.
inline uint32_t DabColourRamp(const MixContext& k, uint32_t lum, int i, uint32_t, uint32_t) {
  const uint32_t dab = k.dabColor[i];
  if (lum < 32767) return (dab * ((2 * lum) >> 8)) >> 8;
  const uint32_t t = lum < 32768 ? 0 : (2 * lum - 65536) >> 8;
  return (dab * (256 - t) + t * 65535) >> 8;
}

// Keep modes: true keeps d; false paints c (or bank 0 where the row says so).
inline bool SkipDark(uint32_t lum) { return lum < 20479; }
inline bool SkipLight(uint32_t lum) { return lum > 49151; }
inline bool MidtonesOnly(uint32_t lum) { return lum < 20479 || lum > 49151; }
inline bool DarksToBank(uint32_t lum) { return lum > 12287; }
inline bool LightsToBank(uint32_t lum) { return lum < 57343; }

template <uint32_t (*F)(uint32_t, uint32_t)>
MixStep Channel(const MixContext&, const Px& c, Px& d, Px& o) {
  for (int i = 0; i < 3; ++i) o.v[i] = F(d.v[i], c.v[i]);
  return MixStep::kAmount;
}

template <uint32_t (*F)(const MixContext&, uint32_t, int, uint32_t, uint32_t)>
MixStep Lum(const MixContext& k, const Px& c, Px& d, Px& o) {
  const uint32_t lum = PaintLum(c);
  for (int i = 0; i < 3; ++i) o.v[i] = F(k, lum, i, c.v[i], d.v[i]);
  return MixStep::kAmount;
}

template <bool (*Keeps)(uint32_t)>
MixStep Keep(const MixContext& k, const Px& c, Px& d, Px& o) {
  const uint32_t lum = PaintLum(c);
  if (Keeps(lum)) return MixStep::kKeep;
  // 259 and 260 paint bank 0 where they do not keep; the others paint c.
  const bool bank = Keeps == DarksToBank || Keeps == LightsToBank;
  for (int i = 0; i < 3; ++i) o.v[i] = bank ? k.bank[0][i] : c.v[i];
  return MixStep::kAmount;
}

// 295: (c >> n) << n with n = mixBias16; a negative n (amount below 127) leaves c.
inline MixStep Posterize(const MixContext& k, const Px& c, Px&, Px& o) {
  const int32_t n = std::clamp(k.mixBias16, 0, 16);
  for (int i = 0; i < 3; ++i) o.v[i] = (c.v[i] >> n) << n;
  return MixStep::kDirect;
}

// 340: o and d become grey 32767 and the alpha is the paint's brightness.
inline MixStep GreyAlpha(const MixContext&, const Px& c, Px& d, Px& o) {
  for (int i = 0; i < 3; ++i) o.v[i] = d.v[i] = 32767;
  o.v[3] = PaintLum(c);
  return MixStep::kDirect;
}

// 387 and 388 compare L = (3R + 4G + B) >> 3 of the whole pixels.
inline uint32_t PixelLum(const Px& p) { return (3 * p.v[0] + 4 * p.v[1] + p.v[2]) >> 3; }
inline MixStep DarkerColour(const MixContext&, const Px& c, Px& d, Px& o) {
  const Px& pick = PixelLum(d) < PixelLum(c) ? d : c;
  for (int i = 0; i < 3; ++i) o.v[i] = pick.v[i];
  return MixStep::kAmount;
}
inline MixStep LighterColour(const MixContext&, const Px& c, Px& d, Px& o) {
  const Px& pick = PixelLum(d) <= PixelLum(c) ? c : d;
  for (int i = 0; i < 3; ++i) o.v[i] = pick.v[i];
  return MixStep::kAmount;
}

// Modes 32 and 33 (alpha compositing), see mix_modes.cpp.
void Normal(const MixContext& k, uint32_t a, const Px& c, Px& d, Px& o);
void Multiply(const MixContext& k, uint32_t a, const Px& c, Px& d, Px& o);

// Modes above 33: tint d towards c where d is transparent, the mode value, the
// amount step and the coverage step.
template <MixValueFn F>
void AboveNormal(const MixContext& k, uint32_t a, const Px& c, Px& d, Px& o) {
  // Tint: k = (65535 - dA) a >> 16; k3 = min(3k, 65535);
  // dX = ((65535 - k3) dX >> 8 + k3 cX >> 8) >> 8, or cX where dA = 0.
  if (d.v[3] == 0) {
    for (int i = 0; i < 3; ++i) d.v[i] = c.v[i];
  } else if (d.v[3] < 65535) {
    const uint32_t k3 = std::min<uint32_t>(3 * (((65535 - d.v[3]) * a) >> 16), 65535);
    for (int i = 0; i < 3; ++i)
      d.v[i] = ((((65535 - k3) * d.v[i]) >> 8) + ((k3 * c.v[i]) >> 8)) >> 8;
  }
  o.v[3] = k.eraseOn ? 0 : c.v[3];
  const MixStep step = F(k, c, d, o);
  if (step == MixStep::kKeep) {
    o = d;
  } else if (step == MixStep::kAmount) {
    // oX = ((rest * cX) >> 4 + (m * amount) >> 4) >> 4
    const uint32_t rest = uint32_t(k.mixRest), amount = uint32_t(k.mixAmount);
    for (int i = 0; i < 3; ++i) o.v[i] = (((rest * c.v[i]) >> 4) + ((o.v[i] * amount) >> 4)) >> 4;
  }
  if (a < 65535) {
    // oX = min(65535, ((oX a >> 8 + (65536 - a) dX >> 8) >> 8) + 1); alpha alike without the + 1.
    const uint32_t rest = 65536 - a;
    for (int i = 0; i < 3; ++i)
      o.v[i] = std::min<uint32_t>(65535, ((((o.v[i] * a) >> 8) + ((rest * d.v[i]) >> 8)) >> 8) + 1);
    o.v[3] = (((o.v[3] * a) >> 8) + ((rest * d.v[3]) >> 8)) >> 8;
  }
}

}  // namespace mix
}  // namespace crv::brush
