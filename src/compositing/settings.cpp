#include "compositing/settings.h"

#include "core/engine_state.h"

namespace crv::compositing {
namespace {

CompositingState& S() { return Engine().compositing; }

}  // namespace

void SetAlphaLumHighlightStrength(float x) { S().lumHighlightStrength = x; }

void SetAlphaLumHighlightTransparent(float x) { S().lumHighlightTransparent = x; }

// slope = (high - low) / 57344; knee = trunc(knee * 0.8750133516441596 + 8191);
// boost = strength * (57344 / (65535 - knee)) * 0.5, in that order. A knee
// of 65535 or more can never be passed, so its boost stays 0 rather than
// dividing by zero.
void SetAlphaSmoothLum4Values(int32_t low, int32_t high, int32_t knee, float strength) {
  CompositingState& s = S();
  s.smoothLumLow = low;
  s.smoothLumHigh = high;
  s.smoothLumSlope = float((double(high) - double(low)) / 57344.0);
  s.smoothLumKnee = static_cast<int32_t>(double(knee) * 0.8750133516441596 + 8191.0);
  s.smoothLumStrength = strength;
  const double room = 65535.0 - double(s.smoothLumKnee);
  s.smoothLumBoost = room > 0 ? float(double(strength) * (57344.0 / room) * 0.5) : 0.0f;
}

// rest = 256 - amount; biases trunc((amount - 127) * (1 / 127) * 10 or 16).
void SetMixMode(int32_t type, int32_t amount) {
  CompositingState& s = S();
  const double ratio = (double(amount) - 127.0) * 0.007874015748031496;
  s.mixType = type;
  s.mixAmount = amount;
  s.mixRest = 256 - amount;
  s.mixBias10 = static_cast<int32_t>(ratio * 10.0);
  s.mixBias16 = static_cast<int32_t>(ratio * 16.0);
}

void SetTracingMode(int32_t flag) { S().tracingMode = static_cast<uint8_t>(flag & 0xFF); }

}  // namespace crv::compositing
