// Whether the 8-lane kernels may take their AVX2 form. Those kernels are
// written once on 8-lane vectors and compiled twice (the SSE2 baseline and an
// AVX2 copy chosen at run time); both do the same operations in the same
// order without FMA, so they give the same bits.
#pragma once

namespace crv::core {

// True when the CPU has AVX2 and the baseline has not been forced.
bool WidePathEnabled();
// Tests only: force the baseline kernels (true) or allow the AVX2 ones again.
void ForceBaselinePath(bool force);

}  // namespace crv::core
