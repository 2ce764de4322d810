// The kernel table of the resampler: one row per method code.
#pragma once

#include <cstdint>

namespace crv::platform::imaging {

enum class KernelKind : uint8_t { kFunction, kAreaAverage, kNearest };

struct ResampleKernel {
  int32_t method;
  const char* name;
  KernelKind kind;
  double support;            // radius in source pixels at scale 1
  double (*weight)(double);  // kFunction only
};

// The row for a method code, or null.
const ResampleKernel* FindKernel(int32_t method);

}  // namespace crv::platform::imaging
