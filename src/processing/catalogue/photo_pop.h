// The photo-pop chain (CRV_IPLPhotoPop), also the core of several recipes:
// a mild sharpen, hyper contrast, then a saturation scale.
#pragma once

#include <cstdint>

namespace crv::processing::catalogue {

// The saturation factor: (s - 50) * 0.04 + 1 above 50, else s * 0.06 - 2
// (0 gives -2, 50 gives 1, 100 gives 3).
double PhotoPopSaturation(double saturation);

// 1 when the saturated result was written, 0 when a step could not run
// (no page buffers) or the saturation failed.
int32_t RunPhotoPop(int32_t amount, double saturation, int32_t flag);

}  // namespace crv::processing::catalogue
