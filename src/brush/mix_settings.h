// The mix inputs of the current dab: the tool's colours and blending values
// with the mode and amount last given to CRV_SetMixMode (CRV_SetTool resets
// the mode to 32).
#pragma once

#include "brush/mix_modes.h"

namespace crv::brush {

MixContext CurrentMixContext();
// blendStrength != 0 and the one-shot suspension clear.
bool BlendingRequested();

}  // namespace crv::brush
