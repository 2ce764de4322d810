// Which instruction-set forms of the pixel loops run. The baseline is SSE2;
// a wider form is taken only where the CPU has it, and gives the same bytes.
#pragma once

namespace crv::platform {

// True when the AVX2 forms may run: the CPU has AVX2 and the baseline forms
// are not forced.
bool UseAvx2();

// For tests: while set, only the baseline forms run, so both forms can be
// checked against each other on a machine that has the wider one.
void ForceBaselinePaths(bool force);

}  // namespace crv::platform
