/*
 * Both functions read the global engine state afresh on every call, so neither can return cached
 * settings.
 */
#include "brush/mix_settings.h"

#include "core/engine_state.h"

namespace crv::brush {

MixContext CurrentMixContext() {
  return MakeMixContext(Engine().brush.tool, Engine().compositing);
}

bool BlendingRequested() {
  const ToolSettings& t = Engine().brush.tool;
  return t.blendStrength != 0 && t.blendSuspended == 0;
}

}  // namespace crv::brush
