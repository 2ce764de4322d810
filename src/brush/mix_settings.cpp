#include "brush/mix_settings.h"

#include <algorithm>

#include "core/engine_state.h"

namespace crv::brush {

MixContext CurrentMixContext() {
  MixContext k = MakeMixContext(Engine().brush.tool);
  const compositing::CompositingState& s = Engine().compositing;
  k.mixType = s.mixType;
  // Amounts outside 0..256 have no meaning; clamping keeps the shifts unsigned.
  k.mixAmount = std::clamp(s.mixAmount, 0, 256);
  k.mixRest = std::clamp(s.mixRest, 0, 256);
  k.mixBias16 = s.mixBias16;
  return k;
}

bool BlendingRequested() {
  const ToolSettings& t = Engine().brush.tool;
  return t.blendStrength != 0 && t.blendSuspended == 0;
}

}  // namespace crv::brush
