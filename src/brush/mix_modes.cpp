#include "brush/mix_modes.h"

#include <cmath>

#include "brush/mix_mode_list.h"

namespace crv::brush {
namespace mix {

uint32_t SoftLight(uint32_t d, uint32_t c) {
  const float s = float(c) * (1.0f / 65535.0f);
  const float b = float(d) * (1.0f / 65535.0f);
  float r;
  if (s < 0.5f)
    r = b * (2.0f * s + b * (1.0f - 2.0f * s));
  else
    r = (2.0f * s - 1.0f) * std::sqrt(b) + 2.0f * b * (1.0f - s);
  return uint32_t(std::trunc(r * 65535.0f));
}

// Mode 32, normal alpha compositing.
void Normal(const MixContext& k, uint32_t a, const Px& c, Px& d, Px& o) {
  if (d.v[3] == 0) {
    // Onto nothing: the paint colour exactly, alpha a cA >> 16.
    o = {{c.v[0], c.v[1], c.v[2], (a * c.v[3]) >> 16}};
    d.v[0] = d.v[1] = d.v[2] = 0;
    return;
  }
  if (k.blending) {
    // Picked-up paint: A = ((65536 - a) dA >> 8 + a cA >> 8) >> 8, colours alike
    // (d's colour where the paint is transparent).
    const uint32_t rest = 65536 - a;
    o.v[3] = (((rest * d.v[3]) >> 8) + ((a * c.v[3]) >> 8)) >> 8;
    for (int i = 0; i < 3; ++i)
      o.v[i] = c.v[3] == 0 ? d.v[i] : (((rest * d.v[i]) >> 8) + ((a * c.v[i]) >> 8)) >> 8;
    return;
  }
  if (k.eraseOn) {
    o = {{d.v[0], d.v[1], d.v[2], ((65535 - a) * d.v[3]) >> 16}};
    return;
  }
  // e = a cA >> 16; A = ((65535 - dA) e >> 16) + dA;
  // X = (floor((65535 - e) pd / 65536) * 65536 + pc * 65536) / A,
  // pd = dX dA >> 16, pc = e cX >> 16.
  const uint32_t e = (a * c.v[3]) >> 16;
  o.v[3] = (((65535 - d.v[3]) * e) >> 16) + d.v[3];
  for (int i = 0; i < 3; ++i) {
    const uint32_t pd = (d.v[i] * d.v[3]) >> 16, pc = (e * c.v[i]) >> 16;
    const uint32_t q = ((65535 - e) * pd) & 0xFFFF0000u;
    o.v[i] = (q + pc * 65536) / o.v[3];
  }
}

// Mode 33 and every number below 32: multiply with alpha.
void Multiply(const MixContext& k, uint32_t a, const Px& c, Px& d, Px& o) {
  if (d.v[3] == 0) {
    o = {{c.v[0], c.v[1], c.v[2], (a * c.v[3]) >> 16}};
    d.v[0] = d.v[1] = d.v[2] = 0;
    return;
  }
  if (k.eraseOn) {
    o = {{d.v[0], d.v[1], d.v[2], ((65535 - a) * d.v[3]) >> 16}};
    return;
  }
  // e = a cA / 65535; A = (65535 - dA) e / 65535 + dA;
  // X = ((65535 - e) pd / 65535 + (65535 - dA) pc / 65535 + pd pc / 65535) * 65535 / A.
  const uint32_t dA = d.v[3];
  const uint32_t e = (a * c.v[3]) / 65535;
  o.v[3] = ((65535 - dA) * e) / 65535 + dA;
  for (int i = 0; i < 3; ++i) {
    const uint32_t pc = (e * c.v[i]) >> 16, pd = (d.v[i] * dA) >> 16;
    const uint32_t sum =
        ((65535 - e) * pd) / 65535 + ((65535 - dA) * pc) / 65535 + (pd * pc) / 65535;
    o.v[i] = sum * 65535 / o.v[3];
  }
}

}  // namespace mix

namespace {

using namespace mix;

struct MixModeRow {
  int32_t number;
  const char* name;
  MixValueFn value;
  MixKernel kernel;
};

#define CRV_MIX_ROW(number, name, fn) {number, name, fn, AboveNormal<fn>},
constexpr MixModeRow kMixModes[] = {CRV_DAB_MIX_MODES(CRV_MIX_ROW)};
#undef CRV_MIX_ROW

const MixModeRow* FindRow(int32_t mixType) {
  for (const MixModeRow& row : kMixModes)
    if (row.number == mixType) return &row;
  return nullptr;
}

}  // namespace

MixContext MakeMixContext(const ToolSettings& t, const compositing::CompositingState& mix) {
  MixContext k;
  k.mixType = mix.mixType;
  // Amounts outside 0..256 have no meaning; clamping keeps the shifts unsigned.
  k.mixAmount = std::clamp(mix.mixAmount, 0, 256);
  k.mixRest = std::clamp(mix.mixRest, 0, 256);
  k.mixBias16 = mix.mixBias16;
  for (int b = 0; b < kColorBanks; ++b) {
    k.bank[b][0] = t.colorBanks[b].r;
    k.bank[b][1] = t.colorBanks[b].g;
    k.bank[b][2] = t.colorBanks[b].b;
  }
  k.dabColor[0] = t.dabColor.r;
  k.dabColor[1] = t.dabColor.g;
  k.dabColor[2] = t.dabColor.b;
  k.eraseOn = t.eraseOn != 0;
  k.blending = t.blendStrength != 0 && t.blendSuspended == 0;
  k.blendStrength = std::clamp(t.blendStrength, 0, 256);
  k.blendKeep = std::clamp(t.blendKeep, 0, 256);
  return k;
}

MixKernel SelectMixKernel(int32_t mixType) {
  if (mixType == 32) return Normal;
  if (mixType < 32 || mixType == 33) return Multiply;
  const MixModeRow* row = FindRow(mixType);
  return row != nullptr ? row->kernel : Normal;
}

MixValueFn FindMixModeValue(int32_t mixType) {
  const MixModeRow* row = FindRow(mixType);
  return row != nullptr ? row->value : nullptr;
}

const char* MixModeName(int32_t mixType) {
  if (mixType == 32) return "Normal";
  if (mixType == 33) return "Multiply";
  const MixModeRow* row = FindRow(mixType);
  return row != nullptr ? row->name : nullptr;
}

}  // namespace crv::brush
